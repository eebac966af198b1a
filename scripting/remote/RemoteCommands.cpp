// The handlers of the remote commands and their table: how each command reads its arguments,
// which statuses turn it away, and which operation carries it out.
#include "scripting/remote/RemoteCommands.h"

#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "instrument/AnalyzerDLLInterface.h"
#include "measure/FrequencyAxis.h"
#include "measure/SweepControl.h"
#include "measure/SweepSettings.h"
#include "measure/SweepView.h"
#include "scripting/remote/RemoteMainView.h"
#include "scripting/remote/RemoteProtocol.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "tools/ModelFit.h"
#include "tools/SplineModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quib {

namespace {

int32_t CalStepOfWord(const std::string& word) {
    static const char* const Names[] = {"short", "open", "load", "crosstalk", "thru", "thrumatch"};
    for (int32_t i = 0; i < 6; ++i)
        if (word == Names[i]) return i;
    return -1;
}

// S-parameter words: "s11" and so on; the index is that of StartSweep's arguments.
int32_t SParameterIndex(const std::string& word) {
    if (word == "s21") return 0;
    if (word == "s11") return 1;
    if (word == "s12") return 2;
    if (word == "s22") return 3;
    return -1;
}

// Data space of the words of writes1p: S11 1, S21 0, S12 2, S22 3.
int32_t SpaceOfWord(const std::string& word) {
    if (word == "s11") return 1;
    if (word == "s21") return 0;
    if (word == "s12") return 2;
    if (word == "s22") return 3;
    return -1;
}

// A file name word: up to the next byte up to 32, or in double quotes (may hold blanks); its case
// is kept, since this computer's file system tells names apart by it. "%20" stands for a blank.
std::string TakeNameWord(std::string& rest) {
    size_t i = 0;
    while (i < rest.size() && static_cast<unsigned char>(rest[i]) <= 32) ++i;
    std::string name;
    size_t end = i;
    if (i < rest.size() && rest[i] == '"') {
        end = rest.find('"', i + 1);
        name = rest.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        end = end == std::string::npos ? rest.size() : end + 1;
    } else {
        while (end < rest.size() && static_cast<unsigned char>(rest[end]) > 32) ++end;
        name = rest.substr(i, end - i);
    }
    rest.erase(0, end);
    return DecodeSpaces(name);
}

// ---- Queries --------------------------------------------------------------------------------

void HardwareQuery(TRemoteCommand& c) { c.AnswerLine(HardwareAnswer()); }

void IdentityQuery(TRemoteCommand& c) { c.AnswerLine("QX7MRL QUIB " + GetFileVersionText("", "%d.%d.%d.%d")); }

void FolderQuery(TRemoteCommand& c) { c.AnswerLine(ProgramFolder()); }

// ---- Files ----------------------------------------------------------------------------------

void RunScript(TRemoteCommand& c) {
    if (!c.FileName(TNameArgument::Word, TNameSlot::Read)) return c.Refuse(1);
    // The TCP client is told when the script it started ends.
    if (c.Source == TCommandSource::Tcp) Scripting.ScriptRunning = true;
    c.Ops.RunScriptFile();
}

void LoadCal(TRemoteCommand& c) {
    if (!c.FileName(TNameArgument::RestOfLine, TNameSlot::Read)) return c.Refuse(1);
    c.Ops.LoadCalibration(Scripting.RemoteReadFile);
}

void LoadCalKit(TRemoteCommand& c) {
    if (!c.FileName(TNameArgument::RestOfLine, TNameSlot::Read)) return c.Refuse(1);
    c.Ops.LoadCalKit(Scripting.RemoteReadFile);
}

void LoadMasterCal(TRemoteCommand& c) {
    if (!c.FileName(TNameArgument::RestOfLine, TNameSlot::Read)) return c.Refuse(1);
    c.Ops.LoadMasterCalibration(Scripting.RemoteReadFile);
}

void SaveCal(TRemoteCommand& c) {
    // A window-message client names the file with the read-file name, and gives no comment.
    if (c.FromMessage()) {
        c.Ops.SaveCalibration(Scripting.RemoteReadFile, "");
        return;
    }
    if (!c.FileName(TNameArgument::Word, TNameSlot::Write)) return c.Refuse(1);
    c.Ops.SaveCalibration(Scripting.RemoteWriteFile, RestOfLine(c.Rest));
}

void WriteS2P(TRemoteCommand& c) {
    if (!c.FileName(TNameArgument::RestOfLine, TNameSlot::Write)) return c.Refuse(1);
    c.Ops.WriteS2PList(Scripting.RemoteWriteFile);
}

void WriteS1P(TRemoteCommand& c) {
    if (c.FromMessage()) {
        c.Ops.WriteS1PList(Scripting.RemoteWriteFile, int32_t(c.Parameter));
        return;
    }
    // The file name is optional: one word is the parameter word alone.
    const std::string name = c.WordsLeft() >= 2 ? c.TakeFileName(TNameArgument::Word) : std::string();
    const int32_t space = SpaceOfWord(c.Word());
    if (space < 0) return c.Finish(1);
    if (!name.empty()) c.KeepFileName(TNameSlot::Write, name);
    c.Ops.WriteS1PList(Scripting.RemoteWriteFile, space);
}

void ReadSnp(TRemoteCommand& c) {
    if (c.FromMessage()) {
        c.Ops.ReadSnpFile(int32_t((c.Parameter >> 4) & 15), int32_t(c.Parameter & 15), Scripting.RemoteReadFile);
        return;
    }
    const std::string name = c.TakeFileName(TNameArgument::Word);
    int32_t kind = 0, target = 0;
    if (name.empty() || !c.Integer(kind) || !c.Integer(target)) return c.Finish(1);
    c.KeepFileName(TNameSlot::Read, name);
    c.Ops.ReadSnpFile(kind, target, name);
}

void WriteCustomExpression(TRemoteCommand& c) {
    const std::string expression = c.Word();
    c.Ops.WriteCustomExpression(expression, RestOfLine(c.Rest));
}

void AddReadFileChar(TRemoteCommand& c) { c.Ops.AddReadFileChar(c.Parameter); }
void AddWriteFileChar(TRemoteCommand& c) { c.Ops.AddWriteFileChar(c.Parameter); }
void LoadState(TRemoteCommand& c) { c.Ops.LoadState(Scripting.RemoteReadFile, c.Parameter == 1); }
void SaveState(TRemoteCommand& c) { c.Ops.SaveState(Scripting.RemoteWriteFile); }

// ---- The sweep ------------------------------------------------------------------------------

void Range(TRemoteCommand& c) {
    const std::string start = c.Word(), stop = c.Word();
    double a = 0, b = 0;
    if (!TryStrToFloat(start, a)) return c.Finish(1);
    const bool stopIsNumber = TryStrToFloat(stop, b);
    if (!SweepFrequencyAccepted(a) || (stopIsNumber && !SweepFrequencyAccepted(b))) {
        c.Ops.ShowRefusal(SweepFrequencyRefusal);
        return c.Finish(1);
    }
    // A start without a stop is set and still fails.
    c.Ops.SetAxisFrequency(1, a);
    if (!stopIsNumber) return c.Finish(1);
    c.Ops.SetAxisFrequency(2, b);
    c.Finish(0);
}

void Frame(TRemoteCommand& c) {
    int32_t n = 0;
    const bool isNumber = c.Integer(n);
    const std::string type = c.Word();
    if (!isNumber) return c.Finish(1);
    std::string refusal;
    if (!CheckPointCountText(IntToStr(n), n, refusal)) {
        c.Ops.ShowRefusal(refusal);
        return c.Finish(1);
    }
    // The points are set also when the type word then fails.
    c.Ops.SetNumPoints(n);
    if (type != "lin" && type != "log") return c.Finish(1);
    c.Ops.SetSweepScale(type == "log" ? 1 : 0);
}

void SetGrid(TRemoteCommand& c) {
    const std::string word = c.Word();
    const int32_t type = word == "lin" ? 1 : word == "log" ? 2 : word == "list" ? 3 : 0;
    if (type == 0) return c.Refuse(1);
    // Nothing is set unless every segment is good.
    std::vector<TRemoteOperations::TGridSegment> segments;
    while (!IsBlank(c.Rest)) {
        const std::string start = c.Word(), stop = c.Word(), points = c.Word();
        TRemoteOperations::TGridSegment s;
        if (!TryStrToFloat(start, s.Start) || !TryStrToFloat(stop, s.Stop) || !TryStrToInt(points, s.Points))
            return c.Refuse(3);
        if (!SweepFrequencyAccepted(s.Start) || !SweepFrequencyAccepted(s.Stop)) {
            c.Ops.ShowRefusal(SweepFrequencyRefusal);
            return c.Refuse(3);
        }
        if (s.Points < 2) return c.Refuse(2);
        segments.push_back(s);
    }
    // A list longer than the instrument takes is refused like a bad count.
    int64_t total = 0;
    for (const auto& s : segments) total += s.Points;
    if (total > GetMaxDataPoints()) return c.Refuse(2);
    c.Ops.SetFrequencyGrid(type, segments);
}

void TimePerPoint(TRemoteCommand& c) {
    if (c.FromMessage()) return c.Ops.SetTimePerPoint(c.Parameter);
    double ms = 0;
    if (!c.Number(ms) || !(ms >= 0) || ms > 4e6) return c.Finish(1);
    c.Ops.SetTimePerPoint(uint32_t(std::lround(ms * 1000)));
}

void SetTXPower(TRemoteCommand& c) {
    if (c.FromMessage()) return c.Ops.SetTXPower(int32_t(c.Parameter & 0x7FFFFFFF));
    // A client asks the instrument it has: only the models with power levels take one.
    if (c.Source == TCommandSource::Tcp && App.InstrumentType < BuiltInModel1) return c.Refuse(1);
    int32_t level = 0;
    if (!c.Integer(level)) return c.Finish(1);
    level = std::clamp(level, 0, 0x3FFF);
    c.Ops.SetTXPower(level);
    c.Ops.ShowStatus("TX Power = " + IntToHex(uint32_t(level), 4) + " hex");
}

void CalDir(TRemoteCommand& c) {
    if (c.FromMessage()) return c.Ops.SetDirection(c.Parameter & 1);
    const std::string word = c.Word();
    if (word != "forward" && word != "reverse") return c.Finish(1);
    c.Ops.SetDirection(word == "reverse");
}

void StartSweep(TRemoteCommand& c) {
    if (c.FromMessage()) {
        const uint32_t p = c.Parameter;
        return c.Ops.StartSweep(p & 1, p & 2, p & 4, p & 8, false);
    }
    if (SweepButtonIsDown()) return c.Refuse(2);
    bool s[4] = {};
    bool any = false;
    for (int n = 0; n < 4; ++n) {
        const std::string word = c.ParameterWord();
        if (word.empty()) break;
        const int32_t k = SParameterIndex(word);
        if (k < 0) return c.Refuse(1);
        s[k] = any = true;
    }
    if (!any) return c.Refuse(1);
    c.Ops.StartSweep(s[0], s[1], s[2], s[3], false);
}

void ContinuousSweep(TRemoteCommand& c) {
    const uint32_t p = c.Parameter;
    c.Ops.StartSweep(p & 1, p & 2, p & 4, p & 8, true);
}

void StopSweepNow(TRemoteCommand&) {
    if (TSweepView* view = SweepView()) view->SetSweepButtonDown(false);
    SpeedButtonSweepClick();
}

void StopSweep(TRemoteCommand& c) { c.Ops.StopSweep(c.Parameter & 1); }

void CalSweep(TRemoteCommand& c) {
    if (c.FromMessage()) return c.Ops.StartCalSweep(int32_t(c.Parameter & 15), (c.Parameter & 16) != 0);
    const int32_t step = CalStepOfWord(c.ParameterWord());
    if (step < 0) return c.Refuse(1);
    // A script asks the user to connect the standard first, unless the line says "nv"; a TCP
    // client has switched it itself.
    bool interactive = false;
    if (c.Source == TCommandSource::Script) {
        const std::string mode = c.ParameterWord();
        if (!mode.empty() && mode != "nv") return c.Refuse(1);
        interactive = mode.empty();
    }
    c.Ops.StartCalSweep(step, interactive);
}

void SetStartFrequency(TRemoteCommand& c) { c.Ops.SetStartFrequency(c.Parameter); }
void SetStopFrequency(TRemoteCommand& c) { c.Ops.SetStopFrequency(c.Parameter); }
void SetPointCount(TRemoteCommand& c) { c.Ops.SetPointCount(c.Parameter); }
void SetSweepScale(TRemoteCommand& c) { c.Ops.SetSweepScale(c.Parameter); }
void SetRFDDSFrequency(TRemoteCommand& c) { c.Ops.SetRFDDSFrequency(c.Parameter); }
void SetLODDSFrequency(TRemoteCommand& c) { c.Ops.SetLODDSFrequency(c.Parameter); }
void SetSignalFrequency(TRemoteCommand& c) { c.Ops.SetSignalFrequency(c.Parameter); }

// ---- The instrument and the program ---------------------------------------------------------

void SignalGenerator(TRemoteCommand& c) {
    // The generator exists on the USB models 2 and 3 with the device open.
    const std::string word = c.Word();
    if (App.InstrumentType != BuiltInModel2 && App.InstrumentType != BuiltInModel3) Scripting.RemoteStatus = 1;
    else if (!IsUSBControl(App.ControlMode)) Scripting.RemoteStatus = 2;
    else if (!Instrument.USBDeviceOpen) Scripting.RemoteStatus = 3;
    else if (TRemoteMainView* main = RemoteMainView()) Scripting.RemoteStatus = main->SignalGeneratorCommand(c.Command, word);
    else Scripting.RemoteStatus = 4;
}

void AutoSetupAudio(TRemoteCommand& c) {
    int32_t n = 0;
    if (!c.Integer(n)) return c.Refuse(10);
    TRemoteMainView* main = RemoteMainView();
    Scripting.RemoteStatus = main ? main->ApplySetupFromScript(n) : 1;
    c.Ops.ShowStatus("AutoSetupAudio " + IntToStr(n));
}

// The limit tester is not part of this program yet: its codes fail rather than leave the client
// waiting.
// The specification tester's commands come as window messages only: the file through the
// read-file name the client built, the S-parameters in the parameter's bits as for code 1.
void LoadSpecFile(TRemoteCommand& c) { c.Ops.LoadSpecFile(Scripting.RemoteReadFile); }

void StartSpecMeasurement(TRemoteCommand& c) {
    const uint32_t p = c.Parameter;
    c.Ops.StartSpecMeasurement(p & 1, p & 2, p & 4, p & 8);
}

void ReadSpecResult(TRemoteCommand& c) { c.Ops.ReadSpecResult(); }

void Echo(TRemoteCommand& c) { c.Ops.PostToCallback(0x100FF, c.Parameter); }

void ExitQuib(TRemoteCommand& c) {
    if (c.Source != TCommandSource::Tcp) return c.Ops.ExitQUIB1Click();
    // The client has its status before the program, and the connection with it, ends.
    c.Ops.StoreBounds();
    c.AnswerLine("Error Code:  0");
    c.Reply.AfterAnswer = [] {
        if (TRemoteMainView* main = RemoteMainView()) main->CloseMainWindow();
    };
}

// ---- The model-fitting tool ----------------------------------------------------------------------

// "splineopt" expression order mode n g1 .. gn [r1 r2]: the Splines page fitted to the
// expression over the grid (MHz), answered with the fitted spline.
void SplineOpt(TRemoteCommand& c) {
    TSplineRequest request;
    request.Expression = c.Word();
    int32_t n = 0;
    if (request.Expression.empty() || !c.Integer(request.Order) || (request.Order != 2 && request.Order != 3) ||
        !c.Integer(request.Mode) || request.Mode < 0 || request.Mode > 3 || !c.Integer(n) || n < 2 || n > 14)
        return c.Refuse(1);
    for (int32_t i = 0; i < n; ++i) {
        double g = 0;
        if (!c.Number(g)) return c.Refuse(1);
        request.GridMHz.push_back(g);
    }
    if (c.WordsLeft() > 0) {
        double r1 = 0, r2 = 0;
        const bool first = c.Number(r1);
        // A first limit that is no number leaves the fit unrestricted; a second one would end the
        // range at 0 MHz, a fit over no point at all, and is refused.
        if (!c.Number(r2)) return c.Refuse(1);
        if (first) request.RangeMHz = {r1, r2};
    }
    ProcessFitMessages();
    const TSplineResults results = OptimizeSpline(request);
    ProcessFitMessages();
    // A grid the fit cannot use (not ascending, no sweep point, a target that does not compile)
    // is the request's fault: the client learns it, not a spline that was never fitted.
    if (!SplineFitDone) return c.Refuse(1);
    c.Answer(SplineResultsText(results) + std::string(1, '\0'));
}

// "rms_distance" expression [f1 f2]: the RMS of the expression over the sweep (f1..f2 MHz).
void RmsDistance(TRemoteCommand& c) {
    const std::string expression = c.Word();
    if (expression.empty()) return c.Refuse(1);
    bool restricted = false;
    double f1 = 0, f2 = 0;
    if (c.WordsLeft() > 0) {
        if (!c.Number(f1) || !c.Number(f2)) return c.Refuse(1);
        restricted = true;
    }
    ProcessFitMessages();
    const double distance = GetRMSDistance(expression, restricted, f1, f2);
    c.Answer("rms_distance " + Format("%e ", {distance}) + std::string(1, '\0'));
}

// "zentrim" state: the electronic calibrator switched to a standard, named or by the
// calibrator's own number (0 SHORT, 1 OPEN, 2 LOAD, 3 THRU). The names mean what they say: "open"
// connects the OPEN.
void Zentrim(TRemoteCommand& c) {
    static const char* const Names[] = {"short", "open", "load", "thru"};
    const std::string word = c.Word();
    int32_t state = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (word == Names[i]) state = i;
    if (state < 0 && !TryStrToInt(word, state)) return c.Refuse(1);
    c.Ops.SetZentrimState(state);
}

// "download-zentrim-models": the calibrator's models into the kit.
void DownloadZentrimModels(TRemoteCommand& c) { c.Ops.DownloadZentrimModels(); }

const TRemoteCommandRow Table[] = {
    // word                    languages  code  handler
    {"hardware?",              OverTcp,   -1,   HardwareQuery},
    {"*idn?",                  OverTcp,   -1,   IdentityQuery},
    {"installation_folder?",   OverTcp,   -1,   FolderQuery},
    {"runscript",              OverTcp,   13,   RunScript},
    {"loadcal",                InBoth,     2,   LoadCal},
    {"loadcalkit",             InBoth,    29,   LoadCalKit},
    {"loadmastercal",          InBoth,     3,   LoadMasterCal},
    {"savecal",                InBoth,    28,   SaveCal},
    {"writes2p",               InBoth,     4,   WriteS2P},
    {"writes1p",               InBoth,     5,   WriteS1P},
    {"readsnp",                InBoth,    22,   ReadSnp},
    {"write-cust-expr",        OverTcp,   -1,   WriteCustomExpression},
    {"zentrim",                OverTcp,   -1,   Zentrim},
    {"download-zentrim-models", OverTcp,  -1,   DownloadZentrimModels},
    {"splineopt",              OverTcp,   -1,   SplineOpt},
    {"rms_distance",           OverTcp,   -1,   RmsDistance},
    {"stop",                   OverTcp,   -1,   StopSweepNow},
    {"range",                  InBoth,    -1,   Range},
    {"frame",                  InBoth,    -1,   Frame},
    {"setgrid",                OverTcp,   -1,   SetGrid},
    {"timeperpoint",           InBoth,    11,   TimePerPoint},
    {"settxpower",             InBoth,    17,   SetTXPower},
    {"sweep",                  InBoth,     1,   StartSweep},
    {"calsweep",               InBoth,    21,   CalSweep},
    {"caldir",                 InBoth,    20,   CalDir},
    {"sg",                     OverTcp,   -1,   SignalGenerator},
    {"sg_*",                   OverTcp,   -1,   SignalGenerator},
    {"autosetupaudio",         OverTcp,   -1,   AutoSetupAudio},
    {"exitquib",               InBoth,     0,   ExitQuib},
    {nullptr,                  NoWord,     6,   AddReadFileChar},
    {nullptr,                  NoWord,     7,   AddWriteFileChar},
    {nullptr,                  NoWord,     8,   SetStartFrequency},
    {nullptr,                  NoWord,     9,   SetStopFrequency},
    {nullptr,                  NoWord,    10,   SetPointCount},
    {nullptr,                  NoWord,    12,   SetSweepScale},
    {nullptr,                  NoWord,    14,   SetRFDDSFrequency},
    {nullptr,                  NoWord,    15,   SetLODDSFrequency},
    {nullptr,                  NoWord,    16,   SetSignalFrequency},
    {nullptr,                  NoWord,    18,   ContinuousSweep},
    {nullptr,                  NoWord,    19,   StopSweep},
    {nullptr,                  NoWord,    23,   LoadSpecFile},
    {nullptr,                  NoWord,    24,   StartSpecMeasurement},
    {nullptr,                  NoWord,    25,   ReadSpecResult},
    {nullptr,                  NoWord,    26,   LoadState},
    {nullptr,                  NoWord,    27,   SaveState},
    {nullptr,                  NoWord,   255,   Echo},
};

bool WordMatches(const char* pattern, const std::string& word) {
    const std::string_view p(pattern);
    if (!p.empty() && p.back() == '*') return word.starts_with(p.substr(0, p.size() - 1));
    return word == p;
}

}  // namespace

bool SweepFrequencyAccepted(double hz) {
    double checked = 0;
    return std::isfinite(hz) && hz > 0 && ReadAxisField(FloatToStr(hz), 0, true, checked);
}

// ---- The command being carried out ------------------------------------------------------------

TRemoteCommand::TRemoteCommand(TRemoteOperations& ops, TCommandSource source, std::string command, std::string rest,
                               uint32_t parameter)
    : Ops(ops), Source(source), Command(std::move(command)), Rest(std::move(rest)), Parameter(parameter) {}

std::string TRemoteCommand::Word() {
    std::string word;
    NextWord(Rest, word);
    return word;
}

std::string TRemoteCommand::ParameterWord() {
    if (Source != TCommandSource::Script) return Word();
    std::string word;
    TakeToken(Rest, word);
    return word;
}

bool TRemoteCommand::Integer(int32_t& n) { return TryStrToInt(Word(), n); }

bool TRemoteCommand::Number(double& x) { return TryStrToFloat(Word(), x); }

int32_t TRemoteCommand::WordsLeft() const {
    std::string rest = Rest, word;
    int32_t count = 0;
    for (NextWord(rest, word); !word.empty(); NextWord(rest, word)) ++count;
    return count;
}

std::string TRemoteCommand::TakeFileName(TNameArgument how) {
    if (how == TNameArgument::Word) return TakeNameWord(Rest);
    const std::string name = DecodeSpaces(RestOfLine(Rest));
    Rest.clear();
    return name;
}

void TRemoteCommand::KeepFileName(TNameSlot slot, const std::string& name) {
    (slot == TNameSlot::Read ? Scripting.RemoteReadFile : Scripting.RemoteWriteFile) = name;
    Ops.UpdateLabels();
}

bool TRemoteCommand::FileName(TNameArgument how, TNameSlot slot) {
    if (FromMessage()) return true;
    const std::string name = TakeFileName(how);
    if (name.empty()) return false;
    KeepFileName(slot, name);
    return true;
}

void TRemoteCommand::Refuse(int32_t status) {
    if (Source == TCommandSource::Tcp) Scripting.RemoteStatus = status;
    else Finish(status);
}

void TRemoteCommand::AnswerLine(const std::string& text) { Answer(text + Scripting.CommandTerminator); }

void TRemoteCommand::Answer(const std::string& bytes) {
    Reply.Answered = true;
    Reply.Answer += bytes;
}

// ---- The table ---------------------------------------------------------------------------------

std::span<const TRemoteCommandRow> RemoteCommandTable() { return Table; }

const TRemoteCommandRow* FindRemoteCommand(uint8_t language, const std::string& word) {
    for (const TRemoteCommandRow& row : Table)
        if (row.Word && (row.Languages & language) && WordMatches(row.Word, word)) return &row;
    return nullptr;
}

const TRemoteCommandRow* FindRemoteCommand(uint32_t code) {
    for (const TRemoteCommandRow& row : Table)
        if (row.Code >= 0 && uint32_t(row.Code) == code) return &row;
    return nullptr;
}

TRemoteReply RunTcpCommand(TRemoteOperations& ops, const std::string& line) {
    std::string rest = line, word;
    NextWord(rest, word);
    Scripting.RemoteStatus = 0;
    TRemoteCommand c(ops, TCommandSource::Tcp, word, rest);
    if (const TRemoteCommandRow* row = FindRemoteCommand(OverTcp, word)) row->Run(c);
    else c.Refuse(1);
    return std::move(c.Reply);
}

void RunScriptCommand(TRemoteOperations& ops, const std::string& line) {
    // A script reads its own words: in double quotes a word keeps its case.
    std::string rest = line, word;
    TakeToken(rest, word);
    TRemoteCommand c(ops, TCommandSource::Script, word, rest);
    if (const TRemoteCommandRow* row = FindRemoteCommand(InScripts, word)) row->Run(c);
    else c.Refuse(1);
}

void RunMessageCommand(TRemoteOperations& ops, uint32_t code, uint32_t parameter) {
    TRemoteCommand c(ops, TCommandSource::Message, "", "", parameter);
    if (const TRemoteCommandRow* row = FindRemoteCommand(code)) row->Run(c);
}

std::string HardwareAnswer() {
    std::string name;
    int32_t capability = 0;
    bool online = false;
    const int32_t type = App.InstrumentType;
    if (type >= 0) {
        // The USB device or, on the parallel port, its driver.
        online = Instrument.USBDeviceOpen || Instrument.LPTDriverReady;
        capability = 3 + (App.AuxAudioAvailable ? 4 : 0) + (HasAutoTestSet() ? 8 : 0);
        if (type == 0) name = "QUIB1";
        else if (type == 1 || type == 2) name = "QUIB2";
        else if (type == 3) name = "QUIB3";
        if (!name.empty() && App.AuxAudioAvailable) name += "E";
    } else if (type == -1) {
        capability = 3 + (HasAutoTestSet() ? 8 : 0);
        name = "QF6T VNA";
    } else if (IsInstrumentLibrary(type)) {
        online = DLLDeviceOnline();
        const TInstrumentDLLInfo& info = AnalyzerDLLInfo();
        capability = (info.HasReflection ? 1 : 0) + (info.HasTransmission ? 2 : 0) + (info.PairedReadings ? 4 : 0) +
                     (info.AutoDirection ? 8 : 0);
        name = Instrument.DLLDeviceName;
    }
    return std::string(online ? "online  " : "offline ") + IntToStr(capability) + " " + name;
}

}  // namespace quib
