// app/FormMainDisplay.cpp
// The main window's diagrams.
#include "app/FormMain.h"

#include "state/DisplayState.h"

namespace quib {

// The diagram area carries no diagrams of its own yet: a redraw repaints it and takes back the
// request, so the display timer and the sweep see their requests served.
void TFormMain::RedrawDiagrams() {
    Display.RedrawRequested = false;
    PaintBox1->update();
}

}  // namespace quib
