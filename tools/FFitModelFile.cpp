// tools/FFitModelFile.cpp
// Model files from the window's menus and dropped files, and the descriptive picture or text
// beside the variables.
#include "tools/FFit.h"

#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/FilesState.h"
#include "state/ToolsState.h"
#include "tools/ModelFile.h"
#include "tools/ModelFit.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QTime>
#include <QUrl>

namespace quib {

namespace {

// Saves and loads models through dialogs and dropped files, and shows either a picture or a text
// beside the variables. Tools.OptImage, Tools.OptIText and the in-memory Picture decide that
// display, and ShowPictureOrText picks the side from them, so it has to run after they change. The
// dialog handlers settle a file name and pass it to SaveModel, LoadModel or LoadPicture.
// Files.ModelDir carries the last folder, with a file mask, from one dialog to the next.
constexpr const char* DefaultImageText = "Right-click to load\ra descriptive text\ror picture!";

// FileName with its extension replaced by Ext ("" drops it).
std::string WithExtension(const std::string& fileName, const std::string& ext) {
    const std::string oldExt = ExtractFileExt(fileName);
    return fileName.substr(0, fileName.size() - oldExt.size()) + ext;
}

// Where a picture named by the settings lies: a bare name is looked up in the program folder.
std::string PicturePath(const std::string& name) {
    if (name.empty()) return {};
    return ExtractFilePath(name).empty() ? ProgramFolder() + name : name;
}

QString ImageText(const std::string& text) {
    QString s = AnsiToQString(text);
    // Pairs go first: replacing single \r characters before them would turn each \r\n into two
    // line breaks. Lone \r breaks, as in DefaultImageText, are left for the next line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

}  // namespace

void TFFit::ShowPictureOrText() {
    const std::string path = PicturePath(Tools.OptImage);
    if (!path.empty() && CheckFileExists(path)) {
        QImage image;
        // A file that fails to load leaves the earlier Picture in place, so the display below can
        // still use it.
        if (image.load(QString::fromStdString(path))) Picture = image;
    }
    if (!Tools.OptImage.empty() && !Picture.isNull()) {
        Image->setPixmap(QPixmap::fromImage(
            Picture.scaled(std::max(Image->width(), 10), std::max(Image->height(), 10), Qt::KeepAspectRatio,
                           Qt::SmoothTransformation)));
        Image->show();
        ImageLabel->hide();
    } else {
        Image->hide();
        ImageLabel->setText(ImageText(Tools.OptIText));
        ImageLabel->show();
    }
}

bool TFFit::SaveModel(const std::string& fileName) {
    StoreModel();
    // The picture travels with the model: beside it, under the model's name.
    std::string pictureName;
    // For "amp.mod" and a picture "x.bmp" this gives "amp.bmp"; an empty name means there is no
    // picture to save. It has to be known before the model text is made, since ModelFileText takes
    // it.
    if (!Picture.isNull() && !Tools.OptImage.empty()) pictureName = WithExtension(fileName, ExtractFileExt(Tools.OptImage));
    std::string error;
    if (!WriteFileAtomically(fileName, ModelFileText(pictureName), &error)) {
        MessageBox("Model file " + fileName + " could not be written: " + error, "Error", MB_OK | MB_ICONERROR);
        return false;
    }
    if (!pictureName.empty()) {
        // Reached after the model file is written, so a failed model write leaves OptImage as it
        // was. A failed picture write is reported, yet the result stays true, since it stands for
        // the model file.
        Tools.OptImage = pictureName;
        if (!Picture.save(QString::fromStdString(pictureName)))
            MessageBox("Picture " + pictureName + " could not be written.", "Error", MB_OK | MB_ICONERROR);
    }
    return true;
}

bool TFFit::LoadModel(const std::string& fileName) {
    CreateFitParsers();
    const std::string keptImage = Tools.OptImage;
    if (!ReadModelFile(fileName)) return false;
    // When the file changed OptImage, the old image no longer belongs to it and is dropped;
    // otherwise ShowPictureOrText could show it under the new name.
    if (Tools.OptImage != keptImage) Picture = QImage();
    UpdateControls();
    SetStatus(QTime::currentTime().toString("hh:mm:ss").toStdString() + " : Model loaded from " + fileName);
    // A picture beside the model replaces what the file named; without one the model's own
    // picture or descriptive text stays.
    const std::string beside = WithExtension(fileName, ".jpg");
    // LoadPicture clears the descriptive text before it looks for the file, so this check is what
    // keeps the text when no picture lies beside the model.
    if (CheckFileExists(beside)) LoadPicture(beside);
    Calculate(true);
    return true;
}

void TFFit::LoadPicture(const std::string& fileName) {
    Tools.OptIText.clear();
    ImageLabel->clear();
    Files.ModelDir = ExtractFilePath(fileName) + "*.mod";
    Tools.OptImage = fileName;
    if (!CheckFileExists(fileName)) {
        Tools.OptImage.clear();
        ShowPictureOrText();
        return;
    }
    QImage image;
    if (!image.load(QString::fromStdString(fileName))) {
        Tools.OptImage.clear();
        ShowPictureOrText();
        return;
    }
    Picture = image;
    // A copy in the program folder, where the settings find it at the next start.
    const std::string copy = ProgramFolder() + ExtractFileName(fileName);
    // A picture already in the program folder is not written again. If the copy cannot be saved,
    // OptImage ends empty and the text side is shown.
    Tools.OptImage = (copy == fileName || Picture.save(QString::fromStdString(copy))) ? copy : std::string();
    ShowPictureOrText();
}

void TFFit::SaveModel1Click() {
    TSaveDialog SaveMod;
    SaveMod.Filter = "Model files|*.mod";
    SaveMod.DefaultExt = ".mod";
    SaveMod.InitialDir = ExtractFilePath(Files.ModelDir);
    SaveMod.FileName = "*.mod";
    if (!SaveMod.Execute()) return;
    // Stored before the overwrite question, so the chosen folder is remembered even when the user
    // declines.
    Files.ModelDir = MakeFileMask(SaveMod.FileName);
    if (CheckFileExists(SaveMod.FileName) &&
        MessageBox("File " + SaveMod.FileName + " exists.\n\rOk to overwrite?", "Warning", MB_OKCANCEL) != IDOK)
        return;
    SaveModel(SaveMod.FileName);
}

void TFFit::Model1Click() {
    TOpenDialog OpenMod;
    OpenMod.Filter = "model files|*.mod";
    OpenMod.InitialDir = ExtractFilePath(Files.ModelDir);
    OpenMod.FileName = "*.mod";
    if (!OpenMod.Execute()) return;
    Files.ModelDir = ExtractFilePath(OpenMod.FileName) + "*.mod";
    LoadModel(OpenMod.FileName);
}

void TFFit::Imag1Click() {
    TOpenDialog OpenImage;
    OpenImage.Filter = "Windows Bitmap (*.bmp)|*.bmp|JPeg (*.jpg)|*.jpg|all files|*.*";
    OpenImage.InitialDir = ExtractFilePath(Files.ModelDir);
    OpenImage.FileName = "*.jpg";
    if (!OpenImage.Execute()) return;
    LoadPicture(OpenImage.FileName);
}

void TFFit::ClearImage1Click() {
    Picture = QImage();
    Image->clear();
    Tools.OptImage.clear();
    Tools.OptIText = DefaultImageText;
    ShowPictureOrText();
    SB->clearMessage();
}

void TFFit::PasteText1Click() {
    Tools.OptIText = QStringToAnsi(QGuiApplication::clipboard()->text());
    Tools.OptImage.clear();
    Picture = QImage();
    Image->clear();
    ShowPictureOrText();
}

void TFFit::DropFiles(const std::vector<std::string>& files) {
    // Only the first file counts, and only with the extension as the program writes it.
    if (!files.empty() && ExtractFileExt(files.front()) == ".mod") LoadModel(files.front());
}

void TFFit::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers no drop to a widget that has not accepted the drag, so data without URLs stops
    // here.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFFit::dropEvent(QDropEvent* event) {
    std::vector<std::string> files;
    // Remote URLs are left out, so the first file DropFiles sees is the first local one of the
    // drop.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    DropFiles(files);
    event->acceptProposedAction();
}

}  // namespace quib
