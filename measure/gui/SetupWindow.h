// measure/gui/SetupWindow.h
#pragma once
#include "state/SweepState.h"

#include <QDialog>

namespace quib {

// What the sweep set-up windows have in common: created once, closing only hides them, Esc
// closes, the close runs FormCloseQuery (which may keep the window open) and then FormClose,
// each show runs FormShow, and the window's place is restored from and saved to its settings.
class TSetupWindow : public QDialog {
    Q_OBJECT
public:
    TSetupWindow(TSweepState::TWindowPlace& place, QWidget* parent);

    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}
    virtual void FormShow() {}
    virtual void FormHide() {}

protected:
    // Left and top from the settings, and the size when the settings hold one.
    void RestorePlace(bool withSize);
    void SavePlace();

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TSweepState::TWindowPlace& Place;
};

// Sets a control's text colour.
void SetTextColor(QWidget* control, const QColor& color);

}  // namespace quib
