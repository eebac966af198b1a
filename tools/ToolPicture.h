// tools/ToolPicture.h
#pragma once
#include <QImage>

#include <string>

class QWidget;

namespace quib {

// The pictures the chart windows of the tools hand out: the window to a file under the
// program's header, the chart to the clipboard and to the printer.

// "to File": asks for the picture's comment (preset with the last one), then for the file in the
// picture folder, whose folder becomes the next start; the format follows the extension (else
// the dialog's filter); an existing file is replaced only when the user agrees. The picture is
// Window's client area under the header of title, date, time and comment. A failed write is
// reported.
void SaveToolWindowPicture(QWidget* window);

// "to Clipboard": the chart as drawn.
void CopyChartToClipboard(const QImage& chart);

// "Print": the printer set-up, then the chart on one page. Cancelling the set-up prints nothing.
void PrintChart(const QImage& chart, const std::string& title);

}  // namespace quib
