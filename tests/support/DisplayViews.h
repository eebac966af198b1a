// tests/support/DisplayViews.h
//
// Recording stand-ins for the main window as the display code sees it: each registers itself
// for its lifetime and records what it was asked to do.
#pragma once
#include "display/diagrams/DiagramData.h"
#include "display/diagrams/U_SVG.h"
#include "display/gui/DisplayWindowsView.h"
#include "display/timedomain/TimeDomainView.h"
#include "display/traces/MarkerView.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quib::test {

// The status line, the marker readouts and the tracking indicator.
class TRecordingMarkerView : public TMarkerView {
public:
    TRecordingMarkerView() { SetMarkerView(this); }
    ~TRecordingMarkerView() override {
        if (MarkerView() == this) SetMarkerView(nullptr);
    }
    void ShowMarkerStatus(const std::string& text) override { Status.push_back(text); }
    void UpdateMarkerReadouts() override { ++Readouts; }
    void ShowTrackingIndicator(bool visible, const std::string& hint) override {
        TrackingShown = visible;
        TrackingHint = hint;
    }
    std::vector<std::string> Status;
    int Readouts = 0;
    bool TrackingShown = false;
    std::string TrackingHint;
};

// The main window as the display settings and grid options windows see it: counts its
// refreshes, records the status texts and switched traces, and lays the background picture out
// over a fixed client area, as the window would on every resize.
class TRecordingDisplayWindowsView : public TDisplayWindowsView {
public:
    TRecordingDisplayWindowsView() { SetDisplayWindowsView(this); }
    ~TRecordingDisplayWindowsView() override {
        if (DisplayWindowsView() == this) SetDisplayWindowsView(nullptr);
    }
    void UpdateLabels() override { ++Labels; }
    void FormResize() override {
        ++Resizes;
        LayoutBackgroundPicture();
    }
    void ShowStatus(const std::string& text) override { Status.push_back(text); }
    void TraceShownChanged(int32_t trace) override { Shown.push_back(trace); }
    void CommitExpressionEditor() override { ++EditorCommits; }
    void OpenExpressionEditor() override { ++Editors; }
    void UpdateBandwidthStatus() override { ++Bandwidth; }
    void RepaintMarkerSymbols() override { ++Repaints; }
    void LayoutBackgroundPicture() override {
        if (Picture.Visible) Picture.Layout(Frame());
    }
    void ShowBackgroundPicture(bool visible) override {
        Picture.Visible = visible;
        LayoutBackgroundPicture();
    }
    void DiagramBackColorChanged() override { ++BackColorChanges; }

    // The client area of 400 x 300 with the diagram at (20, 20) of 300 x 200 and the chart's
    // square over it.
    static TPictureFrame Frame() {
        TPictureFrame f;
        f.ClientWidth = 400;
        f.ClientHeight = 300;
        f.RectBox = QRect(20, 20, 300, 200);
        f.ChartBox = QRect(70, 20, 200, 200);
        return f;
    }
    // The client area with the picture painted over a white diagram.
    QImage RenderPicture() const {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Picture.Paint(painter);
        return image;
    }

    int Labels = 0, Resizes = 0, Bandwidth = 0, Repaints = 0, Editors = 0, EditorCommits = 0;
    int BackColorChanges = 0;
    std::vector<std::string> Status;
    std::vector<int32_t> Shown;
    TBackgroundPictureLayer Picture;
};

// The time-domain window: the traces it was asked to transform and the gate captions it shows.
class TRecordingTimeDomainView : public TTimeDomainView {
public:
    TRecordingTimeDomainView() { SetTimeDomainView(this); }
    ~TRecordingTimeDomainView() override {
        if (TimeDomainView() == this) SetTimeDomainView(nullptr);
    }
    void ComputeTimeDomainTrace(int32_t n) override { Computed.push_back(n); }
    void UpdateTimeLabels(const std::string& gateStart, const std::string& gateStop) override {
        GateStart = gateStart;
        GateStop = gateStop;
    }
    void TimeMarkerMoved() override { ++MarkerMoves; }
    std::vector<int32_t> Computed;
    std::string GateStart, GateStop;
    int MarkerMoves = 0;
};

// The markers' part of a plotting pass as one list of calls: "begin", "markers <trace>",
// "time markers <trace>", "smith <trace>", "polar <trace> [memory ]<format>",
// "radar <trace> [memory ]<format>", "end". A call that begins with FailingCall throws, as a
// marker placement that meets a fault does.
class TRecordingMarkerHooks : public TDiagramMarkerHooks {
public:
    void BeginXYPass(const QRect&) override { Record("begin"); }
    void DrawTraceMarkersXY(int32_t trace) override { Record("markers " + std::to_string(trace)); }
    void DrawTimeMarkers(int32_t trace) override { Record("time markers " + std::to_string(trace)); }
    void EndXYPass() override { Record("end"); }
    void BeginChartPass(const QRect&) override { Record("begin"); }
    void PlaceSmithMarkers(int32_t trace) override { Record("smith " + std::to_string(trace)); }
    void PlacePolarMarkers(int32_t trace, bool memory, int32_t format) override {
        Record("polar " + std::to_string(trace) + (memory ? " memory " : " ") + std::to_string(format));
    }
    void PlaceRadarMarkers(int32_t trace, bool memory, int32_t format) override {
        Record("radar " + std::to_string(trace) + (memory ? " memory " : " ") + std::to_string(format));
    }
    void EndChartPass() override { Record("end"); }

    std::vector<std::string> Calls;
    std::string FailingCall;  // empty: none fails

private:
    void Record(const std::string& call) {
        Calls.push_back(call);
        if (!FailingCall.empty() && call.rfind(FailingCall, 0) == 0)
            throw std::runtime_error("a marker fault");
    }
};

}  // namespace quib::test
