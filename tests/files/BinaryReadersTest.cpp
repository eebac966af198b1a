// tests/files/BinaryReadersTest.cpp
#include "files/BinaryReaders.h"

#include "core/NumberFormat.h"
#include "files/DataFileReader.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "tests/files/DataFileTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using namespace quib;
using namespace quib::test;

namespace {

template <class T>
void Put(std::string& s, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));  // the test machines are little-endian, as the format
    s.append(b, sizeof(T));
}

// A binary data file as the program writes it.
std::string BinaryFile(uint8_t kind, uint8_t listType, const std::vector<double>& freqs, const TComplexArray& values,
                       float temperature = -1e30f, double time = 45000.5, uint8_t version = 2) {
    std::string s = "VNA";
    s += char(version);
    s += char(kind);
    s += char(listType);
    const uint16_t n = uint16_t(listType == 3 ? freqs.size() : (kind >= 200 ? values.size() / 4 : values.size()));
    Put(s, n);
    Put(s, temperature);
    Put(s, int32_t(0));
    Put(s, time);
    if (listType == 3 || version >= 2)
        for (double f : freqs) Put(s, f);
    else
        for (double f : freqs) Put(s, float(f));
    for (const TComplex& v : values) {
        Put(s, float(v.Re));
        Put(s, float(v.Im));
    }
    return s;
}

TComplexArray Values(size_t n, double offset) {
    TComplexArray v(n);
    for (size_t i = 0; i < n; ++i) v[i] = {offset + 0.25 * double(i), -0.5};
    return v;
}

class BinaryReadersTest : public TDataFileTest {};

}  // namespace

TEST_F(BinaryReadersTest, OnePortFile) {
    TRecordingDataFileView view;
    const std::string bytes = BinaryFile(2, 1, {1e6, 201e6}, Values(201, 0));
    ASSERT_EQ(bytes.size(), 1648u);
    std::string name = Write("s11.v1b", bytes);
    ASSERT_TRUE(ReadDataFile(1, 1, name));
    EXPECT_EQ(Sweep.NumPoints, 201);
    EXPECT_EQ(Sweep.FStart, 1e6);
    EXPECT_EQ(Sweep.FStop, 201e6);
    EXPECT_EQ(Sweep.DataSpaces[201 + 8].Re, 2.0);
    EXPECT_EQ(Calibration.UndeembeddedS[1][8].Re, 2.0);  // block 1 is shown from the corrected values
    EXPECT_EQ(view.Status, "");                        // no temperature was logged

    // A file of the first format version has single-precision start and stop.
    name = Write("old.v1b", BinaryFile(5, 2, {1e3, 1e6}, Values(11, 1), -1e30f, 0, 1));
    ASSERT_TRUE(ReadDataFile(1, 4, name));
    EXPECT_EQ(Sweep.SweepType, 2);
    EXPECT_EQ(Sweep.FStop, 1e6);
    EXPECT_EQ(Sweep.DataSpaces[4 * 11 + 10].Re, 3.5);
}

TEST_F(BinaryReadersTest, LoggedTemperatureIsAppendedToTheStatus) {
    TRecordingDataFileView view;
    view.Status = "Ready.";
    std::string name = Write("t.v1b", BinaryFile(2, 1, {1e6, 2e6}, Values(11, 0), 23.46f, 45000.5));
    ASSERT_TRUE(ReadDataFile(1, 1, name));
    const std::string head = "Ready. Logged Temperature = 23.5 \xB0" "C at ";
    ASSERT_EQ(view.Status.substr(0, head.size()), head);
    EXPECT_TRUE(view.Status.ends_with("_12:00:00")) << view.Status;
}

TEST_F(BinaryReadersTest, TwoPortFileFillsAllFourWhateverTheTarget) {
    TRecordingDataFileView view;
    std::vector<double> list;
    for (int i = 0; i < 100; ++i) list.push_back(1e6 * (i < 50 ? 1 + i : 100 + 10 * i));
    const std::string bytes = BinaryFile(200, 3, list, Values(400, 0));
    ASSERT_EQ(bytes.size(), 4024u);
    std::string name = Write("dropped.v1b", bytes);
    ASSERT_TRUE(ReadDataFile(1, 1, name));
    ASSERT_EQ(Sweep.NumPoints, 100);
    EXPECT_EQ(Sweep.SweepType, 3);
    EXPECT_EQ(Sweep.Frequencies[49], 50e6);
    EXPECT_EQ(Sweep.Frequencies[50], 600e6);
    EXPECT_TRUE(Sweep.S2PBufferValid);
    for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(Sweep.DataSpaces[b * 100 + 3].Re, 0.25 * double(b * 100 + 3));
        EXPECT_EQ(Calibration.UndeembeddedS[b][3].Re, 0.25 * double(b * 100 + 3));
    }
    EXPECT_EQ(Sweep.S2PForward[100 + 3].Re, 0.25 * 103);  // S11 half
    EXPECT_EQ(Sweep.S2PReverse[100 + 3].Re, 0.25 * 303);  // S22 half
}

TEST_F(BinaryReadersTest, BrokenFilesChangeNothing) {
    TRecordingDataFileView view;
    FillDataSpaces(3);
    const TSnapshot before = Snapshot();
    const std::string good = BinaryFile(2, 2, {1e6, 2e6}, Values(11, 0));
    struct Case {
        std::string what, bytes;
    } cases[] = {
        {"not VNA", "XNA" + good.substr(3)},
        {"header only", good.substr(0, 20)},
        {"cut in the values", good.substr(0, good.size() - 4)},
        {"no points", BinaryFile(2, 2, {1e6, 2e6}, {})},
        {"more points than allowed", BinaryFile(2, 1, {1e6, 2e6}, Values(65001, 0))},
        {"list cut short", BinaryFile(2, 3, {1e6, 2e6, 3e6}, Values(3, 0)).substr(0, 40)},
    };
    for (const Case& c : cases) {
        view.Status.clear();
        std::string name = Write("bad.v1b", c.bytes);
        EXPECT_FALSE(ReadDataFile(1, 1, name)) << c.what;
        EXPECT_EQ(view.Status, "binary file load error!") << c.what;
        EXPECT_TRUE(Snapshot() == before) << c.what;
    }
    std::string name = Write("plot.v1b", good);
    EXPECT_FALSE(ReadDataFile(1, -23, name));
    EXPECT_EQ(view.Status, "binary-import to Plot fields not implemented!");
}

TEST_F(BinaryReadersTest, CsvKinds) {
    TRecordingDataFileView view;
    Sweep.SweepType = 1;
    struct Case {
        std::string what, text;
        int32_t points;
        double stop;
        TComplex third;
        int32_t sweepType;
    } cases[] = {
        {"Exeter", "Exeter VNA export\nsome line\nNPoints, 3\nfreq,re,im\n1e6,0.1,0.2\n2e6,0.3,0.4\n3e6,0.5,-0.6\n", 3,
         3e6, {0.5, -0.6}, 1},
        {"quoted frequency, semicolons, fourth column",
         "\"frequency\";\"re\";\"im\";\"mag\"\n1000;0.1;0.2;9\n2000;0.3;0.4;9\n\n3000;0.5;0.7;9\n", 3, 3000, {0.5, 0.7}, 1},
        {"quoted myVNA, logarithmic", "\"myVNA export\"\nfreq,re,im\n1000,0,0\n10000,0,0\n100000,1,-1\n1000000,0,0\n", 4,
         1e6, {1, -1}, 2},
    };
    for (const Case& c : cases) {
        std::string name = Write("t.csv", c.text);
        ASSERT_TRUE(ReadDataFile(1, 5, name)) << c.what;
        EXPECT_EQ(Sweep.NumPoints, c.points) << c.what;
        EXPECT_EQ(Sweep.FStop, c.stop) << c.what;
        EXPECT_EQ(Sweep.SweepType, c.sweepType) << c.what;
        const TComplex v = Sweep.DataSpaces[size_t(5 * c.points + 2)];
        EXPECT_EQ(v.Re, c.third.Re) << c.what;
        EXPECT_EQ(v.Im, c.third.Im) << c.what;
        EXPECT_TRUE(Display.RedrawRequested);
    }

    std::string name = Write("s21.csv", "\"myVNA\"\nf,re,im\n1,0.5,0.25\n2,0.5,0.25\n");
    ASSERT_TRUE(ReadDataFile(1, 0, name));
    EXPECT_EQ(Calibration.UndeembeddedS[0][1].Re, 0.5);
}

TEST_F(BinaryReadersTest, RefusedCsvFilesChangeNothing) {
    TRecordingDataFileView view;
    FillDataSpaces(3);
    const TSnapshot before = Snapshot();
    struct Case {
        std::string what, text, status;
    } cases[] = {
        {"plain header", "frequency,re,im\n1,0,0\n", "csv file load error!"},
        {"field not a number", "\"frequency\";\"re\";\"im\"\n1;0;0\n2;x;0\n", "csv file load error!"},
        {"Exeter file ends early", "Exeter\nNPoints, 3\nfreq,re,im\n1,0,0\n", "csv file load error!"},
        // The reader's own text is replaced by the caller's at once.
        {"Exeter count too large", "Exeter\nNPoints, 70000\nfreq,re,im\n1,0,0\n", "csv file load error!"},
        {"only a header", "\"frequency\";\"re\";\"im\"\n", "csv file load error!"},
    };
    for (const Case& c : cases) {
        view.Status.clear();
        std::string name = Write("bad.csv", c.text);
        EXPECT_FALSE(ReadDataFile(1, 4, name)) << c.what;
        EXPECT_EQ(view.Status, c.status) << c.what;
        EXPECT_TRUE(Snapshot() == before) << c.what;
    }
    std::string name = Write("plot.csv", "Exeter\n");
    EXPECT_FALSE(ReadDataFile(1, -24, name));
    EXPECT_EQ(view.Status, "csv-import to Plot fields not implemented!");
}

TEST_F(BinaryReadersTest, LoadOfABinaryOrCsvFileLeavesNoComments) {
    std::string touchstone = Write("c.s1p", "! a comment\n# MHz S RI R 50\n1 0 0\n2 0 0\n");
    ASSERT_TRUE(LoadDataFile(1, 1, touchstone));
    ASSERT_TRUE(Files.TouchstoneComments.has_value());
    std::string binary = Write("c.v1b", BinaryFile(2, 1, {1e6, 2e6}, Values(2, 0)));
    ASSERT_TRUE(LoadDataFile(1, 1, binary));
    EXPECT_FALSE(Files.TouchstoneComments.has_value());
}
