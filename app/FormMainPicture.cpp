// app/FormMainPicture.cpp
// Pictures of the main window: to a file with a header of title, date, time and comment, to the
// clipboard, and to the printer; and the other windows put aside while the full calibration runs.
#include "app/FormMain.h"

#include "display/print/WindowPicture.h"
#include "core/FileUtils.h"
#include "core/gui/Bitmaps.h"
#include "files/DataExport.h"
#include "files/DataFileView.h"
#include "files/SettingsFile.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QToolButton>

namespace quib {

namespace {

// The window's controls that no picture shows, hidden for as long as it lives; the traces'
// controls show only the traces in use. Everything is as before afterwards, also when the
// picture could not be saved.
class TPictureLook {
public:
    explicit TPictureLook(TFormMain& form) : Form(form) {
        for (QWidget* w : std::initializer_list<QWidget*>{form.SpeedButtonCont, form.SpeedButtonSweep, form.StatusBar1})
            if (!w->isHidden()) {
                w->hide();
                Hidden.push_back(w);
            }
        for (size_t n = 1; n <= 6; ++n) {
            if (!form.TraceCheckBoxes[n]) continue;
            SourceShown[n] = !form.TraceSourceLabels[n]->isHidden();
            const bool used = form.TraceCheckBoxes[n]->isChecked();
            form.TraceCheckBoxes[n]->hide();
            form.TraceSourceLabels[n]->setVisible(used);
            form.TraceFormatLabels[n]->setVisible(used);
        }
    }
    ~TPictureLook() {
        for (QWidget* w : Hidden) w->show();
        for (size_t n = 1; n <= 6; ++n) {
            if (!Form.TraceCheckBoxes[n]) continue;
            Form.TraceCheckBoxes[n]->setVisible(SourceShown[n]);
            Form.TraceSourceLabels[n]->setVisible(SourceShown[n]);
            Form.TraceFormatLabels[n]->setVisible(SourceShown[n]);
        }
    }
    TPictureLook(const TPictureLook&) = delete;
    TPictureLook& operator=(const TPictureLook&) = delete;

private:
    TFormMain& Form;
    std::vector<QWidget*> Hidden;
    std::array<bool, 7> SourceShown{};
};

std::string ShortDate(const QDateTime& t) {
    return QStringToAnsi(QLocale::system().toString(t.date(), QLocale::ShortFormat));
}

std::string ShortTime(const QDateTime& t) {
    return QStringToAnsi(QLocale::system().toString(t.time(), QLocale::ShortFormat));
}

}  // namespace

QImage TFormMain::ClientPicture() {
    QApplication::sendPostedEvents();
    return Client->grab().toImage();
}

void TFormMain::SaveScreen1Click() {
    Calibration.CommentText = Files.PrintComment;
    const int answer = DataFileView() ? DataFileView()->EditComment() : mrOk;
    if (answer == mrCancel || answer == mrAbort) return;
    Files.PrintComment = Calibration.CommentText;

    TSaveDialog SaveBMP;
    SaveBMP.Filter = PictureFilter;
    SaveBMP.FilterIndex = 3;
    SaveBMP.InitialDir = ExtractFilePath(Files.BMPDir);
    if (!SaveBMP.Execute()) return;
    Files.BMPDir = MakeFileMask(SaveBMP.FileName);
    const TPictureKind kind = PictureKindForFile(SaveBMP.FileName, SaveBMP.FilterIndex);
    if (!ConfirmOverwrite(SaveBMP.FileName)) return;

    QImage picture;
    {
        TPictureLook look(*this);
        const QDateTime now = QDateTime::currentDateTime();
        picture = ComposeWindowPicture(ClientPicture(), PictureHeaderLine(ShortDate(now), ShortTime(now), Files.PrintComment),
                                       palette().color(QPalette::Button), palette().color(QPalette::Active, QPalette::Highlight),
                                       font());
    }
    std::string error;
    if (!SavePicture(picture, SaveBMP.FileName, kind, &error))
        MessageBox("The picture could not be saved to " + SaveBMP.FileName + ": " + error, "Error", MB_OK | MB_ICONERROR);
}

void TFormMain::oClipBoard1Click() {
    StatusBar1->clearMessage();
    QGuiApplication::clipboard()->setImage(ClientPicture());
}

void TFormMain::HideOtherForms(QWidget* except) {
    HiddenForms.clear();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == except || !window->isVisible()) continue;
        HiddenForms.emplace_back(window, true);
        window->hide();
    }
}

void TFormMain::RestoreHiddenForms() {
    for (auto& [window, visible] : HiddenForms)
        if (window) window->setVisible(visible);
    HiddenForms.clear();
}

}  // namespace quib
