// display/gui/DisplayWindowsView.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// What the display settings and grid options windows need of the main window: its labels and
// layout refreshed, its status line, its trace check boxes, the expression editor and the level
// texts. The main window registers itself when it is created; without a view (tests) the windows
// change only the program state.
class TDisplayWindowsView {
public:
    virtual ~TDisplayWindowsView() = default;
    virtual void UpdateLabels() = 0;
    virtual void FormResize() = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    // Trace N was switched on or off: its check box, source and format labels follow.
    virtual void TraceShownChanged(int32_t trace) = 0;
    // The custom trace Traces.CustomTraceNumber is to be edited: the editor takes over what it
    // holds and opens for it.
    virtual void CommitExpressionEditor() = 0;
    virtual void OpenExpressionEditor() = 0;
    virtual void UpdateBandwidthStatus() = 0;
    virtual void RepaintMarkerSymbols() = 0;
    // The main window's size, for "Apply Size" and "current size to default".
    virtual void SetMainWindowSize(int32_t /*width*/, int32_t /*height*/) {}
    virtual void MainWindowSize(int32_t& /*width*/, int32_t& /*height*/) const {}
    // The marker symbols made anew for their size and colour.
    virtual void CreateMarkerSymbols() {}
    // The storage screen switched on or off ("StorageScreen=").
    virtual void StorageScreenChanged() {}
    // The background picture: painted anew for the current layout and settings, and its layer
    // shown or hidden (hidden: nothing of it is painted).
    virtual void LayoutBackgroundPicture() {}
    virtual void ShowBackgroundPicture(bool /*visible*/) {}
    // DiagramBackColor changed: the labels, lines and picture that carry it follow, the window
    // is laid out again.
    virtual void DiagramBackColorChanged() {}
    // The sweep's progress bar takes the grid line width as its height.
    virtual void SetProgressHeight(int32_t /*height*/) {}
};

void SetDisplayWindowsView(TDisplayWindowsView* view);
TDisplayWindowsView* DisplayWindowsView();

}  // namespace quib
