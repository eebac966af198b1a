// What the remote command table (scripting/remote/RemoteCommands.h) needs of the script control
// window: the operations every remote command ends in, and the few steps only the window can take
// (its labels, status bar, log, message heartbeat and callback socket). The window implements it;
// tests give the table a recording stand-in instead.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

class TRemoteOperations {
public:
    virtual ~TRemoteOperations() = default;

    // ---- The window's own steps -----------------------------------------------------------
    // Scripting.RemoteStatus := Status, then WM_USER+1 to the window: the acknowledgement of a
    // window-message client and a script's next line.
    virtual void Finish(int32_t status) = 0;
    // The labels of RemoteReadFile, RemoteWriteFile and ScriptFileName shown again.
    virtual void UpdateLabels() = 0;
    // A text in the status bars of the script window and the main window.
    virtual void ShowStatus(const std::string& text) = 0;
    // Why an argument was refused, in the status bars and the log: a client gets only the status.
    virtual void ShowRefusal(const std::string& why) = 0;
    // The window's place and size into the settings.
    virtual void StoreBounds() = 0;
    // Ends the program as "Exit QUIB" does, with the closing notice to a callback client.
    virtual void ExitQUIB1Click() = 0;
    // A message to the window-message client's callback socket.
    virtual void PostToCallback(uint32_t wParam, uint32_t lParam) = 0;

    // ---- The operations: each sets the status and posts WM_USER+1, unless it starts a
    // measurement (whose end reports) or says otherwise -------------------------------------
    virtual void AddReadFileChar(uint32_t code) = 0;
    virtual void AddWriteFileChar(uint32_t code) = 0;
    virtual void SetStartFrequency(uint32_t f) = 0;
    virtual void SetStopFrequency(uint32_t f) = 0;
    virtual void SetRFDDSFrequency(uint32_t f) = 0;
    virtual void SetLODDSFrequency(uint32_t f) = 0;
    virtual void SetSignalFrequency(uint32_t f) = 0;
    virtual void SetPointCount(int64_t n) = 0;
    virtual void SetTXPower(int32_t level) = 0;
    virtual void SetTimePerPoint(uint32_t us) = 0;
    virtual void SetSweepScale(uint32_t log) = 0;
    virtual void RunScriptFile() = 0;
    virtual bool LoadCalibration(const std::string& fileName) = 0;
    virtual bool LoadCalKit(const std::string& fileName) = 0;
    virtual bool SaveCalibration(const std::string& fileName, const std::string& comment) = 0;
    virtual bool LoadMasterCalibration(const std::string& fileName) = 0;
    virtual bool ReadSnpFile(int32_t kind, int32_t target, const std::string& fileName) = 0;
    virtual bool LoadState(const std::string& fileName, bool full) = 0;
    virtual void SaveState(const std::string& fileName) = 0;
    virtual void StopSweep(bool stopNow) = 0;
    virtual void SetDirection(bool reverse) = 0;
    virtual void StartCalSweep(int32_t step, bool interactive) = 0;
    virtual void StartSweep(bool s21, bool s11, bool s12, bool s22, bool continuous) = 0;
    virtual bool WriteS2PList(const std::string& fileName) = 0;
    virtual bool WriteS1PList(const std::string& fileName, int32_t space) = 0;
    // "write-cust-expr": the expression as custom trace 6 shown by trace 6, its values written
    // to the file: status 0, 2 no expression, 3 not compiled, 4 no file, 5 not written.
    virtual bool WriteCustomExpression(const std::string& expression, const std::string& fileName) = 0;
    // The specification tester: the file loaded into it (status 0; 1 when it cannot be read or its
    // table does not compile); one measurement of the S-parameters named, which the tester
    // answers once it is evaluated (status 8; 1 when nothing was measured); its verdict (status 0
    // PASS, 1 FAIL, 2 none yet).
    virtual bool LoadSpecFile(const std::string& fileName) = 0;
    // The electronic calibrator's library loaded afresh; with a calibrator attached, State (0
    // SHORT, 1 OPEN, 2 LOAD, 3 THRU) switched: status 0 when it switched, 1 otherwise.
    virtual bool SetZentrimState(int32_t state) = 0;
    // The calibrator's models downloaded into the kit: status 0 when the download succeeded.
    virtual bool DownloadZentrimModels() = 0;
    virtual void StartSpecMeasurement(bool s21, bool s11, bool s12, bool s22) = 0;
    virtual void ReadSpecResult() = 0;
    struct TGridSegment {
        double Start = 0, Stop = 0;
        int32_t Points = 0;
    };
    // Sets no status and posts nothing.
    virtual void SetFrequencyGrid(int32_t gridType, const std::vector<TGridSegment>& segments) = 0;

    // ---- Steps of the sweep set-up that post nothing ----------------------------------------
    // The point count through the sweep dialogs (not clamped; the caller checked it).
    virtual void SetNumPoints(int32_t n) = 0;
    // Hz in the display unit into the start (1) or stop (2) field of the frequency-axis dialog,
    // whose change handler applies it.
    virtual void SetAxisFrequency(int32_t field, double hz) = 0;
};

// A frequency a remote client may give a sweep: a number above 0 Hz that the frequency-axis
// dialog takes (no negative, zero or endless frequencies are swept or written to a file).
bool SweepFrequencyAccepted(double hz);
inline constexpr const char* SweepFrequencyRefusal = "Refused: sweep frequencies must be above 0 Hz and at most 1e12 Hz";

}  // namespace quib
