// tools/FFit.cpp
#include "tools/FFit.h"

#include "core/Analysis.h"
#include "core/NumberFormat.h"
#include "core/gui/WheelEdit.h"
#include "platform/AnsiText.h"
#include "state/ToolsState.h"

#include <QGridLayout>
#include <QLabel>

namespace quib {

// The text of value field Index for the custom traces and the calculator.
static std::string FitParameterText(int32_t index) {
    if (!FFit || index < 1 || index > 10) return {};
    return QStringToAnsi(FFit->EV[index]->text());
}

TFFit::TFFit(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Optimizer - Model Fitting Tool");
    auto* grid = new QGridLayout(this);
    for (int n = 1; n <= 10; ++n) {
        // "x1 =" .. "x9 =", "x10=": the captions keep one width.
        const std::string caption = n < 10 ? Format("x%d =", {n}) : std::string("x10=");
        grid->addWidget(new QLabel(AnsiToQString(caption), this), n - 1, 0);
        EV[n] = new TWheelEdit(this);
        EV[n]->setAlignment(Qt::AlignRight);
        grid->addWidget(EV[n], n - 1, 1);
    }
    UpdateControls();
    FFit = this;
    SetFitParameterTextReader(FitParameterText);
}

TFFit::~TFFit() {
    if (FFit == this) {
        SetFitParameterTextReader(nullptr);
        FFit = nullptr;
    }
}

void TFFit::UpdateControls() {
    for (int n = 1; n <= 10; ++n) EV[n]->setText(AnsiToQString(Format("%20.13e", {Tools.OptVal[n - 1]})));
}

}  // namespace quib
