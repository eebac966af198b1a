// app/FormMainSpecTester.cpp
// The tester seen from the main window: its menu item, and the window's labels and the test
// result label that the tester refreshes and places.
#include "app/FormMain.h"

#include "tools/FormSpec.h"
#include "tools/SpecHostView.h"

#include <QAction>
#include <QLabel>

namespace quib {

namespace {

class TSpecTesterHost final : public QObject, public TSpecHostView {
public:
    explicit TSpecTesterHost(TFormMain* form) : QObject(form), Form(form) { SetSpecHostView(this); }
    ~TSpecTesterHost() override {
        if (SpecHostView() == this) SetSpecHostView(nullptr);
    }
    void UpdateLabels() override { Form->UpdateLabels(); }
    void PlaceSpecLabel(int32_t left, int32_t top) override { Form->SpecLabel->move(left, top); }

private:
    TFormMain* Form;
};

}  // namespace

void TFormMain::CreateSpecTesterCommands() {
    new TSpecTesterHost(this);
    connect(SpecificationTester1, &QAction::triggered, this, [this] { SpecificationTester1Click(); });
}

void TFormMain::SpecificationTester1Click() {
    if (!FormSpec) return;
    FormSpec->showNormal();
    FormSpec->raise();
    FormSpec->activateWindow();
}

}  // namespace quib
