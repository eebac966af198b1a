// platform/Dialogs.cpp
#include "platform/Dialogs.h"

#include "platform/AnsiText.h"
#include "platform/QtFonts.h"
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace quib {

namespace {

// Turns the program's dialog calls into prompts and gets them answered. MessageBox, MessageDlg,
// ShowMessage, SelectDirectory and the Execute methods fill a TPrompt and pass it to ShowPrompt,
// which tries the thread's diversion, then the installed responder, then the cases where no window
// can be shown, and last a Qt dialog. The answer comes back as a TPromptReply, from which the
// Execute methods update their fields only on mrOk. The responder and the policy for unanswered
// prompts are atomics shared by the threads, while a diversion is seen by its own thread alone.
std::atomic<TPromptResponder*> Responder{nullptr};
std::atomic<TUnansweredPrompts> Unanswered{TUnansweredPrompts::TakeDefault};
// A diversion belongs to the thread that runs the command under it: a prompt of another thread
// at the same time is none of that command's business.
thread_local TDivertedPrompts* Diversion = nullptr;

bool Offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// One line for a log: the box's caption and text with its line breaks as blanks.
std::string PromptLine(const TPrompt& prompt) {
    std::string text = prompt.Text;
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return std::string(PromptKindName(prompt.Kind)) + " \"" + prompt.Caption + "\": \"" + text + "\"";
}

// Paths go through Qt's file name encoding and not through AnsiToQString, which serves captions,
// messages and filters.
QString NativePath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// "\r\n", "\r" and "\n" all end a line in the program's texts.
QString DisplayText(const std::string& text) {
    QString s = AnsiToQString(text);
    // Pairs have to go first: with single "\r" replaced before them, "a\r\nb" would become
    // "a\n\nb" and show an empty line.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString ProgramName() {
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("quib") : name;
}

// ---- Qt dialogs ----

QMessageBox::StandardButton ButtonOf(int answer) {
    switch (answer) {
        case mrOk: return QMessageBox::Ok;
        case mrCancel: return QMessageBox::Cancel;
        case mrAbort: return QMessageBox::Abort;
        case mrRetry: return QMessageBox::Retry;
        case mrIgnore: return QMessageBox::Ignore;
        case mrYes: return QMessageBox::Yes;
        case mrNo: return QMessageBox::No;
        case mrClose: return QMessageBox::Close;
        case mrHelp: return QMessageBox::Help;
        case mrAll: return QMessageBox::Apply;  // no standard "All": shown with its own text below
        case mrNoToAll: return QMessageBox::NoToAll;
        case mrYesToAll: return QMessageBox::YesToAll;
    }
    return QMessageBox::NoButton;
}

int QtMessage(const TPrompt& prompt) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(AnsiToQString(prompt.Caption));
    box.setText(DisplayText(prompt.Text));
    // Without this Qt guesses the format, and a message holding something like "<b>" could be
    // shown as rich text with the tag gone.
    box.setTextFormat(Qt::PlainText);
    switch (prompt.Icon) {
        case TPromptIcon::None: break;
        case TPromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case TPromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case TPromptIcon::Information: box.setIcon(QMessageBox::Information); break;
        case TPromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Keeps each button with its answer, so the click is found by comparing pointers and Qt's
    // button codes need no mapping back to the mr numbers.
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (int answer : prompt.Answers) {
        QPushButton* button = box.addButton(ButtonOf(answer));
        if (answer == mrAll) button->setText(QObject::tr("All"));
        buttons.emplace_back(button, answer);
        if (answer == prompt.DefaultAnswer) box.setDefaultButton(button);
        // Set explicitly because Qt otherwise picks the escape button by rules of its own, which
        // need not agree with EscapeAnswer.
        if (answer == prompt.EscapeAnswer) box.setEscapeButton(button);
    }
    // The box sizes itself to its text: a caption longer than that is kept whole by a row as
    // wide as the title bar needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(WindowTitleWidth(&box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    for (const auto& [button, answer] : buttons)
        if (box.clickedButton() == button) return answer;
    // Reached when the box reports no clicked button, or one that is not in the list.
    return prompt.EscapeAnswer;
}

QStringList NameFilters(const std::string& filter) {
    QStringList result;
    for (const std::string& entry : FileDialogFilterEntries(filter)) result << AnsiToQString(entry);
    return result;
}

// Strips stars and dots from the front one at a time: "*.cal" loses "*", then ".", and leaves
// "cal". An extension of "*.*" is reduced to nothing, which means no default suffix.
QString Suffix(const std::string& defaultExt) {
    QString ext = AnsiToQString(defaultExt);
    while (ext.startsWith(QLatin1Char('*')) || ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    return ext;
}

// Runs the folder dialog, or the open and save dialog, in two separate branches. The reply starts
// out as mrCancel and stays so unless the dialog is accepted with at least one selected file.
TPromptReply QtFile(const TPrompt& prompt) {
    QFileDialog dialog(QApplication::activeWindow(), AnsiToQString(prompt.Caption));
    TPromptReply reply;
    if (prompt.Kind == TPromptKind::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // Qt's own dialog offers no folder creation when it is read-only; renaming and deleting go
        // with it.
        if (!prompt.AllowNewFolder) dialog.setOption(QFileDialog::ReadOnly);
        if (!prompt.InitialDir.empty()) dialog.setDirectory(NativePath(prompt.InitialDir));
    } else {
        const bool save = prompt.Kind == TPromptKind::SaveFile;
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (save && !prompt.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        const QStringList filters = NameFilters(prompt.Filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // FilterIndex counts from 1 and the list from 0, so 2 selects filters[1]. A value of
            // 0, or one beyond the list, leaves the choice to the dialog.
            const qsizetype index = prompt.FilterIndex - 1;
            if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
        }
        dialog.setDefaultSuffix(Suffix(prompt.DefaultExt));
        if (!prompt.InitialDir.empty()) dialog.setDirectory(NativePath(prompt.InitialDir));
        // Comes after setDirectory because an absolute file name may move the dialog to its own
        // directory, which a later setDirectory would undo.
        if (!prompt.FileName.empty()) dialog.selectFile(NativePath(prompt.FileName));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            reply.Answer = mrOk;
            reply.Path = NativePath(dialog.selectedFiles().first());
            // Back to counting from 1: the second filter gives 1 + 1 = 2. A filter that is not in
            // the list gives -1 + 1 = 0, which ApplyFileReply reads as unchanged.
            reply.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        }
        return reply;
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        reply.Answer = mrOk;
        reply.Path = NativePath(dialog.selectedFiles().first());
    }
    return reply;
}

// ---- Building the prompts ----

TPrompt MessagePrompt(const std::string& text, const std::string& caption, TPromptIcon icon,
                      std::vector<int> answers, int defaultAnswer) {
    TPrompt p;
    p.Kind = TPromptKind::Message;
    p.Caption = caption;
    p.Text = text;
    p.Icon = icon;
    p.Answers = std::move(answers);
    p.DefaultAnswer = defaultAnswer;
    // Answers must hold at least one entry here. This first one remains the escape answer when
    // none of the candidates below is present, as in a box with Retry alone.
    p.EscapeAnswer = p.Answers.front();
    // The order of the candidates decides: {mrYes, mrNo} gives mrNo, and {mrAbort, mrRetry,
    // mrIgnore} gives mrAbort.
    for (int candidate : {mrCancel, mrNo, mrOk, mrAbort}) {
        if (std::find(p.Answers.begin(), p.Answers.end(), candidate) != p.Answers.end()) {
            p.EscapeAnswer = candidate;
            break;
        }
    }
    return p;
}

TPromptReply ShowFilePrompt(TPromptKind kind, const TFileDialog& d, bool overwritePrompt) {
    TPrompt p;
    p.Kind = kind;
    p.Caption = d.Title;
    p.Filter = d.Filter;
    p.DefaultExt = d.DefaultExt;
    p.InitialDir = d.InitialDir;
    p.FileName = d.FileName;
    p.FilterIndex = d.FilterIndex;
    p.OverwritePrompt = overwritePrompt;
    // No buttons are built from this list for a file dialog, but TDialogResponder refuses a
    // scripted answer that is missing from it, so both outcomes must be named.
    p.Answers = {mrOk, mrCancel};
    return ShowPrompt(p);
}

// Treats mrOk without a path as cancelled, leaving d as it was. A filter index of 0 keeps the
// current one; replies from TDialogResponder carry 0, since it does not set that field.
bool ApplyFileReply(TFileDialog& d, const TPromptReply& reply) {
    if (reply.Answer != mrOk || reply.Path.empty()) return false;
    d.FileName = reply.Path;
    if (reply.FilterIndex > 0) d.FilterIndex = reply.FilterIndex;
    return true;
}

TPromptReply QtPrint(const TPrompt& prompt) {
    QPrinter printer(QPrinter::HighResolution);
    if (!prompt.PrinterName.empty()) printer.setPrinterName(AnsiToQString(prompt.PrinterName));
    // Applied after the printer name, because naming a valid printer switches QPrinter to native
    // output. A prompt with both a printer and a file therefore starts out printing into the file.
    if (!prompt.FileName.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(NativePath(prompt.FileName));
    }
    // A count of 0 or below is raised to 1.
    printer.setCopyCount(std::max(1, prompt.Copies));
    printer.setPageOrientation(prompt.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (!prompt.Caption.empty()) dialog.setWindowTitle(AnsiToQString(prompt.Caption));
    TPromptReply reply;
    if (dialog.exec() != QDialog::Accepted) return reply;
    reply.Answer = mrOk;
    // Fills either Path or PrinterName, by the output format after the dialog. TPrintDialog copies
    // both, so choosing a printer also clears an earlier output file.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        reply.Path = NativePath(printer.outputFileName());
    else
        reply.PrinterName = QStringToAnsi(printer.printerName());
    reply.Copies = printer.copyCount();
    reply.Landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return reply;
}

TPromptReply QtFont(const TPrompt& prompt) {
    TPromptReply reply;
    TFontSetting shown;
    shown.Name = prompt.FontName;
    shown.Size = prompt.FontSize;
    shown.Style = prompt.FontStyle;
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, QFontOfSetting(shown, QFont()), QApplication::activeWindow(),
                                              AnsiToQString(prompt.Caption));
    if (!ok) return reply;
    reply.Answer = mrOk;
    reply.FontName = QStringToAnsi(chosen.family());
    // pointSize is -1 for a font whose size is set in pixels; the size asked for is kept then.
    reply.FontSize = chosen.pointSize() > 0 ? chosen.pointSize() : prompt.FontSize;
    reply.FontStyle = FontStyleOf(chosen);
    // The character set and the colour are handed back from the prompt, since TFontDialog copies
    // them on mrOk and would otherwise get the reply's defaults, 1 and 0.
    reply.FontCharset = prompt.FontCharset;
    reply.Color = prompt.Color;
    return reply;
}

}  // namespace

// Splits the filter at its bars, takes the parts in pairs and rewrites each pair in the form Qt
// expects. "Data (*.a)|*.a; *.b" becomes the single entry "Data (*.a *.b)".
std::vector<std::string> FileDialogFilterEntries(const std::string& filter) {
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        const size_t bar = filter.find('|', at);
        // The text after the last bar is a part too, even when empty, so an empty filter gives one
        // empty part.
        parts.push_back(filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    std::vector<std::string> entries;
    // A last description with no masks after it has no partner and is dropped; this also makes an
    // empty filter give no entries.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string masks;
        for (size_t at = 0; at <= parts[i + 1].size();) {
            // Without a further ";" the length of the text stands in for its position. In
            // "*.a;*.b" the ends are 3 and 7, after which at becomes 8 and the loop stops.
            const size_t semicolon = std::min(parts[i + 1].find(';', at), parts[i + 1].size());
            std::string mask = parts[i + 1].substr(at, semicolon - at);
            mask.erase(0, mask.find_first_not_of(' '));
            // A mask of blanks alone is already empty by now, and npos + 1 wraps to 0, so this
            // erase has nothing to remove. Empty masks are skipped below.
            mask.erase(mask.find_last_not_of(' ') + 1);
            // Qt matches "*.*" only against names that contain a dot; "*" lists files without one
            // as well.
            if (mask == "*.*") mask = "*";
            if (!mask.empty()) masks += (masks.empty() ? "" : " ") + mask;
            at = semicolon + 1;
        }
        // Descriptions usually name their masks already ("Touchstone files (*.s2p)"): the
        // masks take the place of that group rather than following it a second time, and the
        // file types offered are always those the entry filters by.
        std::string description = parts[i];
        // The search runs from the end, so just the last group is replaced, and only if it closes
        // the description: "Plots (old) (*.p)" keeps "(old)".
        const size_t open = description.rfind('(');
        if (!description.empty() && description.back() == ')' && open != std::string::npos) {
            description.erase(open);
            description.erase(description.find_last_not_of(' ') + 1);
        }
        entries.push_back(description.empty() ? "(" + masks + ")" : description + " (" + masks + ")");
    }
    return entries;
}

const char* PromptKindName(TPromptKind kind) {
    switch (kind) {
        case TPromptKind::Message: return "message box";
        case TPromptKind::OpenFile: return "open dialog";
        case TPromptKind::SaveFile: return "save dialog";
        case TPromptKind::Folder: return "folder dialog";
        case TPromptKind::Color: return "colour dialog";
        case TPromptKind::Print: return "print dialog";
        case TPromptKind::Font: return "font dialog";
    }
    return "prompt";
}

// Swaps the pointer in one atomic step. The responder is not owned here and has to stay alive
// until another call replaces it.
TPromptResponder* SetPromptResponder(TPromptResponder* responder) { return Responder.exchange(responder); }

TPromptReply DefaultReply(const TPrompt& prompt) {
    TPromptReply reply;
    reply.Answer = prompt.Kind == TPromptKind::Message ? prompt.DefaultAnswer : mrCancel;
    return reply;
}

void SetUnansweredPrompts(TUnansweredPrompts policy) { Unanswered.store(policy); }

// The diversions of a thread form a stack linked through Outer: this one becomes the innermost,
// and its destructor puts the outer one back. They must therefore end on the thread that made
// them, in reverse order, or Diversion would be left pointing at an object that is gone.
TDivertedPrompts::TDivertedPrompts(std::function<void(const TPrompt&)> show) : Show(std::move(show)), Outer(Diversion) {
    Diversion = this;
}

TDivertedPrompts::~TDivertedPrompts() { Diversion = Outer; }

TPromptReply ShowPrompt(const TPrompt& prompt) {
    if (TDivertedPrompts* diversion = Diversion) {
        // The diversion is still in force while Show runs, so a prompt that Show itself raises on
        // this thread is diverted to it again.
        if (diversion->Show) diversion->Show(prompt);
        return DefaultReply(prompt);
    }
    // Loaded once, so the pointer called is the one tested, even if another thread installs a
    // different responder in between.
    if (TPromptResponder* responder = Responder.load()) return responder->Respond(prompt);

    // Null when there is no application or one without widgets. guiThread is then false and the
    // offscreen branch is skipped, so the prompt gets its Escape answer.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const bool guiThread = app && QThread::currentThread() == app->thread();
    // Tested before the thread, so a worker thread of an offscreen program also takes the default
    // answer or aborts, and not the Escape answer.
    if (app && Offscreen()) {
        const bool abort = Unanswered.load() == TUnansweredPrompts::Abort;
        const TPromptReply reply = DefaultReply(prompt);
        // A test must fail here rather than hang in a modal loop or pass a prompt it did not
        // expect; the program takes the default answer and goes on serving.
        if (abort) {
            std::fprintf(stderr, "quib: %s: no display to answer it\n", PromptLine(prompt).c_str());
            std::abort();
        }
        std::fprintf(stderr, "quib: %s: no display, taking the default answer %d\n", PromptLine(prompt).c_str(),
                     reply.Answer);
        std::fflush(stderr);
        return reply;
    }
    if (!guiThread) {
        // A program without widgets, or a worker thread, cannot show a window: the Escape answer.
        std::fprintf(stderr, "quib: %s: nobody can answer it here\n", PromptLine(prompt).c_str());
        TPromptReply reply;
        reply.Answer = prompt.EscapeAnswer;
        return reply;
    }
    if (prompt.Kind == TPromptKind::Message) {
        TPromptReply reply;
        reply.Answer = QtMessage(prompt);
        return reply;
    }
    if (prompt.Kind == TPromptKind::Color) {
        TPromptReply reply;
        const uint32_t c = prompt.Color;
        // Red sits in the lowest byte, then green, then blue: 0x00FF8000 is taken apart into red
        // 0, green 128 and blue 255. The chosen colour is packed in the same order below.
        const QColor chosen = QColorDialog::getColor(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)),
                                                     QApplication::activeWindow(), AnsiToQString(prompt.Caption));
        // A cancelled colour dialog returns an invalid colour, and the reply then stays at
        // mrCancel.
        if (chosen.isValid()) {
            reply.Answer = mrOk;
            reply.Color = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
        }
        return reply;
    }
    if (prompt.Kind == TPromptKind::Print) return QtPrint(prompt);
    if (prompt.Kind == TPromptKind::Font) return QtFont(prompt);
    // Open, save and folder prompts are what remains here.
    return QtFile(prompt);
}

// True in exactly the cases where ShowPrompt would not reach a Qt dialog: a diversion, a
// responder, no widget application, another thread or the offscreen platform. A new case in
// ShowPrompt has to be added here too.
bool PromptsScripted() {
    if (Diversion || Responder.load()) return true;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return !app || QThread::currentThread() != app->thread() || Offscreen();
}

int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
    std::vector<int> answers;
    // Bits 0 to 3 choose the buttons, bits 4 to 7 the icon and bits 8 to 11 the default button;
    // higher bits are ignored. MB_YESNO, MB_ICONQUESTION and MB_DEFBUTTON2 add up to 0x124: Yes
    // and No, the question icon, and No as default. An unknown button set becomes a plain OK box.
    switch (flags & 0xF) {
        case MB_OKCANCEL: answers = {mrOk, mrCancel}; break;
        case MB_ABORTRETRYIGNORE: answers = {mrAbort, mrRetry, mrIgnore}; break;
        case MB_YESNOCANCEL: answers = {mrYes, mrNo, mrCancel}; break;
        case MB_YESNO: answers = {mrYes, mrNo}; break;
        case MB_RETRYCANCEL: answers = {mrRetry, mrCancel}; break;
        default: answers = {mrOk}; break;
    }
    TPromptIcon icon = TPromptIcon::None;
    switch (flags & 0xF0) {
        case MB_ICONERROR: icon = TPromptIcon::Error; break;
        case MB_ICONQUESTION: icon = TPromptIcon::Question; break;
        case MB_ICONWARNING: icon = TPromptIcon::Warning; break;
        case MB_ICONINFORMATION: icon = TPromptIcon::Information; break;
        default: break;
    }
    const size_t defaultIndex = (flags >> 8) & 0xF;
    // An index past the last button falls back to the first: MB_DEFBUTTON3 with MB_YESNO makes Yes
    // the default.
    const int defaultAnswer = answers[defaultIndex < answers.size() ? defaultIndex : 0];
    return ShowPrompt(MessagePrompt(text, caption, icon, std::move(answers), defaultAnswer)).Answer;
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpContext*/) {
    // The button set is a bit mask without an order, so this table fixes the order of the buttons:
    // {mbCancel, mbYes} is shown as Yes, Cancel.
    static constexpr struct {
        TMsgDlgBtn Button;
        int Answer;
    } Order[] = {{mbYes, mrYes},     {mbNo, mrNo},           {mbOK, mrOk},          {mbCancel, mrCancel},
                 {mbAbort, mrAbort}, {mbRetry, mrRetry},     {mbIgnore, mrIgnore},  {mbAll, mrAll},
                 {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}, {mbHelp, mrHelp}, {mbClose, mrClose}};
    std::vector<int> answers;
    for (const auto& entry : Order)
        if (buttons.Contains(entry.Button)) answers.push_back(entry.Answer);
    // An empty set becomes an OK box, because both front() below and MessagePrompt need at least
    // one answer.
    if (answers.empty()) answers.push_back(mrOk);

    std::string caption;
    TPromptIcon icon = TPromptIcon::None;
    switch (type) {
        case mtWarning: caption = "Warning"; icon = TPromptIcon::Warning; break;
        case mtError: caption = "Error"; icon = TPromptIcon::Error; break;
        case mtInformation: caption = "Information"; icon = TPromptIcon::Information; break;
        case mtConfirmation: caption = "Confirmation"; icon = TPromptIcon::Question; break;
        case mtCustom: caption = QStringToAnsi(ProgramName()); break;
    }
    // OK, else Yes, else the first button is the default.
    int defaultAnswer = answers.front();
    for (int candidate : {mrOk, mrYes})
        if (std::find(answers.begin(), answers.end(), candidate) != answers.end()) {
            defaultAnswer = candidate;
            break;
        }
    return ShowPrompt(MessagePrompt(text, caption, icon, std::move(answers), defaultAnswer)).Answer;
}

void ShowMessage(const std::string& text) {
    ShowPrompt(MessagePrompt(text, QStringToAnsi(ProgramName()), TPromptIcon::None, {mrOk}, mrOk));
}

bool TOpenDialog::Execute() { return ApplyFileReply(*this, ShowFilePrompt(TPromptKind::OpenFile, *this, false)); }

bool TSaveDialog::Execute() {
    return ApplyFileReply(*this, ShowFilePrompt(TPromptKind::SaveFile, *this, OverwritePrompt));
}

bool TColorDialog::Execute() {
    TPrompt p;
    p.Kind = TPromptKind::Color;
    p.Color = Color;
    p.Answers = {mrOk, mrCancel};
    const TPromptReply reply = ShowPrompt(p);
    if (reply.Answer != mrOk) return false;
    Color = reply.Color;
    return true;
}

bool TFontDialog::Execute() {
    TPrompt p;
    p.Kind = TPromptKind::Font;
    p.FontName = Name;
    p.FontSize = Size;
    p.FontStyle = Style;
    p.FontCharset = Charset;
    p.Color = Color;
    p.Answers = {mrOk, mrCancel};
    const TPromptReply reply = ShowPrompt(p);
    if (reply.Answer != mrOk) return false;
    // The whole font is taken from the reply, so a responder that answers mrOk has to fill all of
    // these fields; one left alone would bring in its default, such as size 8.
    Name = reply.FontName;
    Size = reply.FontSize;
    Style = reply.FontStyle;
    Charset = reply.FontCharset;
    Color = reply.Color;
    return true;
}

bool SelectDirectory(const std::string& title, const std::string& initialDir, bool allowNewFolder,
                     std::string& path) {
    TPrompt p;
    p.Kind = TPromptKind::Folder;
    p.Caption = title;
    p.InitialDir = initialDir;
    p.AllowNewFolder = allowNewFolder;
    p.Answers = {mrOk, mrCancel};
    const TPromptReply reply = ShowPrompt(p);
    // The result follows the path and not the answer, so mrOk with an empty path also counts as
    // cancelled.
    path = reply.Answer == mrOk ? reply.Path : std::string();
    return !path.empty();
}

bool TPrintDialog::Execute() {
    TPrompt p;
    p.Kind = TPromptKind::Print;
    p.Caption = Title;
    p.PrinterName = PrinterName;
    p.FileName = OutputFileName;
    p.Copies = Copies;
    p.Landscape = Landscape;
    p.Answers = {mrOk, mrCancel};
    const TPromptReply reply = ShowPrompt(p);
    if (reply.Answer != mrOk) return false;
    PrinterName = reply.PrinterName;
    OutputFileName = reply.Path;
    // A reply with 0 copies keeps the count, as a print answer scripted through TDialogResponder
    // does. Landscape has no such value for unchanged and is taken as it comes.
    if (reply.Copies > 0) Copies = reply.Copies;
    Landscape = reply.Landscape;
    return true;
}

}  // namespace quib
