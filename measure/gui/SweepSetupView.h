// measure/gui/SweepSetupView.h
#pragma once
#include "measure/FrequencyAxis.h"

#include <QColor>

#include <cstdint>

namespace quib {

// What the sweep set-up windows need of the main window above them, beyond the sweep engine's
// view (measure/SweepView.h: status bar, repaint). The main window registers
// itself when it is created; without one (tests of a single window) these steps are left out.
class TSweepSetupView {
public:
    virtual ~TSweepSetupView() = default;
    // The sweep settings dialogs work modelessly over a main window that takes no input
    // meanwhile.
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    // The four labels of the sweep range.
    virtual void ShowSweepRange() = 0;
    // The range and trace labels after the divisions or the units changed.
    virtual void UpdateLabels() = 0;
    // The main window lays itself out again.
    virtual void RelayoutMainWindow() = 0;
    // Every zoom step of the diagram undone.
    virtual void Unzoom() = 0;
    // The sweep-type items of the frequency labels' menu and of the main menu.
    virtual void ShowSweepTypeMenus(const TSweepTypeMenus& menus) = 0;
    // The frequency counter's readout after a change of the sweep.
    virtual void UpdateFrequencyMeter() = 0;
    // The colour of the progress shape under the diagram.
    virtual QColor ProgressColor() const = 0;
    virtual void SetProgressColor(const QColor& color) = 0;
};

void SetSweepSetupView(TSweepSetupView* view);
TSweepSetupView* SweepSetupView();

// Sets the point count as the program does from outside the windows: through the sweep dialog
// of the operation mode (its edit and change handler, which check and apply it) for a built-in
// instrument, directly for the others. Nothing without the dialogs.
void SetNumPointsThroughDialogs(int32_t n);

}  // namespace quib
