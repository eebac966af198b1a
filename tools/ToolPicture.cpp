// tools/ToolPicture.cpp
#include "tools/ToolPicture.h"

#include "calibration/gui/FmCom.h"
#include "core/FileUtils.h"
#include "core/gui/Bitmaps.h"
#include "display/print/WindowPicture.h"
#include "files/SettingsFile.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QWidget>

#include <memory>

namespace quib {

namespace {

// TFmCom's modal result for OK.
constexpr int CommentOk = 1;

// The date follows the user's system locale, not a fixed format, and is turned into the program's
// ANSI text for the header line.
std::string ShortDate(const QDateTime& t) {
    return QStringToAnsi(QLocale::system().toString(t.date(), QLocale::ShortFormat));
}

std::string ShortTime(const QDateTime& t) {
    return QStringToAnsi(QLocale::system().toString(t.time(), QLocale::ShortFormat));
}

}  // namespace

void SaveToolWindowPicture(QWidget* window) {
    // The comment dialog exchanges its text through Calibration.CommentText. Cancelling leaves
    // Files.PrintComment as it was.
    Calibration.CommentText = Files.PrintComment;
    std::unique_ptr<TFmCom> own;
    TFmCom* comment = FmCom;
    // An existing comment window is reused; otherwise a temporary one lives until this function
    // returns.
    if (!comment) {
        own = std::make_unique<TFmCom>(window);
        comment = own.get();
    }
    if (comment->Execute() != CommentOk) return;
    Files.PrintComment = Calibration.CommentText;

    TSaveDialog SaveBMP;
    SaveBMP.Filter = PictureFilter;
    SaveBMP.DefaultExt = ".png";
    SaveBMP.FilterIndex = 3;
    // BMPDir holds a file mask, so only its path part can serve as the start folder.
    SaveBMP.InitialDir = ExtractFilePath(Files.BMPDir);
    if (!SaveBMP.Execute()) return;
    // The folder is remembered before the overwrite question, so it is kept even when the user
    // declines to replace the file.
    Files.BMPDir = MakeFileMask(SaveBMP.FileName);
    const TPictureKind kind = PictureKindForFile(SaveBMP.FileName, SaveBMP.FilterIndex);
    if (!ConfirmOverwrite(SaveBMP.FileName)) return;

    // Events still queued after the dialogs are delivered first, so that the window is up to date
    // when it is grabbed.
    QApplication::sendPostedEvents();
    // The grab renders the widget itself, so windows lying over it do not appear in the picture.
    const QImage client = window->grab().toImage();
    // Date and time come from one reading and cannot disagree around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QImage picture =
        ComposeWindowPicture(client, PictureHeaderLine(ShortDate(now), ShortTime(now), Files.PrintComment),
                             window->palette().color(QPalette::Button),
                             window->palette().color(QPalette::Active, QPalette::Highlight), window->font());
    std::string error;
    if (!SavePicture(picture, SaveBMP.FileName, kind, &error))
        MessageBox("The picture could not be saved to " + SaveBMP.FileName + ": " + error, "Error", MB_OK | MB_ICONERROR);
}

void CopyChartToClipboard(const QImage& chart) { QGuiApplication::clipboard()->setImage(chart); }

void PrintChart(const QImage& chart, const std::string& title) {
    // The printer choice comes first; a false result ends the command without a message.
    if (!ChoosePrinter(title)) return;
    if (!PrintBitmap(chart, title))
        MessageBox("The chart could not be printed.", "Error", MB_OK | MB_ICONERROR);
}

}  // namespace quib
