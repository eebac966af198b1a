// scripting/remote/FormRCCommands.cpp
// The two command languages: script lines and the TCP command lines. Both end in the operations
// of scripting/remote/FormRCOperations.cpp.
#include "scripting/remote/FormRC.h"

#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/Rounding.h"
#include "measure/gui/SweepSetupView.h"
#include "state/CoreState.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "measure/SweepControl.h"
#include "measure/SweepSettings.h"
#include "measure/SweepView.h"
#include "measure/gui/FormAx.h"
#include "platform/Dialogs.h"
#include "scripting/remote/RemoteMainView.h"
#include "scripting/remote/RemoteProtocol.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/ScriptingState.h"
#include "state/SweepState.h"

#include <QTcpSocket>

#include <algorithm>
#include <cmath>

namespace quib {

namespace {

int32_t CalStepOfWord(const std::string& word) {
    static const char* const Names[] = {"short", "open", "load", "crosstalk", "thru", "thrumatch"};
    for (int32_t i = 0; i < 6; ++i)
        if (word == Names[i]) return i;
    return -1;
}

// S-parameter words: "s11" and so on; the index is that of TFormRC::StartSweep's arguments.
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
    }
    return std::string(online ? "online  " : "offline ") + IntToStr(capability) + " " + name;
}

}  // namespace

// ---- Script lines -------------------------------------------------------------------------------

// Runs one recognised script line (its first word is not a comment). False for an unrecognised
// command or a missing argument: the caller fails the line with status 1.
bool TFormRC::RunScriptLine(std::string line) {
    std::string command, word;
    TakeToken(line, command);
    ++Scripting.ScriptLineIndex;
    auto readName = [this](const std::string& name, bool forWriting) {
        (forWriting ? Scripting.RemoteWriteFile : Scripting.RemoteReadFile) = DecodeSpaces(name);
        UpdateLabels();
    };
    if (command == "loadcal" || command == "loadcalkit" || command == "loadmastercal") {
        const std::string name = RestOfLine(line);
        if (name.empty()) return false;
        readName(name, false);
        if (command == "loadcal") LoadCalibration(Scripting.RemoteReadFile);
        else if (command == "loadcalkit") LoadCalKit(Scripting.RemoteReadFile);
        else LoadMasterCalibration(Scripting.RemoteReadFile);
        return true;
    }
    if (command == "savecal") {
        word = TakeNameWord(line);
        if (word.empty()) return false;
        readName(word, true);
        SaveCalibration(Scripting.RemoteWriteFile, RestOfLine(line));
        return true;
    }
    if (command == "writes2p") {
        const std::string name = RestOfLine(line);
        if (name.empty()) return false;
        readName(name, true);
        WriteS2PList(Scripting.RemoteWriteFile);
        return true;
    }
    if (command == "exitquib") {
        ExitQUIB1Click();
        return true;
    }
    if (command == "sweep") {
        if (SweepButtonIsDown()) {
            Finish(2);
            return true;
        }
        bool s[4] = {};
        bool any = false;
        for (int n = 0; n < 4; ++n) {
            TakeToken(line, word);
            if (word.empty()) break;
            const int32_t k = SParameterIndex(word);
            if (k < 0) return false;
            s[k] = any = true;
        }
        if (!any) return false;
        StartSweep(s[0], s[1], s[2], s[3], false);
        return true;
    }
    if (command == "calsweep") {
        TakeToken(line, word);
        const int32_t step = CalStepOfWord(word);
        if (step < 0) return false;
        TakeToken(line, word);
        if (!word.empty() && word != "nv") return false;
        StartCalSweep(step, word.empty());
        return true;
    }
    // The rest shares its argument rules with the TCP commands.
    bool answered = false;
    return RunGeneralCommand(command, line, answered);
}

// Commands both languages know with the same arguments. Sets the status and posts WM_USER+1
// (through the operations); False when Command is none of them or an argument is missing.
bool TFormRC::RunGeneralCommand(const std::string& command, std::string& rest, bool& answered) {
    std::string word, second;
    double a = 0, b = 0;
    int32_t n = 0;
    if (command == "range") {
        NextWord(rest, word);
        NextWord(rest, second);
        const double factor = FreqUnitFactors[std::clamp(Core.fUnit, 0, 3)];
        if (!TryStrToFloat(word, a)) {
            Finish(1);
            return true;
        }
        const bool stopIsNumber = TryStrToFloat(second, b);
        if (!SweepFrequencyAccepted(a) || (stopIsNumber && !SweepFrequencyAccepted(b))) {
            ShowRefusal(SweepFrequencyRefusal);
            Finish(1);
            return true;
        }
        if (FormAx) FormAx->SetAxisField(1, FloatToStr(a / factor));
        if (!stopIsNumber) {
            Finish(1);
            return true;
        }
        if (FormAx) FormAx->SetAxisField(2, FloatToStr(b / factor));
        Finish(0);
        return true;
    }
    if (command == "frame") {
        NextWord(rest, word);
        NextWord(rest, second);
        if (!TryStrToInt(word, n)) {
            Finish(1);
            return true;
        }
        std::string refusal;
        if (!CheckPointCountText(IntToStr(n), n, refusal)) {
            ShowRefusal(refusal);
            Finish(1);
            return true;
        }
        SetNumPointsThroughDialogs(n);
        if (second != "lin" && second != "log") {
            Finish(1);
            return true;
        }
        SetSweepScale(second == "log" ? 1 : 0);
        return true;
    }
    if (command == "timeperpoint") {
        NextWord(rest, word);
        if (!TryStrToFloat(word, a) || !(a >= 0) || a > 4e6) {
            Finish(1);
            return true;
        }
        SetTimePerPoint(uint32_t(std::lround(a * 1000)));
        return true;
    }
    if (command == "settxpower") {
        NextWord(rest, word);
        if (!TryStrToInt(word, n)) {
            Finish(1);
            return true;
        }
        n = std::clamp(n, 0, 0x3FFF);
        SetTXPower(n);
        ShowStatus("TX Power = " + IntToHex(uint32_t(n), 4) + " hex");
        return true;
    }
    if (command == "caldir") {
        NextWord(rest, word);
        if (word != "forward" && word != "reverse") {
            Finish(1);
            return true;
        }
        SetDirection(word == "reverse");
        return true;
    }
    if (command == "writes1p") {
        // The file name is optional: one word is the parameter word alone.
        std::string probe = rest, first;
        NextWord(probe, first);
        NextWord(probe, second);
        const std::string name = second.empty() ? std::string() : TakeNameWord(rest);
        NextWord(rest, word);
        const int32_t space = SpaceOfWord(word);
        if (space < 0) {
            Finish(1);
            return true;
        }
        if (!name.empty()) {
            Scripting.RemoteWriteFile = name;
            UpdateLabels();
        }
        WriteS1PList(Scripting.RemoteWriteFile, space);
        return true;
    }
    if (command == "readsnp") {
        const std::string name = TakeNameWord(rest);
        std::string third;
        NextWord(rest, second);
        NextWord(rest, third);
        int32_t kind = 0, target = 0;
        if (name.empty() || !TryStrToInt(second, kind) || !TryStrToInt(third, target)) {
            Finish(1);
            return true;
        }
        Scripting.RemoteReadFile = name;
        UpdateLabels();
        ReadSnpFile(kind, target, name);
        return true;
    }
    (void)answered;
    return false;
}

// ---- TCP command lines ---------------------------------------------------------------------------

void TFormRC::ExecuteCommand(const std::string& line, bool& answered, QTcpSocket* socket) {
    // The client waits for this command's answer: a box of what it runs must not hold it.
    const TDivertedPrompts unattended([this](const TPrompt& prompt) { ShowPromptWithoutWindow(prompt); });
    answered = false;
    std::string rest = line, command, word;
    NextWord(rest, command);
    Scripting.RemoteStatus = 0;
    auto answer = [&](const std::string& text) {
        answered = true;
        if (socket) socket->write(text.data(), qint64(text.size()));
    };
    const std::string terminator(1, Scripting.CommandTerminator);

    auto takeName = [&rest]() { return TakeNameWord(rest); };

    if (command == "hardware?") {
        answer(HardwareAnswer() + terminator);
    } else if (command == "*idn?") {
        answer("QX7MRL QUIB " + GetFileVersionText("", "%d.%d.%d.%d") + terminator);
    } else if (command == "installation_folder?") {
        answer(ProgramFolder() + terminator);
    } else if (command == "runscript") {
        const std::string name = takeName();
        if (name.empty()) {
            Scripting.RemoteStatus = 1;
            return;
        }
        Scripting.RemoteReadFile = name;
        UpdateLabels();
        Scripting.ScriptRunning = true;
        RunScriptFile();
    } else if (command == "loadcal" || command == "loadmastercal" || command == "loadcalkit") {
        const std::string name = DecodeSpaces(RestOfLine(rest));
        if (name.empty()) {
            Scripting.RemoteStatus = 1;
            return;
        }
        Scripting.RemoteReadFile = name;
        UpdateLabels();
        if (command == "loadcal") LoadCalibration(name);
        else if (command == "loadcalkit") LoadCalKit(name);
        else LoadMasterCalibration(name);
    } else if (command == "savecal") {
        const std::string name = takeName();
        if (name.empty()) {
            Scripting.RemoteStatus = 1;
            return;
        }
        Scripting.RemoteWriteFile = name;
        UpdateLabels();
        SaveCalibration(name, RestOfLine(rest));
    } else if (command == "writes2p") {
        const std::string name = DecodeSpaces(RestOfLine(rest));
        if (name.empty()) {
            Scripting.RemoteStatus = 1;
            return;
        }
        Scripting.RemoteWriteFile = name;
        UpdateLabels();
        WriteS2PList(name);
    } else if (command == "stop") {
        if (TSweepView* view = SweepView()) view->SetSweepButtonDown(false);
        SpeedButtonSweepClick();
    } else if (command == "setgrid") {
        NextWord(rest, word);
        const int32_t type = word == "lin" ? 1 : word == "log" ? 2 : word == "list" ? 3 : 0;
        if (type == 0) {
            Scripting.RemoteStatus = 1;
            return;
        }
        std::vector<TGridSegment> segments;
        while (!IsBlank(rest)) {
            std::string start, stop, points;
            NextWord(rest, start);
            NextWord(rest, stop);
            NextWord(rest, points);
            TGridSegment s;
            if (!TryStrToFloat(start, s.Start) || !TryStrToFloat(stop, s.Stop) || !TryStrToInt(points, s.Points)) {
                Scripting.RemoteStatus = 3;
                return;
            }
            if (!SweepFrequencyAccepted(s.Start) || !SweepFrequencyAccepted(s.Stop)) {
                ShowRefusal(SweepFrequencyRefusal);
                Scripting.RemoteStatus = 3;
                return;
            }
            if (s.Points < 2) {
                Scripting.RemoteStatus = 2;
                return;
            }
            segments.push_back(s);
        }
        // A list longer than the instrument takes is refused like a bad count.
        int64_t total = 0;
        for (const TGridSegment& s : segments) total += s.Points;
        if (total > GetMaxDataPoints()) {
            Scripting.RemoteStatus = 2;
            return;
        }
        SetFrequencyGrid(type, segments);
    } else if (command == "sweep") {
        if (SweepButtonIsDown()) {
            Scripting.RemoteStatus = 2;
            return;
        }
        bool s[4] = {};
        bool any = false;
        for (int n = 0; n < 4; ++n) {
            NextWord(rest, word);
            if (word.empty()) break;
            const int32_t k = SParameterIndex(word);
            if (k < 0) {
                Scripting.RemoteStatus = 1;
                return;
            }
            s[k] = any = true;
        }
        if (!any) {
            Scripting.RemoteStatus = 1;
            return;
        }
        StartSweep(s[0], s[1], s[2], s[3], false);
    } else if (command == "calsweep") {
        NextWord(rest, word);
        const int32_t step = CalStepOfWord(word);
        if (step < 0) {
            Scripting.RemoteStatus = 1;
            return;
        }
        StartCalSweep(step, false);
    } else if (command.rfind("sg", 0) == 0 && (command == "sg" || command.rfind("sg_", 0) == 0)) {
        // The generator exists on the USB models 2 and 3 with the device open.
        NextWord(rest, word);
        if (App.InstrumentType != 2 && App.InstrumentType != 3) Scripting.RemoteStatus = 1;
        else if (App.ControlMode != 2) Scripting.RemoteStatus = 2;
        else if (!Instrument.USBDeviceOpen) Scripting.RemoteStatus = 3;
        else if (TRemoteMainView* main = RemoteMainView()) Scripting.RemoteStatus = main->SignalGeneratorCommand(command, word);
        else Scripting.RemoteStatus = 4;
    } else if (command == "autosetupaudio") {
        NextWord(rest, word);
        int32_t n = 0;
        if (!TryStrToInt(word, n)) {
            Scripting.RemoteStatus = 10;
            return;
        }
        TRemoteMainView* main = RemoteMainView();
        Scripting.RemoteStatus = main ? main->ApplySetupFromScript(n) : 1;
        ShowStatus("AutoSetupAudio " + IntToStr(n));
    } else if (command == "settxpower" && App.InstrumentType < 1) {
        Scripting.RemoteStatus = 1;
    } else if (command == "write-cust-expr") {
        NextWord(rest, word);
        WriteCustomExpression(LowerCaseAscii(word), RestOfLine(rest));
    } else if (command == "exitquib") {
        // The client has its status before the program, and the connection with it, ends.
        StoreBounds();
        answer("Error Code:  0" + terminator);
        if (socket) socket->flush();
        if (TRemoteMainView* main = RemoteMainView()) main->CloseMainWindow();
    } else if (!RunGeneralCommand(command, rest, answered)) {
        Scripting.RemoteStatus = 1;
    }
}

}  // namespace quib
