/*
 * Checks that the instrument's settings survive being written and read, and that damaged or
 * unusual lines are handled by fixed rules. FormatInstrumentIni turns the shared program state
 * into text, the tests change single lines of it, and ReadInstrumentIni puts the result back into
 * the same state. The effects are then looked up in App, Core, Sweep, Instrument, Calibration and
 * Files, where Files.InstrumentIniComplete tells whether the required keys were found with usable
 * values. As reading changes shared state, repeated reads need a reset or a prepared state between
 * them. A last test covers the search for a slider position by its value.
 */
#include "files/InstrumentIni.h"

#include "core/ProgramFolder.h"
#include "measure/SignalGenerator.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "tests/files/SettingsFixtures.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TestDialogs.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace quib {
namespace {

using namespace quib::test;

// The keys whose absence makes the file incomplete; "BufferSize=" is read from the line
// "NormBufferSize=".
const std::set<std::string> RequiredKeys{
    "QUIB=", "QUIB_Mode=", "MixerOn=", "SelectIsMute=", "CaptureDelay=", "NoRef=", "ControlMode=", "RF_off=",
    "ControlS11S21=", "LPTAdress=", "DDS1Type=", "DDS1Clock=", "DDS1Mult=", "DDS1Freq=", "DDS1FU=", "DDS1XOut=",
    "DDS2Type=", "DDS2Clock=", "DDS2Mult=", "DDS2Freq=", "DDS2FU=", "DDS2XOut=", "DDSAutoMult=", "DDSPreMultN=",
    "DDS_RF_A=", "DDS_RF_B=", "DDS_RF_C=", "DDS_LO_A=", "DDS_LO_B=", "DDS_LO_C=", "SoundDevice=", "QUIB_SampleRate=",
    "SA_SampleRate=", "FrameRateFactor=", "SampleRateCalibrated=", "Resolution=", "RecSource=", "RecDest=",
    "RecLevelLeft=", "RecLevelRight=", "CoreLevel=", "CoreAuxLevel=", "NormBufferSize=", "QUIB_SamplesPerPeriod=",
    "SA_SamplesPerPeriod=", "Presamples=", "Postsamples=", "QUIB_MillisecsPerPoint=", "SA_MillisecsPerPoint=",
    "AudioDelay=", "DeadZone=", "LeftChannel=", "PhaseCalInt=", "Delta=", "LOInjection=", "RestartOnNosync=",
    "StopOnNosync=", "StopOnOvld=", "TestSetAvailable=", "ControlTestSet=", "TestSetAuto=", "TestSetDelay=",
    "DLL_MasterCal=", "QUIB_MasterCal=", "QUEB_MasterCal=", "QUIV_MasterCal=", "SA_MasterCal=", "QUIB_NPoints=",
    "SA_NPoints=", "SA_Offset_dB=", "SA_F_Offset=", "Debug=", "AuxLeftChannel=", "AuxAudioAvailable=",
    "AuxSoundDevice=", "AuxResolution=", "AuxRecSource=", "AuxRecDest=", "AuxRecLevelLeft=", "AuxRecLevelRight=",
    "AuxSelectIsMute=", "USB_EnergyMode=", "USB_MinTimermult="};

// The whole text is compared with a stored file, so a change of key order or number format shows
// up here first. The checks that follow name a few lines directly and so point at the key
// concerned.
TEST(InstrumentIni, InitialStateGivesTheGoldenFile) {
    const std::string text = FormatInstrumentIni();
    ExpectGolden(text, "golden-QUIB.ini");
    // KeyOfLine takes the key out of each listed line, so this loop proves that the key is present
    // and has a line, not that its value is the listed one.
    for (const char* line : {"QUIB=3", "DDS1Type=AD9951", "DDS1Clock=3.59000000000000E+007",
                             "MaxTX_Power=-1.70000000000000E+0001", "LPTAdress=378", "SoundDevice=USB Audio CODEC ",
                             "AuxSoundDevice=USB Audio CODEC  (2)", "USB_MinTimermult=30", "Firmware=0 0"})
        EXPECT_NE(LineOf(text, KeyOfLine(line)), "") << line;
    // Two number forms are in use: this one has a three-digit exponent and no leading blank, the
    // next has a blank before the number and a four-digit exponent. 6.25E-0002 is a buffer length
    // of 0.0625 s.
    EXPECT_EQ(LineOf(text, "DDS1Clock="), "DDS1Clock=3.59000000000000E+007");
    EXPECT_EQ(LineOf(text, "NormBufferSize="), "NormBufferSize= 6.25000000000000E-0002");
}

TEST(InstrumentIni, EveryKeyIsReadBackInItsForm) {
    // Kept: the instrument (another one reads other keys), the lines that are written only or
    // always alike, the DDS types and the port address (no number), the unit factors (the
    // frequencies are stored in them), the rates that the buffer length is derived from, and the
    // count of listed libraries (it follows from the names that come after it).
    const std::set<std::string> keep{"QUIB=", "DLL_ID=", "VD_count=", "DDS1Type=", "DDS2Type=", "LPTAdress=", "DDS1FU=",
                                     "DDS2FU=", "QUIB_SampleRate=", "SA_SampleRate=", "AudioBuffers=",
                                     "QUIB_SamplesPerPeriod=", "SA_SamplesPerPeriod=", "DeltaF=", "AuxAudio=",
                                     "USB_MinTimermult=", "Firmware="};
    // Every value outside the keep list is changed before reading. A key that is written but not
    // read would then come out with its old value in the second text and fail the comparison.
    const std::string other = WithOtherValues(FormatInstrumentIni(), keep);
    ASSERT_TRUE(ReadInstrumentIni(SettingsFileOf(other)));
    // The changed values must still be acceptable ones, as a refused value would make the file
    // incomplete.
    EXPECT_TRUE(Files.InstrumentIniComplete);
    ExpectSameLines(FormatInstrumentIni(), other);
}

TEST(InstrumentIni, EachRequiredKeyDecidesCompleteness) {
    // The text is made once, before the first read, so that each round removes one line from the
    // same complete file.
    const std::string full = FormatInstrumentIni();
    // The untouched file must count as complete; otherwise the rounds below could not show what a
    // single missing key does.
    ASSERT_TRUE(ReadInstrumentIni(SettingsFileOf(full)));
    EXPECT_TRUE(Files.InstrumentIniComplete);
    const std::vector<std::string> lines = SettingsLines(full);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string key = KeyOfLine(lines[i]);
        // A key inside a later key ("SoundDevice=" in "AuxSoundDevice=") is found in that line.
        bool foundElsewhere = false;
        // The search is for the key anywhere within a later key, not for equal keys, since that is
        // how "SoundDevice=" is met in "AuxSoundDevice=".
        for (size_t j = i + 1; j < lines.size(); ++j) foundElsewhere |= KeyOfLine(lines[j]).find(key) != std::string::npos;
        // Reading leaves its results in the shared state, so without the reset a value from the
        // round before could hide the missing key.
        test::ResetProgramState();
        ASSERT_TRUE(ReadInstrumentIni(SettingsFileOf(WithLine(full, key, ""))));
        // The file stays complete in two cases: the removed key is not required, or a later line
        // still supplies it. A key newly added to the file therefore has to be entered in
        // RequiredKeys if its absence is to count.
        EXPECT_EQ(Files.InstrumentIniComplete, !RequiredKeys.count(key) || foundElsewhere) << key;
    }
}

TEST(InstrumentIni, ReadingRules) {
    const std::string full = FormatInstrumentIni();
    const std::string library = ProgramFolder() + "dll_devices/vna.so";
    // The libraries as the folder scan found them before the settings are read.
    const auto scanned = [library] {
        // Two libraries are needed, with the wanted one second, so that a reader which took the
        // first entry regardless would be noticed.
        T_VD_Devices other, vna;
        other.FileName = ProgramFolder() + "dll_devices/other.so";
        vna.FileName = library;
        Instrument.DLLDevices = {other, vna};
    };
    // The library the settings name is not among them: the user is told.
    TTestDialogs dialogs;
    // The text must match what the reader shows for the case with the folder in the library's
    // name. The dialogs object has to live until the cases have run at the end of the test.
    dialogs.AnswerMessage("Module \"../dll_devices/vna.so\" does not exist. Switching to QUIB mode", IDOK);
    // A case has four parts: what it shows, a change to the settings text, a preparation of the
    // program state before reading, and the checks after it. Values set in the preparation differ
    // from the expected ones where the case must prove that reading replaced them.
    const std::vector<TReadingCase> cases = {
        {"an instrument number below the libraries' first is the first library",
         [](const std::string& t) { return WithLine(t, "QUIB=", "QUIB=-5"); }, [] {}, [] { EXPECT_EQ(App.InstrumentType, -2); }},
        {"an instrument library of the library folder, by its place in the list",
         [](const std::string& t) { return WithLine(t, "QUIB=", "QUIB=vna.so"); }, scanned,
         [library] {
             // The first library has number -2 and the numbers go down from there, so the second
             // entry of the list is -3.
             EXPECT_EQ(App.InstrumentType, -3);
             EXPECT_EQ(Instrument.DLLDevicePath, library);
         }},
        {"a library that is missing, or named with a folder, leaves the built-in analyzer",
         [](const std::string& t) { return WithLine(t, "QUIB=", "QUIB=../dll_devices/vna.so"); },
         [scanned] { scanned(); App.InstrumentType = 1; },
         [] { EXPECT_EQ(App.InstrumentType, 3); EXPECT_EQ(Instrument.DLLDevicePath, ""); }},
        {"the libraries on the instrument list, by plain file names only",
         [](const std::string& t) {
             // One line is replaced by four, the count and three names. The name with a folder in
             // it is dropped and the others keep their order, so the list has two entries although
             // the count says 3.
             return WithLine(t, "VD_count=", "VD_count=3\r\nVD0_activated=a.so\r\nVD1_activated=../b.so\r\nVD2_activated=c.so");
         },
         [] {}, [] { EXPECT_EQ(Instrument.ListedDLLNames, (std::vector<std::string>{"a.so", "c.so"})); }},
        {"the second family without its files becomes the first model",
         [](const std::string& t) { return WithLine(t, "QUIB=", "QUIB=-1"); }, [] {},
         [] { EXPECT_EQ(App.InstrumentType, 0); EXPECT_FALSE(Files.InstrumentIniComplete); }},
        {"the second family with its files",
         [](const std::string& t) { return WithLine(t, "QUIB=", "QUIB=-1"); }, [] { App.SecondFamilyOption = true; },
         [] { EXPECT_EQ(App.InstrumentType, -1); EXPECT_TRUE(Files.InstrumentIniComplete); }},
        {"an instrument chosen from the menu stands once",
         [](const std::string& t) { return WithLine(t, "QUIB=", "QUIB=2"); },
         [] { App.InstrumentType = 1; App.KeepInstrumentOnce = true; },
         [] { EXPECT_EQ(App.InstrumentType, 1); EXPECT_FALSE(App.KeepInstrumentOnce); }},
        {"the first model has no USB",
         [](const std::string& t) { return WithLine(t, "QUIB=", "QUIB=0"); }, [] {}, [] { EXPECT_EQ(App.ControlMode, 1); }},
        {"a stored frequency counts in its unit",
         [](const std::string& t) { return WithLine(WithLine(t, "DDS1Freq=", "DDS1Freq=1.00000000000000E+003"), "DDS1FU=", "DDS1FU=1000"); },
         [] {}, [] { EXPECT_EQ(Core.DDS1Freq, 1e6); EXPECT_EQ(Core.DDS1FU, 1000); }},
        {"a missing plan coefficient is the plain plan's",
         [](const std::string& t) { return WithLine(t, "DDS_LO_C=", ""); }, [] { Core.OffsetPlan[2] = 5; },
         [] { EXPECT_EQ(Core.OffsetPlan[2], 1); EXPECT_FALSE(Files.InstrumentIniComplete); }},
        {"the analyzer modes take their own rate",
         [](const std::string& t) { return WithLine(WithLine(t, "QUIB_SampleRate=", "QUIB_SampleRate=44100"), "SA_SampleRate=", "SA_SampleRate=96000"); },
         [] {},
         [] {
             // The mode is left as it was, so the rate must come from "QUIB_SampleRate=" and not
             // from the 96000 that stands under "SA_SampleRate=".
             EXPECT_EQ(App.NominalSampleRate, 44100);
             EXPECT_EQ(App.SampleRate, 44100);
             // 0.0625 s at 44100 Hz: 2756 frames, cut to a multiple of 8.
             EXPECT_EQ(App.CaptureBufferSamples, 2752);
         }},
        {"the spectrum analyzer takes its own rate, factor, samples and time",
         [](const std::string& t) {
             // The mode number carries two values: 515 is 2 * 256 + 3, which gives operation mode
             // 3 and sub-mode 2 in the checks.
             std::string s = WithLine(t, "QUIB_Mode=", "QUIB_Mode=515");
             s = WithLine(s, "SA_SampleRate=", "SA_SampleRate=96000");
             s = WithLine(s, "FrameRateFactor=", "FrameRateFactor=1.00010000000000E+000");
             s = WithLine(s, "SA_SamplesPerPeriod=", "SA_SamplesPerPeriod=8");
             return WithLine(s, "SA_MillisecsPerPoint=", "SA_MillisecsPerPoint=3");
         },
         [] {},
         [] {
             EXPECT_EQ(App.OperationMode, 3);
             EXPECT_EQ(App.SASubMode, 2);
             // The nominal rate stays as stored; the correction factor goes into SampleRate alone.
             EXPECT_EQ(App.NominalSampleRate, 96000);
             // 96000 * 1.0001 = 96009.6. The product is not exact in binary, hence the comparison
             // that allows for rounding.
             EXPECT_DOUBLE_EQ(App.SampleRate, 96009.6);
             EXPECT_EQ(Sweep.SamplesPerPeriod, 8);
             EXPECT_EQ(Sweep.MillisecsPerPoint, 3);
         }},
        {"a buffer that is too short is not taken",
         [](const std::string& t) { return WithLine(t, "NormBufferSize=", "NormBufferSize= 1.00000000000000E-0006"); },
         [] { App.CaptureBufferSamples = 1000; },
         [] { EXPECT_EQ(App.CaptureBufferSamples, 1000); EXPECT_FALSE(Files.InstrumentIniComplete); }},
        {"two flags in one number",
         [](const std::string& t) { return WithLine(WithLine(t, "RestartOnNosync=", "RestartOnNosync=2"), "StopOnOvld=", "StopOnOvld=3"); },
         [] {},
         [] {
             // The lowest bit is the flag the key is named after and the next bit is the second
             // flag. The 2 in "RestartOnNosync=" sets the second alone, and the 3 in "StopOnOvld="
             // sets both.
             EXPECT_FALSE(Sweep.RestartOnNosync);
             EXPECT_TRUE(Sweep.SilentNoSync);
             EXPECT_TRUE(Sweep.StopOnOvld);
             EXPECT_TRUE(Sweep.StopAtOnceOnOverload);
         }},
        {"a controlled test set switches forward low",
         [](const std::string& t) { return WithLine(t, "ControlTestSet=", "ControlTestSet=1"); }, [] {},
         [] { EXPECT_EQ(App.ForwardSwitchBit, 0); EXPECT_EQ(App.ReverseSwitchBit, 2); }},
        {"the automatic premultiplier",
         [](const std::string& t) { return WithLine(t, "DDSPreMultN=", "DDSPreMultN=10"); }, [] {},
         [] { EXPECT_TRUE(Core.AutoPremultiplier); EXPECT_EQ(Core.Premultiplier, 1); EXPECT_EQ(Core.PremultiplierIndex, 10); }},
        {"a premultiplier index beyond the table is missing",
         [](const std::string& t) { return WithLine(t, "DDSPreMultN=", "DDSPreMultN=11"); }, [] {},
         [] { EXPECT_EQ(Core.PremultiplierIndex, 1); EXPECT_FALSE(Files.InstrumentIniComplete); }},
        {"only model 3 has a premultiplier",
         [](const std::string& t) { return WithLine(WithLine(t, "QUIB=", "QUIB=2"), "DDSPreMultN=", "DDSPreMultN=4"); }, [] {},
         [] { EXPECT_EQ(Core.Premultiplier, 1); EXPECT_FALSE(Core.AutoPremultiplier); EXPECT_TRUE(Files.InstrumentIniComplete); }},
        {"the level offset's factor",
         [](const std::string& t) { return WithLine(t, "SA_Offset_dB=", "SA_Offset_dB=-4.00000000000000E+0001"); }, [] {},
         [] { EXPECT_NEAR(Sweep.SALevelFactor, 0.01, 1e-15); }},
        {"a timer multiplier beyond a byte is missing",
         [](const std::string& t) { return WithLine(t, "USB_MinTimermult=", "USB_MinTimermult=300"); }, [] {},
         [] {
             // 300 does not fit into a byte, whose largest value is 255. The initial 30 stays
             // instead of a cut-off remainder, and both the file and the instrument settings are
             // marked as not in order.
             EXPECT_EQ(Instrument.USBMinTimerMult, 30);
             EXPECT_FALSE(Files.InstrumentIniComplete);
             EXPECT_FALSE(App.InstrumentSettingsValid);
         }},
        {"a master calibration outside the program folder is refused",
         [](const std::string& t) { return WithLine(t, "QUIB_MasterCal=", "QUIB_MasterCal=../../home/x.cal"); }, [] {},
         [] { EXPECT_EQ(Calibration.MasterCalFileNames[2], "QUIB_Mastercal.cal"); EXPECT_FALSE(Files.InstrumentIniComplete); }},
        {"the frequency meter only from model 2 on",
         [](const std::string& t) { return WithLine(WithLine(t, "QUIB=", "QUIB=1"), "FreqMeter=", "FreqMeter=1"); }, [] {},
         [] { EXPECT_FALSE(Sweep.FreqMeterOn); }},
        {"sliders the file does not place; a log file it does not name",
         [](const std::string& t) { return WithLine(WithLine(WithLine(t, "ModPRate=", ""), "ModPDC=", ""), "FreqLogFile=", ""); },
         [] { Sweep.ModPRate = 7; Sweep.ModPDC = 7; Sweep.FreqLogFile = "log.dat"; },
         [] { EXPECT_EQ(Sweep.ModPRate, 500); EXPECT_EQ(Sweep.ModPDC, -1); EXPECT_EQ(Sweep.FreqLogFile, ""); }},
        {"the auxiliary codec follows the auxiliary audio when not stored",
         [](const std::string& t) { return WithLine(WithLine(t, "AuxAudioAvailable=", "AuxAudioAvailable=1"), "AuxCodecAvailable=", ""); },
         [] {}, [] { EXPECT_TRUE(App.AuxCodecAvailable); EXPECT_TRUE(App.AuxAudio); }},
        {"the auxiliary keys are read whatever the flag says",
         [](const std::string& t) { return WithLine(WithLine(t, "AuxAudio=", "AuxAudio=0"), "AuxResolution=", "AuxResolution=24"); },
         [] {}, [] { EXPECT_EQ(App.AuxResolution, 24); EXPECT_TRUE(App.AuxAudio); }},
    };
    // Every case starts from the same unchanged text in full, so the cases do not build on each
    // other's edits.
    RunReadingCases(cases, full, [](const std::string& f) { return ReadInstrumentIni(f); });
}

TEST(InstrumentIni, WithoutAuxiliaryAudioItsKeysAreNotWritten) {
    // The flag is what decides whether the block of auxiliary keys is written.
    App.AuxAudio = false;
    const std::string text = FormatInstrumentIni();
    // The flag's own line is still there with 0, the other auxiliary keys are gone, and the USB
    // key shows that the lines outside that block are kept. LineOf gives an empty text for a key
    // that is not found.
    EXPECT_EQ(LineOf(text, "AuxAudio="), "AuxAudio=0");
    EXPECT_EQ(LineOf(text, "AuxResolution="), "");
    EXPECT_NE(LineOf(text, "USB_EnergyMode="), "");
}

TEST(InstrumentIni, MissingFileIsAFirstStart) {
    // The flag is set beforehand, so that finding it false afterwards proves the reader cleared
    // it.
    Files.InstrumentIniComplete = true;
    App.InstrumentType = 2;
    EXPECT_FALSE(ReadInstrumentIni(ProgramFolder() + "none.ini"));
    EXPECT_FALSE(Files.InstrumentIniComplete);
    // With no file to read, the instrument chosen before must stand.
    EXPECT_EQ(App.InstrumentType, 2);
}

// The signal generator's low-phase slider, 348 .. 850: its level code grows with the position.
TEST(SetPositionByValue, FindsTheSliderPositionOfACount) {
    // Both ends of the range and positions close to them are tried, as a search is most likely to
    // miss there.
    for (int32_t position : {348, 351, 500, 600, 849, 850}) {
        const int32_t wanted = LowLevelCodeAt(position);
        // The level codes are compared and not the positions, so a neighbouring position with the
        // same code is accepted too.
        EXPECT_EQ(LowLevelCodeAt(SetPositionByValue(wanted, 348, 850, LowLevelCodeAt)), wanted) << position;
    }
    // A count no position gives: the last position tried, within the range.
    const int32_t position = SetPositionByValue(1 << 30, 348, 850, LowLevelCodeAt);
    // The code grows with the position, so a count that is too large drives the search to the
    // upper end. The check leaves it the last three positions.
    EXPECT_GE(position, 848);
    EXPECT_LE(position, 850);
}

}  // namespace
}  // namespace quib
