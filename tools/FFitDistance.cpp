// tools/FFitDistance.cpp
// The Distance page: how far an expression is from zero over the sweep, as the quadratic mean
// of its magnitude, each result appended to the page's list.
#include "tools/FFit.h"

#include "core/NumberFormat.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "state/ToolsState.h"
#include "tools/ModelFit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>

namespace quib {

namespace {

// Compiles the expression in EDist and, only when that succeeds, stores it in Tools and appends
// its distance to LDist. LDErr1 and LDErr2 serve both the compiler's messages and the range
// fields' complaints, so the later of the two replaces the earlier. The range is kept in Tools in
// Hz and shown in MHz: the change handlers convert one way, ShowDistanceRange the other, with
// FitUpdating holding the handlers back meanwhile. CreateDistancePage has to build the widgets
// before the other methods touch them.
constexpr int EditHeight = 22;

std::string TextOf(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

QLabel* MakeLabel(QWidget* parent, const char* text, int x, int y) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->adjustSize();
    label->move(x, y);
    return label;
}

}  // namespace

void TFFit::CreateDistancePage() {
    QWidget* p = TabNorm;
    DistRangeLabels[2] =
        MakeLabel(p, "Expression, which distance zo zero is to be calculated: (press return to calculate)", 8, 8);
    EDist = new QLineEdit(p);
    EDist->setGeometry(8, 28, 600, EditHeight);
    CDFreq = new QCheckBox(QStringLiteral("in restricted frequency range"), p);
    CDFreq->setGeometry(8, 58, 200, 20);
    EDF1 = new QLineEdit(p);
    EDF1->setGeometry(210, 56, 70, EditHeight);
    DistRangeLabels[0] = MakeLabel(p, "MHz  to", 284, 59);
    EDF2 = new QLineEdit(p);
    EDF2->setGeometry(336, 56, 70, EditHeight);
    DistRangeLabels[1] = MakeLabel(p, "MHz", 410, 59);
    InstallKeyFilter(EDF1, 2);
    InstallKeyFilter(EDF2, 2);
    LDErr1 = new QLabel(p);
    LDErr1->setGeometry(8, 84, 600, 16);
    LDErr2 = new QLabel(p);
    LDErr2->setGeometry(8, 102, 600, 16);
    LDist = new QListWidget(p);
    LDist->setGeometry(0, 122, 620, 200);
    PopupDist = new QMenu(this);
    PopupDist->addAction(QStringLiteral("Calculate"), this, [this] { Calculate1Click(); });
    PopupDist->addAction(QStringLiteral("Clear"), this, [this] { Clear4Click(); });
    // The custom policy makes both widgets open PopupDist, which for the line edit replaces Qt's
    // standard editing menu.
    for (QWidget* w : {static_cast<QWidget*>(LDist), static_cast<QWidget*>(EDist)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupDist->popup(w->mapToGlobal(at)); });
    }
    // Qt does not emit clicked from setChecked, but does emit textChanged from setText. So
    // ShowDistanceRange calls CDFreqClick itself, and the two range handlers test FitUpdating.
    connect(CDFreq, &QCheckBox::clicked, this, [this] { CDFreqClick(); });
    connect(EDF1, &QLineEdit::textChanged, this, [this] { EDF1Change(); });
    connect(EDF2, &QLineEdit::textChanged, this, [this] { EDF2Change(); });
    EDist->installEventFilter(this);
}

bool TFFit::CompileDistanceField() {
    CreateFitParsers();
    LDErr1->clear();
    LDErr2->clear();
    const std::string text = TextOf(EDist);
    int32_t pos = 0;
    std::string message;
    if (CompileDistanceExpression(text, pos, message)) {
        LDErr2->setText(QStringLiteral("no Errors"));
        SetEditHighlight(EDist, false);
        return true;
    }
    // The first label shows the text up to the reported position: with pos 4, "s11-+" appears as
    // "s11-". Without the clamp a negative position would become a huge count and show the whole
    // text.
    LDErr1->setText(AnsiToQString(text.substr(0, size_t(std::clamp(pos, 0, int32_t(text.size()))))));
    LDErr2->setText(AnsiToQString(message));
    SetEditHighlight(EDist, true);
    return false;
}

void TFFit::Calculate1Click() {
    if (!CompileDistanceField()) return;
    const std::string text = TextOf(EDist);
    // Stored only after a successful compile, so a faulty text leaves the last good expression in
    // the settings.
    Tools.OptDistExpr = text;
    const double distance = ComputeRMSDistance(text);
    LDist->addItem(AnsiToQString("|" + text + "| = " + Format("%.4e", {distance})));
    LDist->scrollToBottom();
}

void TFFit::Clear4Click() { LDist->clear(); }

void TFFit::TabNormEnter() {
    LDErr1->clear();
    LDErr2->clear();
}

// Does not test FitUpdating: ShowDistanceRange relies on it to enable or grey the range fields,
// and the value it then writes back is the one just read. DistRangeLabels[2], the caption of the
// expression, stays enabled.
void TFFit::CDFreqClick() {
    Tools.OptDRestrictF = CDFreq->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(EDF1), static_cast<QWidget*>(EDF2),
                       static_cast<QWidget*>(DistRangeLabels[0]), static_cast<QWidget*>(DistRangeLabels[1])})
        w->setEnabled(Tools.OptDRestrictF);
}

namespace {
// Turns MHz into Hz, so "1300" is stored as 1.3e9. Both labels are cleared even for good input,
// which also removes the result of an earlier compile.
void TakeRange(QLineEdit* edit, double& setting, QLabel* err1, QLabel* err2) {
    double v = 0;
    const bool ok = TryStrToFloat(TextOf(edit), v);
    SetEditHighlight(edit, !ok);
    err1->clear();
    err2->clear();
    if (ok) setting = v * 1e6;
    else err1->setText(QStringLiteral("Illegal numeric Input"));
}
}  // namespace

void TFFit::EDF1Change() {
    if (!FitUpdating) TakeRange(EDF1, Tools.OptDF1, LDErr1, LDErr2);
}

void TFFit::EDF2Change() {
    if (!FitUpdating) TakeRange(EDF2, Tools.OptDF2, LDErr1, LDErr2);
}

void TFFit::DPar1Click() { SetStatus(Format("%e", {ComputeRMSDistance("s11-spline")})); }

void TFFit::ShowDistanceRange() {
    // The previous flag is put back instead of False, so a caller that is itself filling controls
    // keeps the handlers silent after this returns.
    const bool updating = FitUpdating;
    FitUpdating = true;
    CDFreq->setChecked(Tools.OptDRestrictF);
    CDFreqClick();
    EDF1->setText(AnsiToQString(FloatToStr(Tools.OptDF1 / 1e6)));
    EDF2->setText(AnsiToQString(FloatToStr(Tools.OptDF2 / 1e6)));
    FitUpdating = updating;
}

}  // namespace quib
