// app/FormMainTimeDomain.cpp
// The main window's side of the time domain: the Fourier engine's owner, the time labels and
// gate edges the settings window updates, the time-marker commands and the two time windows.
#include "app/FormMain.h"

#include "display/gui/FTMarker.h"
#include "display/gui/UTime.h"
#include "display/timedomain/TimeMarkers.h"
#include "files/DataExport.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace quib {

void TFormMain::CreateTimeDomainControls() {
    SetTimeDomainView(this);
    if (!FormTime) FormTime = new TFormTime(this);
    if (!FTMarker) FTMarker = new TFTMarker(this);

    AddTimeMarker = new QMenu(QStringLiteral("Add Time Marker"), PopupMarker);
    AddTimeMarker1 = AddTimeMarker->addAction(QStringLiteral("Add Normal Time Marker"), this, [this] { AddTimeMarker1Click(); });
    AddMaximumTimeMarker1 =
        AddTimeMarker->addAction(QStringLiteral("Add Maximum Time Marker"), this, [this] { AddMaximumTimeMarker1Click(); });
    AddTimeDeltaMarker1 =
        AddTimeMarker->addAction(QStringLiteral("Add Delta Time Marker"), this, [this] { AddTimeDeltaMarker1Click(); });
    PopupMarker->insertMenu(ClearlastMarker1, AddTimeMarker);

    ExportTracetos1p1 = new QAction(QStringLiteral("Export Trace to s1p"), PopupLTrace);
    connect(ExportTracetos1p1, &QAction::triggered, this, [this] { ExportTracetos1p1Click(); });
    PopupLTrace->insertAction(ExpFGrid, ExportTracetos1p1);

    // Memory 3 and 4 of the trace export menu: real-imaginary and magnitude with continuous phase
    // before the dB item.
    auto memoryItems = [this](QAction* dbItem, QAction*& realImag, QAction*& magPhase, void (TFormMain::*ri)(),
                              void (TFormMain::*ma)()) {
        QMenu* menu = nullptr;
        for (QObject* owner : dbItem ? dbItem->associatedObjects() : QList<QObject*>{})
            if ((menu = qobject_cast<QMenu*>(owner))) break;
        realImag = new QAction(QStringLiteral("Real-Imag"), this);
        magPhase = new QAction(QStringLiteral("Magnitude-cont. Phase"), this);
        connect(realImag, &QAction::triggered, this, [this, ri] { (this->*ri)(); });
        connect(magPhase, &QAction::triggered, this, [this, ma] { (this->*ma)(); });
        if (menu) menu->insertActions(dbItem, {realImag, magPhase});
    };
    memoryItems(dBcontPhase[5], RealImag5, MagnitudecontPhase4, &TFormMain::RealImag5Click,
                &TFormMain::MagnitudecontPhase4Click);
    memoryItems(dBcontPhase[6], RealImag6, MagnitudecontPhase5, &TFormMain::RealImag6Click,
                &TFormMain::MagnitudecontPhase5Click);
}

void TFormMain::ComputeTimeDomainTrace(int32_t n) { quib::ComputeTimeDomainTrace(n, PaintBox1->width(), FourierEngine); }

void TFormMain::UpdateTimeDomainTraces() { quib::UpdateTimeDomainTraces(PaintBox1->width(), FourierEngine); }

void TFormMain::UpdateTimeLabels(const std::string& gateStartText, const std::string& gateStopText) {
    LGL->setText(AnsiToQString(gateStartText));
    LGR->setText(AnsiToQString(gateStopText));
    UpdateLabels();
    FormResize();
    Display.RedrawRequested = true;
}

void TFormMain::TimeMarkerMoved() {
    update();
    UpdateMarkerReadouts();
    Display.RedrawRequested = true;
}

void TFormMain::AddTimeMarker1Click() {
    quib::AddTimeMarker(TTimeMarkerCommand::Normal, MouseX, PaintBox1->width());
    AfterMarkerCommand();
}

void TFormMain::AddMaximumTimeMarker1Click() {
    quib::AddTimeMarker(TTimeMarkerCommand::Maximum, MouseX, PaintBox1->width());
    AfterMarkerCommand();
}

void TFormMain::AddTimeDeltaMarker1Click() {
    quib::AddTimeMarker(TTimeMarkerCommand::Delta, MouseX, PaintBox1->width());
    AfterMarkerCommand();
}

void TFormMain::ExportTracetos1p1Click() {
    if (PopupTrace < 1 || PopupTrace > 6) return;
    // A plot data space has points of its own; every other source is a block of the sweep, the
    // time-domain and gated views included.
    const int32_t code = Traces.TraceType[size_t(PopupTrace)];
    if (code >= 23 && code <= 32)
        ExportPlotToS1P(code - 23, 0);
    else
        ExportTraceToS1P(code * Sweep.NumPoints, 0);
}

void TFormMain::RealImag5Click() { ExportTraceToS1P(6 * Sweep.NumPoints, 0); }
void TFormMain::RealImag6Click() { ExportTraceToS1P(7 * Sweep.NumPoints, 0); }
void TFormMain::MagnitudecontPhase4Click() { ExportTraceToS1P(6 * Sweep.NumPoints, 1); }
void TFormMain::MagnitudecontPhase5Click() { ExportTraceToS1P(7 * Sweep.NumPoints, 1); }

void TFormMain::OpenTimeMarkerWindow(int32_t trace, int32_t marker) {
    if (FTMarker) FTMarker->Open(trace, marker);
}

}  // namespace quib
