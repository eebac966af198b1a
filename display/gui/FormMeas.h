// display/gui/FormMeas.h
#pragma once
#include <QWidget>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace quib {

// "Display Settings": what each of the six traces shows (enabled, data source, display format,
// colour, markers) and the texts of the seven annotation labels. Its two combo handlers are the
// program's way to set a trace's source and format: menus, loaders and scripts select an item
// and call them.
class TFormMeas : public QWidget {
    Q_OBJECT
public:
    explicit TFormMeas(QWidget* parent = nullptr);

    QTabWidget* PageControl;
    // Per trace, 1..6.
    std::array<QGroupBox*, 7> GroupT{};
    std::array<QComboBox*, 7> ComboDB{};   // the 36 display formats
    std::array<QComboBox*, 7> ComboT{};    // the 87 data sources
    std::array<QFrame*, 7> ColorShape{};
    std::array<QCheckBox*, 7> CheckT{};    // "Trace n"
    std::array<QCheckBox*, 7> CM{};        // "Enable Trace Markers"
    std::array<QLabel*, 7> L{};            // "Trace n" in its colour
    QCheckBox* CheckT1;
    QCheckBox* CheckT2;
    QCheckBox* CheckT3;
    QCheckBox* CheckT4;
    QCheckBox* CheckT5;
    QCheckBox* CheckT6;
    // "Miscellaneous": the diagram colours and line widths the grid options also set, with the
    // same effect.
    QGroupBox* GroupMisc;
    QFrame* Shape5;            // grid colour
    QCheckBox* CheckGrid;      // "none"
    QFrame* Shape7;            // Smith grid colour
    QCheckBox* CheckSmith;
    QFrame* Shape6;            // reference line colour
    QCheckBox* CheckRef;
    QFrame* Shape2;            // reference circle colour
    QCheckBox* CheckCirc;
    QLineEdit* ERCirc;         // reference circle radius, a fraction of the chart radius
    QFrame* Shape8;            // background
    QCheckBox* CheckBack;
    QCheckBox* CheckFrame;     // "extend background to full window"
    QFrame* Shape1;            // text colour
    QComboBox* ComboTraceWidth;
    QComboBox* ComboGridwidth;
    // Annotations 0..6: the title and the six traces'.
    std::array<QPlainTextEdit*, 7> M{};
    std::array<QCheckBox*, 7> C{};
    QPushButton* BPos;    // "Reset positions"
    QPushButton* BReset;  // "Reset texts, fonts and positions"
    QPushButton* Button1; // "all ON"
    QPushButton* Button2; // "all OFF"
    QLabel* LDoc;

    void ComboTChange(int32_t trace);
    void ComboDBChange(int32_t trace);
    void CheckTClick(int32_t trace);
    void CMClick(int32_t trace);
    void ColShapeMouseDown(int32_t trace);
    // A trace's "Trace n" label pressed: the same colour choice as its colour shape.
    void L6Click(int32_t trace);
    // The "Miscellaneous" controls.
    void MiscShapeMouseDown(QFrame* shape);
    void MiscNoneClick(QCheckBox* box);
    void CheckFrameClick();
    void ERCircChange();
    void ComboTraceWidthChange();
    void ComboGridwidthChange();
    void FormShow();
    void ShowTraceColors();
    void ShowTracesPage();
    void ShowAnnotationPage(int32_t i);
    void HideAnnotation(int32_t i);
    void AnnotationCheckClick();
    void AnnotationTextChange();
    void BPosClick();
    void BResetClick();
    void AllAnnotations(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Updating = false;  // the enable, annotation and memo handlers do nothing while set
    void ShowMiscSettings();
};

// The window, created on first use and kept; the grid options window closes it when a trace
// colour is chosen there.
TFormMeas* FormMeasWindow();
TFormMeas* FormMeasIfCreated();
void DestroyFormMeas();

}  // namespace quib
