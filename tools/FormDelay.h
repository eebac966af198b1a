// tools/FormDelay.h
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

namespace quib {

// "Proposed Port Extensions": before a three-port measurement, the port-extension delay of each
// device terminal, in the port extensions' time unit. Terminals 1 and 2 are the analyzer ports'
// own extensions; terminal 3 starts from port 2's until it has one of its own. The three-port
// sequence then applies, in each of its two-port steps, the delays of the two terminals on the
// analyzer's ports. Modal.
class TFormDelay : public QDialog {
    Q_OBJECT
public:
    explicit TFormDelay(QWidget* parent = nullptr);
    ~TFormDelay() override;

    QLineEdit* Edit1;  // "DUT Port 1:"
    QLineEdit* Edit2;  // "DUT Port 2:"
    QLineEdit* Edit3;  // "DUT Port 3:"
    QLabel* Label2;    // the unit of each
    QLabel* Label4;
    QLabel* Label6;
    bool InputError = false;  // an edit holds no number: the window does not close

    void FormCreate();
    // The edits show the delays in the time unit; what they show is taken as the proposal.
    void FormActivate();
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();

    // Shows the window modally. Where the program's prompts are scripted (tests, no display) it
    // shows the window beside a prompt captioned like it that lists the proposal, and closes it
    // when the prompt is answered.
    void Execute();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    // Reads Edit into Delay (seconds); False, with the refusal made, when it holds no number.
    bool ReadDelay(QLineEdit* edit, double& delay);
};

inline TFormDelay* FormDelay = nullptr;

}  // namespace quib
