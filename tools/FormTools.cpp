// tools/FormTools.cpp
#include "tools/FormTools.h"

#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/ToolsState.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quib {

namespace {

// Builds the tool settings dialog and copies values between its controls and the global Tools
// state. FillControls reads the state on creation and again on each show; FormClose writes it back
// through done, whatever the result code, so there is no way to leave the dialog that discards
// edits. The enable boxes also write through immediately.
std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

}  // namespace

TFormTools::TFormTools(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Configure Tools"));
    // CustomizeWindowHint turns off the default title bar buttons, so only those listed here
    // appear.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* integrated = new QGroupBox(QStringLiteral("Integrated Tools"), this);
    auto* integratedLayout = new QVBoxLayout(integrated);
    CMatch = new QCheckBox(QStringLiteral("Matching Tool"), integrated);
    CCalc = new QCheckBox(QStringLiteral("Complex Calculator"), integrated);
    integratedLayout->addWidget(CMatch);
    integratedLayout->addWidget(CCalc);
    layout->addWidget(integrated);
    // The tool arrays are indexed from 1 like Tools.ToolTable; element 0 stays null and must not
    // be dereferenced.
    for (int n = 1; n <= 4; ++n) {
        auto* group = new QGroupBox(QStringLiteral("External Tool %1").arg(n), this);
        auto* grid = new QGridLayout(group);
        C[size_t(n)] = new QCheckBox(QStringLiteral("enabled"), group);
        grid->addWidget(C[size_t(n)], 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("Name:"), group), 0, 1);
        EN[size_t(n)] = new QLineEdit(group);
        grid->addWidget(EN[size_t(n)], 0, 2);
        B[size_t(n)] = new QPushButton(QStringLiteral("Path:"), group);
        grid->addWidget(B[size_t(n)], 1, 1);
        EP[size_t(n)] = new QLineEdit(group);
        EP[size_t(n)]->setMinimumWidth(360);
        grid->addWidget(EP[size_t(n)], 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Argument:"), group), 2, 1);
        EA[size_t(n)] = new QLineEdit(group);
        grid->addWidget(EA[size_t(n)], 2, 2);
        CF[size_t(n)] = new QCheckBox(QStringLiteral("Autowrite measurement data to tools directory into \"default.s2p\""), group);
        grid->addWidget(CF[size_t(n)], 3, 1, 1, 2);
        layout->addWidget(group);
        // clicked fires for user action only, not for setChecked, so FillControls does not trigger
        // C1Click. The number n is captured by value because the loop variable is gone when the
        // click arrives.
        connect(C[size_t(n)], &QCheckBox::clicked, this, [this, n] { C1Click(n); });
        connect(B[size_t(n)], &QPushButton::clicked, this, [this, n] { B1Click(n); });
    }
    // Has to follow the loop, since FillControls dereferences every control made above.
    FormCreate();
    FormTools = this;
}

TFormTools::~TFormTools() {
    DetachControls(this);
    // The global pointer is cleared only if it still names this dialog, so destroying an older
    // instance does not lose a newer one.
    if (FormTools == this) FormTools = nullptr;
}

void TFormTools::FormCreate() {
    ApplyWindowBounds(this, Files.WindowBounds[wtFTO]);
    FillControls();
    adjustSize();
    // The fixed size comes from the layout and overrides any size in the stored bounds.
    setFixedSize(sizeHint());
}

// Overwrites whatever is in the controls, so edits not yet stored by FormClose are lost when this
// runs.
void TFormTools::FillControls() {
    CMatch->setChecked(Tools.MatcherOn);
    CCalc->setChecked(Tools.CalculatorOn);
    for (size_t n = 1; n <= 4; ++n) {
        const TToolsState::TExternalTool& tool = Tools.ToolTable[n];
        C[n]->setChecked(tool.On);
        EN[n]->setText(AnsiToQString(tool.Name));
        EP[n]->setText(AnsiToQString(tool.Path));
        EA[n]->setText(AnsiToQString(tool.Argument));
        CF[n]->setChecked(tool.AutoSave);
    }
}

void TFormTools::C1Click(int n) {
    if (n < 1 || n > 4) return;
    Tools.ToolTable[size_t(n)].On = C[size_t(n)]->isChecked();
}

// Changes only the edit field; the path reaches Tools.ToolTable when FormClose runs.
void TFormTools::B1Click(int n) {
    if (n < 1 || n > 4) return;
    TOpenDialog OpenExe;
    // Programs here carry no extension: "all files" is offered first, and a name typed without
    // an extension stays as typed.
    OpenExe.Filter = "QUIB External Tools (.exe; .bat; .xls)|*.exe;*.bat;*.xls|all files|*.*";
    // The index counts from 1, so 2 selects "all files".
    OpenExe.FilterIndex = 2;
    OpenExe.FileName.clear();
    if (OpenExe.Execute()) EP[size_t(n)]->setText(AnsiToQString(OpenExe.FileName));
}

// Stores the window bounds and every control. It repeats the enable boxes that C1Click has already
// stored, which changes nothing.
void TFormTools::FormClose() {
    Files.WindowBounds[wtFTO] = WindowBoundsOf(this);
    Tools.MatcherOn = CMatch->isChecked();
    Tools.CalculatorOn = CCalc->isChecked();
    for (size_t n = 1; n <= 4; ++n) {
        TToolsState::TExternalTool& tool = Tools.ToolTable[n];
        tool.On = C[n]->isChecked();
        tool.Name = Text(EN[n]);
        tool.Path = Text(EP[n]);
        tool.Argument = Text(EA[n]);
        tool.AutoSave = CF[n]->isChecked();
    }
    Display.RedrawRequested = true;
}

void TFormTools::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A loaded state may have brought other tools since the window was last open: it shows, and
    // on closing keeps, what is in force.
    FillControls();
    KeepOnScreen(this);
}

// Every way the dialog ends (Escape, the close button) stores what it shows.
void TFormTools::done(int result) {
    // Must come before QDialog::done, which hides the window and ends a modal exec: the bounds are
    // taken while it is still open, and the caller finds the new settings on return.
    FormClose();
    QDialog::done(result);
}

}  // namespace quib
