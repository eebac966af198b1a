// files/components/ConsoleListBox.h
#pragma once
#include "state/Colors.h"

#include <QListWidget>

class QPainter;

#include <string>
#include <vector>

namespace quib {

// A list box that behaves like a small terminal: text is written piece by piece into the last
// line, each line keeps its own colour, the view follows the last line, and every piece can be
// mirrored to a log file and to the standard output (new lines there start with "LB:>> ").
// Texts are Windows-1252, as everywhere in the program.
class TConsoleListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TConsoleListBox(QWidget* parent = nullptr);

    // The text colour of each line, by index; a line without an entry is drawn in FontColor.
    std::vector<TColor> LineColors;
    // Every written piece is appended to this file when it is not empty.
    std::string LogFileName;
    // Every written piece also goes to the standard output.
    bool Print = false;
    TColor FontColor = 0x00FF00;  // lime
    TColor BackgroundColor = clBlack;

    // The colours of the list: background and the default text colour.
    void SetColors(TColor background, TColor font);

    void AddLine(const std::string& text, TColor color);
    // Continues the last line (a first line when the list is empty); that line takes Color.
    void WriteText(const std::string& text, TColor color);
    // WriteText, then a new empty line in the font colour.
    void WriteTextLine(const std::string& text, TColor color);
    // Empties the lines and their colours; deletes the log file when one is named.
    void Clear();
    // A line added as the plain list adds one (no colour recorded), mirrored to the log and the
    // standard output.
    void AddItem(const std::string& item);
    // The text of line Index; empty outside the list.
    std::string LineText(int index) const;
    // The colour line Index is drawn in.
    TColor LineColor(int index) const;
    // The index of the first visible line.
    int TopIndex() const;
    // Draws line Index into Rect in its colour on the list's background, centred vertically.
    void DrawConsoleItem(QPainter* painter, int index, const QRect& rect) const;

    // The log file appended with Text (and a line end). False when the file could not be
    // written: the console goes on without it.
    bool LogAppend(const std::string& text);
    bool LogAppendLine(const std::string& text);
    void DeleteLogFile();

private:
    void SetTopIndex(int index);
    void Mirror(const std::string& text);
};

}  // namespace quib
