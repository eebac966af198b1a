// tools/FSmithR.cpp
#include "tools/FSmithR.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/gui/EditEvents.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "display/gui/DisplayWindowsView.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace quib {

namespace {

// Lets the user edit the reference impedance Display.RenormZ0 as a real and an imaginary part,
// applied while typing. ShowReference copies the stored value into the two edits with Filling
// raised. Other text changes run Apply, which checks both parts, stores them together, refreshes
// the display view if there is one and requests a redraw. InputError, set when the edited text is
// no number, keeps the window from closing.
std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

// A part of Z0 as the edits show it: rounded to six decimals, one decimal shown.
std::string PartText(double value) { return Format("%8.1f", {std::round(value * 1e6) / 1e6}); }

}  // namespace

TFSmithR::TFSmithR(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Smith Chart Reference Impedance"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Z0 = "), this), 0, 0);
    EReal = new QLineEdit(this);
    grid->addWidget(EReal, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ohm + i"), this), 0, 2);
    EImag = new QLineEdit(this);
    grid->addWidget(EImag, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Ohm"), this), 0, 4);
    StatusBar1 = new QLabel(this);
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(StatusBar1, 1, 0, 1, 5);

    SetOnKeyPress(EReal, [](char& key) { FilterKey(nullptr, key, 2); });
    SetOnKeyPress(EImag, [](char& key) { FilterKey(nullptr, key, 3); });
    connect(EReal, &QLineEdit::textChanged, this, [this] { RealChange(); });
    // Leaving the field runs the check again, so an unusable real part is refused once more even
    // without a further text change.
    SetOnExit(EReal, [this] { RealChange(); });
    connect(EImag, &QLineEdit::textChanged, this, [this] { ImagChange(); });
    FormCreate();
    FSmithR = this;
}

TFSmithR::~TFSmithR() {
    DetachControls(this);
    // The global pointer is cleared if it still names this window; one set by a later instance
    // stays.
    if (FSmithR == this) FSmithR = nullptr;
}

void TFSmithR::FormCreate() {
    ApplyWindowBounds(this, Files.WindowBounds[wtFSR]);
    ShowReference();
    adjustSize();
    // Whatever size the restored bounds had, the window is fixed to the size its layout asks for.
    setFixedSize(sizeHint());
}

void TFSmithR::ShowReference() {
    // Without this guard, setting a text would run Apply and store the shown, rounded value: a
    // real part of 50.04 would come back as 50.0. It would also pair the new real part with the
    // old imaginary text.
    Filling = true;
    EReal->setText(AnsiToQString(PartText(Display.RenormZ0.Re)));
    EImag->setText(AnsiToQString(PartText(Display.RenormZ0.Im)));
    Filling = false;
    InputError = false;
}

void TFSmithR::FormActivate() { StatusBar1->setText(QStringLiteral("Using power wave definition of S-parameters!")); }

void TFSmithR::RealChange() { Apply(EReal, true); }

void TFSmithR::ImagChange() { Apply(EImag, false); }

void TFSmithR::Refuse(QLineEdit* edit) {
    ErrorBeep();
    if (!edit->hasFocus() && isVisible()) edit->setFocus();
}

void TFSmithR::Apply(QLineEdit* edit, bool real) {
    if (Filling) return;
    StatusBar1->clear();
    InputError = false;
    double value = 0;
    if (Text(edit).empty() || !TryStrToFloat(Text(edit), value)) {
        InputError = true;
        Refuse(edit);
        return;
    }
    // The negated comparison refuses NaN along with zero and negative values.
    if (real && !(value > 0)) {
        StatusBar1->setText(QStringLiteral("Real part of Z0 must be positive!"));
        Refuse(EReal);
        return;
    }
    // The other part as it stands; while it holds no number nothing is applied.
    QLineEdit* other = real ? EImag : EReal;
    double otherValue = 0;
    // When the imaginary part is edited, the real part in the other field has to be positive too;
    // the imaginary part may be negative or zero.
    if (!TryStrToFloat(Text(other), otherValue) || (!real && !(otherValue > 0))) {
        ErrorBeep();
        return;
    }
    Display.RenormZ0 = real ? TComplex{value, otherValue} : TComplex{otherValue, value};
    if (TDisplayWindowsView* view = DisplayWindowsView()) {
        view->UpdateLabels();
        view->FormResize();
    }
    Display.RedrawRequested = true;
}

void TFSmithR::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
    // The wheel over the main window's labels and a loaded state change Z0 meanwhile.
    ShowReference();
}

void TFSmithR::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The event also comes when the window loses activation, so isActiveWindow limits the call to
    // gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFSmithR::closeEvent(QCloseEvent* event) {
    if (InputError) {
        ErrorBeep();
        event->ignore();
        return;
    }
    Files.WindowBounds[wtFSR] = WindowBoundsOf(this);
    Display.RedrawRequested = true;
    event->accept();
}

void TFSmithR::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // close() goes through closeEvent, so Escape is refused as well while InputError is set.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quib
