// app/FormMainTimeDomain.cpp
// The main window's side of the time domain: the Fourier engine's owner, the time labels and
// gate edges the settings window updates, the time-marker commands and the two time windows.
#include "app/FormMain.h"

#include "display/gui/FTMarker.h"
#include "display/gui/UTime.h"
#include "display/timedomain/TimeMarkers.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace quib {

void TFormMain::CreateTimeDomainControls() {
    SetTimeDomainView(this);
    if (!FormTime) FormTime = new TFormTime(this);
    if (!FTMarker) FTMarker = new TFTMarker(this);

    AddTimeMarker2 = new QMenu(QStringLiteral("Add Time Marker"), PopupMarker);
    AddTimeMarker1 = AddTimeMarker2->addAction(QStringLiteral("Add Normal Time Marker"), this, [this] { AddTimeMarker1Click(); });
    AddMaximumTimeMarker1 =
        AddTimeMarker2->addAction(QStringLiteral("Add Maximum Time Marker"), this, [this] { AddMaximumTimeMarker1Click(); });
    AddTimeDeltaMarker1 =
        AddTimeMarker2->addAction(QStringLiteral("Add Delta Time Marker"), this, [this] { AddTimeDeltaMarker1Click(); });
    PopupMarker->insertMenu(ClearlastMarker1, AddTimeMarker2);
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

void TFormMain::OpenTimeMarkerWindow(int32_t trace, int32_t marker) {
    if (FTMarker) FTMarker->Open(trace, marker);
}

}  // namespace quib
