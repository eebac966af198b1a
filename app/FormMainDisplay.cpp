// app/FormMainDisplay.cpp
// The main window's diagrams.
#include "app/FormMain.h"

#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <QLabel>

namespace quib {

// The diagram area carries no diagrams of its own yet: a redraw shows what the last sweep met
// (overload, missing sync), repaints and takes back the request, so the display timer and the
// sweep see their requests served.
void TFormMain::RedrawDiagrams() {
    Display.RedrawRequested = false;
    LOverload->setVisible(Sweep.OverloadFlag);
    LNoSync->setVisible(Sweep.NoSyncFlag);
    PaintBox1->update();
}

}  // namespace quib
