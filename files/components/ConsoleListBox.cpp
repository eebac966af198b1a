// files/components/ConsoleListBox.cpp
#include "files/components/ConsoleListBox.h"

#include "platform/AnsiText.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <cstdio>

namespace quib {

namespace {

QColor ToQColor(TColor c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Draws each line in its own colour on the list's background, vertically centred in its row.
class TConsoleDelegate final : public QStyledItemDelegate {
public:
    explicit TConsoleDelegate(TConsoleListBox& box) : QStyledItemDelegate(&box), Box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        Box.DrawConsoleItem(painter, index.row(), option.rect);
    }

private:
    TConsoleListBox& Box;
};

}  // namespace

TConsoleListBox::TConsoleListBox(QWidget* parent) : QListWidget(parent) {
    QFont f(QStringLiteral("Courier New"), 12);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    if (!QFontInfo(f).fixedPitch()) f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(12);
    setFont(f);
    setUniformItemSizes(true);
    // One scroll step per line: the scroll position is the first visible line.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new TConsoleDelegate(*this));
    SetColors(BackgroundColor, FontColor);
}

void TConsoleListBox::SetColors(TColor background, TColor font) {
    BackgroundColor = background;
    FontColor = font;
    QPalette p = palette();
    p.setColor(QPalette::Base, ToQColor(background));
    p.setColor(QPalette::Text, ToQColor(font));
    setPalette(p);
    viewport()->update();
}

void TConsoleListBox::Mirror(const std::string& text) {
    if (!LogFileName.empty()) LogAppend(text);
}

void TConsoleListBox::AddLine(const std::string& text, TColor color) {
    addItem(AnsiToQString(text));
    // Lines added without a colour get the font colour first.
    LineColors.resize(size_t(count() - 1), FontColor);
    LineColors.push_back(color);
}

void TConsoleListBox::WriteText(const std::string& text, TColor color) {
    if (count() > 0) {
        QListWidgetItem* last = item(count() - 1);
        last->setText(last->text() + AnsiToQString(text));
        if (LineColors.size() < size_t(count())) LineColors.resize(size_t(count()), FontColor);
        LineColors[size_t(count() - 1)] = color;
        Mirror(text);
        if (Print) std::fputs(text.c_str(), stdout);
    } else {
        AddLine(text, color);
        Mirror(text);
        if (Print) std::fputs(("LB:>> " + text).c_str(), stdout);
    }
    if (Print) std::fflush(stdout);
    SetTopIndex(count() - 1);
}

void TConsoleListBox::WriteTextLine(const std::string& text, TColor color) {
    WriteText(text, color);
    SetTopIndex(count() - 1);
    AddLine(std::string(), FontColor);
    if (!LogFileName.empty()) LogAppend("\r\n");
    if (Print) {
        std::fputs("\r\nLB:>> ", stdout);
        std::fflush(stdout);
    }
}

void TConsoleListBox::Clear() {
    clear();
    LineColors.clear();
    if (!LogFileName.empty()) DeleteLogFile();
}

void TConsoleListBox::AddItem(const std::string& text) {
    addItem(AnsiToQString(text));
    if (!LogFileName.empty()) LogAppendLine(text);
    if (Print) {
        std::fputs(("LB:>> " + text + "\r\n").c_str(), stdout);
        std::fflush(stdout);
    }
}

std::string TConsoleListBox::LineText(int index) const {
    const QListWidgetItem* line = index >= 0 && index < count() ? item(index) : nullptr;
    return line ? QStringToAnsi(line->text()) : std::string();
}

TColor TConsoleListBox::LineColor(int index) const {
    return index >= 0 && size_t(index) < LineColors.size() ? LineColors[size_t(index)] : FontColor;
}

void TConsoleListBox::DrawConsoleItem(QPainter* painter, int index, const QRect& rect) const {
    painter->save();
    painter->fillRect(rect, ToQColor(BackgroundColor));
    painter->setPen(ToQColor(LineColor(index)));
    painter->setFont(font());
    painter->setClipRect(rect);
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, AnsiToQString(LineText(index)));
    painter->restore();
}

int TConsoleListBox::TopIndex() const {
    return verticalScrollBar()->value();
}

void TConsoleListBox::SetTopIndex(int index) {
    if (index < 0 || index >= count()) return;
    executeDelayedItemsLayout();
    scrollToItem(item(index), QAbstractItemView::PositionAtTop);
}

bool TConsoleListBox::LogAppend(const std::string& text) {
    QFile log(QFile::decodeName(QByteArray::fromStdString(LogFileName)));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    return log.write(text.data(), qint64(text.size())) == qint64(text.size());
}

bool TConsoleListBox::LogAppendLine(const std::string& text) {
    return LogAppend(text + "\r\n");
}

void TConsoleListBox::DeleteLogFile() {
    QFile::remove(QFile::decodeName(QByteArray::fromStdString(LogFileName)));
}

}  // namespace quib
