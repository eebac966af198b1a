// calibration/gui/USlidingLoad.h
#pragma once
#include "platform/Dialogs.h"

#include <QMainWindow>

#include <string>
#include <vector>

class QAction;
class QSlider;
class QStatusBar;

namespace quib {

class TXYGraphics;
class TMessageWindow;
struct TMessage;

// The sliding-load window: one raw reflection sweep per slider position of a sliding load, a
// circle fitted per point through all positions, one point's positions and fit in a small
// chart, and "Apply", which makes the circles' centres the LOAD standard of the direction. The
// positions are kept in the calibration state (Calibration.SlidingLoadData), so they outlive the
// window, which is created when the Full Calibration window asks for it and freed when it closes.
// It measures its positions through the Full Calibration window, which waits meanwhile.
class TFSlidingLoad : public QMainWindow {
    Q_OBJECT
public:
    // The window for direction Port2: 0 port 1 (forward), otherwise port 2 (reverse).
    static TFSlidingLoad* CreateForPort(QWidget* owner, int32_t port2);
    ~TFSlidingLoad() override;

    TXYGraphics* G;
    QSlider* T;   // the point shown
    QSlider* TS;  // the zoom, -10 .. 30
    QStatusBar* SB;
    QAction* Save;
    QAction* Load;
    QAction* SaveS1P;
    QAction* LoadS1P;
    QAction* Grid;
    QAction* CAuto;
    QAction* Autocopy;
    QAction* AutosaveAutoload;
    QAction* CopyRErr;
    QAction* Last1;
    QAction* All1;
    QAction* Sweep1;
    QAction* Apply1;
    TOpenDialog OpenSLD;
    TSaveDialog SaveSLD;
    TOpenDialog OpenS1P;
    TSaveDialog SaveS1PDlg;

    // The window's message handle: the sweep-done message of a position comes there.
    uint32_t Handle() const;

    void FormCreate();
    void FormClose();
    void WMSweepDone(TMessage& message);
    void Sweep1Click();
    void TChange();
    void TSChange();
    void ShowPoint(int32_t p);
    void FitAll();
    void Apply1Click();
    void CopyRErrClick();
    void Last1Click();
    void All1Click();
    void GridClick();
    void CAutoClick();
    void AutocopyClick();
    void AutosaveAutoloadClick();
    void SaveClick();
    void LoadClick();
    void SaveS1PClick();
    void LoadS1PClick();
    void AutoSave();
    void AutoLoad();
    bool LoadSLDFile(const std::string& fileName, bool showErrors);
    void LoadDroppedSLD(const std::string& fileName);
    bool LoadS1PFile(const std::string& fileName);
    // Files dropped on the window: ".s1p" and ".sld" files are read, others ignored.
    void WMDropFiles(const std::vector<std::string>& files);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    explicit TFSlidingLoad(QWidget* owner);
    void AfterPositionsChanged();
    TMessageWindow* Messages = nullptr;
    bool Closing = false;
};

// The open window, null when none.
inline TFSlidingLoad* SlidingLoadForm = nullptr;

}  // namespace quib
