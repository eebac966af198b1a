// scripting/remote/RemoteProtocol.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// The texts of remote control without sockets or windows: the command connection's line
// splitting and word helpers, the data server's stream, the list files the remote commands write
// and the script lines. The servers (scripting/remote/FormRC) only move these bytes.

// ---- Words ----------------------------------------------------------------------------------

// Skips leading bytes up to 32, takes the bytes up to the next one up to 32, lower-cased; S
// keeps the rest (beginning with that byte).
void NextWord(std::string& s, std::string& word);
// S from its first byte above 32 to the end, case kept.
std::string RestOfLine(const std::string& s);
// Every "%20" replaced by a blank.
std::string DecodeSpaces(const std::string& s);
// No byte above 32.
bool IsBlank(const std::string& s);
// Appends Ch until S has Len bytes, then cuts S to Len.
void PadString(std::string& s, char ch, size_t len);
// The log text of a socket error code.
std::string WinSockErrorText(int32_t code);
// The log line of a client that went: its address, two blanks, its host name, then the port.
std::string DisconnectionLogLine(const std::string& address, const std::string& name, int32_t port);

// ---- The command connection's lines ---------------------------------------------------------

// A line the command client sent, bounded: a client that never ends its line cannot make the
// buffer grow without end.
constexpr size_t MaxCommandBuffer = 1 << 20;

// What one connection sent that is not yet taken as lines.
struct TCommandBuffer {
    std::string Pending;         // received bytes that do not yet form a complete line
    bool SkipToLineEnd = false;  // the line being received was too long: its rest is dropped
    bool LineTaken = false;      // the connection's first line has been looked at
    size_t MaxLine = MaxCommandBuffer;
    void Clear() {
        const size_t maxLine = MaxLine;
        *this = {};
        MaxLine = maxLine;
    }
};

// Received bytes of the command client: every NUL or LF sets Terminator to that byte; the bytes
// are appended to the buffer and every complete line (ended by the first NUL or LF) is taken
// out, in order. A CR before an LF stays part of the line. An empty line stops the taking: what
// follows it waits in the buffer for the next received bytes. Empty lines are not returned.
//
// A line longer than MaxLine is dropped whole, also when it arrives in pieces: once the buffer
// holds more than MaxLine bytes they go, and so does everything up to the next line end, so the
// tail of an overlong line never runs as a command of its own.
//
// The first line of a connection that looks like HTTP (LooksLikeHttp) takes nothing: Http is
// set, every line of the round is dropped and the buffer is emptied; the caller closes the
// connection.
struct TCommandLines {
    std::vector<std::string> Lines;
    std::string LogText;   // the received bytes with every NUL and LF shown as "|"
    int32_t Dropped = 0;   // overlong lines dropped in this round
    bool Http = false;     // the connection speaks HTTP: nothing may run
};
TCommandLines TakeCommandLines(TCommandBuffer& buffer, std::string_view received, char& terminator);

// Whether Line, the first line of a connection, is an HTTP request line ("POST / HTTP/1.1") or a
// header line ("Host: ..."). Every web page a local browser opens can make it send one to any
// port of this computer, with a body of the page's choosing behind it; no request of the
// servers looks like either.
bool LooksLikeHttp(std::string_view line);

// ---- What the servers hold per client --------------------------------------------------------

// The clients of the data stream at once; a further one is turned away.
constexpr size_t MaxDataClients = 16;
// Bytes waiting for a data client that does not read: above this it is dropped.
constexpr int64_t MaxDataBacklog = 4 << 20;
// Bytes of answers waiting for a command client that does not read: above this it is dropped.
constexpr int64_t MaxCommandBacklog = 1 << 20;
// A download goes out in pieces of this size, the next one only while fewer than
// FileSendWindow bytes wait for the client.
constexpr int64_t FilePieceBytes = 64 << 10;
constexpr int64_t FileSendWindow = 256 << 10;
// What a file client may have sent ahead while its download runs; the rest waits in the network.
constexpr int64_t FileClientReadBuffer = 1 << 20;

// ---- The data server's stream ---------------------------------------------------------------

// "%14.7e": one digit, the point, six digits, "E", the exponent's sign and three digits, right-
// aligned in 14 characters.
void AppendE14(std::string& out, double x);

// "sweep_start " + header + NUL for the sweep as it is in the program state; Mask is the sweep's
// S-parameter mask (1 S11, 2 S21, 4 S22, 8 S12). A listed sweep adds its segments, split at
// Sweep.ListSegmentEnds.
std::string SweepStartMessage(int32_t mask);
// "data" message of point Index: its frequency and S11, S21, S12, S22 (data spaces 1, 0, 2, 3).
void AppendDataPointMessage(std::string& out, int32_t index);
// "sweep_complete " + Remaining + NUL.
std::string SweepCompleteMessage(int32_t remaining);
inline const std::string SweepStoppedMessage = std::string("sweep_stopped") + '\0';

// ---- The list files the remote commands write -----------------------------------------------

// "Lin", "Log", "List" for sweep types 1..3; empty otherwise.
std::string ListTypeName(int32_t sweepType);
// The whole list file, lines ended by CR LF: both directions of the two-port (Space < 0), or the
// real and imaginary part of one data space.
std::string RemoteListFile(int32_t space);

// ---- Script files ---------------------------------------------------------------------------

// The lines of a script file's bytes, empty lines left out (CR LF and LF both end a line).
std::vector<std::string> ScriptFileLines(std::string_view bytes);

// ---- The window-message interface's records ------------------------------------------------

// One message on the local socket: "<msg> <wParam> <lParam>" in decimal, ended by LF. The
// receiver takes complete lines only; a line that is not three unsigned 32-bit numbers is
// dropped.
struct TWireMessage {
    uint32_t Msg = 0;
    uint32_t WParam = 0;
    uint32_t LParam = 0;
};
std::string WireMessageText(const TWireMessage& m);
// Takes the complete lines out of Buffer (bounded by MaxWireLine: a longer line is dropped).
std::vector<TWireMessage> TakeWireMessages(std::string& buffer);
constexpr size_t MaxWireLine = 64;

}  // namespace quib
