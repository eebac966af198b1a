// The remote command language as one table: every command word of script lines and TCP command
// lines, and every numbered command of the window-message interface, with the handler that reads
// its arguments and carries it out through the script window's operations
// (scripting/remote/RemoteOperations.h). No sockets and no widgets: the window hands a line or a
// message in and writes the reply out; tests drive the table with a recording stand-in.
//
// Adding a command:
//   1. Write its handler in RemoteCommands.cpp, `void Name(TRemoteCommand& c)`: read the arguments
//      with the helpers of TRemoteCommand (Word, Integer, Number, FileName, ...), turn a bad one
//      away with c.Refuse(status) (c.Finish(status) where the command's failures are acknowledged
//      like its operation's), carry it out through c.Ops (add an operation to TRemoteOperations
//      when only the window can do it) or an engine function, and answer with c.AnswerLine (or
//      c.Answer for bytes of its own) when it answers by itself instead of with its status.
//   2. Add one row to the table in RemoteCommands.cpp: the word, the languages that know it
//      (InScripts, OverTcp), the window-message code or -1, the handler.
//   3. Add its cases to tests/scripting/remote/RemoteCommandsTest.cpp: its good line and its
//      arguments missing or wrong (a word of the table without a case fails that test).
#pragma once
#include "scripting/remote/RemoteOperations.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace quib {

// Where a command came from: its arguments and its failures are read and reported by that.
enum class TCommandSource { Script, Tcp, Message };

// The languages that know a command word (a bit set).
enum TCommandLanguages : uint8_t { NoWord = 0, InScripts = 1, OverTcp = 2, InBoth = InScripts | OverTcp };

// How a file name argument is written: one word (in double quotes it may hold blanks) or the
// rest of the line. Either way its case is kept and "%20" stands for a blank.
enum class TNameArgument { Word, RestOfLine };
// Which remote file name the argument becomes.
enum class TNameSlot { Read, Write };

// What a TCP command sends back, apart from its status.
struct TRemoteReply {
    // The command answered by itself; otherwise the window answers "Error Code:  " + status.
    bool Answered = false;
    std::string Answer;
    // Runs after the answer was sent and flushed: the client has it before the program ends.
    std::function<void()> AfterAnswer;
};

// One command being carried out: its arguments, the operations and what it answers.
class TRemoteCommand {
public:
    TRemoteCommand(TRemoteOperations& ops, TCommandSource source, std::string command, std::string rest,
                   uint32_t parameter = 0);

    TRemoteOperations& Ops;
    const TCommandSource Source;
    const std::string Command;  // the command word, lower case (empty for a message)
    std::string Rest;           // the line after the words taken so far
    const uint32_t Parameter;   // the window message's parameter
    TRemoteReply Reply;

    bool FromMessage() const { return Source == TCommandSource::Message; }

    // ---- Arguments: each takes from Rest -----------------------------------------------------
    // The next word, lower case; empty at the end of the line.
    std::string Word();
    // A word the line's own language reads: in a script a word in double quotes keeps its case
    // (and may hold blanks); elsewhere as Word.
    std::string ParameterWord();
    // The next word as a whole number or a number; False when it is none.
    bool Integer(int32_t& n);
    bool Number(double& x);
    // The words left in Rest.
    int32_t WordsLeft() const;
    // A file name as written, "%20" decoded; empty when there is none.
    std::string TakeFileName(TNameArgument how);
    // Name becomes RemoteReadFile or RemoteWriteFile, with the window's labels.
    void KeepFileName(TNameSlot slot, const std::string& name);
    // Both: False when the line names no file. A window-message client built the name before
    // (codes 6 and 7), so for a message it is already there.
    bool FileName(TNameArgument how, TNameSlot slot);

    // ---- Outcome ---------------------------------------------------------------------------
    // The status and WM_USER+1, as an operation ends.
    void Finish(int32_t status) { Ops.Finish(status); }
    // An argument turned away: a TCP client reads the status in the answer; a script line (and a
    // message) learns it from WM_USER+1.
    void Refuse(int32_t status);
    // The command's answer: Text and the client's line end; Bytes exactly as they are.
    void AnswerLine(const std::string& text);
    void Answer(const std::string& bytes);
};

using TRemoteHandler = void (*)(TRemoteCommand& c);

struct TRemoteCommandRow {
    // The command word, lower case; a word ending in "*" stands for every word that begins with
    // the text before it. Null: a numbered command only.
    const char* Word;
    uint8_t Languages;  // TCommandLanguages
    int32_t Code;       // the window-message code, -1 none
    TRemoteHandler Run;
};

std::span<const TRemoteCommandRow> RemoteCommandTable();
// The row of Word in Language (InScripts or OverTcp), of a window-message Code; null: none.
const TRemoteCommandRow* FindRemoteCommand(uint8_t language, const std::string& word);
const TRemoteCommandRow* FindRemoteCommand(uint32_t code);

// A TCP command line: Scripting.RemoteStatus := 0, then its command. An unknown command gives
// status 1. The window sends the reply, or "Error Code:  " + status when it did not answer.
TRemoteReply RunTcpCommand(TRemoteOperations& ops, const std::string& line);
// A script line that is no comment (the window advanced ScriptLineIndex past it): its command,
// which ends in exactly one WM_USER+1 (an unknown one with status 1), unless it starts a
// measurement, whose end posts it.
void RunScriptCommand(TRemoteOperations& ops, const std::string& line);
// A window-message command; an unknown code does nothing.
void RunMessageCommand(TRemoteOperations& ops, uint32_t code, uint32_t parameter);

// The answer to "hardware?": state, capability number and name of the selected instrument.
std::string HardwareAnswer();

}  // namespace quib
