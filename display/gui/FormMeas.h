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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Updating = false;  // the enable, annotation and memo handlers do nothing while set
};

// The window, created on first use and kept; the grid options window closes it when a trace
// colour is chosen there.
TFormMeas* FormMeasWindow();
TFormMeas* FormMeasIfCreated();
void DestroyFormMeas();

}  // namespace quib
