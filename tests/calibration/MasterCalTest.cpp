#include "calibration/MasterCal.h"

#include "core/ProgramFolder.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace quib {
namespace {

using TSlotArrays = std::array<TComplexArray, 4>;
using TMasterArrays = std::array<TComplexArray, 2>;

struct TArrayPair {
    const char* Name;
    TSlotArrays* Slots;
    TMasterArrays* Master;
};
const TArrayPair Pairs[] = {
    {"open", &Calibration.MeasOpen, &Calibration.MasterOpen},
    {"short", &Calibration.MeasShort, &Calibration.MasterShort},
    {"load", &Calibration.MeasLoad, &Calibration.MasterLoad},
    {"isolation", &Calibration.MeasIsolation, &Calibration.MasterIsolation},
    {"thru", &Calibration.MeasThru, &Calibration.MasterThru},
    {"thru match", &Calibration.MeasThruMatch, &Calibration.MasterThruMatch},
};

// Master arrays on the grid 1, 2, 4 MHz whose real parts run 1, 3, 4 (steeper below 2 MHz than
// above), offset per array and direction so that a mix-up shows; the imaginary part is the
// real part's negative.
void InstallMaster() {
    Calibration.MasterCalFreqs = {1e6, 2e6, 4e6};
    for (size_t p = 0; p < std::size(Pairs); ++p)
        for (size_t d = 0; d < 2; ++d) {
            const double offset = 10.0 * p + 100.0 * d;
            TComplexArray& a = (*Pairs[p].Master)[d];
            a.clear();
            for (double v : {1.0, 3.0, 4.0}) a.push_back({offset + v, -(offset + v)});
        }
}

void SetGrid(const std::vector<double>& freqs) {
    Sweep.NumPoints = static_cast<int32_t>(freqs.size());
    Sweep.Frequencies = freqs;
}

TEST(ActivateMasterCal, InterpolatesInsideAndExtrapolatesOutsideTheMasterGrid) {
    InstallMaster();
    Calibration.MasterCalStoredStatus = {0x3F, 0x17};
    Calibration.MasterCalStoredMeasured = {0x3F, 0x1F};
    Calibration.IdealStandards = false;
    SetGrid({0.5e6, 1e6, 1.5e6, 2e6, 3e6, 4e6, 6e6});
    // Below the first master point along points 0 and 1, above the last along the last two, on a
    // master point its value.
    const double expected[] = {0, 1, 2, 3, 3.5, 4, 5};

    ActivateMasterCal();

    for (const TArrayPair& pair : Pairs)
        for (size_t d = 0; d < 2; ++d) {
            const double offset = 10.0 * (&pair - Pairs) + 100.0 * d;
            const TComplexArray& slot = (*pair.Slots)[2 * d + 1];
            ASSERT_EQ(slot.size(), 7u) << pair.Name;
            for (size_t i = 0; i < 7; ++i) {
                EXPECT_NEAR(slot[i].Re, offset + expected[i], 1e-12) << pair.Name << " direction " << d << " point " << i;
                EXPECT_NEAR(slot[i].Im, -(offset + expected[i]), 1e-12) << pair.Name << " direction " << d;
            }
            EXPECT_TRUE((*pair.Slots)[2 * d].empty()) << "the current slot stays as it was";
        }
    EXPECT_EQ(Calibration.CalStatus, (std::array<uint32_t, 4>{0, 0x3F, 0, 0x17}));
    EXPECT_EQ(Calibration.MeasuredStandards, (std::array<uint32_t, 4>{0, 0x3F, 0, 0x1F}));
    EXPECT_TRUE(Calibration.MasterCalActive);
    EXPECT_EQ(Calibration.CalSourceCode, (std::array<int32_t, 2>{3, 2}));
    EXPECT_EQ(Sweep.MeasDirection, 0);
}

TEST(ActivateMasterCal, UnorderedMasterGridIsSearchedFromItsStart) {
    // A master taken on a listed sweep need not rise: each point takes the first master
    // frequency not below it and the one before.
    Calibration.MasterCalFreqs = {1e6, 4e6, 2e6};
    Calibration.MasterOpen[0] = {{1, 0}, {10, 0}, {2, 0}};
    SetGrid({1.5e6, 3e6, 5e6});
    ActivateMasterCal();
    const TComplexArray& open = Calibration.MeasOpen[1];
    EXPECT_NEAR(open.at(0).Re, 2.5, 1e-12);
    EXPECT_NEAR(open.at(1).Re, 7, 1e-12);
    EXPECT_NEAR(open.at(2).Re, 14, 1e-12);  // beyond 4 MHz: along the last pair, 4 then 2 MHz
}

TEST(ActivateMasterCal, MasterSlotsGetTheirOnePortTerms) {
    Calibration.MasterCalFreqs = {1e6, 3e6};
    for (size_t d = 0; d < 2; ++d) {
        Calibration.MasterShort[d] = {{-1, 0}, {-1, 0}};
        Calibration.MasterOpen[d] = {{1, 0}, {1, 0}};
        Calibration.MasterLoad[d] = {{0, 0}, {0, 0}};
    }
    Calibration.MasterCalStoredStatus = {7, 7};
    Calibration.MasterCalStoredMeasured = {7, 7};
    Calibration.IdealStandards = true;
    Sweep.MeasDirection = 2;
    SetGrid({1e6, 2e6, 3e6});
    Calibration.OnePortA.fill(TComplexArray(3, {0, 0}));
    Calibration.OnePortB.fill(TComplexArray(3, {9, 9}));
    Calibration.OnePortC.fill(TComplexArray(3, {9, 9}));

    ActivateMasterCal();

    for (size_t slot : {1u, 3u})
        for (size_t i = 0; i < 3; ++i) {
            // A perfect instrument: A = 1, B = C = 0.
            EXPECT_NEAR(Calibration.OnePortA[slot][i].Re, 1, 1e-12) << slot;
            EXPECT_NEAR(Calibration.OnePortB[slot][i].Re, 0, 1e-12) << slot;
            EXPECT_NEAR(Calibration.OnePortC[slot][i].Re, 0, 1e-12) << slot;
        }
    EXPECT_EQ(Calibration.OnePortB[0][0].Re, 9);  // the current slots are not touched
    EXPECT_EQ(Sweep.MeasDirection, 2);
}

TEST(ActivateMasterCal, SingleFrequencyMasterIsRefusedAndDiscarded) {
    Calibration.MasterCalFreqs = {5e6};
    Calibration.MasterCalStoredStatus = {7, 7};
    SetGrid({1e6, 2e6});
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Master cal with only 1 frequency point is meaningless!\r\nMaster cal activation aborted!",
                          mrOk, "Error");
    ActivateMasterCal();
    EXPECT_TRUE(Calibration.MasterCalFreqs.empty());
    EXPECT_FALSE(Calibration.MasterCalActive);
    EXPECT_EQ(Calibration.CalStatus[1], 0u);
    EXPECT_TRUE(Calibration.MeasOpen[1].empty());
}

TEST(CopyCalToMasterCal, CapturesBothDirectionsWithoutTheLLCBits) {
    SetGrid({1e6, 2e6});
    for (const TArrayPair& pair : Pairs)
        for (size_t s = 0; s < 4; ++s) (*pair.Slots)[s] = {{double(s), 1}, {double(s), 2}};
    Calibration.CalStatus = {0x10007, 0x3F, 0x37, 0x3F};
    Calibration.MeasuredStandards = {0x3000F, 0x3F, 0x3F, 0x3F};
    Calibration.MasterCalActive = true;

    CopyCalToMasterCal();

    EXPECT_EQ(Calibration.MasterCalFreqs, (TFloatArray{1e6, 2e6}));
    EXPECT_EQ(Calibration.MasterCalStoredStatus, (std::array<uint32_t, 2>{0x7, 0x37}));
    EXPECT_EQ(Calibration.MasterCalStoredMeasured, (std::array<uint32_t, 2>{0xF, 0x3F}));
    // Every reading goes along, measured or not; the master slots' own readings do not.
    for (const TArrayPair& pair : Pairs) {
        EXPECT_EQ((*pair.Master)[0].at(1).Im, 2) << pair.Name;
        EXPECT_EQ((*pair.Master)[0].at(0).Re, 0) << pair.Name;
        EXPECT_EQ((*pair.Master)[1].at(0).Re, 2) << pair.Name;
    }
    EXPECT_TRUE(Calibration.MasterCalActive);  // activation is a step of its own
}

TEST(MasterCalibrationOff, DropsTheMasterTermsAtOnce) {
    Calibration.MasterCalActive = true;
    Calibration.MasterCalFreqs = {1e6, 2e6};
    Calibration.MasterOpen[0] = {{1, 0}, {1, 0}};
    Calibration.MasterCalStoredStatus = {0x37, 0x37};
    Calibration.MasterCalStoredMeasured = {0x37, 0x37};
    Calibration.CalStatus = {0x07, 0x37, 0x07, 0x37};
    Calibration.MeasuredStandards = {0x07, 0x37, 0x07, 0x37};
    Calibration.CalSourceCode = {2, 2};  // the thru from the master

    MasterCalibrationOff();

    EXPECT_FALSE(Calibration.MasterCalActive);
    EXPECT_TRUE(Calibration.MasterCalFreqs.empty());
    EXPECT_EQ(Calibration.MasterOpen[0].size(), 2u);  // the readings stay
    EXPECT_EQ(Calibration.MasterCalStoredStatus, (std::array<uint32_t, 2>{0, 0}));
    EXPECT_EQ(Calibration.CalStatus, (std::array<uint32_t, 4>{0x07, 0, 0x07, 0}));
    EXPECT_EQ(Calibration.MeasuredStandards, (std::array<uint32_t, 4>{0x07, 0, 0x07, 0}));
    EXPECT_EQ(Calibration.CalSourceCode, (std::array<int32_t, 2>{0, 0}));
}

TEST(GetCalLabel, CurrentCalibrationBeforeMaster) {
    struct Case {
        uint32_t forward, reverse;
        bool master;
        bool visible;
        const char* text;
        const char* hint;
        int masterOff;  // -1 unchanged, 0 hidden, 1 shown
    } cases[] = {
        {0x07, 0, false, true, "Cal", "Reflect  ", 0},
        {0x03, 0x04, false, false, "", "", -1},  // the reflect group counts per direction
        {0x08, 0x17, true, true, "Cal", "Reflect  Isolation  Thru  ", 0},
        {0, 0x10, false, true, "Cal", "Thru  ", 0},
        {0x20, 0, true, true, "MC", "Mastercal file \"Wide.cal\" loaded", 1},
        {0, 0, false, false, "", "", -1},
    };
    Calibration.MasterCalFileName = "Wide.cal";
    for (const Case& c : cases) {
        Calibration.CalStatus = {c.forward, 0x3F, c.reverse, 0x3F};
        Calibration.MasterCalActive = c.master;
        const TCalLabel label = GetCalLabel();
        EXPECT_EQ(label.Visible, c.visible) << c.forward << " " << c.reverse;
        EXPECT_EQ(label.Text, c.text);
        EXPECT_EQ(label.Hint, c.hint);
        EXPECT_EQ(label.MasterCalOffVisible.has_value() ? int(*label.MasterCalOffVisible) : -1, c.masterOff);
    }
}

TEST(MasterCalFileNames, ModesOwnFilesAreReservedWhateverTheirCase) {
    struct Case {
        const char* path;
        bool reserved;
    } cases[] = {
        {"QUIB.cal", true},     {"/home/u/qu2b.cal", true}, {"Sa.Cal", true},          {"c:\\cal\\QF6T.CAL", true},
        {"quiv.cal", true},     {"QUEB.cal", true},         {"QUIB_Mastercal.cal", false}, {"sa.cal.bak", false},
        {"mysa.cal", false},    {"sa", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsReservedCalFileName(c.path), c.reserved) << c.path;
}

TEST(MasterCalFileNames, ProgramFolderComparedAsTheFileSystemDoes) {
    namespace fs = std::filesystem;
    const std::string home = ProgramFolder();
    const fs::path other = fs::path(home) / "other";
    fs::create_directories(other);
    const fs::path link = fs::path(home) / "same";
    fs::create_directory_symlink(home, link);
    std::string upper = home;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    EXPECT_TRUE(IsInProgramFolder(home + "m.cal"));
    EXPECT_TRUE(IsInProgramFolder(home + "other/../m.cal"));
    EXPECT_TRUE(IsInProgramFolder(link.string() + "/m.cal"));
    EXPECT_FALSE(IsInProgramFolder((other / "m.cal").string()));
    EXPECT_FALSE(IsInProgramFolder(upper + "m.cal"));  // another folder here, whatever a case-blind disk says
}

TEST(MasterCalFileNames, KindOfTheRunningInstrumentAndMode) {
    struct Case {
        int32_t type, mode, kind;
    } cases[] = {{-999, 0, 0}, {-2, 3, 0}, {-1, 2, 1}, {0, 0, 2}, {3, 4, 6}, {999, 3, 5}, {3, 5, -1}, {1000, 0, -1},
                 {-1000, 0, -1}};
    for (const Case& c : cases) {
        App.InstrumentType = c.type;
        App.OperationMode = c.mode;
        EXPECT_EQ(MasterCalKindIndex(), c.kind) << c.type << " " << c.mode;
    }
}

TEST(HasCalibrationToCapture, AnyStandardOfEitherDirectionButNoLLCAlone) {
    struct Case {
        uint32_t forward, reverse;
        bool result;
    } cases[] = {{0, 0, false}, {0x08, 0, true}, {0, 0x01, true}, {0x10000, 0x80000, false}};
    for (const Case& c : cases) {
        Calibration.MeasuredStandards = {c.forward, 0x3F, c.reverse, 0x3F};
        EXPECT_EQ(HasCalibrationToCapture(), c.result) << c.forward << " " << c.reverse;
    }
}

}  // namespace
}  // namespace quib
