// tests/files/PliFileTest.cpp
#include "files/PliFile.h"

#include "files/DataFileReader.h"
#include "state/FilesState.h"
#include "tests/files/DataFileTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <complex>
#include <functional>

using namespace quib;
using namespace quib::test;

namespace {

using cd = std::complex<double>;
using TAdmittance = std::function<cd(int point)>;

void PutBigEndian(std::string& s, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
}
void PutDouble(std::string& s, double v) { PutBigEndian(s, std::bit_cast<uint64_t>(v), 8); }

std::string Block(const std::string& tag, const std::string& text, int32_t n, double startMHz, double stopMHz,
                  const TAdmittance& y) {
    std::string s(4, '\0');
    s += (tag + std::string(16, '\0')).substr(0, 16);
    s += (text + std::string(55, ' ')).substr(0, 55);
    PutBigEndian(s, uint32_t(n), 4);
    s += std::string(76, '\0');
    PutDouble(s, startMHz);
    PutDouble(s, stopMHz);
    s += std::string(144, '\0');
    for (int i = 0; i < n; ++i) {
        PutDouble(s, y(i).real());
        PutDouble(s, y(i).imag());
    }
    return s + std::string(4, '\0');
}

// Three blocks Y11, Y21, Y22 on N points from 1 to 401 MHz.
std::string PliFile(int32_t n, const TAdmittance& y11, const TAdmittance& y21, const TAdmittance& y22,
                    int32_t n2 = -1) {
    const std::string text = std::string(45, 'x') + "S parameters";
    return Block("PLI", text, n, 1, 401, y11) + Block("", "block 2", n2 < 0 ? n : n2, 1, 401, y21) +
           Block("", "block 3", n, 1, 401, y22);
}

class PliFileTest : public TDataFileTest {};

}  // namespace

TEST_F(PliFileTest, CheckReadsTheTagAndTheTextOfTheFirstBlock) {
    const auto zero = [](int) { return cd(0, 0); };
    std::string name = Write("a.pli", PliFile(3, zero, zero, zero));
    EXPECT_EQ(CheckPLIFile(name), 0);  // character 46 of the text is "S"
    EXPECT_EQ(Files.FileReadStatus, std::string(45, 'x') + "S paramete");
    name = Write("b.pli", Block("PLI", "Y parameters", 3, 1, 2, zero));
    EXPECT_EQ(CheckPLIFile(name), 1);
    struct Case {
        std::string what, bytes;
    } refused[] = {
        {"no tag", Block("PLX", "", 3, 1, 2, zero)},
        {"shorter than the integers", Block("PLI", "", 3, 1, 2, zero).substr(0, 150)},
        {"empty", ""},
    };
    for (const Case& c : refused) EXPECT_EQ(CheckPLIFile(Write("r.pli", c.bytes)), -1) << c.what;
    EXPECT_EQ(CheckPLIFile(Path("missing.pli")), -1);
}

TEST_F(PliFileTest, AdmittancesBecomeSParametersAt50Ohms) {
    // Y11 = 0.02 S matches port 1; port 2 is open; no transmission.
    const auto matched = [](int) { return cd(0.02, 0); };
    const auto zero = [](int) { return cd(0, 0); };
    double start = 0, stop = 0;
    TComplexArray forward, reverse;
    ASSERT_EQ(ReadPLIFile(Write("m.pli", PliFile(401, matched, zero, zero)), start, stop, forward, reverse), 401);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(stop, 401);
    ExpectComplexNear(forward[401 + 7], {0, 0}, 1e-9);  // S11
    ExpectComplexNear(forward[7], {0, 0}, 1e-9);        // S21
    ExpectComplexNear(reverse[7], {0, 0}, 1e-9);        // S12
    ExpectComplexNear(reverse[401 + 7], {1, 0}, 1e-9);  // S22 of an open port
    EXPECT_EQ(Files.FileReadStatus, "block 3" + std::string(48, ' '));

    // A series element between the ports, against S = (I + 50Y)^-1 (I - 50Y) worked out by hand.
    const auto y = [](int i) { return cd(0.01, 0.001 * i); };
    const auto minusY = [](int i) { return cd(-0.01, -0.001 * i); };
    ASSERT_EQ(ReadPLIFile(Write("s.pli", PliFile(5, y, minusY, y)), start, stop, forward, reverse), 5);
    for (int i = 0; i < 5; ++i) {
        const cd a = 50.0 * y(i), b = 50.0 * minusY(i);
        const cd det = (1.0 + a) * (1.0 + a) - b * b;
        const cd s11 = ((1.0 - a) * (1.0 + a) + b * b) / det;
        const cd s21 = (-b * (1.0 - a) - (1.0 + a) * b) / det;
        ExpectComplexNear(forward[size_t(5 + i)], s11, 1e-9);
        ExpectComplexNear(forward[size_t(i)], s21, 1e-9);
        ExpectComplexNear(reverse[size_t(i)], s21, 1e-9);
        ExpectComplexNear(reverse[size_t(5 + i)], s11, 1e-9);
    }
}

TEST_F(PliFileTest, IncompleteOrMismatchedBlocksAreRefused) {
    const auto one = [](int) { return cd(0.01, 0); };
    const std::string good = PliFile(4, one, one, one);
    struct Case {
        std::string what, bytes;
    } cases[] = {
        {"second block of another count", PliFile(4, one, one, one, 3)},
        {"third block missing", good.substr(0, good.size() / 3 * 2)},
        {"third block cut in its points", good.substr(0, good.size() - 20)},
        {"count of zero", PliFile(0, one, one, one)},
    };
    for (const Case& c : cases) {
        double start = 0, stop = 0;
        TComplexArray forward, reverse;
        EXPECT_EQ(ReadPLIFile(Write("bad.pli", c.bytes), start, stop, forward, reverse), -1) << c.what;
        EXPECT_TRUE(forward.empty()) << c.what;
    }
    // The trailing bytes of the last block may be missing.
    double start = 0, stop = 0;
    TComplexArray forward, reverse;
    EXPECT_EQ(ReadPLIFile(Write("end.pli", good.substr(0, good.size() - 4)), start, stop, forward, reverse), 4);
}

TEST_F(PliFileTest, TwoPortLoadOfAPliFile) {
    TRecordingDataFileView view;
    const auto y = [](int i) { return cd(0.02, 0.0001 * i); };
    const auto zero = [](int) { return cd(0, 0); };
    std::string name = Write("filter.pli", PliFile(21, y, zero, zero));
    ASSERT_TRUE(ReadDataFile(2, 0, name));
    EXPECT_EQ(Sweep.NumPoints, 21);
    EXPECT_EQ(view.StartStopUnit, 2);
    EXPECT_EQ(Sweep.FStart, 1e6);
    EXPECT_EQ(Sweep.FStop, 401e6);
    EXPECT_TRUE(Sweep.S2PBufferValid);
    EXPECT_EQ(view.Status, "Import successful, 21 data points read from " + name);
    ExpectComplexNear(Sweep.DataSpaces[21 * 3 + 4], {1, 0}, 1e-9);  // S22 of the open port 2
    ExpectComplexNear(Calibration.UndeembeddedS[3][4], {1, 0}, 1e-9);

    FillDataSpaces(2);
    const TSnapshot before = Snapshot();
    name = Write("cut.pli", PliFile(21, y, zero, zero).substr(0, 700));
    EXPECT_FALSE(ReadDataFile(2, 0, name));
    EXPECT_EQ(view.Status, "Error: " + name + " does not contain 2 port data!");
    EXPECT_TRUE(Snapshot() == before);
}
