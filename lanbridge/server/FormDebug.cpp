// lanbridge/server/FormDebug.cpp
#include "lanbridge/server/FormDebug.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>

namespace quib {

std::string HexDump(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string dump;
    for (unsigned char c : text) {
        dump += digits[c >> 4];
        dump += digits[c & 15];
        dump += ' ';
    }
    return dump;
}

TFormDebug::TFormDebug(int port, bool debug, QWidget* parent)
    : QWidget(parent), Server(port), DebugMode(debug) {
    setWindowTitle("QX7MRL USB LAN Server - Debug Mode");
    resize(640, 400);
    LB = new QListWidget(this);
    LH = new QLabel(this);
    LH->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Popup = new QMenu(this);
    MenuItem1 = Popup->addAction("Clear");
    MenuItem2 = Popup->addAction("Close");
    LB->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Popup->popup(LB->viewport()->mapToGlobal(at)); });
    connect(MenuItem1, &QAction::triggered, this, &TFormDebug::MenuItem1Click);
    connect(MenuItem2, &QAction::triggered, this, &TFormDebug::MenuItem2Click);
    connect(&Server, &TLanServer::LogText, this, &TFormDebug::Log);
    LogRefresh.setSingleShot(true);
    LogRefresh.setInterval(LogRefreshMs);
    connect(&LogRefresh, &QTimer::timeout, this, &TFormDebug::RefreshLog);
    FormResize();
}

void TFormDebug::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormActivate();
}

void TFormDebug::FormActivate() {
    if (!DebugMode) hide();
    if (Server.Listening()) return;
    LB->clear();
    Server.Start();
}

void TFormDebug::Log(const QString& text) {
    if (!DebugMode) return;
    PendingLog.append(text);
    if (PendingLog.size() > MaxLogLines) PendingLog.removeFirst();
    if (!LogRefresh.isActive()) LogRefresh.start();
}

void TFormDebug::RefreshLog() {
    if (PendingLog.isEmpty()) return;
    LB->addItems(PendingLog);
    if (int extra = LB->count() - MaxLogLines; extra > 0) LB->model()->removeRows(0, extra);
    LB->setCurrentRow(LB->count() - 1);
    QByteArray bytes = PendingLog.last().toLatin1();
    HexLine = QString::fromLatin1(HexDump(std::string(bytes.data(), size_t(bytes.size()))));
    PendingLog.clear();
    ShowHexLine();
}

void TFormDebug::ShowHexLine() {
    LH->setText(LH->fontMetrics().elidedText(HexLine, Qt::ElideRight, LH->contentsRect().width()));
    LH->setToolTip(HexLine);
}

void TFormDebug::MenuItem1Click() {
    LB->clear();
    PendingLog.clear();
}

void TFormDebug::MenuItem2Click() { close(); }

void TFormDebug::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TFormDebug::FormResize() {
    int labelHeight = LH->sizeHint().height();
    LB->setGeometry(0, 0, width(), std::max(0, height() - labelHeight - 5));
    LH->setGeometry(0, LB->height() + 2, width(), labelHeight);
    ShowHexLine();
}

}  // namespace quib
