// The shell's rules without a window: when the main window may close, which command a key
// stands for, the window picture's layout and its file kind.
#include "app/CloseQuery.h"
#include "app/KeyCommands.h"
#include "display/print/WindowPicture.h"

#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quib;

namespace {

// The first three rows form a ladder. All flags start set, and each later state clears just the
// flag that gave the previous refusal, so the next one in rank must show. Swapping two of these
// checks in DecideClose makes a row fail.
TEST(CloseDecision, RefusalsInTheirOrder) {
    struct TCase {
        const char* Name;
        TCloseQueryState State;
        TCloseDecision Expected;
    };
    TCloseQueryState everything;
    everything.VersionCheckBusy = everything.HelpDownloadBusy = everything.UninterruptibleSweepRunning = true;
    everything.SweepButtonDown = everything.SoundDeviceBusy = true;
    TCloseQueryState help = everything;
    help.VersionCheckBusy = false;
    TCloseQueryState sweep = help;
    sweep.HelpDownloadBusy = false;
    // No field is touched here, so this row also pins the defaults of TCloseQueryState: they must
    // lead to Close. The capture state builds on the same defaults, and its default instrument
    // type must be one for which a busy sound device refuses.
    TCloseQueryState idle;
    TCloseQueryState capture;
    capture.SoundDeviceBusy = true;
    // The same SoundDeviceBusy that refuses in the capture row must not refuse for type -1, so the
    // decision has to look at the instrument type before it lets the device count.
    TCloseQueryState qf6t;
    qf6t.InstrumentType = -1;
    qf6t.SoundDeviceBusy = true;  // the QF6T family has no capture of its own
    // The copy keeps SoundDeviceBusy set, and the expected answer is still the QF6T refusal and
    // not the sound device's.
    TCloseQueryState qf6tSweeping = qf6t;
    qf6tSweeping.SweepButtonDown = true;
    TCloseQueryState library;
    library.InstrumentType = -5;
    // With type -5 the pressed sweep button does not give a refusal but a result of its own,
    // StopLibrarySweep, which the caller can tell from both Close and the refusals.
    TCloseQueryState librarySweeping = library;
    librarySweeping.SweepButtonDown = true;

    const std::vector<TCase> cases{
        {"the update check first", everything, TCloseDecision::RefuseVersionCheck},
        {"then the help download", help, TCloseDecision::RefuseHelpDownload},
        {"then a sweep that cannot be interrupted", sweep, TCloseDecision::RefuseSweepRunning},
        {"nothing running", idle, TCloseDecision::Close},
        {"the capture runs", capture, TCloseDecision::RefuseSoundDeviceBusy},
        {"QF6T idle", qf6t, TCloseDecision::Close},
        {"QF6T sweeping", qf6tSweeping, TCloseDecision::RefuseQF6TSweep},
        {"library idle", library, TCloseDecision::Close},
        {"library sweeping", librarySweeping, TCloseDecision::StopLibrarySweep},
    };
    for (const TCase& c : cases) {
        // The rows share one assertion, so the name is what tells them apart in a failure.
        EXPECT_EQ(DecideClose(c.State), c.Expected) << c.Name;
        // Every refusal says why; a close and the library's stop say nothing.
        const bool silent = c.Expected == TCloseDecision::Close || c.Expected == TCloseDecision::StopLibrarySweep;
        // The text is looked up for the expected decision, not for the returned one, so a wrong
        // decision does not disturb this check. Comparing with silent works both ways: a refusal
        // without a text fails, and so does a Close with one.
        EXPECT_EQ(std::string(CloseDecisionText(c.Expected)).empty(), silent) << c.Name;
    }
}

TEST(KeyTable, KeysWithModifiers) {
    struct TCase {
        int32_t Key;
        TKeyModifiers Modifiers;
        TKeyConditions Conditions;
        TKeyCommand Command;
        int32_t Arg;
        bool Consumed;
    };
    // The flags are filled by position in the order Shift, Ctrl, Alt. Reordering the fields of
    // TKeyModifiers would still compile but give these names other meanings.
    const TKeyModifiers none, alt{false, false, true}, ctrlAlt{false, true, true}, ctrlShift{true, true, false},
        ctrl{false, true, false};
    // The defaults matter here too: plain Right and Left give a command under idle, so
    // DirectionMenuOffered has to start out true, while OldSystem has to start out false.
    TKeyConditions idle;
    TKeyConditions panel;
    panel.SigGenPanelVisible = true;
    // Type 3 is set as in model3, so the two F9 rows differ in SweepRunning alone: F9 gives
    // MultiplierQuickChange for model3 and None during the sweep.
    TKeyConditions sweeping;
    sweeping.SweepRunning = true;
    sweeping.InstrumentType = 3;
    TKeyConditions model3;
    model3.InstrumentType = 3;
    TKeyConditions noDirection;
    noDirection.DirectionMenuOffered = false;
    TKeyConditions oldSystem;
    oldSystem.OldSystem = true;

    // Consumed is listed separately because it does not follow from the command. Alt+7 yields
    // LoadDefaultState yet is passed on, while Left without a direction menu yields None and is
    // still swallowed.
    const std::vector<TCase> cases{
        {'M', ctrlShift, panel, TKeyCommand::LoadCalibratorLibrary, 0, false},  // even over the panel
        {'7', alt, idle, TKeyCommand::LoadDefaultState, 7, false},
        {'7', alt, panel, TKeyCommand::None, 0, false},
        {'0', alt, idle, TKeyCommand::None, 0, false},  // states are 1..9
        {'W', ctrlAlt, idle, TKeyCommand::WhiteGrids, 0, false},
        {'X', ctrlAlt, idle, TKeyCommand::None, 0, false},  // the mixer option is of old systems
        {'X', ctrlAlt, oldSystem, TKeyCommand::ToggleSoundMixer, 0, false},
        {'X', ctrlShift, oldSystem, TKeyCommand::ToggleSelectIsMute, 0, false},
        {'C', ctrlShift, idle, TKeyCommand::ShowFlashChecksum, 0, false},
        {'C', ctrlShift, sweeping, TKeyCommand::None, 0, false},
        {'R', ctrlAlt, idle, TKeyCommand::ShowScriptWindow, 0, false},
        {'S', ctrlAlt, idle, TKeyCommand::ToggleDataServer, 0, false},
        {'T', ctrlAlt, idle, TKeyCommand::ToggleTCPServers, 0, false},
        {KeyRight, none, idle, TKeyCommand::Forward, 0, true},
        {KeyLeft, none, idle, TKeyCommand::Reverse, 0, true},
        {KeyLeft, none, noDirection, TKeyCommand::None, 0, true},
        {KeyF1, none, idle, TKeyCommand::Help, 0, true},
        {KeyF2, none, idle, TKeyCommand::ToMemory, 0, true},
        {KeyF3, none, idle, TKeyCommand::ThreePort, 0, true},
        {KeyF5, none, idle, TKeyCommand::SaveScreen, 0, true},
        {KeyF6, none, idle, TKeyCommand::Print, 0, true},
        {KeyF9, none, model3, TKeyCommand::MultiplierQuickChange, 0, true},
        {KeyF9, none, sweeping, TKeyCommand::None, 0, true},
        {KeyF9, none, idle, TKeyCommand::None, 0, true},
        {KeyF1, ctrl, idle, TKeyCommand::None, 0, false},  // a modified key goes on to the controls
        {'Q', none, idle, TKeyCommand::None, 0, true},     // every plain key stops at the window
        {KeyF1, none, panel, TKeyCommand::None, 0, false}, // the panel's edits take their keys
    };
    for (const TCase& c : cases) {
        const TKeyAction a = KeyDownCommand(c.Key, c.Modifiers, c.Conditions);
        // The key is printed as its number, so 'X' appears as "key 88". Three rows use that key,
        // and only the differing expected values in the message tell which one failed.
        const std::string name = "key " + std::to_string(c.Key);
        EXPECT_EQ(a.Command, c.Command) << name;
        EXPECT_EQ(a.Arg, c.Arg) << name;
        EXPECT_EQ(a.Consumed, c.Consumed) << name;
    }
}

// This table covers the character path, where KeyPressCommand gets a char and the conditions but
// no modifiers. Letters count in either case, as the two rows for 'c' and 'C' show.
TEST(KeyTable, TypedCharacters) {
    struct TCase {
        char C;
        TKeyCommand Command;
        int32_t Arg;
    };
    // For a trace the argument is the digit's value, not its character code: '6' gives 6, not 54.
    // The range ends there, so '7' gives None, and '0' is a command of its own with argument 0.
    // The rows written as 4, 19, 23 and 24 are control characters.
    const std::vector<TCase> cases{
        {' ', TKeyCommand::SingleSweep, 0},   {'\r', TKeyCommand::Enter, 0},
        {'c', TKeyCommand::Calibrate, 0},     {'C', TKeyCommand::Calibrate, 0},
        {'p', TKeyCommand::PortExtensions, 0}, {'g', TKeyCommand::GridOptions, 0},
        {'d', TKeyCommand::TraceSettings, 0}, {'a', TKeyCommand::Averaging, 0},
        {'k', TKeyCommand::CalibrationKit, 0}, {'m', TKeyCommand::MatchingTool, 0},
        {'x', TKeyCommand::CrystalAnalyzer, 0}, {'t', TKeyCommand::ThreePortAnalyzer, 0},
        {'n', TKeyCommand::Calculator, 0},    {'H', TKeyCommand::Help, 0},
        {'f', TKeyCommand::FrequencyAxis, 0}, {'z', TKeyCommand::RepaintTwice, 0},
        {'+', TKeyCommand::AddTrace, 0},      {'-', TKeyCommand::RemoveTrace, 0},
        {'1', TKeyCommand::SelectTrace, 1},   {'6', TKeyCommand::SelectTrace, 6},
        {'7', TKeyCommand::None, 0},          {'0', TKeyCommand::CursorOff, 0},
        {4, TKeyCommand::WriteDebugFile, 0},  {19, TKeyCommand::ToggleStorageScreen, 0},
        {23, TKeyCommand::ToggleCalWarning, 0}, {24, TKeyCommand::ClearStorage, 0},
        {'l', TKeyCommand::None, 0},  // only with adjustable levels
        {'q', TKeyCommand::None, 0},
    };
    const TKeyConditions idle;
    for (const TCase& c : cases) {
        const TKeyAction a = KeyPressCommand(c.C, idle);
        // The cast prints the code as a number, since the control characters in the table would be
        // unreadable in a message.
        EXPECT_EQ(a.Command, c.Command) << "character " << int(c.C);
        EXPECT_EQ(a.Arg, c.Arg) << "character " << int(c.C);
        // This holds for the rows that expect None as well, such as '7' and 'q'.
        EXPECT_TRUE(a.Consumed) << "every character stops at the window";
    }
    TKeyConditions levels;
    levels.PowerLevelsAvailable = true;
    // The table expects None for 'l' under the default conditions, so the flag set here is what
    // brings the command.
    EXPECT_EQ(KeyPressCommand('L', levels).Command, TKeyCommand::PowerLevels);
    TKeyConditions panel;
    panel.SigGenPanelVisible = true;
    // Without the panel a space means SingleSweep, so a space typed into one of its edits would
    // otherwise start a sweep.
    EXPECT_EQ(KeyPressCommand(' ', panel).Command, TKeyCommand::None);
    EXPECT_FALSE(KeyPressCommand(' ', panel).Consumed) << "the panel's edits get their characters";
}

TEST(WindowPicture, HeaderAboveTheClientAndTheLowestRowsCutOff) {
    // RGB32 carries no transparency, so the pixels can be compared with plain opaque colours.
    QImage client(300, 200, QImage::Format_RGB32);
    client.fill(Qt::blue);
    // The client's lowest 10 rows are red: they fall off the picture.
    for (int y = 190; y < 200; ++y)
        for (int x = 0; x < 300; ++x) client.setPixelColor(x, y, Qt::red);
    // The last two colours are the header's face and the title's ink. The ink of the header line
    // is not passed in; the checks below expect black.
    const QImage picture = ComposeWindowPicture(client, PictureHeaderLine("17.12.2026", "16:40", "bench!!run 2"),
                                                Qt::lightGray, Qt::darkBlue, QFont());
    // The width is the client's. The height is 45 header rows plus the 200 client rows less the 10
    // cut off: 45 + 200 - 10 = 235.
    EXPECT_EQ(picture.size(), QSize(300, 235));
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::lightGray)) << "the header's face";
    EXPECT_EQ(picture.pixelColor(5, PictureHeaderHeight), QColor(Qt::blue)) << "the client from row 45";
    // The last picture row, 234, shows client row 234 - 45 = 189, the last blue one. A picture one
    // row longer would end in red.
    EXPECT_EQ(picture.pixelColor(150, picture.height() - 1), QColor(Qt::blue)) << "the red rows fell off";

    // The title in its colour and the line in black, each in its band and right of x = 40.
    auto inks = [&](int top, int bottom, const QColor& ink) {
        int n = 0;
        // The bottom row is excluded, so the neighbouring bands 10 to 30 and 30 to 45 share no
        // row.
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) == ink) {
                    // Only pixels of exactly the ink colour get here. Blended edge pixels of
                    // smoothed letters are neither counted nor checked for their position.
                    EXPECT_GE(x, 40);
                    ++n;
                }
        return n;
    };
    EXPECT_GT(inks(10, 30, QColor(Qt::darkBlue)), 0);
    EXPECT_GT(inks(30, 45, QColor(Qt::black)), 0);
    // Counts cannot be negative, so a sum of zero means both are zero: no title ink above row 10
    // and no black above row 30.
    EXPECT_EQ(inks(0, 10, QColor(Qt::darkBlue)) + inks(0, 30, QColor(Qt::black)), 0);
}

TEST(WindowPicture, HeaderLineAndFileKinds) {
    // Three spaces separate date and time, four separate time and comment, and the exclamation
    // marks pass through unchanged.
    EXPECT_EQ(PictureHeaderLine("1/2/26", "9:05 AM", "a!!b"), "1/2/26   9:05 AM    a!!b");
    struct TCase {
        const char* File;
        int32_t Filter;
        TPictureKind Kind;
    };
    // A known extension wins over the filter: under filter 1 a .bmp gives Bitmap and a .png gives
    // Png. The last two rows have no extension that settles it, and there filter 3 leads to Png
    // and filter 7 to Jpeg.
    const std::vector<TCase> cases{
        {"/p/a.bmp", 1, TPictureKind::Bitmap}, {"/p/a.png", 1, TPictureKind::Png},
        {"/p/a.jpg", 3, TPictureKind::Jpeg},   {"/p/a.PNG", 2, TPictureKind::Png},  // in any case
        {"/p/a.gif", 3, TPictureKind::Png},    {"/p/a", 7, TPictureKind::Jpeg},
    };
    for (const TCase& c : cases) EXPECT_EQ(PictureKindForFile(c.File, c.Filter), c.Kind) << c.File;
}

}  // namespace
