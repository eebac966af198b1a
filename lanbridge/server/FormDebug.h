// lanbridge/server/FormDebug.h
#pragma once
#include "lanbridge/server/LanServer.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <string>

class QLabel;
class QListWidget;
class QMenu;

namespace quib {

// Every byte of text as two upper-case hexadecimal digits, each followed by a blank.
std::string HexDump(const std::string& text);

// lanserver's window, shown only in debug mode: the log and a hex dump of its last line.
// It owns the server; closing it ends the program.
//
// Logging never holds up serving: lines are collected and shown together at most every
// LogRefreshMs, so a burst of requests costs one update of the window, not one per line.
class TFormDebug : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxLogLines = 100;
    static constexpr int LogRefreshMs = 100;

    explicit TFormDebug(int port, bool debug, QWidget* parent = nullptr);

    QLabel* LH;       // hex dump of the last log text, elided to its width; all of it in the tooltip
    QListWidget* LB;  // the log
    QMenu* Popup;
    QAction* MenuItem1;  // "Clear"
    QAction* MenuItem2;  // "Close"
    TLanServer Server;

    void FormActivate();
    void Log(const QString& text);
    void MenuItem1Click();
    void MenuItem2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();
    void RefreshLog();  // shows the collected lines
    void ShowHexLine();
    bool DebugMode;
    QStringList PendingLog;  // logged but not shown yet; only the last MaxLogLines matter
    QTimer LogRefresh;
    QString HexLine;         // the hex dump of the last line shown
};

}  // namespace quib
