// app/FormMainDiagramMenus.h
#pragma once

#include <array>

class QAction;
class QMenu;

namespace quib {

// The diagrams' pop-up menus and the labels' menus of the traces and scales, with the items
// the handlers reach (app/FormMainZoom.cpp, FormMainMarkers.cpp, FormMainTraces.cpp,
// FormMainTimeDomain.cpp).
// A part of TFormMain: plain pointers and values, set when the window creates its controls.
struct TFormMainDiagramMenus {
    // The diagram's pop-up menu: zoom commands and the marker adders.
    QMenu* PopupMarker = nullptr;
    QAction* Undolast1 = nullptr;                 // "Undo last Zoom"
    QAction* Unzoom1 = nullptr;                   // "Unzoom"
    QAction* LeaveZoomModekeepyScale1 = nullptr;  // "Leave Zoom Mode, keep y-Scale"
    QAction* N10 = nullptr;
    QMenu* ZoomMode1 = nullptr;           // "Zoom Mode"
    QAction* XO = nullptr;                // "X &only (except timedomain)"
    QAction* Y = nullptr;                 // "&Y only (except timedomain)"
    QAction* XY = nullptr;                // "&X and Y"
    QAction* OverlayUnzoomed = nullptr;   // "Overlay unzoomed Traces"
    QMenu* AddFrequencyMarker = nullptr;  // "Add Frequency Marker"
    QAction* AddMarker1 = nullptr;
    QAction* AddMaximumMarker1 = nullptr;
    QAction* AddMinimumMarker1 = nullptr;
    QMenu* Absolute1 = nullptr;  // "Absolute Level"
    QAction* Zero1 = nullptr;
    QAction* AbsoluteLeft1 = nullptr;
    QAction* AbsoluteRight1 = nullptr;
    QAction* AddDeltaMarker1 = nullptr;
    QMenu* Bandwidth1 = nullptr;  // "Bandwidth"
    QAction* AddBandwidthMarker1 = nullptr;
    QAction* Bandstop1 = nullptr;
    QAction* LeftDown = nullptr;
    QAction* RightDown = nullptr;
    QAction* LeftUp1 = nullptr;
    QAction* RightUp1 = nullptr;
    QAction* ClearlastMarker1 = nullptr;  // "Clear last Marker"
    QAction* ClearallMarkers1 = nullptr;  // "Clear all Markers"
    // The trace choice of a rubber band over several traces.
    QMenu* PopupZoom = nullptr;
    std::array<QAction*, 7> ZoomTraceItems{};  // "Trace 1" .. "Trace 6"
    QAction* allvisibletraces1 = nullptr;
    QMenu* PopupLZoom = nullptr;  // the zoom label's menu
    // The main menu's zoom commands.
    QMenu* Diagrams1 = nullptr;  // "&Diagrams"
    QAction* UndoLastZoom1 = nullptr;
    QAction* Unzoom2 = nullptr;
    QAction* unzoomkeepy = nullptr;
    QAction* N14 = nullptr;
    // A marker symbol's menu, and the marker caption's.
    QMenu* PopupMarkerIJ = nullptr;
    QAction* ClearMarker = nullptr;  // "Clear Marker"
    QMenu* PopupMarCap = nullptr;
    QAction* ClearMarker1 = nullptr;  // "Clear Marker"
    std::array<QAction*, 7> ET{};     // "Show Marker for Trace" "1" .. "6"
    // The scale labels' menus.
    QMenu* PopupY = nullptr;
    QAction* Autoscale1 = nullptr;
    QAction* ScaletoRef1 = nullptr;
    QMenu* PopupRef = nullptr;
    QAction* oneunit2 = nullptr;  // "Increment RefLevel"
    QAction* oneunit1 = nullptr;  // "Decrement RefLevel"
    // The trace labels' menus: data source and display format.
    QMenu* PopupLTrace = nullptr;
    QMenu* PopupLTrace_ = nullptr;
    QAction* ExpFGrid = nullptr;     // "Export Frequency Grid to QUIB"
    std::array<QAction*, 21> OS_{};  // optimizer sub-expressions 1..20
    std::array<QAction*, 11> CS{};   // custom sub-expressions 1..10
    std::array<QAction*, 36> FormatItems{};
    std::array<QAction*, 7> P_Cus{};  // custom traces 1..6
    std::array<QAction*, 7> TT{};     // "Time Domain Settings" "Trace 1" .. "Trace 6"
    QMenu* P_Impedances = nullptr;
    QMenu* P_Freq = nullptr;
    // The diagram menu's time markers.
    QMenu* AddTimeMarker2 = nullptr;           // "Add Time Marker"
    QAction* AddTimeMarker1 = nullptr;         // "Add Normal Time Marker"
    QAction* AddMaximumTimeMarker1 = nullptr;  // "Add Maximum Time Marker"
    QAction* AddTimeDeltaMarker1 = nullptr;    // "Add Delta Time Marker"
};

}  // namespace quib
