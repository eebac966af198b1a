// files/gui/UDrop.h
#pragma once
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QStatusBar;
class QTabWidget;

namespace quib {

// The targets of the drop window's 24 rows: S21..S22, Mem1..Mem10, Plot1..Plot10 (a plot
// space k as -23 - k, the reader's one-port targets), and their padded names.
inline constexpr int32_t DropRowCount = 24;
extern const std::array<int32_t, DropRowCount> DropTargetIndex;
extern const std::array<const char*, DropRowCount> DropTargetNames;

// The local files of a drag from the file browser, in the order given.
std::vector<std::string> DroppedLocalFiles(const QMimeData& data);

// The user comments of the Touchstone file read last, one per line (CR LF between them).
std::string BuildCommentText();

// "Drag s1p file from browser and drop to target to load!": one row per data target on the
// tabs "Sij", "Mem" and "Plot". A one-port file dropped on a row loads into its target; the
// row turns lime and shows the file. Its menus paste the copied trace, edit the source text,
// mend sign jumps and clear targets. A window of its own, created with the main window.
class TFDrop : public QWidget {
    Q_OBJECT
public:
    explicit TFDrop(QWidget* parent = nullptr);
    ~TFDrop() override;

    QTabWidget* PC;
    QWidget* TabSij;
    QWidget* TabMem;
    QWidget* TabPlot;
    // The tabs' header panels ("Memory", a click resets the tab) and the column captions "Alias"
    // and "Source", which the rows line up with; HeaderPanels holds LMC1..LMC3 by tab.
    QLabel* LMC1 = nullptr;
    QLabel* LMC2 = nullptr;
    QLabel* LMC3 = nullptr;
    QLabel* LAC1 = nullptr;
    QLabel* LAC2 = nullptr;
    QLabel* LFC1 = nullptr;
    QLabel* LFC2 = nullptr;
    QLabel* LFC3 = nullptr;
    std::array<QLabel*, 3> HeaderPanels{};
    std::array<QLabel*, DropRowCount> TargetPanels{};
    std::array<QLabel*, DropRowCount> AliasLabels{};  // rows 0..13
    std::array<QLabel*, DropRowCount> SourceLabels{};
    QLineEdit* E;  // edits a source text in place
    QStatusBar* StatusBar;
    QMenu* PopupDrop;  // rows 0..13
    QMenu* PopupPlot;  // rows 14..23
    QMenu* PopupE;     // the source texts
    QAction* EditSource1;  // "Edit Source String" of PopupDrop
    int32_t EditRow = -1;  // the row whose source text is edited
    int32_t MenuRow = -1;  // the row whose menu opened last

    void UpdateAliases();
    int32_t FirstRowOfTab() const;
    int32_t LastRowOfTab() const;
    // Screen point Pt lies on Control's client area.
    static bool PointInControl(const QPoint& pt, const QWidget* control);
    // Files dropped at screen point At: each loads into the row of the shown tab under it.
    void DropMessageHook(const std::vector<std::string>& fileNames, const QPoint& at);
    void LMC1Click(int32_t row);        // a row panel: its display reset
    void HeaderClick(int32_t tab);      // a header panel: every row of its tab reset
    void PasteDataClick();
    void EditSource1Click();
    // "Edit Source String" of the source texts' menu: the row menu's command, for the row whose
    // source text was right-clicked.
    void ECClick();
    void EKeyPress(int key);
    void CopytoClipboard1Click();
    void keepfirstpointClick(bool negateFirst);
    void ClearClick();
    void ClearallonTab1Click();
    void ClearALL1Click();
    void PopupDropPopup();
    // Row R loaded (lime, Source, Hint) or reset (red, texts empty); the settings follow.
    void SetRowLoaded(int32_t row, const std::string& source, const std::string& hint);
    void ResetRow(int32_t row);
    bool RowLoaded(int32_t row) const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearRow(int32_t row);
    void StoreRow(int32_t row);
};

inline TFDrop* FDrop = nullptr;

}  // namespace quib
