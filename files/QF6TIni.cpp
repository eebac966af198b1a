// files/QF6TIni.cpp
#include "files/QF6TIni.h"

#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

namespace quib {

namespace {

std::string QF6TIniPath(const std::string& fileName) {
    return fileName.empty() ? ProgramFolder() + QF6TIniName : fileName;
}

}  // namespace

void QF6TIniKeys(TSettingsIO& io) {
    TInstrumentState& q = Instrument;
    bool complete = true;
    // The keys without which the hardware cannot be set up at all.
    bool hardwareComplete = true;
    const auto required = [&](bool found, bool hardware = false) {
        if (io.Reading() && !found) {
            complete = false;
            if (hardware) hardwareComplete = false;
        }
        return found;
    };
    const auto byteKey = [&](const char* key, uint8_t& value) {
        int32_t v = value;
        const bool found = io.Int(key, v) && v >= 0 && v <= 255;
        if (found) value = static_cast<uint8_t>(v);
        return found;
    };

    required(io.Int("Interface=", q.QF6TInterface));
    std::string lpt = IntToHex(static_cast<uint32_t>(q.QF6TLPTAdress), 3);
    int32_t address = 0;
    if (required(io.Text("LPTAdress=", lpt) && TryTextToInt(lpt, 0, address), true)) q.QF6TLPTAdress = address;
    required(io.Exp("Clock=", q.QF6TClock));
    required(io.Int("ThruDetF=", q.QF6TThruDetector[0]));
    required(io.Int("ThruDetB=", q.QF6TThruDetector[1]));
    required(io.Flag("S-Par-Testbox=", q.QF6TTestbox), true);
    required(io.Flag("S-Box-Polarity=", q.QF6TSBoxPolarity), true);
    required(io.Int("S-Box-Delay=", q.QF6TSBoxDelay));
    // Automatic switching needs a test box.
    bool testBoxAuto = io.Reading() ? false : q.QF6TTestBoxAuto;
    required(io.Flag("qf6t_TestBoxAuto=", testBoxAuto), true);
    if (io.Reading()) q.QF6TTestBoxAuto = testBoxAuto && q.QF6TTestbox;
    required(io.Flag("qf6t_RFIV=", q.QF6TRFIVMode), true);
    required(io.Int("qf6t_SwitchNum=", q.QF6TSwitchNum));
    required(io.Int("OpMode=", q.QF6TOpMode));
    required(io.Int("Average=", q.QF6TAverage));
    required(byteKey("ADC_Rate=", q.QF6TADCRate), true);
    required(io.Int("DUT_Settling=", q.QF6TDUTSettling));
    required(io.Int("qf6t_FFT=", q.QF6TFFT));
    required(io.Int("harmonic=", q.QF6THarmonic));
    required(io.Real("fScale=", Sweep.fScale));
    required(io.Real("fOffset=", Sweep.fOffset));
    required(byteKey("ExpADCs=", q.ExpADCs), true);
    required(io.Real("VNA_MinTime=", q.QF6TMinTime));
    // Only a plain name of the program folder.
    std::string masterCal = Calibration.MasterCalFileNames[1];
    if (required(io.Text("MasterCalFile=", masterCal) && IsBareFileName(masterCal))) Calibration.MasterCalFileNames[1] = masterCal;
    required(io.Int("AltSwitch=", q.QF6TAltSwitch));
    io.Int("Atten=", q.QF6TAtten);

    if (!io.Reading()) return;
    Files.InstrumentIniComplete = complete;
    if (!hardwareComplete) App.InstrumentSettingsValid = false;
}

std::string FormatQF6TIni() {
    TSettingsWriter writer;
    QF6TIniKeys(writer);
    return writer.Bytes();
}

bool WriteQF6TIni(const std::string& fileName, std::string* error) {
    if (Core.DebugLevel >= 6) WriteDebugLog("Writing File QF6T.ini");
    return WriteFileAtomically(QF6TIniPath(fileName), FormatQF6TIni(), error);
}

bool ReadQF6TIni(const std::string& fileName) {
    Files.InstrumentIniComplete = false;
    if (!OpenTextFile(SettingsTextFile, QF6TIniPath(fileName))) {
        App.InstrumentSettingsValid = false;
        return false;
    }
    TSettingsReader reader(SettingsTextFile);
    QF6TIniKeys(reader);
    SettingsTextFile.Close();
    return true;
}

}  // namespace quib
