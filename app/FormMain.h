// app/FormMain.h
#pragma once
#include "core/MainWindowView.h"
#include "instrument/InstrumentView.h"

#include <QMainWindow>

#include <array>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QStatusBar;

namespace quib {

// The main window. It carries the diagrams and, around them, the labels through which the
// other subsystems show the instrument's state; the client area is laid out by hand, as the
// layout rules place every label in pixels.
class TFormMain : public QMainWindow, public TMainWindowView, public TInstrumentView {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    QWidget* Client;  // the client area (the status bar lies below it)
    // The caption of each trace, 1..6, beside its check box: the name of its data source.
    std::array<QLabel*, 7> TraceSourceLabels{};
    // The other controls of each trace, 1..6, created by InitLibUSBAndDataSpaces: its display
    // format's name, its check box, the reference level and the value per division of its
    // scale, and its annotation.
    std::array<QLabel*, 7> TraceFormatLabels{};
    std::array<QCheckBox*, 7> TraceCheckBoxes{};
    std::array<QLabel*, 7> RefLabels{};
    std::array<QLabel*, 7> DivLabels{};
    std::array<QLabel*, 7> AnnotationLabels{};
    QLabel* LPower;     // the transmit level (hint: the LO attenuation)
    QLabel* LAtt_qf6t;  // the QF6T attenuator step
    QGroupBox* GroupSigGen;  // " Signal Generator ", hidden until its menu opens it
    QGroupBox* GroupTX;      // its "Signal Generator RF Level" group
    QLabel* LTXL;            // the generator's output level
    QLabel* LDTXL;           // the generator's level code
    QStatusBar* StatusBar1;

    // Main menu "&Options".
    QMenu* Options1;
    QAction* PowercycleQUIB1;  // "&Powercycle QUIB", hidden unless the setup shows it
    QAction* HardresetDDS1;    // "Hardreset DDS"
    // Main menu "Power &Levels", shown only while the instrument offers programmable levels.
    QAction* PowerLevels;

    // Lays out the window for its size and its labels' contents.
    void FormResize();

    // The USB analyzer (app/FormMainInstrument.cpp).
    void PowercycleQUIB1Click();
    void HardresetDDS1Click();
    bool Find_USB_Devices();
    bool InitInterface(bool quiet);

    // The start-up (app/FormMainStartup.cpp): binds the USB library and builds the custom
    // traces' parser and the trace controls; finds the capture devices of the instrument;
    // switches the power-level feature on or off.
    void InitLibUSBAndDataSpaces();
    bool FindSoundDevices();
    void SetPowerLevelsAvailable(bool value);

    // The four clock-multiplier table files: loaded at start (offering once the newer built-in
    // tables), written with the other settings; False when a file could not be written.
    void LoadMultiplierTables();
    bool SaveMultiplierFiles();

    bool SigGenPanelVisible() const override;
    void ShowTXLevelLabels(const TTXLevelLabels& labels) override;
    void SetTraceCaptionHint(int32_t trace, const std::string& hint) override;
    void ShowInstrumentStatus(const std::string& text) override;
    bool SweepButtonsDown() const override;
    void ShowPowerLevelsItem(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateInstrumentMenu();
    void CreateTraceControls();
    void ShowTraceControls();
    void LayoutTraceControls();

    bool Destroying = false;  // no layout while the controls go away
};

// The one main window of the run, while it exists.
inline TFormMain* FormMain = nullptr;

}  // namespace quib
