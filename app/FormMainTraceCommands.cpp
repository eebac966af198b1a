// app/FormMainTraceCommands.cpp
// The main window's commands on whole data spaces (clear, copy, paste, the copy menu and the
// tool entries with their buffer questions), the trace scale dialog opened from the scale
// labels, the scale menus that copy a scale between traces, and the averaging window with the
// averaging label's menu. The rules are measure/DataSpaceCommands.h's,
// display/traces/TraceScale.h's and display/traces/AveragingControls.h's.
#include "app/FormMain.h"

#include "calibration/gui/UPort.h"
#include "core/NumberFormat.h"
#include "display/gui/FormAA.h"
#include "display/gui/FormAy.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/traces/AveragingControls.h"
#include "display/traces/TraceModel.h"
#include "display/traces/TraceScale.h"
#include "files/DataSpaceCopy.h"
#include "measure/DataSpaceCommands.h"
#include "measure/PlotSpaces.h"
#include "measure/gui/FormAx.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include <cmath>

namespace quib {

namespace {

// The data-space commands act on the window through this: the port-extension switch and the
// markers of the shown traces.
class TDataSpaceBridge : public QObject, public TDataSpaceView {
public:
    explicit TDataSpaceBridge(TFormMain* form) : QObject(form), Form(form) { SetDataSpaceView(this); }
    ~TDataSpaceBridge() override { SetDataSpaceView(nullptr); }
    void SwitchPortExtensionsOff() override {
        Calibration.PortExtOn = false;
        if (FormPort) FormPort->UpdateForm();
    }
    void RefreshShownTraceMarkers() override { Form->RefreshShownTraceMarkers(); }

private:
    TFormMain* Form;
};

// A small square of the trace's colour beside its menu items.
QIcon TraceColorIcon(int32_t k) {
    QPixmap swatch(10, 10);
    swatch.fill(QColorOf(Traces.TraceColor[size_t(k)]));
    return QIcon(swatch);
}

}  // namespace

void TFormMain::CreateTraceCommandMenus() {
    new TDataSpaceBridge(this);

    Clear1 = Options1->addMenu(QStringLiteral("Clear"));
    S1 = Clear1->addAction(QStringLiteral("S2P buffer"), this, [this] { S1Click(); });
    SijandS2Pbuffer1 = Clear1->addAction(QStringLiteral("Sij and S2P buffer"), this, [this] { SijandS2Pbuffer1Click(); });
    Memdataspaces1 = Clear1->addAction(QStringLiteral("Mem data spaces"), this, [this] { Memdataspaces1Click(); });
    Plotdataspaces = Clear1->addAction(QStringLiteral("Plot data spaces"), this, [this] { PlotdataspacesClick(); });
    AllexceptPlotdataspaces1 = Clear1->addAction(QStringLiteral("All but Plot data spaces"), this,
                                                 [this] { AllexceptPlotdataspaces1Click(); });
    Clearalldataspaces1 = Clear1->addAction(QStringLiteral("All data spaces"), this, [this] { Clearalldataspaces1Click(); });

    // The source menu's data commands stand before its "Export Frequency Grid to QUIB".
    CopyTraceData1 = new QAction(QStringLiteral("Copy Trace"), this);
    PasteTraceData1 = new QAction(QStringLiteral("Paste Trace"), this);
    ClearTrace1 = new QAction(QStringLiteral("Clear Trace"), this);
    PopupLTrace->insertActions(ExpFGrid, {CopyTraceData1, PasteTraceData1, ClearTrace1});
    connect(CopyTraceData1, &QAction::triggered, this, [this] { CopyTraceData1Click(); });
    connect(PasteTraceData1, &QAction::triggered, this, [this] { PasteTraceData1Click(); });
    connect(ClearTrace1, &QAction::triggered, this, [this] { ClearTrace1Click(); });
    connect(ExpFGrid, &QAction::triggered, this, [this] { ExpFGridClick(); });
    ExpFGrid->setEnabled(true);

    PopupCopy = new QMenu(this);
    const std::pair<const char*, void (TFormMain::*)()> copies[] = {
        {"Copy S11, S_11 to Mem1, Mem4", &TFormMain::CopyS11S11to1Click},
        {"Copy S21,S11 to Mem1...2", &TFormMain::CS21_S11Click},
        {"Copy S21,S11,S12,S22 to Mem1...4", &TFormMain::CS21_S22Click},
        {"Copy S21,S11,S12,S22 to Mem5...8", &TFormMain::CS21S11M5Click},
        {"Copy Mem1...4 to S21,S11,S12,S22", &TFormMain::CS21S11M1Click},
        {"Copy Mem5...8 to S21,S11,S12,S22", &TFormMain::CM58S21S11Click},
        {"Copy Plot1...4 to S21,S11,S12,S22", &TFormMain::CopyPlot14toS21S11S12S221Click},
        {"Copy Plot1...4 to Mem1...4", &TFormMain::CopyPlot14toMem141Click},
        {"Copy S21,S11,S12,S22 to Plot1...4", &TFormMain::CopyS21S11S12S22toPlot141Click},
        {"Copy Mem1...4 to Plot1...4", &TFormMain::CopyMem14toPlot141Click},
    };
    for (const auto& [caption, handler] : copies) PopupCopy->addAction(QString::fromLatin1(caption), this, handler);

    // The copy tool: its three controls open the copy menu on a right click.
    ComboFrom = new QComboBox(Client);
    for (std::string_view caption : CopySourceCaptions) ComboFrom->addItem(AnsiToQString(std::string(caption)));
    ButtonMem = new QPushButton(QStringLiteral("=>"), Client);
    ComboTo = new QComboBox(Client);
    for (std::string_view caption : CopyTargetCaptions) ComboTo->addItem(AnsiToQString(std::string(caption)));
    ComboTo->setCurrentIndex(4);
    for (QWidget* control : std::initializer_list<QWidget*>{ComboFrom, ButtonMem, ComboTo}) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
                [this, control](const QPoint& at) { PopupCopy->popup(control->mapToGlobal(at)); });
    }
    connect(ButtonMem, &QPushButton::clicked, this, [this] { ButtonMem_Click(); });
    connect(ComboFrom, &QComboBox::currentIndexChanged, this, [this] { ComboFromChange(); });
    connect(ComboTo, &QComboBox::currentIndexChanged, this, [this] { Traces.ComboToIndex = ComboTo->currentIndex(); });

    connect(MatchingTool1, &QAction::triggered, this, [this] { MatchingTool1Click(); });
    connect(N3PortAnalyzer1, &QAction::triggered, this, [this] { N3PortAnalyzer1Click(); });

    // The averaging window and the averaging label's menu.
    FormAA = new TFormAA(this);
    FormAA->setWindowFlag(Qt::Window);
    FormAA->StatusChanged = [this] { UpdateAveragingLabel(); };
    connect(FormAA, &QObject::destroyed, [] { FormAA = nullptr; });
    AverageandAutosave1 = Measure1->addAction(QStringLiteral("&Average, Peak Hold, Autosave..."), this,
                                              [this] { AverageandAutosave1Click(); });
    PopupAA = new QMenu(this);
    setup2 = PopupAA->addAction(QStringLiteral("settings"), this, [this] { AverageandAutosave1Click(); });
    averagingoff1 = PopupAA->addAction(QStringLiteral("averaging/peak hold OFF"), this, [this] { averagingoff1Click(); });
    PopupAA->addAction(QStringLiteral("averaging/peak hold CLEAR"), this, [this] { averagingclear1Click(); });
    autosavingoff1 = PopupAA->addAction(QStringLiteral("autosaving OFF"), this, [this] { autosavingoff1Click(); });
    PopupAA->addAction(QStringLiteral("smoothing OFF"), this, [this] { smoothingoff1Click(); });
    LabelAv->setText(QStringLiteral("Av"));
    LabelAv->setCursor(Qt::PointingHandCursor);
    LabelAv->installEventFilter(this);

    // The scale menus.
    auto traceItems = [this](QMenu* menu, std::array<QAction*, 7>& items, auto target) {
        for (int32_t k = 1; k <= 6; ++k)
            items[size_t(k)] = menu->addAction(QStringLiteral("Trace %1").arg(k), this,
                                               [this, k, target] { GetScalesClick(target(), k); });
    };
    auto fromMouseDown = [this] {
        if (const int32_t n = TraceOfControl(PressedControl, RefLabels)) return n;
        return TraceOfControl(PressedControl, DivLabels);
    };
    auto fromFormatLabel = [this] { return PopupTrace; };
    QMenu* getY = PopupY->addMenu(QStringLiteral("Get Scales from"));
    traceItems(getY, GetScalesY, fromMouseDown);
    QMenu* exportY = PopupY->addMenu(QStringLiteral("Export Scales to"));
    ExpAllY = exportY->addAction(QStringLiteral("all traces"), this, [this] { ExpAllClick(ExpAllY); });
    ExpVisY = exportY->addAction(QStringLiteral("visible traces"), this, [this] { ExpVisibleClick(ExpVisY); });
    QMenu* getRef = PopupRef->addMenu(QStringLiteral("Get Scales from"));
    traceItems(getRef, GetScalesRef, fromMouseDown);
    QMenu* getFormat = PopupLTrace_->addMenu(QStringLiteral("Get Scales from"));
    traceItems(getFormat, GetScalesFormat, fromFormatLabel);
    QMenu* exportFormat = PopupLTrace_->addMenu(QStringLiteral("Export Scales to"));
    ExpAll = exportFormat->addAction(QStringLiteral("all traces"), this, [this] { ExpAllClick(ExpAll); });
    ExpVisible = exportFormat->addAction(QStringLiteral("visible traces"), this, [this] { ExpVisibleClick(ExpVisible); });
    for (QMenu* menu : {PopupY, PopupRef, PopupLTrace_})
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateScaleMenuItems(); });
    UpdateAveragingLabel();
}

void TFormMain::RefreshShownTraceMarkers() {
    for (int32_t n = 1; n <= 6; ++n)
        if (Traces.TraceEnabled[size_t(n)]) DrawTraceMarkersXY(n);
}

// ---- Data spaces --------------------------------------------------------------------------------

void TFormMain::S1Click() { Sweep.S2PBufferValid = false; }

void TFormMain::SijandS2Pbuffer1Click() {
    ClearSijAndS2PBuffer();
    DisplayTimerTick();
}

void TFormMain::Memdataspaces1Click() {
    ClearMemDataSpaces();
    DisplayTimerTick();
}

void TFormMain::PlotdataspacesClick() {
    ClearPlotDataSpaces();
    DisplayTimerTick();
}

void TFormMain::AllexceptPlotdataspaces1Click() {
    ClearAllButPlotDataSpaces();
    DisplayTimerTick();
}

void TFormMain::Clearalldataspaces1Click() {
    ClearAllDataSpaces();
    DisplayTimerTick();
}

void TFormMain::ClearTrace1Click() {
    if (PopupTrace < 1 || PopupTrace > 6) return;
    ClearDataSpace(Traces.TraceType[size_t(PopupTrace)]);
    DisplayTimerTick();
}

void TFormMain::CopyTraceData1Click() {
    if (PopupTrace < 1 || PopupTrace > 6) return;
    ShowStatus(CopyTraceData(Traces.TraceType[size_t(PopupTrace)]));
}

void TFormMain::PasteTraceData1Click() {
    if (PopupTrace < 1 || PopupTrace > 6) return;
    if (PasteTraceData(Traces.TraceType[size_t(PopupTrace)])) DisplayTimerTick();
}

void TFormMain::ExpFGridClick() {
    if (PopupTrace < 1 || PopupTrace > 6) return;
    const int32_t source = Traces.TraceType[size_t(PopupTrace)];
    if (source < FirstPlotDataSpace || source >= FirstPlotDataSpace + PlotSpacesWithDataSpace) return;
    const int32_t r = source - FirstPlotDataSpace;
    const TMemArray& plot = Sweep.PlotSpaces[size_t(r)];
    if (plot.empty()) {
        ShowStatus("Plot" + IntToStr(r + 1) + " does not contain data!");
        return;
    }
    if (Display.ZoomActive) Unzoom1Click();
    const int32_t unit = FormAx ? std::max(FormAx->ComboFU->currentIndex(), 0) : 0;
    const double factor = std::pow(10.0, 3 * unit);
    // The first and last frequency are read before the grid changes: the plot is resampled then.
    const double first = plot.front().Freq, last = plot.back().Freq;
    const int32_t count = int32_t(plot.size());
    SetAxisField(1, FloatToStr(first / factor), true);
    SetAxisField(2, FloatToStr(last / factor), true);
    SetNumPoints(count);
}

void TFormMain::CopyS11S11to1Click() {
    CopyDataSpaceBlocks({{1, 4}, {14, 7}});
    DisplayTimerTick();
}
void TFormMain::CS21_S11Click() {
    CopyDataSpaceBlocks({{0, 4}, {1, 5}});
    DisplayTimerTick();
}
void TFormMain::CS21_S22Click() {
    CopyDataSpaceBlocks({{0, 4}, {1, 5}, {2, 6}, {3, 7}});
    DisplayTimerTick();
}
void TFormMain::CS21S11M5Click() {
    CopyDataSpaceBlocks({{0, 82}, {1, 83}, {2, 84}, {3, 85}});
    DisplayTimerTick();
}
void TFormMain::CS21S11M1Click() {
    CopyDataSpaceBlocks({{4, 0}, {5, 1}, {6, 2}, {7, 3}});
    DisplayTimerTick();
}
void TFormMain::CM58S21S11Click() {
    CopyDataSpaceBlocks({{82, 0}, {83, 1}, {84, 2}, {85, 3}});
    DisplayTimerTick();
}
void TFormMain::CopyPlot14toS21S11S12S221Click() {
    CopyDataSpaceBlocks({{23, 0}, {24, 1}, {25, 2}, {26, 3}});
    DisplayTimerTick();
}
void TFormMain::CopyPlot14toMem141Click() {
    CopyDataSpaceBlocks({{23, 4}, {24, 5}, {25, 6}, {26, 7}});
    DisplayTimerTick();
}
void TFormMain::CopyS21S11S12S22toPlot141Click() {
    CopyDataSpacesToPlots(0);
    DisplayTimerTick();
}
void TFormMain::CopyMem14toPlot141Click() {
    CopyDataSpacesToPlots(4);
    DisplayTimerTick();
}

void TFormMain::ButtonMem_Click() {
    CopyDataSpace(ComboFrom->currentIndex(), ComboTo->currentIndex());
    DisplayTimerTick();
}

void TFormMain::ComboFromChange() {
    Traces.ComboFromIndex = ComboFrom->currentIndex();
    ShowStatus("");
}

void TFormMain::LayoutCopyTool() {
    if (!ComboFrom) return;
    ButtonMem->setFixedSize(ButtonMem->fontMetrics().horizontalAdvance(QStringLiteral("=>")) + 16, ComboFrom->sizeHint().height());
    // On the bottom edge of the client area, as the sweep button.
    const int bottom = Client->height();
    int left = 2;
    for (QWidget* control : std::initializer_list<QWidget*>{ComboFrom, ButtonMem, ComboTo}) {
        control->adjustSize();
        control->move(left, bottom - control->height());
        left += control->width() + 2;
    }
}

void TFormMain::N3PortAnalyzer1Click() {
    if (!Sweep.S3PBufferValid &&
        MessageBox("No valid 3 port parameters appear to be in buffer, continue anyway?", "WARNING",
                   MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL)
        return;
    Sweep.S3PBufferValid = true;
    ShowThreePortAnalyzer();
}

void TFormMain::MatchingTool1Click() {
    ShowStatus("");
    if (!Sweep.S2PBufferValid) {
        if (MessageBox("No valid 2 port data in S2P-buffer! Do you want to copy display buffer to s2p buffer?", "WARNING",
                       MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL)
            return;
        CopyDisplayDatatoS2PBuffer1Click();
    }
    ShowMatchingTool();
}

// ---- The scale dialog and menus -----------------------------------------------------------------

void TFormMain::yLabelClick(int32_t trace) {
    if (trace < 1 || trace > 6) return;
    // The click's own events are done before the modal loop starts.
    QCoreApplication::processEvents();
    SkipNextPress = true;
    Traces.Dragging = false;
    Traces.ScaleTrace = trace;
    // Only the edited trace can be mended in the dialog, so only its scale keeps it open.
    do {
        TFormAy dialog(this);
        dialog.Changed = [this](bool relayout) {
            UpdateLabels();
            if (relayout) FormResize();
            DisplayTimerTick();
        };
        dialog.exec();
    } while (!(Traces.YPerDiv[size_t(trace)] > 0));
    Display.RedrawRequested = true;
    DisplayTimerTick();
}

void TFormMain::GetScalesClick(int32_t target, int32_t k) {
    PressedControl = nullptr;
    if (target < 1 || target > 6) return;
    CopyTraceScale(k, target);
    UpdateLabels();
    FormResize();
    ShowStatus("For Trace " + IntToStr(target) + " get scales from Trace " + IntToStr(k));
    DisplayTimerTick();
}

void TFormMain::ExportScalesClick(int32_t source, bool visibleOnly) {
    if (source < 1 || source > 6) return;
    PressedControl = nullptr;
    ExportTraceScale(source, visibleOnly);
    UpdateLabels();
    FormResize();
    ShowStatus(IntToStr(source));
    DisplayTimerTick();
}

void TFormMain::ExpAllClick(QAction* item) {
    ExportScalesClick(item == ExpAllY ? TraceOfControl(PressedControl, DivLabels) : PopupTrace, false);
}

void TFormMain::ExpVisibleClick(QAction* item) {
    ExportScalesClick(item == ExpVisY ? TraceOfControl(PressedControl, DivLabels) : PopupTrace, true);
}

void TFormMain::UpdateScaleMenuItems() {
    for (auto* items : {&GetScalesY, &GetScalesRef, &GetScalesFormat})
        for (int32_t k = 1; k <= 6; ++k) {
            QAction* item = (*items)[size_t(k)];
            const std::string prefix = Traces.TraceEnabled[size_t(k)] ? ">" : "  ";
            item->setText(AnsiToQString(prefix + "Trace " + IntToStr(k) + ": " +
                                        QStringToAnsi(TraceSourceLabels[size_t(k)]->text()) + " " +
                                        QStringToAnsi(TraceFormatLabels[size_t(k)]->text())));
            item->setIcon(TraceColorIcon(k));
        }
}

// ---- Averaging ----------------------------------------------------------------------------------

void TFormMain::UpdateAveragingLabel() {
    const TAveragingStatus status = AveragingStatus();
    LabelAv->setVisible(status.Visible);
    if (!status.Visible) return;
    LabelAv->setText(AnsiToQString(status.Caption));
    LabelAv->setToolTip(AnsiToQString(status.Hint));
    QPalette palette = LabelAv->palette();
    palette.setColor(QPalette::WindowText, status.Red ? QColor(Qt::red) : QColorOf(Display.TextColor));
    LabelAv->setPalette(palette);
    LabelAv->adjustSize();
}

void TFormMain::AverageandAutosave1Click() {
    FormAA->show();
    FormAA->raise();
    FormAA->activateWindow();
}

void TFormMain::averagingoff1Click() {
    FormAA->ComboAP->setCurrentIndex(0);
    FormAA->ComboAPChange();
}

void TFormMain::averagingclear1Click() { FormAA->Button1Click(); }

void TFormMain::autosavingoff1Click() {
    const std::pair<QCheckBox*, void (TFormAA::*)()> rows[] = {{FormAA->CheckA1, &TFormAA::CheckA1Click},
                                                               {FormAA->CheckA2, &TFormAA::CheckA2Click},
                                                               {FormAA->CheckA3, &TFormAA::CheckA3Click},
                                                               {FormAA->CheckA4, &TFormAA::CheckA4Click}};
    for (const auto& [box, click] : rows) {
        box->setChecked(false);
        (FormAA->*click)();
    }
}

void TFormMain::smoothingoff1Click() {
    for (int n = 1; n <= 6; ++n) {
        FormAA->CS[size_t(n)]->setChecked(false);
        FormAA->SmoothChange(n);
    }
}

bool TFormMain::TraceCommandEvent(QLabel* label, QEvent* event) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) return false;
    if (label == LabelTr) {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        LabelTrDblClick();
        return true;
    }
    if (label == LabelAv) {
        if (event->type() == QEvent::MouseButtonDblClick) AverageandAutosave1Click();
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton)
            PopupAA->popup(mouse->globalPosition().toPoint());
        return event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonPress;
    }
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        const int32_t trace = std::max(TraceOfControl(label, RefLabels), TraceOfControl(label, DivLabels));
        if (!trace) return false;
        // A reference label that was dragged has moved the reference: no click.
        if (TraceOfControl(label, RefLabels) && PressedControl == label && LabelDragMoved) return false;
        // The press's drag state ends first, then the click opens the dialog.
        MarkerLabelEvent(label, event);
        yLabelClick(trace);
        return true;
    }
    return false;
}

}  // namespace quib
