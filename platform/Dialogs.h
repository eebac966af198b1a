// platform/Dialogs.h
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace quib {

// Every message box and every file or folder prompt of the program goes through this layer.
// Normally it shows Qt dialogs; a test installs a responder (platform/DialogResponder.h) that
// answers from a script, so no prompt ever blocks a test. Without a display (the offscreen
// platform) nobody can answer a prompt: the program writes it to stderr and takes its default
// answer, so that a headless program keeps serving; a test process chooses to end at once
// instead (SetUnansweredPrompts), since there such a prompt is a fault of the test.
//
// Texts (captions, messages, filters) are Windows-1252 like every text of the program; paths
// are native file names.

// Answers. MessageBox's IDs and MessageDlg's modal results share their numbers.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
              mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14;
constexpr int IDOK = mrOk, IDCANCEL = mrCancel, IDABORT = mrAbort, IDRETRY = mrRetry,
              IDIGNORE = mrIgnore, IDYES = mrYes, IDNO = mrNo;

// MessageBox flags: one button set, one icon, the default button; the modality and top-most
// flags are accepted and mean nothing more than an ordinary modal box.
constexpr uint32_t MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                   MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                   MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_ICONHAND = MB_ICONERROR, MB_ICONSTOP = MB_ICONERROR,
                   MB_ICONEXCLAMATION = MB_ICONWARNING, MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr uint32_t MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
                   MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
                  mbHelp, mbClose };

// A set of buttons, written like the classic set literal: {mbYes, mbNo}.
struct TMsgDlgButtons {
    uint32_t Bits = 0;
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn b : buttons) Bits |= 1u << b;
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return (Bits >> b) & 1u; }
};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The box with the given caption, buttons and icon; the answer is the ID of the button
// pressed. Closing the box without a button gives the answer of Cancel (or No, or OK, the first
// the box has). "\r", "\n" and "\r\n" in the text all break the line.
int MessageBox(const std::string& text, const std::string& caption, uint32_t flags = MB_OK);

// The box captioned by its type ("Warning", "Error", "Information", "Confirmation"; the program's
// name for mtCustom) with the given buttons; the answer is the modal result of the button.
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);

// An information box with an OK button, captioned with the program's name.
void ShowMessage(const std::string& text);

// An open or save prompt. Filter pairs a description with masks, "|"-separated:
// "Calibration files (*.cal)|*.cal|All files|*.*" (several masks of one entry split by ";").
// DefaultExt ("cal", ".cal" or "*.cal") is appended to a typed name that has no extension.
// FilterIndex counts from 1. Execute answers True when a file was chosen; FileName and
// FilterIndex then hold the choice, otherwise nothing changes.
struct TFileDialog {
    std::string Title;
    std::string Filter;
    std::string DefaultExt;
    std::string InitialDir;
    std::string FileName;
    int FilterIndex = 1;
};

// The entries a file prompt offers for a Filter, as the prompt shows them: each description with
// its masks in parentheses, "Calibration files (*.cal)", "All files (*)".
std::vector<std::string> FileDialogFilterEntries(const std::string& filter);

struct TOpenDialog : TFileDialog {
    bool Execute();
};

struct TSaveDialog : TFileDialog {
    // Replacing an existing file is confirmed by the dialog only when asked; most windows ask
    // their own question after the dialog.
    bool OverwritePrompt = false;
    bool Execute();
};

// The colour prompt: Execute answers True when a colour was chosen; Color (0x00BBGGRR, the colour
// shown first) then holds it, otherwise it stays.
struct TColorDialog {
    uint32_t Color = 0;
    bool Execute();
};
// The font prompt, shown first with the font given: Execute answers True when a font was chosen;
// the fields then hold it, otherwise they stay. Style bits: 0 bold, 1 italic, 2 underline,
// 3 strike-out. The character set and the colour are kept as given where the desktop's font
// prompt has no such choice.
struct TFontDialog {
    std::string Name;
    int Size = 8;       // points
    int Style = 0;
    int Charset = 1;
    uint32_t Color = 0;  // 0x00BBGGRR
    bool Execute();
};

// A folder prompt opened at InitialDir. True with Path the chosen folder; False with Path
// empty when cancelled.
bool SelectDirectory(const std::string& title, const std::string& initialDir, bool allowNewFolder,
                     std::string& path);

// The print prompt: the printer, or a PDF file to print into, the number of copies and the
// orientation, shown first as given. Execute answers True when the user chose to print; the
// fields then hold the choice, otherwise nothing changes.
struct TPrintDialog {
    std::string Title;
    std::string PrinterName;     // empty: the system's default printer
    std::string OutputFileName;  // not empty: the pages go into this PDF file instead of a printer
    int Copies = 1;
    bool Landscape = false;
    bool Execute();
};

// ---- What a responder sees and answers ----

enum class TPromptKind { Message, OpenFile, SaveFile, Folder, Color, Print, Font };
// "message box", "open dialog", "save dialog", "folder dialog", "colour dialog", "print dialog" or
// "font dialog", for texts about a prompt.
const char* PromptKindName(TPromptKind kind);
enum class TPromptIcon { None, Error, Warning, Information, Question };

struct TPrompt {
    TPromptKind Kind = TPromptKind::Message;
    std::string Caption;       // caption of a box, title of a file or folder dialog
    std::string Text;          // message text (boxes only)
    TPromptIcon Icon = TPromptIcon::None;
    std::vector<int> Answers;  // the answers the box's buttons give, in display order
    int DefaultAnswer = mrOk;  // the button that Enter presses
    int EscapeAnswer = mrCancel;  // what closing the box without a button gives
    // File and folder prompts.
    std::string Filter, DefaultExt, InitialDir, FileName;
    int FilterIndex = 1;
    bool OverwritePrompt = false;
    bool AllowNewFolder = true;
    uint32_t Color = 0;        // colour and font prompts: the colour shown first (0x00BBGGRR)
    // Font prompts: the font shown first.
    std::string FontName;
    int FontSize = 8;
    int FontStyle = 0;
    int FontCharset = 1;
    // Print prompts: the printer, copies and orientation shown first (FileName: a PDF file).
    std::string PrinterName;
    int Copies = 1;
    bool Landscape = false;
};

struct TPromptReply {
    int Answer = mrCancel;  // file and folder prompts: mrOk with Path, or mrCancel
    std::string Path;
    int FilterIndex = 0;    // file prompts: the filter chosen (0: unchanged)
    uint32_t Color = 0;     // colour and font prompts: the colour chosen, with mrOk
    // Font prompts, with mrOk: the font chosen.
    std::string FontName;
    int FontSize = 8;
    int FontStyle = 0;
    int FontCharset = 1;
    // Print prompts, with mrOk: the printer chosen, or Path the PDF file to print into; the
    // copies (0: unchanged) and the orientation.
    std::string PrinterName;
    int Copies = 0;
    bool Landscape = false;
};

class TPromptResponder {
public:
    virtual ~TPromptResponder() = default;
    virtual TPromptReply Respond(const TPrompt& prompt) = 0;
};

// Installs a responder for every prompt of the process (nullptr: the real dialogs again) and
// returns the one installed before.
TPromptResponder* SetPromptResponder(TPromptResponder* responder);

// Shows any prompt: to a diversion (TDivertedPrompts) when one lives on this thread, else
// through the responder when one is installed, else as a Qt dialog.
TPromptReply ShowPrompt(const TPrompt& prompt);

// What a prompt that nobody can answer (no display, no responder) does: the program logs it on
// stderr and takes the default answer (a message box's default button; other prompts are
// cancelled); a test process aborts, so that a prompt it did not script cannot pass unseen.
enum class TUnansweredPrompts { TakeDefault, Abort };
void SetUnansweredPrompts(TUnansweredPrompts policy);

// While one lives, every prompt of its thread is answered at once without a window: its
// default answer as above, and Show is told what the prompt said. A command whose sender waits
// for its answer (a remote client) runs under one, so a box of the code it calls neither holds
// the answer until somebody clicks nor is lost: the sender gets the failure, the box's text goes
// where Show puts it. It takes precedence over an installed responder; the innermost one of
// nested diversions is used.
class TDivertedPrompts {
public:
    explicit TDivertedPrompts(std::function<void(const TPrompt&)> show);
    ~TDivertedPrompts();
    TDivertedPrompts(const TDivertedPrompts&) = delete;
    TDivertedPrompts& operator=(const TDivertedPrompts&) = delete;

private:
    std::function<void(const TPrompt&)> Show;
    TDivertedPrompts* Outer = nullptr;
    friend TPromptReply ShowPrompt(const TPrompt& prompt);
};

// The answer a prompt gets when nobody answers it: the default button of a message box,
// Cancel for every other prompt.
TPromptReply DefaultReply(const TPrompt& prompt);

// True when a window of the program's own that asks modally (a prompt with a picture, a comment
// editor) must ask through ShowPrompt instead: a responder is installed (a test), or nobody can
// answer a window (a headless run, where ShowPrompt ends the process rather than hang).
bool PromptsScripted();

}  // namespace quib
