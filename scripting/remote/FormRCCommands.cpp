// The window's three ways into the command table (scripting/remote/RemoteCommands.h): TCP command
// lines, script lines and window messages. The window keeps what the table does not know of: the
// socket the answer goes to, the boxes a waiting client must not be held by, and the script's
// line counter.
#include "scripting/remote/FormRC.h"

#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "platform/Dialogs.h"
#include "scripting/remote/RemoteCommands.h"
#include "state/ScriptingState.h"

#include <QTcpSocket>

#include <optional>

namespace quib {

void TFormRC::ExecuteCommand(const std::string& line, bool& answered, QTcpSocket* socket) {
    // The client waits for this command's answer: a box of what it runs must not hold it.
    const TDivertedPrompts unattended([this](const TPrompt& prompt) { ShowPromptWithoutWindow(prompt); });
    TRemoteReply reply = RunTcpCommand(*this, line);
    answered = reply.Answered;
    if (answered && socket) {
        socket->write(reply.Answer.data(), qint64(reply.Answer.size()));
        if (reply.AfterAnswer) socket->flush();
    }
    if (reply.AfterAnswer) reply.AfterAnswer();
}

void TFormRC::ExecuteScriptLine() {
    const int32_t index = Scripting.ScriptLineIndex;
    if (index < 0 || size_t(index) >= Scripting.ScriptLines.size()) return;
    const std::string line = Scripting.ScriptLines[size_t(index)];
    std::string probe = line, first;
    TakeToken(probe, first);
    ++Scripting.ScriptLineIndex;
    // A comment, and a line of blanks only, is passed over with the status as it is.
    if (first.empty() || first[0] == ';') {
        PostNext();
        return;
    }
    RunScriptCommand(*this, line);
}

void TFormRC::WMRemoteCommand(uint32_t code, uint32_t p) {
    // The client waits for the acknowledgement: a box must not hold it. Only the interactive
    // calibration step asks the person at the instrument, as the client wants it to.
    std::optional<TDivertedPrompts> unattended;
    if (code != 21 || !(p & 16)) unattended.emplace([this](const TPrompt& prompt) { ShowPromptWithoutWindow(prompt); });
    Log("Remote Command " + IntToStr(code) + " with Parameter = " + IntToStr(p) + "  received.");
    RunMessageCommand(*this, code, p);
}

}  // namespace quib
