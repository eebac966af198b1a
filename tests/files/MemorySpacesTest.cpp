// The memory-space file: the binary layout byte by byte, its older plot sections, the text
// layout, the files a reader refuses, and the two switches.
#include "files/MemorySpaces.h"

#include "core/ProgramFolder.h"
#include "measure/DataSpaces.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "tests/files/DataFileTestSupport.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace quib {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

constexpr int32_t N = 3;

// Every array of the file filled with values that tell array, block and point apart.
void FillAll(double salt) {
    Sweep.NumPoints = N;
    AllocatePointArrays();
    for (size_t i = 0; i < Sweep.DataSpaces.size(); ++i) Sweep.DataSpaces[i] = {salt + double(i), -double(i) / 7};
    for (size_t i = 0; i < 2 * N; ++i) {
        Sweep.S2PForward[i] = {salt + 1000 + double(i), 0.5};
        Sweep.S2PReverse[i] = {salt + 2000 + double(i), -0.5};
    }
    for (size_t s = 0; s < 4; ++s)
        for (size_t i = 0; i < N; ++i) {
            Calibration.UndeembeddedS[s][i] = {salt + 3000 + double(10 * s + i), 1.25};
            Sweep.MeasS[s][i] = {salt + 4000 + double(10 * s + i), -1.25};
        }
    Sweep.S2PBufferValid = true;
    Sweep.S3PBufferValid = false;
    for (size_t s = 0; s < 10; ++s) {
        Sweep.PlotSpaces[s].assign(s % 3, TMemPoint{});
        for (size_t i = 0; i < Sweep.PlotSpaces[s].size(); ++i)
            Sweep.PlotSpaces[s][i] = {1e6 * double(i + 1), {salt + double(s), double(i)}};
        Sweep.PlotSweepType[s] = int32_t(1 + s % 3);
    }
}

template <typename T>
T At(const std::string& bytes, size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Where the parts of a binary file of N points begin.
constexpr size_t DataSpacesAt = 16;
constexpr size_t ForwardAt = DataSpacesAt + 16 * 99 * N;
constexpr size_t CorrectedAt = ForwardAt + 2 * 16 * 2 * N;
constexpr size_t FlagsAt = CorrectedAt + 4 * 16 * N;
constexpr size_t MeasAt = FlagsAt + 8;
constexpr size_t PlotTagAt = MeasAt + 4 * 16 * N;

// A snapshot of everything a load may change.
struct TSnapshot {
    TComplexArray DataSpaces, Forward, Reverse;
    std::array<TComplexArray, 4> Corrected, Meas;
    bool S2P, S3P;
    std::array<TMemArray, 11> Plots;
    std::array<int32_t, 10> Types;
    static TSnapshot Take() {
        return {Sweep.DataSpaces.Copy(), Sweep.S2PForward, Sweep.S2PReverse, Calibration.UndeembeddedS, Sweep.MeasS,
                Sweep.S2PBufferValid, Sweep.S3PBufferValid, Sweep.PlotSpaces, Sweep.PlotSweepType};
    }
    // Equal but for the noise block, which every load fills anew.
    bool SameData(const TSnapshot& o) const {
        const size_t noise = size_t(NoiseBlock) * N;
        return std::equal(DataSpaces.begin(), DataSpaces.begin() + long(noise), o.DataSpaces.begin()) &&
               Forward == o.Forward && Reverse == o.Reverse && Corrected == o.Corrected && Meas == o.Meas &&
               S2P == o.S2P && S3P == o.S3P && Plots == o.Plots && Types == o.Types;
    }
};

TEST(MemorySpaces, BinaryLayoutIsWrittenBlockByBlock) {
    FillAll(0);
    const std::string bytes = FormatMemorySpacesBinary();
    size_t plotPoints = 0;
    for (size_t s = 0; s < 10; ++s) plotPoints += Sweep.PlotSpaces[s].size();
    ASSERT_EQ(bytes.size(), PlotTagAt + 8 + 32 + 32 + 24 * plotPoints);
    EXPECT_EQ(bytes.substr(0, 8), "MEMSPC01");
    EXPECT_EQ(At<int32_t>(bytes, 8), 98);
    EXPECT_EQ(At<int32_t>(bytes, 12), N);
    EXPECT_EQ(At<double>(bytes, DataSpacesAt + 16 * 5), 5.0);            // data space 1, point 2
    EXPECT_EQ(At<double>(bytes, DataSpacesAt + 16 * 5 + 8), -5.0 / 7);
    EXPECT_EQ(At<double>(bytes, ForwardAt + 16 * 4), 1004.0);
    EXPECT_EQ(At<double>(bytes, ForwardAt + 16 * 2 * N), 2000.0);        // the reverse half follows
    EXPECT_EQ(At<double>(bytes, CorrectedAt + 16 * (N + 1)), 3011.0);    // slot 1, point 1
    EXPECT_EQ(At<int32_t>(bytes, FlagsAt), 1);
    EXPECT_EQ(At<int32_t>(bytes, FlagsAt + 4), 0);
    EXPECT_EQ(At<double>(bytes, MeasAt + 16 * (3 * N + 2)), 4032.0);     // slot 3, point 2
    EXPECT_EQ(bytes.substr(PlotTagAt, 8), "PLOT0003");
    for (size_t s = 0; s < 10; ++s) {
        EXPECT_EQ(At<uint16_t>(bytes, PlotTagAt + 8 + 2 * s), 1 + s % 3) << s;
        EXPECT_EQ(At<uint16_t>(bytes, PlotTagAt + 40 + 2 * s), s % 3) << s;
    }
    EXPECT_EQ(bytes.substr(PlotTagAt + 28, 12), std::string(12, '\0'));
    // The first plot point belongs to slot 2 (slot 1 is empty): frequency, real, imaginary.
    const size_t points = PlotTagAt + 72;
    EXPECT_EQ(At<double>(bytes, points), 1e6);
    EXPECT_EQ(At<double>(bytes, points + 8), 1.0);
    EXPECT_EQ(At<double>(bytes, points + 16), 0.0);
}

TEST(MemorySpaces, BinaryRoundTripRestoresEverythingAndRewritesTheSameBytes) {
    FillAll(0);
    // A load passes the corrected readings to the data spaces and the two-port buffer again:
    // the data saved is what the engine makes of them.
    AllocatePointArrays();
    const std::string file = ProgramFolder() + MemorySpacesFileName;
    ASSERT_TRUE(SaveMemorySpaces(file));
    const std::string first = ReadFileBytes(file);
    const TSnapshot saved = TSnapshot::Take();
    FillAll(0.5);
    Display.RedrawRequested = false;
    ASSERT_TRUE(LoadMemorySpaces(file));
    EXPECT_TRUE(TSnapshot::Take().SameData(saved));
    EXPECT_TRUE(Display.RedrawRequested);
    // The noise block is fresh noise, not the file's block.
    EXPECT_NE(Sweep.DataSpaces[size_t(NoiseBlock) * N].Re, saved.DataSpaces[size_t(NoiseBlock) * N].Re);
    const std::string second = FormatMemorySpacesBinary();
    const size_t noiseAt = DataSpacesAt + 16 * size_t(NoiseBlock) * N;
    EXPECT_EQ(second.substr(0, noiseAt), first.substr(0, noiseAt));
    EXPECT_EQ(second.substr(ForwardAt), first.substr(ForwardAt));
}

TEST(MemorySpaces, AnEmptyTwoPortBufferIsSavedAsZeros) {
    FillAll(0);
    Sweep.S2PForward.clear();
    Sweep.S2PReverse.clear();
    const std::string bytes = FormatMemorySpacesBinary();
    EXPECT_EQ(Sweep.S2PForward.size(), 2u * N);
    EXPECT_EQ(Sweep.S2PReverse.size(), 2u * N);
    EXPECT_EQ(bytes.substr(ForwardAt, 2 * 16 * 2 * N), std::string(2 * 16 * 2 * N, '\0'));
}

// The current data's file up to the end of the measurement slots, with another plot section.
std::string WithPlotSection(const std::string& section) {
    return FormatMemorySpacesBinary().substr(0, PlotTagAt) + section;
}

template <typename T>
std::string Bytes(std::initializer_list<T> values) {
    std::string out;
    for (T v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

TEST(MemorySpaces, OlderPlotSectionsSetTheFirstFourSlots) {
    struct Case {
        const char* name;
        std::string section;
        std::array<int32_t, 4> types;  // the sweep types of slots 1..4 afterwards
    } cases[] = {
        {"PLOT0001", "PLOT0001" + Bytes<uint16_t>({1, 0, 2, 0}), {1, 2, 3, 1}},
        {"PLOT0002", "PLOT0002" + Bytes<uint16_t>({3, 3, 2, 2}) + Bytes<uint16_t>({1, 0, 2, 0}), {3, 3, 2, 2}},
    };
    const std::string points = Bytes<double>({5e6, 1, 2}) + Bytes<double>({6e6, 3, 4}) + Bytes<double>({7e6, 5, 6});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillAll(0);
        const std::string file = ProgramFolder() + "old.dat";
        WriteFileBytes(file, WithPlotSection(c.section + points));
        const TSnapshot before = TSnapshot::Take();
        ASSERT_TRUE(LoadMemorySpaces(file));
        ASSERT_EQ(Sweep.PlotSpaces[0].size(), 1u);
        EXPECT_EQ(Sweep.PlotSpaces[0][0].Freq, 5e6);
        EXPECT_TRUE(Sweep.PlotSpaces[1].empty());
        ASSERT_EQ(Sweep.PlotSpaces[2].size(), 2u);
        EXPECT_EQ(Sweep.PlotSpaces[2][1].Value.Im, 6.0);
        EXPECT_TRUE(Sweep.PlotSpaces[3].empty());
        for (size_t s = 0; s < 4; ++s) EXPECT_EQ(Sweep.PlotSweepType[s], c.types[s]) << s;
        for (size_t s = 4; s < 10; ++s) {
            EXPECT_EQ(Sweep.PlotSpaces[s], before.Plots[s]) << s;
            EXPECT_EQ(Sweep.PlotSweepType[s], before.Types[s]) << s;
        }
    }
}

TEST(MemorySpaces, FewerDataSpacesFillTheFrontAndKeepTheRest) {
    FillAll(0);
    std::string bytes = FormatMemorySpacesBinary();
    // Last index 5: only data spaces 0 to 5 follow the count block.
    std::string shorter = bytes.substr(0, 8) + Bytes<int32_t>({5, N}) + bytes.substr(DataSpacesAt, 16 * 6 * N) +
                          bytes.substr(ForwardAt);
    FillAll(0.5);
    const TSnapshot before = TSnapshot::Take();
    ASSERT_TRUE(ReadMemorySpacesBinaryBytes(shorter));
    EXPECT_EQ(Sweep.DataSpaces[5 * N + 1].Re, 16.0);
    EXPECT_EQ(Sweep.DataSpaces[6 * N].Re, before.DataSpaces[6 * N].Re);
    EXPECT_EQ(Sweep.MeasS[0][0].Re, 4000.0);
}

TEST(MemorySpaces, RefusedBinaryFilesChangeNothing) {
    FillAll(0);
    const std::string good = FormatMemorySpacesBinary();
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"tag only", "MEMSPC01"},
        {"other point count", good.substr(0, 8) + Bytes<int32_t>({98, N + 1}) + good.substr(16)},
        {"last index above 98", good.substr(0, 8) + Bytes<int32_t>({99, N}) + good.substr(16)},
        {"negative last index", good.substr(0, 8) + Bytes<int32_t>({-1, N}) + good.substr(16)},
        {"cut in the data spaces", good.substr(0, ForwardAt - 5)},
        {"cut in the measurement slots", good.substr(0, PlotTagAt - 1)},
        {"cut in the plot table", good.substr(0, PlotTagAt + 20)},
        {"cut in the plot points", good.substr(0, good.size() - 1)},
        {"plot counts beyond the file", WithPlotSection("PLOT0001" + Bytes<uint16_t>({65535, 0, 0, 0}))},
    };
    FillAll(0.5);
    const TSnapshot before = TSnapshot::Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = ProgramFolder() + "bad.dat";
        WriteFileBytes(file, c.bytes);
        EXPECT_FALSE(LoadMemorySpaces(file));
        EXPECT_EQ(Sweep.DataSpaces.Copy(), before.DataSpaces);
        EXPECT_TRUE(TSnapshot::Take().SameData(before));
    }
    EXPECT_FALSE(LoadMemorySpaces(ProgramFolder() + "missing.dat"));
}

TEST(MemorySpaces, AFileWithoutAKnownPlotSectionKeepsThePlotSlots) {
    FillAll(0);
    const std::string noPlots = FormatMemorySpacesBinary().substr(0, PlotTagAt);
    const std::string otherTag = noPlots + "PLOT0009" + std::string(64, '\1');
    for (const std::string& bytes : {noPlots, otherTag}) {
        FillAll(0.5);
        const auto plots = Sweep.PlotSpaces;
        ASSERT_TRUE(ReadMemorySpacesBinaryBytes(bytes));
        EXPECT_EQ(Sweep.MeasS[0][0].Re, 4000.0);
        EXPECT_EQ(Sweep.PlotSpaces, plots);
    }
}

TEST(MemorySpaces, APlotSlotTooLongForTheFileIsNotSaved) {
    FillAll(0);
    const std::string file = ProgramFolder() + MemorySpacesFileName;
    ASSERT_TRUE(SaveMemorySpaces(file));
    const std::string before = ReadFileBytes(file);
    Sweep.PlotSpaces[6].resize(65536);
    std::string why;
    EXPECT_FALSE(SaveMemorySpaces(file, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadFileBytes(file), before);
}

TEST(MemorySpaces, TextLayoutRoundTripAndListing) {
    FillAll(0);
    AllocatePointArrays();
    Sweep.DataSpaces[4 * N].Re = 0;
    const std::string file = ProgramFolder() + "spaces.txt";
    ASSERT_TRUE(SaveMemorySpacesASCII(file));
    const std::string text = ReadFileBytes(file);
    // The count, then one data-space value per line in the 23-character form.
    EXPECT_EQ(text.substr(0, 3), "3\r\n");
    EXPECT_EQ(text.substr(3 + 49 * 5 * N, 49), " 1.50000000000000E+0001 -2.14285714285714E+0000\r\n");
    const std::string listing = ReadFileBytes(ProgramFolder() + "tmp/SaveMemorySpacesASCII.txt");
    EXPECT_NE(listing.find("s_par #5 <>0\r\n"), std::string::npos);
    EXPECT_EQ(listing.find("s_par #4 <>0"), std::string::npos);  // its first value's real part is 0
    EXPECT_NE(listing.find("Plot #3 len=2\r\n"), std::string::npos);
    EXPECT_NE(listing.find("M_ #3 <>0\r\n"), std::string::npos);

    TSnapshot saved = TSnapshot::Take();
    FillAll(0.5);
    const auto laterPlots = Sweep.PlotSpaces;
    ASSERT_TRUE(LoadMemorySpaces(file));
    // The text layout keeps the values to 15 digits and the first four plot slots only.
    for (size_t i = 0; i < size_t(NoiseBlock) * N; ++i) {
        EXPECT_NEAR(Sweep.DataSpaces[i].Re, saved.DataSpaces[i].Re, 1e-12) << i;
        EXPECT_NEAR(Sweep.DataSpaces[i].Im, saved.DataSpaces[i].Im, 1e-12) << i;
    }
    EXPECT_EQ(Sweep.S2PReverse[3].Re, saved.Reverse[3].Re);
    EXPECT_EQ(Sweep.MeasS[2][1].Re, saved.Meas[2][1].Re);
    EXPECT_TRUE(Sweep.S2PBufferValid);
    EXPECT_EQ(Sweep.PlotSpaces[2], saved.Plots[2]);
    EXPECT_EQ(Sweep.PlotSpaces[5], laterPlots[5]);
}

TEST(MemorySpaces, TextFilesCutShort) {
    FillAll(0);
    AllocatePointArrays();
    const std::string file = ProgramFolder() + "spaces.txt";
    ASSERT_TRUE(SaveMemorySpacesASCII(file));
    const std::string text = ReadFileBytes(file);
    // An older file ends after the plot slots: it loads, the measurement slots keep their values.
    const size_t measAt = [&] {
        size_t at = text.size();
        for (int lines = 0; lines <= 4 * (N + 1); ++lines) at = text.rfind("\r\n", at - 1);
        return at + 2;
    }();
    FillAll(0.5);
    const auto meas = Sweep.MeasS;
    WriteFileBytes(file, text.substr(0, measAt));
    ASSERT_TRUE(LoadMemorySpaces(file));
    EXPECT_EQ(Sweep.MeasS, meas);
    EXPECT_EQ(Sweep.DataSpaces[5 * N].Re, 15.0);

    // Cut anywhere else, or damaged, nothing is taken.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut in the data spaces", text.substr(0, 200)},
        {"cut inside a measurement slot", text.substr(0, text.size() - 30)},
        {"a word for a number", std::string(text).replace(text.find(" 1.00000000000000E+0000"), 23, " one")},
        {"a length beyond every sweep", std::string(text).replace(text.find("\r\n6\r\n") + 2, 1, "99999999")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillAll(0.5);
        const TSnapshot before = TSnapshot::Take();
        WriteFileBytes(file, c.bytes);
        EXPECT_FALSE(LoadMemorySpaces(file));
        EXPECT_TRUE(TSnapshot::Take().SameData(before));
    }
}

TEST(MemorySpaces, TextFileOfAnotherPointCountGoesThroughTheSweepDialog) {
    FillAll(0);
    const std::string file = ProgramFolder() + "spaces.txt";
    ASSERT_TRUE(SaveMemorySpacesASCII(file));
    Sweep.NumPoints = 5;
    AllocatePointArrays();
    test::TRecordingDataFileView view;
    ASSERT_TRUE(LoadMemorySpaces(file));
    EXPECT_EQ(Sweep.NumPoints, N);
    EXPECT_EQ(Sweep.DataSpaces.size(), size_t(99 * N));
    EXPECT_EQ(Sweep.DataSpaces[5 * N + 1].Re, 16.0);
}

TEST(MemorySpaces, SwitchesPullEachOther) {
    struct Case {
        bool autosave, autoretrieve;           // before
        std::function<std::string()> action;
        bool expectSave, expectRetrieve;
        const char* status;
    } cases[] = {
        {false, false, [] { return SetAutoretrieveMemorySpaces(true); }, true, true,
         "Auto-retrieve and save memory spaces activated."},
        {true, true, [] { return SetAutosaveMemorySpaces(false); }, false, false,
         "Auto-save and retrieve memory spaces DEactivated."},
        {true, true, [] { return SetAutoretrieveMemorySpaces(false); }, true, false,
         "Auto-retrieve memory spaces DEactivated."},
        {false, false, [] { return SetAutosaveMemorySpaces(true); }, true, false, "Auto-save memory spaces activated."},
    };
    for (const Case& c : cases) {
        Files.AutosaveMemorySpaces = c.autosave;
        Files.AutoretrieveMemorySpaces = c.autoretrieve;
        EXPECT_EQ(c.action(), c.status);
        EXPECT_EQ(Files.AutosaveMemorySpaces, c.expectSave) << c.status;
        EXPECT_EQ(Files.AutoretrieveMemorySpaces, c.expectRetrieve) << c.status;
    }
}

}  // namespace
}  // namespace quib
