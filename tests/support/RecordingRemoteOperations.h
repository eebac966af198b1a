// A stand-in for the script control window under the remote command table: it records every
// operation and window step a command asks for, one line each ("LoadCalibration(x.cal)"), and
// carries none of them out. Finish sets the status as the window's does and is recorded too, so
// a test sees both what a command did and whether it acknowledged.
#pragma once
#include "core/NumberFormat.h"
#include "scripting/remote/RemoteOperations.h"
#include "state/ScriptingState.h"

#include <string>
#include <vector>

namespace quib::test {

class TRecordingRemoteOperations : public TRemoteOperations {
public:
    std::vector<std::string> Calls;

    void Finish(int32_t status) override {
        Scripting.RemoteStatus = status;
        Record("Finish(" + IntToStr(status) + ")");
    }
    void UpdateLabels() override {}  // follows every kept file name; the name itself is checked
    void ShowStatus(const std::string& text) override { Record("ShowStatus(" + text + ")"); }
    void ShowRefusal(const std::string& why) override { Record("ShowRefusal(" + why + ")"); }
    void StoreBounds() override { Record("StoreBounds()"); }
    void ExitQUIB1Click() override { Record("ExitQUIB1Click()"); }
    void PostToCallback(uint32_t wParam, uint32_t lParam) override {
        Record("PostToCallback(" + IntToStr(int64_t(wParam)) + "," + IntToStr(int64_t(lParam)) + ")");
    }

    void AddReadFileChar(uint32_t code) override { Record("AddReadFileChar(" + IntToStr(int64_t(code)) + ")"); }
    void AddWriteFileChar(uint32_t code) override { Record("AddWriteFileChar(" + IntToStr(int64_t(code)) + ")"); }
    void SetStartFrequency(uint32_t f) override { Record("SetStartFrequency(" + IntToStr(int64_t(f)) + ")"); }
    void SetStopFrequency(uint32_t f) override { Record("SetStopFrequency(" + IntToStr(int64_t(f)) + ")"); }
    void SetRFDDSFrequency(uint32_t f) override { Record("SetRFDDSFrequency(" + IntToStr(int64_t(f)) + ")"); }
    void SetLODDSFrequency(uint32_t f) override { Record("SetLODDSFrequency(" + IntToStr(int64_t(f)) + ")"); }
    void SetSignalFrequency(uint32_t f) override { Record("SetSignalFrequency(" + IntToStr(int64_t(f)) + ")"); }
    void SetPointCount(int64_t n) override { Record("SetPointCount(" + IntToStr(n) + ")"); }
    void SetTXPower(int32_t level) override { Record("SetTXPower(" + IntToStr(level) + ")"); }
    void SetTimePerPoint(uint32_t us) override { Record("SetTimePerPoint(" + IntToStr(int64_t(us)) + ")"); }
    void SetSweepScale(uint32_t log) override { Record("SetSweepScale(" + IntToStr(int64_t(log)) + ")"); }
    void RunScriptFile() override { Record("RunScriptFile()"); }
    bool LoadCalibration(const std::string& fileName) override { return Record("LoadCalibration(" + fileName + ")"); }
    bool LoadCalKit(const std::string& fileName) override { return Record("LoadCalKit(" + fileName + ")"); }
    bool SetZentrimState(int32_t state) override { return Record("SetZentrimState(" + IntToStr(state) + ")"); }
    bool DownloadZentrimModels() override { return Record("DownloadZentrimModels()"); }
    bool SaveCalibration(const std::string& fileName, const std::string& comment) override {
        return Record("SaveCalibration(" + fileName + "," + comment + ")");
    }
    bool LoadMasterCalibration(const std::string& fileName) override {
        return Record("LoadMasterCalibration(" + fileName + ")");
    }
    bool ReadSnpFile(int32_t kind, int32_t target, const std::string& fileName) override {
        return Record("ReadSnpFile(" + IntToStr(kind) + "," + IntToStr(target) + "," + fileName + ")");
    }
    bool LoadState(const std::string& fileName, bool full) override {
        return Record("LoadState(" + fileName + "," + (full ? "full" : "normal") + ")");
    }
    void SaveState(const std::string& fileName) override { Record("SaveState(" + fileName + ")"); }
    void StopSweep(bool stopNow) override { Record(stopNow ? "StopSweep(now)" : "StopSweep(after)"); }
    void SetDirection(bool reverse) override { Record(reverse ? "SetDirection(reverse)" : "SetDirection(forward)"); }
    void StartCalSweep(int32_t step, bool interactive) override {
        Record("StartCalSweep(" + IntToStr(step) + (interactive ? ",interactive)" : ")"));
    }
    // The S-parameters named, in the order S21 S11 S12 S22.
    void StartSweep(bool s21, bool s11, bool s12, bool s22, bool continuous) override {
        std::string named;
        for (const auto& [on, name] : {std::pair{s21, "s21"}, {s11, "s11"}, {s12, "s12"}, {s22, "s22"}})
            if (on) named += std::string(named.empty() ? "" : " ") + name;
        Record("StartSweep(" + named + (continuous ? ",continuous)" : ")"));
    }
    bool WriteS2PList(const std::string& fileName) override { return Record("WriteS2PList(" + fileName + ")"); }
    bool WriteS1PList(const std::string& fileName, int32_t space) override {
        return Record("WriteS1PList(" + fileName + "," + IntToStr(space) + ")");
    }
    bool WriteCustomExpression(const std::string& expression, const std::string& fileName) override {
        return Record("WriteCustomExpression(" + expression + "," + fileName + ")");
    }
    bool LoadSpecFile(const std::string& fileName) override { return Record("LoadSpecFile(" + fileName + ")"); }
    void StartSpecMeasurement(bool s21, bool s11, bool s12, bool s22) override {
        std::string named;
        for (const auto& [on, name] : {std::pair{s21, "s21"}, {s11, "s11"}, {s12, "s12"}, {s22, "s22"}})
            if (on) named += std::string(named.empty() ? "" : " ") + name;
        Record("StartSpecMeasurement(" + named + ")");
    }
    void ReadSpecResult() override { Record("ReadSpecResult()"); }
    // Each segment as "start-stop/points", in Hz.
    void SetFrequencyGrid(int32_t gridType, const std::vector<TGridSegment>& segments) override {
        std::string text = "SetFrequencyGrid(" + IntToStr(gridType);
        for (const TGridSegment& s : segments)
            text += "," + FloatToStr(s.Start) + "-" + FloatToStr(s.Stop) + "/" + IntToStr(s.Points);
        Record(text + ")");
    }
    void SetNumPoints(int32_t n) override { Record("SetNumPoints(" + IntToStr(n) + ")"); }
    void SetAxisFrequency(int32_t field, double hz) override {
        Record("SetAxisFrequency(" + IntToStr(field) + "," + FloatToStr(hz) + ")");
    }

private:
    bool Record(const std::string& call) {
        Calls.push_back(call);
        return true;
    }
};

}  // namespace quib::test
