// display/gui/FormAA.cpp
#include "display/gui/FormAA.h"

#include "core/NumberFormat.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "display/traces/AveragingControls.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <cstdlib>

namespace quib {

namespace {

const QStringList Sources{"S21", "S11", "S12", "S22", "Mem1", "Mem2", "Mem3", "Mem4"};
const QStringList Memories{"Mem1", "Mem2", "Mem3", "Mem4"};

QComboBox* NewCombo(QWidget* parent, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    return combo;
}

}  // namespace

TFormAA::TFormAA(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Averaging, Peak Hold, Autosaving..."));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Pages = new QTabWidget(this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Pages, 0, 0);

    auto* averaging = new QWidget;
    auto* a = new QGridLayout(averaging);
    ComboAP = NewCombo(averaging, {"No Action", "Average", "Peak Hold"});
    ComboS = NewCombo(averaging, Sources);
    ComboT = NewCombo(averaging, Memories);
    Button1 = new QPushButton(QStringLiteral("Clear Average/Peak"), averaging);
    LabelN = new QLabel(averaging);
    a->addWidget(ComboAP, 0, 0);
    a->addWidget(ComboS, 0, 1);
    a->addWidget(new QLabel(QStringLiteral("into"), averaging), 0, 2);
    a->addWidget(ComboT, 0, 3);
    a->addWidget(Button1, 1, 0);
    a->addWidget(LabelN, 1, 1);
    Pages->addTab(averaging, QStringLiteral("Averaging / Peak Hold"));

    auto* autosave = new QWidget;
    auto* s = new QGridLayout(autosave);
    for (int k = 1; k <= 4; ++k) {
        auto* box = new QCheckBox(QStringLiteral("Autosave %1").arg(k), autosave);
        (k == 1 ? CheckA1 : k == 2 ? CheckA2 : k == 3 ? CheckA3 : CheckA4) = box;
        ComboSA[size_t(k)] = NewCombo(autosave, Sources);
        ComboTA[size_t(k)] = NewCombo(autosave, Memories);
        s->addWidget(box, k, 0);
        s->addWidget(ComboSA[size_t(k)], k, 1);
        s->addWidget(new QLabel(QStringLiteral("into"), autosave), k, 2);
        s->addWidget(ComboTA[size_t(k)], k, 3);
        connect(box, &QCheckBox::clicked, this, [this, k] { CheckAClick(k); });
        connect(ComboSA[size_t(k)], &QComboBox::currentIndexChanged, this, [this, k] { ComboSAChange(k); });
        connect(ComboTA[size_t(k)], &QComboBox::currentIndexChanged, this, [this, k] { ComboTAChange(k); });
    }
    Pages->addTab(autosave, QStringLiteral("Autosaving"));

    auto* hilbert = new QWidget;
    auto* h = new QGridLayout(hilbert);
    CHilbert = new QCheckBox(QStringLiteral("Hilbert transform"), hilbert);
    CHSrc = NewCombo(hilbert, Sources);
    CHDest = NewCombo(hilbert, {"Plot1", "Plot2", "Plot3", "Plot4"});
    h->addWidget(CHilbert, 0, 0);
    h->addWidget(CHSrc, 0, 1);
    h->addWidget(new QLabel(QStringLiteral("and store to"), hilbert), 0, 2);
    h->addWidget(CHDest, 0, 3);
    h->addWidget(new QLabel(QStringLiteral("Hilbert transform of real part will be stored to imaginary record and vice versa."),
                            hilbert),
                 1, 0, 1, 4);
    h->addWidget(new QLabel(QStringLiteral("This function can be used to check causality of a signal via Kramers-Kronig."),
                            hilbert),
                 2, 0, 1, 4);
    Pages->addTab(hilbert, QStringLiteral("Hilbert"));

    auto* smoothing = new QWidget;
    auto* m = new QGridLayout(smoothing);
    for (int n = 1; n <= 6; ++n) {
        CS[size_t(n)] = new QCheckBox(QStringLiteral("Smooth Trace %1").arg(n), smoothing);
        TS[size_t(n)] = new QSlider(Qt::Horizontal, smoothing);
        TS[size_t(n)]->setRange(0, 100);
        TS[size_t(n)]->setTickInterval(10);
        TS[size_t(n)]->setTickPosition(QSlider::TicksBelow);
        LS[size_t(n)] = new QLabel(smoothing);
        m->addWidget(CS[size_t(n)], n - 1, 0);
        m->addWidget(TS[size_t(n)], n - 1, 1);
        m->addWidget(LS[size_t(n)], n - 1, 2);
        connect(CS[size_t(n)], &QCheckBox::clicked, this, [this, n] { SmoothChange(n); });
        connect(TS[size_t(n)], &QSlider::valueChanged, this, [this, n] { SmoothChange(n); });
    }
    LNPTS = new QLabel(smoothing);
    m->addWidget(LNPTS, 6, 2);
    m->addWidget(new QLabel(QStringLiteral("Only displayed xy-data is being smoothed, measurement data remains unchanged!"),
                            smoothing),
                 7, 0, 1, 3);
    m->addWidget(new QLabel(QStringLiteral("Marker values will be changed/affected by smoothing!!!"), smoothing), 8, 0, 1, 3);
    m->addWidget(new QLabel(QStringLiteral("Smoothing of polar data not implemented!"), smoothing), 9, 0, 1, 3);
    Pages->addTab(smoothing, QStringLiteral("Smoothing"));

    connect(ComboAP, &QComboBox::currentIndexChanged, this, &TFormAA::ComboAPChange);
    connect(ComboS, &QComboBox::currentIndexChanged, this, &TFormAA::ComboSChange);
    connect(ComboT, &QComboBox::currentIndexChanged, this, &TFormAA::ComboTChange);
    connect(Button1, &QPushButton::clicked, this, &TFormAA::Button1Click);
    connect(CHilbert, &QCheckBox::clicked, this, &TFormAA::CHilbertClick);
    connect(CHSrc, &QComboBox::currentIndexChanged, this, &TFormAA::CHSrcChange);
    connect(CHDest, &QComboBox::currentIndexChanged, this, &TFormAA::CHDestChange);

    ApplyWindowBounds(this, Files.WindowBounds[wtFAA]);
    LoadControls();
}

void TFormAA::LoadControls() {
    Updating = true;
    ComboAP->setCurrentIndex(int(Traces.AveragingOn) + 2 * int(Traces.PeakHoldOn));
    LabelN->setVisible(Traces.AveragingOn);
    LabelN->setText(AnsiToQString(AveragingCountText()));
    ComboS->setCurrentIndex(Traces.AverageSource);
    ComboT->setCurrentIndex(Traces.AverageTarget - 4);
    for (size_t k = 1; k <= 4; ++k) {
        AutoSaveBox(int(k))->setChecked(Traces.AutoSave[k]);
        ComboSA[k]->setCurrentIndex(Traces.AutoSaveSource[k]);
        ComboTA[k]->setCurrentIndex(Traces.AutoSaveTarget[k] - 4);
    }
    CHilbert->setChecked(Traces.Hilbert);
    CHSrc->setCurrentIndex(Traces.HSrc);
    CHDest->setCurrentIndex(Traces.HDest);
    for (size_t n = 1; n <= 6; ++n) {
        CS[n]->setChecked(Sweep.DoSmooth[n] > 0);
        TS[n]->setValue(std::abs(Sweep.DoSmooth[n]));
    }
    Updating = false;
}

void TFormAA::UpdateStatusText() {
    if (StatusChanged) StatusChanged();
}

void TFormAA::UpdateSmoothingLabels() {
    for (size_t n = 1; n <= 6; ++n)
        LS[n]->setText(AnsiToQString(IntToStr(SmoothingWidth(int32_t(n), Sweep.NumPoints)) + " Points"));
    LNPTS->setText(AnsiToQString("Total:\n" + IntToStr(Sweep.NumPoints) + " Points"));
}

void TFormAA::ShowCount() { LabelN->setText(AnsiToQString(AveragingCountText())); }

void TFormAA::ComboAPChange() {
    SetAveragingMode(ComboAP->currentIndex());
    LabelN->setVisible(Traces.AveragingOn || Traces.PeakHoldOn);
    ShowCount();
    UpdateStatusText();
}

void TFormAA::ComboSChange() {
    if (Updating) return;
    Traces.AverageSource = ComboS->currentIndex();
    Button1Click();
}

void TFormAA::ComboTChange() {
    if (Updating) return;
    Traces.AverageTarget = ComboT->currentIndex() + 4;
    Button1Click();
}

void TFormAA::Button1Click() {
    ClearAveraging();
    ShowCount();
    UpdateStatusText();
}

QCheckBox* TFormAA::AutoSaveBox(int k) const {
    switch (k) {
        case 1: return CheckA1;
        case 2: return CheckA2;
        case 3: return CheckA3;
        default: return CheckA4;
    }
}

void TFormAA::CheckAClick(int k) {
    Traces.AutoSave[size_t(k)] = AutoSaveBox(k)->isChecked();
    UpdateStatusText();
}

void TFormAA::ComboSAChange(int k) {
    if (!Updating) Traces.AutoSaveSource[size_t(k)] = ComboSA[size_t(k)]->currentIndex();
}

void TFormAA::ComboTAChange(int k) {
    if (!Updating) Traces.AutoSaveTarget[size_t(k)] = ComboTA[size_t(k)]->currentIndex() + 4;
}

void TFormAA::CHilbertClick() {
    Traces.Hilbert = CHilbert->isChecked();
    UpdateStatusText();
    Display.RedrawRequested = true;
}

void TFormAA::CHSrcChange() {
    Traces.HSrc = CHSrc->currentIndex();
    Display.RedrawRequested = true;
}

void TFormAA::CHDestChange() {
    Traces.HDest = CHDest->currentIndex();
    Display.RedrawRequested = true;
}

void TFormAA::SmoothChange(int n) {
    if (Updating) return;
    SetSmoothing(n, CS[size_t(n)]->isChecked(), TS[size_t(n)]->value());
    UpdateStatusText();
    UpdateSmoothingLabels();
    Display.RedrawRequested = true;
}

void TFormAA::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    LoadControls();
    UpdateSmoothingLabels();
    KeepOnScreen(this);
}

void TFormAA::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        LoadControls();
        UpdateSmoothingLabels();
    }
}

void TFormAA::closeEvent(QCloseEvent* event) {
    Files.WindowBounds[wtFAA] = WindowBoundsOf(this);
    Display.RedrawRequested = true;
    QWidget::closeEvent(event);
}

void TFormAA::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

}  // namespace quib
