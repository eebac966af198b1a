// files/DataFileView.cpp
#include "files/DataFileView.h"

namespace quib {

namespace {
TDataFileView* View = nullptr;
}  // namespace

void SetDataFileView(TDataFileView* view) {
    View = view;
}
TDataFileView* DataFileView() {
    return View;
}

}  // namespace quib
