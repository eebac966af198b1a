// tools/FSmithR.h
#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;

namespace quib {

// "Smith Chart Reference Impedance": edits the complex reference impedance Z0 = R + jX the
// Smith chart and the impedance readouts refer to (Display.RenormZ0, the power-wave definition
// of S-parameters). Each accepted change applies at once: the main window's Z0 labels follow and
// the diagrams are redrawn. It lives for the whole run; the main window opens it when its Z0
// labels are double-clicked.
class TFSmithR : public QWidget {
    Q_OBJECT
public:
    explicit TFSmithR(QWidget* parent = nullptr);
    ~TFSmithR() override;

    QLineEdit* EReal;      // "Z0 = " ... "Ohm + i"; digits, ".", "e", "E"
    QLineEdit* EImag;      // ... "Ohm"; also "-"
    QLabel* StatusBar1;    // one panel
    bool InputError = false;  // an edit holds no number: the window does not close

    void FormCreate();
    void FormActivate();
    // The edits show Display.RenormZ0.
    void ShowReference();
    void RealChange();
    void ImagChange();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Apply(QLineEdit* edit, bool real);
    void Refuse(QLineEdit* edit);
    bool Filling = false;
};

inline TFSmithR* FSmithR = nullptr;

}  // namespace quib
