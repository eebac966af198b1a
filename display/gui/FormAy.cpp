// display/gui/FormAy.cpp
#include "display/gui/FormAy.h"

#include "core/Rounding.h"
#include "core/gui/EditEvents.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace quib {

namespace {

QLineEdit* NewEdit(QWidget* parent, int kind) {
    auto* edit = new QLineEdit(parent);
    edit->setFixedWidth(80);
    InstallKeyFilter(edit, kind);
    return edit;
}

QString Text(const std::string& s) { return AnsiToQString(s); }

std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

}  // namespace

TFormAy::TFormAy(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mist"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Kinds of the key filter: 2 unsigned numbers, 3 signed numbers, 1 whole numbers.
    Edit1 = NewEdit(this, 2);
    Edit2 = NewEdit(this, 3);
    Edit3 = NewEdit(this, 2);
    Edit4 = NewEdit(this, 1);
    EditR = NewEdit(this, 1);
    Edit5 = NewEdit(this, 2);
    Edit6 = NewEdit(this, 2);
    EditPhi = NewEdit(this, 1);
    EditPhi1 = NewEdit(this, 3);
    EditPhi2 = NewEdit(this, 3);
    ComboBox1 = new QComboBox(this);
    ComboBox2 = new QComboBox(this);
    Label1 = new QLabel(QStringLiteral("Divs"), this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(QStringLiteral("Reference Position"), this);
    Label4 = new QLabel(QStringLiteral("Divs"), this);
    Label5 = new QLabel(QStringLiteral("Reference Level"), this);
    Label7 = new QLabel(QStringLiteral("# Y-Divisions"), this);
    Label8 = new QLabel(QStringLiteral("Ref.Line Positions"), this);
    Label9 = new QLabel(QStringLiteral("Divs"), this);
    LPhi1 = new QLabel(QStringLiteral("Start Angle"), this);
    LPhi2 = new QLabel(QStringLiteral("Stop Angle"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Edit1, 0, 0);
    grid->addWidget(ComboBox2, 0, 1);
    grid->addWidget(Label2, 1, 0, 1, 3);
    grid->addWidget(Label5, 2, 0, 1, 2);
    grid->addWidget(Edit2, 3, 0);
    grid->addWidget(ComboBox1, 3, 1);
    grid->addWidget(Label3, 4, 0, 1, 2);
    grid->addWidget(Edit3, 5, 0);
    grid->addWidget(Label4, 5, 1);
    grid->addWidget(Label7, 6, 0, 1, 2);
    grid->addWidget(Edit4, 7, 0);
    grid->addWidget(EditR, 7, 1);
    grid->addWidget(Label8, 8, 0, 1, 2);
    grid->addWidget(Edit5, 9, 0);
    grid->addWidget(Label9, 9, 1);
    grid->addWidget(Edit6, 10, 0);
    grid->addWidget(Label1, 10, 1);
    grid->addWidget(EditPhi, 11, 0);
    grid->addWidget(LPhi1, 12, 0);
    grid->addWidget(EditPhi1, 12, 1);
    grid->addWidget(LPhi2, 13, 0);
    grid->addWidget(EditPhi2, 13, 1);

    PopupExport = new QMenu(this);
    ALLtraces1 = PopupExport->addAction(QStringLiteral("Export to ALL traces"), this, [this] { ALLtraces1Click(); });
    allvisibletraces1 =
        PopupExport->addAction(QStringLiteral("Export to VISIBLE traces"), this, [this] { allvisibletraces1Click(); });

    // Each entry is taken as it is typed and once more when the edit is left.
    const std::pair<QLineEdit*, void (TFormAy::*)()> handlers[] = {
        {Edit1, &TFormAy::Edit1Change},     {Edit2, &TFormAy::Edit2Change},       {Edit3, &TFormAy::Edit3Change},
        {Edit4, &TFormAy::Edit4Change},     {EditR, &TFormAy::EditRChange},       {EditPhi, &TFormAy::EditPhiChange},
        {Edit5, &TFormAy::Edit5Change},     {Edit6, &TFormAy::Edit6Change},       {EditPhi1, &TFormAy::EditPhi1Change},
        {EditPhi2, &TFormAy::EditPhi2Change}};
    for (const auto& [edit, handler] : handlers) {
        connect(edit, &QLineEdit::textEdited, this, [this, handler = handler] {
            Typing = true;
            (this->*handler)();
            Typing = false;
        });
        SetOnExit(edit, [this, handler = handler] { (this->*handler)(); });
    }
    connect(ComboBox1, &QComboBox::activated, this, &TFormAy::ComboBox1Change);
    connect(ComboBox2, &QComboBox::activated, this, &TFormAy::ComboBox2Change);

    if (Traces.ScaleTrace >= 1 && Traces.ScaleTrace <= 6) LoadControls();
    ApplyWindowBounds(this, Files.WindowBounds[wtFAy]);
    adjustSize();
    setFixedSize(sizeHint());
}

TFormAy::~TFormAy() = default;

void TFormAy::LoadControls() {
    Trace = Traces.ScaleTrace;
    const int32_t f = Traces.DisplayType[size_t(Trace)];
    IsPolar = f == 24;
    IsRadar = f == 25 || f == 26;
    setWindowTitle(QStringLiteral("Input: Trace %1").arg(Trace));
    UnitFactor = TraceUnitFactor(Trace);
    Edit1->setText(Text(ScaleFieldText(Trace, sfPerDiv, UnitFactor)));
    Edit4->setText(Text(ScaleFieldText(Trace, sfYDivs, UnitFactor)));
    EditR->setText(Text(ScaleFieldText(Trace, sfRDivs, UnitFactor)));
    EditPhi->setText(Text(ScaleFieldText(Trace, sfPhiDivs, UnitFactor)));
    Edit2->setText(Text(ScaleFieldText(Trace, sfRefLevel, UnitFactor)));
    ComboBox1->clear();
    ComboBox2->clear();
    for (const std::string& item : TraceUnitItems(Trace)) ComboBox1->addItem(Text(item));
    for (const std::string& item : TraceUnitItems(Trace, "/Div")) ComboBox2->addItem(Text(item));
    ComboBox1->setCurrentIndex(Traces.YMult[size_t(Trace)]);
    ComboBox2->setCurrentIndex(Traces.YMult[size_t(Trace)]);
    Edit3->setText(Text(ScaleFieldText(Trace, sfRefPos, UnitFactor)));
    Edit5->setText(Text(ScaleFieldText(Trace, sfRefLine1, UnitFactor)));
    Edit6->setText(Text(ScaleFieldText(Trace, sfRefLine2, UnitFactor)));
    EditPhi1->setText(Text(ScaleFieldText(Trace, sfAngStart, UnitFactor)));
    EditPhi2->setText(Text(ScaleFieldText(Trace, sfAngStop, UnitFactor)));

    const bool polar = IsPolar || IsRadar;
    Label5->setText(polar ? QStringLiteral("Center Level") : QStringLiteral("Reference Level"));
    Label7->setText(polar ? QStringLiteral("# R-Divisions") : QStringLiteral("# Y-Divisions"));
    Label8->setText(polar ? QStringLiteral("# Phi-Divisions") : QStringLiteral("Ref.Line Positions"));
    Label9->setText(polar ? QString() : QStringLiteral("Divs"));
    Label1->setText(polar ? QString() : QStringLiteral("Divs"));
    for (QWidget* w : {static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(Edit4), static_cast<QWidget*>(Edit5), static_cast<QWidget*>(Edit6)})
        w->setVisible(!polar);
    EditR->setVisible(polar);
    EditPhi->setVisible(polar);
    for (QWidget* w : {static_cast<QWidget*>(EditPhi1), static_cast<QWidget*>(EditPhi2), static_cast<QWidget*>(LPhi1),
                       static_cast<QWidget*>(LPhi2)})
        w->setVisible(IsRadar);
    ShowRange(polar);
}

void TFormAy::ShowRange(bool radial) { Label2->setText(Text(ScaleRangeText(Trace, radial))); }

void TFormAy::Notify(bool relayout) {
    if (Changed) Changed(relayout);
}

bool TFormAy::Enter(QLineEdit* edit, TScaleField field, bool focusOnReject) {
    if (Trace < 1) return false;
    if (ApplyScaleEntry(Trace, field, Text(edit), UnitFactor)) return true;
    ErrorBeep();
    // While typing, a marked text would be replaced by the next key ("-" of "-90" lost).
    if (Typing) return false;
    if (focusOnReject)
        edit->setFocus();
    else
        edit->selectAll();
    return false;
}

void TFormAy::Edit1Change() {
    if (!Enter(Edit1, sfPerDiv)) return;
    ShowRange(false);
    Display.RedrawRequested = true;
    Notify();
}

void TFormAy::Edit4Change() {
    if (Enter(Edit4, sfYDivs)) ShowRange(false);
    Notify();
}

void TFormAy::EditRChange() {
    if (Enter(EditR, sfRDivs)) ShowRange(true);
    Notify();
}

void TFormAy::EditPhiChange() {
    Enter(EditPhi, sfPhiDivs, true);
    Notify();
}

void TFormAy::Edit2Change() {
    if (!Enter(Edit2, sfRefLevel)) return;
    Display.RedrawRequested = true;
    Notify();
}

void TFormAy::Edit3Change() {
    if (Enter(Edit3, sfRefPos)) Notify();
}

void TFormAy::Edit5Change() {
    if (Enter(Edit5, sfRefLine1, true)) Notify();
}

void TFormAy::Edit6Change() {
    if (Enter(Edit6, sfRefLine2, true)) Notify();
}

void TFormAy::EditPhi1Change() {
    if (Enter(EditPhi1, sfAngStart)) Display.RedrawRequested = true;
}

void TFormAy::EditPhi2Change() {
    if (Enter(EditPhi2, sfAngStop)) Display.RedrawRequested = true;
}

// The numbers standing in the two edits are taken in the new unit: the scale changes by the
// unit's factor, the texts stay.
void TFormAy::SetUnitItem(int32_t item) {
    if (Trace < 1 || item < 0) return;
    Traces.YMult[size_t(Trace)] = item;
    UnitFactor = TraceUnitFactor(Trace);
    ComboBox1->setCurrentIndex(item);
    ComboBox2->setCurrentIndex(item);
    Edit1Change();
    Edit2Change();
    Display.RedrawRequested = true;
}

void TFormAy::ComboBox1Change() { SetUnitItem(ComboBox1->currentIndex()); }
void TFormAy::ComboBox2Change() { SetUnitItem(ComboBox2->currentIndex()); }

void TFormAy::ALLtraces1Click() {
    ExportTraceScale(Trace, false);
    Notify(true);
}

void TFormAy::allvisibletraces1Click() {
    ExportTraceScale(Trace, true);
    Notify(true);
}

void TFormAy::contextMenuEvent(QContextMenuEvent* event) { PopupExport->popup(event->globalPos()); }

void TFormAy::done(int result) {
    Files.WindowBounds[wtFAy] = WindowBoundsOf(this);
    Display.RedrawRequested = true;
    QDialog::done(result);
}

}  // namespace quib
