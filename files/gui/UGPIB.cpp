// files/gui/UGPIB.cpp
#include "files/gui/UGPIB.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "files/FileBytes.h"
#include "files/components/ConsoleListBox.h"
#include "files/components/UComPortComboBox.h"
#include "files/gui/UImport.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace quib {

namespace {

// Runs lists of adapter commands over a serial port and passes the packets that come back to the
// import window. ExecuteClick and StepClick hand lines to ExecuteLine, which sends, waits or calls
// the import window according to the parsed kind. A wait spins a nested event loop, so the window
// stays alive meanwhile: PacketReceived clears Waiting, Timer sets TimedOut, and disconnecting or
// closing sets Aborted. Running stops a second list from starting during such a wait. The single
// window is created on first request, loads its settings at the end of its constructor and writes
// them in its destructor.
std::unique_ptr<TFGPIB> Window;

// Red marks packets that arrive during a wait and the lines that report its end; green marks
// packets that arrive otherwise.
constexpr TColor DebugRed = clRed, DebugGreen = clGreen;

const char* const FlowItems[] = {"None", "Hardware (RTS/CTS)", "Software (XON/XOFF)"};
const int BaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,
                         14400, 19200, 38400, 57600, 115200, 128000, 256000};
const char* const DataBitItems[] = {"5", "6", "7", "8"};
const char* const StopBitItems[] = {"1", "1.5", "2"};
const char* const ParityItems[] = {"None", "Odd", "Even", "Mark", "Space"};

std::string GPIBIniFile() {
    return ProgramFolder() + "GPIB.ini";
}

QComboBox* Combo(QWidget* parent, std::initializer_list<QString> items, int selected) {
    auto* box = new QComboBox(parent);
    for (const QString& item : items) box->addItem(item);
    box->setCurrentIndex(selected);
    return box;
}

}  // namespace

TFGPIB* GPIBWindow() {
    if (!Window) Window = std::make_unique<TFGPIB>();
    return Window.get();
}
// For callers that must not bring the window into being; null until GPIBWindow has been called and
// again after DestroyGPIBWindow.
TFGPIB* GPIBWindowIfCreated() {
    return Window.get();
}
// Running the destructor is what saves the settings, so this has to happen while the application
// object still exists. Without a window it does nothing.
void DestroyGPIBWindow() {
    Window.reset();
}

TFGPIB::TFGPIB(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("AR488/Prologix GPIB Import Tool"));
    auto* layout = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    Exit1 = file->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
    Connect1 = MainMenu->addAction(QStringLiteral("Connect"), this, [this] {
        // setChecked does not emit clicked, so the menu flips the button itself and then calls
        // BCClick, which reads the wanted state from the button.
        BC->setChecked(!BC->isChecked());
        BCClick();
    });
    QMenu* misc = MainMenu->addMenu(QStringLiteral("&Misc"));
    Debug1 = misc->addAction(QStringLiteral("Debug"), this, [this] { DebugClick(); });
    Debug1->setCheckable(true);
    Debug1->setChecked(true);
    loc1 = misc->addAction(QStringLiteral("++loc"), this, [this] { locClick(); });
    loc1->setEnabled(false);

    PC = new QTabWidget(this);
    layout->addWidget(PC, 1);
    PopupDebug = new QMenu(this);
    PopupDebug->addAction(QStringLiteral("Clear Debug"), this, [this] { ClearDebugClick(); });
    const auto lists = DefaultGPIBCommandLists();
    for (size_t p = 0; p < 3; ++p) {
        auto* page = new QWidget;
        auto* g = new QGridLayout(page);
        Memos[p] = new QPlainTextEdit(page);
        Memos[p]->setObjectName(QStringLiteral("M%1").arg(p + 1));
        std::string text;
        // Joins the lines with a newline between them and none at the end: "a" and "b" give
        // "a\nb". ExecuteClick splits the text at the same character.
        for (const std::string& line : lists[p]) text += (text.empty() ? "" : "\n") + line;
        Memos[p]->setPlainText(AnsiToQString(text));
        DebugLists[p] = new TConsoleListBox(page);
        DebugLists[p]->setObjectName(QStringLiteral("L%1").arg(p + 1));
        DebugLists[p]->SetColors(clWhite, clBlue);
        DebugLists[p]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DebugLists[p], &QWidget::customContextMenuRequested, this,
                [this, p](const QPoint& at) { PopupDebug->popup(DebugLists[p]->mapToGlobal(at)); });
        ExecuteButtons[p] = new QPushButton(QStringLiteral("Execute (F9)"), page);
        StepButtons[p] = new QPushButton(QStringLiteral("Step (F8)"), page);
        // Stays disabled until BCClick has opened the port, and is disabled again by Disconnect.
        ExecuteButtons[p]->setEnabled(false);
        StepButtons[p]->setEnabled(false);
        connect(ExecuteButtons[p], &QPushButton::clicked, this, [this] { ExecuteClick(); });
        connect(StepButtons[p], &QPushButton::clicked, this, [this] { StepClick(); });
        g->addWidget(Memos[p], 0, 0);
        g->addWidget(DebugLists[p], 0, 1);
        g->addWidget(ExecuteButtons[p], 1, 0);
        g->addWidget(StepButtons[p], 1, 1);
        PC->addTab(page, QStringLiteral("Commands (%1)").arg(p + 1));
    }
    auto* portPage = new QWidget;
    auto* pg = new QGridLayout(portPage);
    CPT = new TComPortComboBox(portPage);
    BC = new QPushButton(QStringLiteral("Connect"), portPage);
    BC->setCheckable(true);
    connect(BC, &QPushButton::clicked, this, [this] { BCClick(); });
    CA2 = Combo(portPage, {FlowItems[0], FlowItems[1], FlowItems[2]}, 0);
    CA3 = new QComboBox(portPage);
    for (int rate : BaudRates) CA3->addItem(QString::number(rate));
    CA3->setCurrentIndex(11);  // 115200
    CA4 = Combo(portPage, {DataBitItems[0], DataBitItems[1], DataBitItems[2], DataBitItems[3]}, 3);
    CA5 = Combo(portPage, {StopBitItems[0], StopBitItems[1], StopBitItems[2]}, 0);
    CA6 =
        Combo(portPage, {ParityItems[0], ParityItems[1], ParityItems[2], ParityItems[3], ParityItems[4]}, 0);
    pg->addWidget(CPT, 0, 0, 1, 2);
    pg->addWidget(BC, 0, 2);
    const char* const captions[] = {"Flow Control", "Baud Rate", "Data Bits", "Stop Bits", "Parity"};
    QComboBox* combos[] = {CA2, CA3, CA4, CA5, CA6};
    for (int i = 0; i < 5; ++i) {
        pg->addWidget(new QLabel(QString::fromLatin1(captions[i]), portPage), i + 1, 0);
        pg->addWidget(combos[i], i + 1, 1);
        // Connected after the boxes are filled, because the handler uses ComPort, which is created
        // further down. Whichever box changes, all five settings are applied again; without an
        // open port the choice simply waits for BCClick.
        connect(combos[i], &QComboBox::currentIndexChanged, this, [this] {
            if (!Connected()) return;
            // The items are listed in the order of Qt's values 0, 1 and 2, so the index converts
            // directly. The clamp turns -1, no selection, into the first item.
            ComPort->setFlowControl(QSerialPort::FlowControl(std::clamp(CA2->currentIndex(), 0, 2)));
            ComPort->setBaudRate(BaudRates[std::clamp(CA3->currentIndex(), 0, 13)]);
            // Qt's values are the bit counts themselves, so index 3 gives 5 + 3 = 8 data bits.
            ComPort->setDataBits(QSerialPort::DataBits(5 + std::clamp(CA4->currentIndex(), 0, 3)));
            // Stop bits go through a table because Qt's values do not follow the order of the box:
            // one and a half has the value 3 and two has the value 2.
            const QSerialPort::StopBits stops[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                   QSerialPort::TwoStop};
            ComPort->setStopBits(stops[std::clamp(CA5->currentIndex(), 0, 2)]);
            const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                    QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                    QSerialPort::SpaceParity};
            ComPort->setParity(parities[std::clamp(CA6->currentIndex(), 0, 4)]);
        });
    }
    pg->setRowStretch(6, 1);
    PC->addTab(portPage, QStringLiteral("Port"));
    SL = new QListWidget;
    for (const std::string& line : GPIBSyntaxLines()) SL->addItem(AnsiToQString(line));
    PC->addTab(SL, QStringLiteral("Syntax"));
    StatusBar1 = new QStatusBar(this);
    layout->addWidget(StatusBar1);

    Timer = new QTimer(this);
    // Fires once per start. A wait in progress sees the flag at its next check and ends as failed.
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, [this] { TimedOut = true; });
    ComPort = new QSerialPort(this);
    ComPort->setReadBufferSize(32768);
    // Serial data arrives in arbitrary pieces, so Pending is carried from one read to the next,
    // and a single read may yield no packet or several.
    connect(ComPort, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = ComPort->readAll();
        for (const std::string& packet :
             TakeGPIBPackets(Pending, std::string_view(bytes.constData(), size_t(bytes.size()))))
            PacketReceived(packet);
    });

    // The shortcuts belong to the window, not to the buttons, so F8 and F9 also fire while the
    // buttons are disabled or another tab is shown. ExecuteClick and StepClick therefore check the
    // connection and the page themselves.
    auto* execute = new QAction(this);
    execute->setShortcut(QKeySequence(Qt::Key_F9));
    connect(execute, &QAction::triggered, this, [this] { ExecuteClick(); });
    auto* step = new QAction(this);
    step->setShortcut(QKeySequence(Qt::Key_F8));
    connect(step, &QAction::triggered, this, [this] { StepClick(); });
    addActions({execute, step});
    resize(640, 420);
    // Comes last because it changes boxes whose handler asks ComPort for its state, and fills
    // memos and tabs that must exist by then.
    ReadSettings();
}

TFGPIB::~TFGPIB() {
    // The settings are read from the child widgets, so they are written here, before the base
    // class destroys those.
    Aborted = true;
    WriteSettings();
    DetachControls(this);
    if (ComPort->isOpen()) ComPort->close();
}

bool TFGPIB::Connected() const {
    return ComPort->isOpen();
}

// Tabs 0..2 are the command lists and their index also selects the memo and debug list. For the
// Port and Syntax tabs the result is -1, which callers must test before indexing.
int TFGPIB::VisibleCommandPage() const {
    const int page = PC->currentIndex();
    return page >= 0 && page < 3 ? page : -1;
}

// Text goes to the list of the page shown at that moment, not to the page whose commands are
// running. On the Port or Syntax tab it is dropped.
void TFGPIB::Debug(const std::string& text, TColor color) {
    if (!Debug1->isChecked()) return;
    const int page = VisibleCommandPage();
    if (page >= 0) DebugLists[size_t(page)]->WriteTextLine(text, color);
}

void TFGPIB::ShowStatus(const std::string& text) {
    StatusBar1->showMessage(AnsiToQString(text));
}

// Ends the line with CR LF, so "++loc" goes out as 7 bytes. flush starts the writing at once
// instead of leaving the bytes until the event loop next runs.
void TFGPIB::SendAdapterLine(const std::string& line) {
    const std::string bytes = line + "\r\n";
    ComPort->write(bytes.data(), qint64(bytes.size()));
    ComPort->flush();
}

// Blocks the caller but keeps handling events, and looks at the condition every 10 ms, so a wait
// may end up to about a tick late. The test before exec avoids entering the loop when the
// condition is already over. Aborted ends any wait, whatever busy says.
template <class F>
void TFGPIB::WaitWhile(F busy) {
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!busy() || Aborted) loop.quit();
    });
    tick.start();
    if (busy() && !Aborted) loop.exec();
}

// Returns false when the list must stop: after a syntax error, a timeout or an abort during a
// wait. An empty line counts as success.
bool TFGPIB::ExecuteLine(const std::string& raw) {
    const TGPIBCommand c = ParseGPIBLine(PrepareGPIBLine(raw));
    bool result = true;
    switch (c.Kind) {
        case TGPIBCommandKind::Empty:
            return true;
        case TGPIBCommandKind::Adapter:
            SendAdapterLine(c.Text);
            break;
        case TGPIBCommandKind::ClearImport:
            ImportWindow()->ClearData();
            break;
        case TGPIBCommandKind::ClearDebug:
            if (VisibleCommandPage() >= 0) DebugLists[size_t(VisibleCommandPage())]->Clear();
            break;
        case TGPIBCommandKind::Correct:
            ImportWindow()->CorrectNonNumericals();
            break;
        case TGPIBCommandKind::Import:
            ImportWindow()->ImportTo(c.Text);
            break;
        case TGPIBCommandKind::Wait:
        case TGPIBCommandKind::WaitNumber: {
            // The whole wait state is set before the command is sent, so the answer already finds
            // Waiting on and is not taken for data.
            ExpectedPrefix = c.Prefix;
            WaitForNumber = c.Kind == TGPIBCommandKind::WaitNumber;
            TimedOut = false;
            Waiting = true;
            if (!c.Command.empty()) SendAdapterLine(c.Command);
            WaitWhile([this] { return Waiting && !TimedOut; });
            Waiting = false;
            // Waiting has just been cleared on every path, so success is judged by the other two
            // flags.
            result = !TimedOut && !Aborted;
            break;
        }
        case TGPIBCommandKind::Start:
            ImportWindow()->SetFrameStart(LastNumber);
            break;
        case TGPIBCommandKind::Stop:
            ImportWindow()->SetFrameStop(LastNumber);
            break;
        case TGPIBCommandKind::Timeout:
            if (c.NumberValid) {
                // Arms the timer and goes straight on to the next line; the time counts from here,
                // not from the start of a later wait. Starting it again restarts the count.
                TimedOut = false;
                Timer->start(c.Milliseconds);
            }
            break;
        case TGPIBCommandKind::Delay:
            if (c.NumberValid && c.Milliseconds > 0) {
                QTimer delay;
                delay.setSingleShot(true);
                delay.start(c.Milliseconds);
                // The delay timer can run out only while events are handled, which WaitWhile
                // provides. Packets that arrive in the meantime are still received.
                WaitWhile([&delay] { return delay.isActive(); });
            }
            break;
        case TGPIBCommandKind::SyntaxError:
            SyntaxError = true;
            return false;
    }
    // Lets packets, repaints and clicks through between two commands, since a list without waits
    // would otherwise hold up the window until its end.
    QCoreApplication::processEvents();
    return result;
}

void TFGPIB::ExecuteClick() {
    // Needed because waits handle events: a second click or F9 can get here while the first list
    // is still inside ExecuteLine.
    if (Running) return;  // one list at a time
    const int page = VisibleCommandPage();
    Debug("Executing Commands (" + IntToStr(page + 1) + ")");
    SyntaxError = false;
    ShowStatus("");
    if (!Connected()) {
        ShowStatus("Error, not connected!");
        Debug("Error, not connected!");
        return;
    }
    if (page < 0) {
        ShowStatus("Error, no command list visible!");
        return;
    }
    Running = true;
    // Disconnecting or closing leaves the flag set, and a leftover true would end this run after
    // its first line.
    Aborted = false;
    // A full run starts with an empty import window. StepClick does not do this, so stepping
    // through a list collects its data.
    ImportWindow()->ClearData();
    const QStringList lines = Memos[size_t(page)]->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const std::string text = QStringToAnsi(line);
        Debug(">>Executing " + text);
        if (!ExecuteLine(text) || Aborted) break;
    }
    Running = false;
    std::string status = "Commands (" + IntToStr(page + 1) + ") executed";
    if (TimedOut)
        status = "Timeout while waiting, terminated.";
    else if (SyntaxError)
        status = "Syntax error, terminated.";
    ShowStatus(status);
    Debug(status);
}

// Runs the line that holds the text cursor and moves the cursor to the start of the next one, so
// repeated steps walk through the list. On the last line the cursor stays there, and a further
// step runs that line again.
void TFGPIB::StepClick() {
    if (Running) return;
    if (!Connected()) {
        ShowStatus("Error, not connected!");
        return;
    }
    const int page = VisibleCommandPage();
    if (page < 0) {
        ShowStatus("Error, no command list visible!");
        return;
    }
    QPlainTextEdit* memo = Memos[size_t(page)];
    QTextCursor cursor = memo->textCursor();
    const std::string text = QStringToAnsi(cursor.block().text());
    Debug(">>Executing " + text);
    Running = true;
    Aborted = false;
    ExecuteLine(text);
    Running = false;
    ShowStatus(text + " executed");
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.movePosition(QTextCursor::StartOfBlock);
    memo->setTextCursor(cursor);
}

// A packet that ends a wait is used up here and does not reach the import window. While waiting
// for a prefix, packets that do not match are imported as data.
void TFGPIB::PacketReceived(const std::string& line) {
    Debug((Waiting ? "Packet (Waiting)>> " : "Packet>> ") + line, Waiting ? DebugRed : DebugGreen);
    // In a wait for a number any packet ends the wait. Its value stays in LastNumber for a later
    // start or stop command.
    if (Waiting && WaitForNumber) {
        LastNumber = GPIBAnswerNumber(line);
        Waiting = false;
        Debug(">>Waiting over, number = " + FloatToStr(LastNumber), DebugRed);
        return;
    }
    // rfind with position 0 tests only the beginning: prefix "AB" accepts "ABC" but not "xAB".
    // With an empty prefix no packet ends the wait, which leaves the timeout or an abort.
    if (Waiting && !ExpectedPrefix.empty() && line.rfind(ExpectedPrefix, 0) == 0) {
        Waiting = false;
        Debug(">>Waiting over", DebugRed);
        return;
    }
    ImportWindow()->AddLine(line);
}

void TFGPIB::BCClick() {
    ShowStatus("connecting...");
    // The button has already changed state when this runs, so unchecked means the user asked to
    // disconnect.
    if (!BC->isChecked()) {
        Disconnect();
        ShowStatus("Disconnected");
        return;
    }
    ComPort->setPortName(AnsiToQString(CPT->Port()));
    if (!ComPort->open(QIODevice::ReadWrite)) {
        // The click has already checked the button, so a failed open has to undo it. setChecked
        // emits no clicked and does not lead back here.
        BC->setChecked(false);
        ShowStatus("Error: ComPort A could not be opened!");
        return;
    }
    // The settings of the five boxes, as each box applies its own change.
    for (QComboBox* box : {CA2, CA3, CA4, CA5, CA6}) emit box->currentIndexChanged(box->currentIndex());
    // Lines that a pseudo-terminal or a USB adapter cannot switch are no failure.
    ComPort->setDataTerminalReady(true);
    ComPort->setRequestToSend(false);
    ComPort->clearError();
    // Drops what an earlier connection left behind, so it is not joined to the first packet of
    // this one.
    Pending.clear();
    BC->setText(QStringLiteral("Disconnect"));
    Connect1->setText(QStringLiteral("Disconnect"));
    for (QPushButton* b : ExecuteButtons) b->setEnabled(true);
    for (QPushButton* b : StepButtons) b->setEnabled(true);
    loc1->setEnabled(true);
    ShowStatus("Connected to " + CPT->Port());
}

void TFGPIB::Disconnect() {
    // Set before the port is closed so that a wait still running gives up instead of waiting for
    // an answer that cannot come.
    Aborted = true;
    if (ComPort->isOpen()) ComPort->close();
    BC->setChecked(false);
    BC->setText(QStringLiteral("Connect"));
    Connect1->setText(QStringLiteral("Connect"));
    for (QPushButton* b : ExecuteButtons) b->setEnabled(false);
    for (QPushButton* b : StepButtons) b->setEnabled(false);
    loc1->setEnabled(false);
}

void TFGPIB::locClick() {
    if (!Connected()) {
        ShowStatus("Error, not connected!");
        return;
    }
    // Takes the same path as a line typed into a list, parsing included.
    ExecuteLine("++loc");
}

void TFGPIB::ClearDebugClick() {
    const int page = VisibleCommandPage();
    if (page >= 0) DebugLists[size_t(page)]->Clear();
}

void TFGPIB::DebugClick() {
    for (TConsoleListBox* list : DebugLists) list->setVisible(Debug1->isChecked());
}

void TFGPIB::ReadSettings() {
    std::string text;
    // Without a readable file the defaults set by the constructor remain, command lists included.
    if (!CheckFileExists(GPIBIniFile()) || !ReadFileHead(GPIBIniFile(), 4 << 20, text)) return;
    TGPIBSettings s;
    std::string error;
    const bool ok = ParseGPIBSettings(text, s, &error);
    CPT->SetFilterShow(s.FilterShow);
    CPT->SetFilterType(s.FilterType);
    CPT->SetPort(s.Port);
    QComboBox* combos[] = {CA2, CA3, CA4, CA5, CA6};
    // An index outside the box's items is ignored and the default selection stays.
    for (size_t i = 0; i < 5; ++i)
        if (s.PortCombos[i] >= 0 && s.PortCombos[i] < combos[i]->count())
            combos[i]->setCurrentIndex(s.PortCombos[i]);
    // A size of zero or less counts as no stored geometry, and then the stored position is not
    // used either.
    if (s.Width > 0 && s.Height > 0) {
        move(s.Left, s.Top);
        resize(s.Width, s.Height);
    }
    if (s.Page >= 0 && s.Page < PC->count()) PC->setCurrentIndex(s.Page);
    for (size_t p = 0; p < 3; ++p) {
        std::string memo;
        for (const std::string& line : s.Lists[p]) memo += (memo.empty() ? "" : "\n") + line;
        Memos[p]->setPlainText(AnsiToQString(memo));
    }
    Debug1->setChecked(s.Debug);
    // setChecked does not trigger the action, so the debug lists have to be shown or hidden by
    // hand.
    DebugClick();
    // Reported last, after the values in s have been applied, so a parse error does not keep the
    // rest of the window from being set up.
    if (!ok) MessageBox("GPIB.ini, " + error + ".", "Error", MB_OK | MB_ICONERROR);
}

void TFGPIB::WriteSettings() {
    TGPIBSettings s;
    s.Port = CPT->Port();
    QComboBox* combos[] = {CA2, CA3, CA4, CA5, CA6};
    for (size_t i = 0; i < 5; ++i) s.PortCombos[i] = combos[i]->currentIndex();
    s.Left = x();
    s.Top = y();
    s.Height = height();
    s.Width = width();
    s.Page = PC->currentIndex();
    s.FilterShow = CPT->FilterShow();
    s.FilterType = CPT->FilterType();
    for (size_t p = 0; p < 3; ++p) {
        s.Lists[p].clear();
        // Empty lines are kept by the split, so even an empty memo is stored as one empty line.
        for (const QString& line : Memos[p]->toPlainText().split(QLatin1Char('\n')))
            s.Lists[p].push_back(QStringToAnsi(line));
    }
    s.Debug = Debug1->isChecked();
    std::string error;
    // A failure goes only to stderr, since this runs in the destructor and must not hold up
    // closing with a dialog.
    if (!WriteFileAtomically(GPIBIniFile(), GPIBSettingsText(s), &error))
        std::fprintf(stderr, "GPIB.ini could not be written: %s\n", error.c_str());
}

void TFGPIB::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Closing only hides the window; the object and its texts live on until DestroyGPIBWindow. The
// port is released here, and Aborted ends a list that is still waiting.
void TFGPIB::closeEvent(QCloseEvent* event) {
    if (Connected()) {
        Disconnect();
        ShowStatus("Disconnected");
    }
    Aborted = true;
    QWidget::closeEvent(event);
}

}  // namespace quib
