// tools/Form3Port.cpp
#include "tools/Form3Port.h"

#include "core/NumberFormat.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/ToolsState.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quib {

namespace {

// Builds the three-port window and turns its controls into calls of the three-port calculations.
// The combo boxes lead to UpdatePortAssignment, which refreshes Assignment, the visible picture
// and the port numbers; ReduceToTwoPort later uses that stored Assignment and reads only the mode
// afresh. Button2Click parses all six impedances before it calls RenormalizeThreePort, and then
// makes the new values the next starting ones. FormActivate refills the "from" edits out of
// Tools.ThreePortRefImpedance, so text typed there lasts only until the window is activated again.
std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

// The balun between the single-ended side and the pair: two coupled windings.
class TBalunPicture : public QWidget {
public:
    // The drawing uses fixed pixel coordinates for a 90 by 70 field, so the layout must not resize
    // it.
    explicit TBalunPicture(QWidget* parent) : QWidget(parent) { setFixedSize(90, 70); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.5));
        for (int side = 0; side < 2; ++side) {
            const int x = side == 0 ? 35 : 55;
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from the right. The
            // left winding starts at 90 degrees and the right one at -90, so the half circles
            // bulge away from the two core lines. Four arcs of 11 pixels run from y = 12 to 56,
            // where the leads attach.
            for (int k = 0; k < 4; ++k) p.drawArc(QRect(x - 6, 12 + 11 * k, 12, 11), side == 0 ? 90 * 16 : -90 * 16, 180 * 16);
        }
        p.drawLine(43, 10, 43, 60);
        p.drawLine(47, 10, 47, 60);
        p.drawLine(0, 12, 35, 12);
        p.drawLine(0, 56, 35, 56);
        p.drawLine(55, 12, 90, 12);
        p.drawLine(55, 56, 90, 56);
        p.drawText(QRect(0, 58, 90, 12), Qt::AlignHCenter, QStringLiteral("1:1"));
    }
};

QLabel* PortLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

}  // namespace

TForm3Port::TForm3Port(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("3-Port Analyzer"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);

    auto* reduce = new QWidget;
    auto* grid = new QGridLayout(reduce);
    grid->addWidget(new QLabel(QStringLiteral("Orientation:"), reduce), 0, 0);
    C_Orientation = new QComboBox(reduce);
    C_Orientation->addItems({"balanced inputs", "balanced outputs"});
    // Set before the signals are connected, so no update runs while the labels do not exist yet;
    // the first update is the explicit call near the end.
    C_Orientation->setCurrentIndex(1);
    grid->addWidget(C_Orientation, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ports:"), reduce), 1, 0);
    C_Ports_SE_In = new QComboBox(reduce);
    C_Ports_SE_In->addItems({"1: in; 2+3: out", "2: in; 1+3: out", "3: in; 1+2: out"});
    C_Ports_Bal_In = new QComboBox(reduce);
    C_Ports_Bal_In->addItems({"1+2: in; 3: out", "1+3: in; 2: out", "2+3: in; 1: out"});
    // Both port lists share this cell, as both pictures share row 3; UpdatePortAssignment shows
    // the one that fits the orientation.
    grid->addWidget(C_Ports_SE_In, 1, 1);
    grid->addWidget(C_Ports_Bal_In, 1, 1);
    CMode = new QComboBox(reduce);
    CMode->addItems({"differential mode", "common mode"});
    grid->addWidget(CMode, 2, 1);

    // Balanced outputs: the input on the left, the pair on the right.
    Bal_Out = new QWidget(reduce);
    auto* outLayout = new QGridLayout(Bal_Out);
    L_In = PortLabel(Bal_Out);
    L_Out1 = PortLabel(Bal_Out);
    L_Out2 = PortLabel(Bal_Out);
    LM1 = new QLabel(Bal_Out);
    LM2 = new QLabel(Bal_Out);
    outLayout->addWidget(L_In, 0, 0, 2, 1);
    outLayout->addWidget(new TBalunPicture(Bal_Out), 0, 1, 2, 1);
    outLayout->addWidget(L_Out1, 0, 2);
    outLayout->addWidget(LM1, 0, 3);
    outLayout->addWidget(L_Out2, 1, 2);
    outLayout->addWidget(LM2, 1, 3);
    grid->addWidget(Bal_Out, 3, 0, 1, 2);
    // Balanced inputs: the pair on the left.
    Bal_In = new QWidget(reduce);
    auto* inLayout = new QGridLayout(Bal_In);
    L_In1 = PortLabel(Bal_In);
    L_In2 = PortLabel(Bal_In);
    L_Out = PortLabel(Bal_In);
    inLayout->addWidget(L_In1, 0, 0);
    inLayout->addWidget(L_In2, 1, 0);
    inLayout->addWidget(new TBalunPicture(Bal_In), 0, 1, 2, 1);
    inLayout->addWidget(L_Out, 0, 2, 2, 1);
    grid->addWidget(Bal_In, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Results will be normalized to 50 Ohms"), reduce), 4, 0, 1, 2);
    Button1 = new QPushButton(QStringLiteral("calculate"), reduce);
    grid->addWidget(Button1, 5, 1);
    PageControl1->addTab(reduce, QStringLiteral("Reduce to 2 -Port"));

    auto* renormalize = new QWidget;
    auto* rg = new QGridLayout(renormalize);
    for (int k = 1; k <= 3; ++k) {
        rg->addWidget(new QLabel(QStringLiteral("Port %1:   from ").arg(k), renormalize), k - 1, 0);
        // Entry 0 of F and T stays null so that the index is the port number; loops over them must
        // start at 1.
        F[size_t(k)] = new QLineEdit(renormalize);
        rg->addWidget(F[size_t(k)], k - 1, 1);
        rg->addWidget(new QLabel(QStringLiteral("Ohm    to"), renormalize), k - 1, 2);
        T[size_t(k)] = new QLineEdit(QStringLiteral("50"), renormalize);
        rg->addWidget(T[size_t(k)], k - 1, 3);
        rg->addWidget(new QLabel(QStringLiteral("Ohm"), renormalize), k - 1, 4);
    }
    rg->addWidget(new QLabel(QStringLiteral("Note, s_ij data will be changed by renormalization!"), renormalize), 3, 0, 1, 5);
    LErr = new QLabel(renormalize);
    rg->addWidget(LErr, 4, 0, 1, 5);
    Button2 = new QPushButton(QStringLiteral("Renormalize"), renormalize);
    rg->addWidget(Button2, 5, 3, 1, 2);
    PageControl1->addTab(renormalize, QStringLiteral("Renormalize to new Impedances"));

    for (QComboBox* combo : {C_Orientation, C_Ports_SE_In, C_Ports_Bal_In, CMode})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdatePortAssignment(); });
    connect(Button1, &QPushButton::clicked, this, [this] { ReduceToTwoPort(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // The stored bounds come first: adjustSize and the fixed height follow, so the layout's hint
    // decides the size, and afterwards only the width can be changed.
    ApplyWindowBounds(this, Files.WindowBounds[wtF3P]);
    UpdatePortAssignment();
    FormActivate();
    adjustSize();
    setFixedHeight(sizeHint().height());
    Form3Port = this;
}

TForm3Port::~TForm3Port() {
    DetachControls(this);
    // Cleared only while it still points here, so destroying an older window does not unregister a
    // newer one.
    if (Form3Port == this) Form3Port = nullptr;
}

void TForm3Port::UpdatePortAssignment() {
    const bool balancedInputs = C_Orientation->currentIndex() == 0;
    // The qualified name reaches the free function; without it the member of the same name would
    // hide it. Only the visible list's index is passed, and the other list keeps its selection for
    // when the orientation is switched back.
    Assignment = quib::UpdatePortAssignment(
        balancedInputs, balancedInputs ? C_Ports_Bal_In->currentIndex() : C_Ports_SE_In->currentIndex());
    Bal_In->setVisible(balancedInputs);
    C_Ports_Bal_In->setVisible(balancedInputs);
    Bal_Out->setVisible(!balancedInputs);
    C_Ports_SE_In->setVisible(!balancedInputs);
    // The order must match Assignment.Labels: the pair and then the output for balanced inputs,
    // the input and then the pair for balanced outputs.
    const std::array<QLabel*, 3> labels = balancedInputs ? std::array<QLabel*, 3>{L_In1, L_In2, L_Out}
                                                         : std::array<QLabel*, 3>{L_In, L_Out1, L_Out2};
    for (size_t k = 0; k < 3; ++k) labels[k]->setText(QString::number(Assignment.Labels[k]));
    const QString sign = CMode->currentIndex() == 0 ? QStringLiteral("-") : QStringLiteral("+");
    LM1->setText(sign);
    LM2->setText(sign);
}

// Index 1 of CMode is the common mode. The assignment is the one the combo signals last stored.
void TForm3Port::ReduceToTwoPort() { quib::ReduceToTwoPort(Assignment, CMode->currentIndex() == 1); }

// Values are collected in local arrays and the first refused entry ends the method, so the matrix
// is untouched unless all six entries are positive numbers.
bool TForm3Port::Button2Click() {
    LErr->clear();
    TPortImpedances3 from{}, to{};
    for (size_t k = 1; k <= 3; ++k) {
        // The edits count from 1 and the impedance arrays from 0: F[3] fills from[2], T[3] fills
        // to[2].
        for (QLineEdit* edit : {F[k], T[k]}) {
            double value = 0;
            if (!TryStrToFloat(Text(edit), value)) {
                LErr->setText(AnsiToQString("Error: illegal numeric input: " + Text(edit)));
                return false;
            }
            // Written as a negation so that a NaN is refused along with zero and negative values.
            if (!(value > 0)) {
                edit->setFocus();
                LErr->setText(QStringLiteral("Error: non-positive value illegal."));
                return false;
            }
            (edit == F[k] ? from : to)[k - 1] = value;
        }
    }
    if (!RenormalizeThreePort(from, to)) {
        LErr->setText(QStringLiteral("Error: no 3-port data to renormalize."));
        return false;
    }
    LErr->setText(QStringLiteral("Renormalization performed successfully."));
    // The matrix now refers to the new impedances, so they become the next "from" values. After 75
    // to 50, a second press computes 50 to 50 instead of applying the same step again.
    for (size_t k = 1; k <= 3; ++k) F[k]->setText(T[k]->text());
    return true;
}

// Reloads the stored "from" values first, so typed text there does not enter the calculation, then
// takes the button's own path with its checks and messages.
bool TForm3Port::ResetTo50Ohm() {
    FormActivate();
    for (size_t k = 1; k <= 3; ++k) T[k]->setText(QStringLiteral("50"));
    return Button2Click();
}

void TForm3Port::FormActivate() {
    for (size_t k = 1; k <= 3; ++k) F[k]->setText(AnsiToQString(FloatToStr(Tools.ThreePortRefImpedance[k - 1])));
}

void TForm3Port::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
    UpdatePortAssignment();
    // Removes the error or success message left from the last time the window was open.
    LErr->clear();
}

void TForm3Port::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // ActivationChange arrives on losing the activation as well as on gaining it; only the gain
    // refills the edits.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TForm3Port::closeEvent(QCloseEvent* event) {
    Files.WindowBounds[wtF3P] = WindowBoundsOf(this);
    event->accept();
}

void TForm3Port::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget does not close on Escape by itself, as a QDialog does; close() also runs
    // closeEvent, which stores the bounds.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quib
