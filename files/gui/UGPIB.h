// files/gui/UGPIB.h
#pragma once
#include "files/GPIBScript.h"
#include "state/Colors.h"

#include <QWidget>

#include <array>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSerialPort;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace quib {

class TComPortComboBox;
class TConsoleListBox;

// "AR488/Prologix GPIB Import Tool": fetches measurements from an instrument on a GPIB bus
// through a serial GPIB adapter. Three command lists; a line is sent to the adapter or, starting
// with ">>", runs a command of the tool (waits for answers, clears, converts, imports). Every
// line the adapter returns that no wait takes goes to the import lines of the data import
// window, from where ">>I" imports them. Created on first use from the import window and kept.
class TFGPIB : public QWidget {
    Q_OBJECT
public:
    explicit TFGPIB(QWidget* parent = nullptr);
    ~TFGPIB() override;

    QMenuBar* MainMenu;
    QAction* Exit1;
    QAction* Connect1;                             // "Connect" / "Disconnect"
    QAction* Debug1;                               // "Misc" > "Debug"
    QAction* loc1;                                 // "Misc" > "++loc"
    QTabWidget* PC;                                // "Commands (1)" .. "(3)", "Port", "Syntax"
    std::array<QPlainTextEdit*, 3> Memos{};        // M1, M2, M3
    std::array<TConsoleListBox*, 3> DebugLists{};  // L1, L2, L3
    std::array<QPushButton*, 3> ExecuteButtons{};  // B1, B2, B3
    std::array<QPushButton*, 3> StepButtons{};     // S1, S2, S3
    QMenu* PopupDebug;
    TComPortComboBox* CPT;
    QPushButton* BC;  // "Connect" / "Disconnect", latching
    QComboBox* CA2;   // flow control
    QComboBox* CA3;   // baud rate
    QComboBox* CA4;   // data bits
    QComboBox* CA5;   // stop bits
    QComboBox* CA6;   // parity
    QListWidget* SL;  // the syntax page
    QStatusBar* StatusBar1;
    QTimer* Timer;  // the timeout of the waits
    QSerialPort* ComPort;

    bool Connected() const;
    void BCClick();
    // Execute and Step of the visible page.
    void ExecuteClick();
    void StepClick();
    void locClick();
    void ClearDebugClick();
    void DebugClick();
    // One line executed; False stops the list (a syntax error, a wait that timed out).
    bool ExecuteLine(const std::string& line);
    // Received lines, each without its "\n".
    void PacketReceived(const std::string& line);

    // The script's state.
    bool Waiting = false;
    bool WaitForNumber = false;
    std::string ExpectedPrefix;
    bool TimedOut = false;
    bool SyntaxError = false;
    double LastNumber = 0;

    // "GPIB.ini" of the program folder.
    void ReadSettings();
    void WriteSettings();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int VisibleCommandPage() const;  // 0..2, or -1 for another page
    void Debug(const std::string& text, TColor color = clBlack);
    void ShowStatus(const std::string& text);
    void SendAdapterLine(const std::string& line);
    void Disconnect();
    // Processes events in 10 ms steps until Done answers true.
    template <class F>
    void WaitWhile(F busy);
    std::string Pending;   // received bytes without their "\n" yet
    bool Running = false;  // a list runs
    bool Aborted = false;  // closing or disconnecting ends a running list's waits
};

TFGPIB* GPIBWindow();
TFGPIB* GPIBWindowIfCreated();
void DestroyGPIBWindow();

}  // namespace quib
