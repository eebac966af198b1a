// tests/files/DataFileReaderTest.cpp
#include "files/DataFileReader.h"

#include "calibration/UDeembed.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "files/DataFileView.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/ToolsState.h"
#include "tests/files/DataFileTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <QFile>
#include <gtest/gtest.h>

#include <complex>
#include <numbers>

using namespace quib;
using namespace quib::test;

namespace {

using cd = std::complex<double>;

// Reflection value of row i of the one-port fixtures.
TComplex OnePortValue(int i) { return {0.001 * i - 0.1, 0.5 - 0.002 * i}; }

// A one-port file in RI with N rows from 1 MHz in steps of 0.5 MHz.
std::string OnePortText(int n, const std::string& header = "# MHz S RI R 50", const std::string& eol = "\n") {
    // Row i lies at 1 + 0.5 i MHz, so 201 rows end at 101 MHz. The fixture values have three
    // decimals, which means that printing seven loses nothing and the tests can compare to 1e-9.
    std::string s = "! written by hand" + eol + header + eol;
    for (int i = 0; i < n; ++i) {
        const TComplex v = OnePortValue(i);
        s += Format("%g %.7f %.7f", {1 + 0.5 * i, v.Re, v.Im}) + eol;
    }
    return s;
}

// Two-port values of row i in the file's column order S11, S21, S12, S22.
std::array<cd, 4> TwoPortRow(int i) {
    // The four values differ from each other in every row and, as a set, from row to row, so a
    // swapped column or a shifted row cannot go unnoticed.
    return {cd(0.1 + 0.01 * i, -0.2), cd(0.8, 0.1 * i), cd(0.01, -0.02 * i), cd(-0.3, 0.05 + 0.01 * i)};
}

// The frequencies are numbers in the unit the header names, not in Hz. The header is passed
// without its last line end, which is added here.
std::string TwoPortText(const std::vector<double>& freqs, const std::string& header = "! ListType=Lin\n# MHz S RI R 50") {
    std::string s = header + "\n";
    for (size_t i = 0; i < freqs.size(); ++i) {
        s += Format("%g", {freqs[i]});
        for (const cd& v : TwoPortRow(int(i))) s += Format(" %.9f %.9f", {v.real(), v.imag()});
        s += "\n";
    }
    return s;
}

// The values are computed from the index rather than summed up, so rounding does not build up:
// Steps(10, 5, 21) runs from 10 to 110.
std::vector<double> Steps(double start, double step, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(start + step * i);
    return v;
}

class DataFileReaderTest : public TDataFileTest {};

}  // namespace

TEST_F(DataFileReaderTest, OnePortFileTakesOverItsGridAndKeepsItsValues) {
    Calibration.PortExtOn = true;
    Calibration.PortExtDelay1 = 1e-9;  // would turn the loaded values if it stayed on
    // This first load runs before a recording view exists. The reader has to switch the port
    // extension off in the state by itself and not leave it to the window.
    std::string headless = Write("dut.s1p", OnePortText(201));
    ASSERT_TRUE(ReadDataFile(1, 1, headless));
    EXPECT_FALSE(Calibration.PortExtOn);
    // Data spaces lie one after another with NumPoints values each, so NumPoints + 100 is row 100
    // of block 1, the target of the load.
    ExpectComplexNear(Sweep.DataSpaces[size_t(Sweep.NumPoints + 100)], OnePortValue(100), 1e-9);
    UpdateCommentList(0);

    TRecordingDataFileView view;
    std::string name = Write("dut.s1p", OnePortText(201));
    ASSERT_TRUE(ReadDataFile(1, 1, name));
    EXPECT_EQ(Sweep.NumPoints, 201);
    EXPECT_EQ(Sweep.FStart, 1e6);
    // The last of 201 rows: 1 MHz + 200 * 0.5 MHz.
    EXPECT_EQ(Sweep.FStop, 101e6);
    EXPECT_EQ(Sweep.SweepType, 1);
    EXPECT_EQ(view.StartStopUnit, 2);
    EXPECT_EQ(Sweep.Frequencies[200], 101e6);
    for (int i : {0, 100, 200}) {
        // The value is checked both in the shown data and in the copy before de-embedding. If the
        // two disagreed, the next de-embedding would replace the loaded values with something
        // else.
        ExpectComplexNear(Sweep.DataSpaces[size_t(Sweep.NumPoints + i)], OnePortValue(i), 1e-9);
        ExpectComplexNear(Calibration.UndeembeddedS[1][size_t(i)], OnePortValue(i), 1e-9);
    }
    // The view is told even though the first load has already switched the extension off in the
    // state.
    EXPECT_EQ(view.PortExtOffCount, 1);
    EXPECT_EQ(view.LeaveZoomCount, 1);
    EXPECT_EQ(Files.LastTouchstoneFile, name);
    ASSERT_TRUE(Files.TouchstoneComments);
    EXPECT_EQ(*Files.TouchstoneComments, std::vector<std::string>{"! written by hand"});
}

// The DB row holds 20 log10(0.5), about -6.02, and so means the same value as the MA row. The bare
// "#" shows the defaults: magnitude and angle at 50 ohms, where 0.5 at -90 degrees is -0.5i.
TEST_F(DataFileReaderTest, ValueFormatsAndReferenceResistance) {
    // One row at 2 GHz of each format, all meaning 0.5 at 90 degrees when the reference is 50.
    struct Case {
        std::string header, row;
        TComplex expected;
    } cases[] = {
        {"# GHz S RI R 50", "2 0 0.5", {0, 0.5}},
        {"# GHz S MA R 50", "2 0.5 90", {0, 0.5}},
        {"# GHz S DB R 50", "2 -6.020599913279624 90", {0, 0.5}},
        {"#", "2 0.5 -90", {0, -0.5}},
    };
    for (const Case& c : cases) {
        std::string name = Write("f.s1p", c.header + "\n" + c.row + "\n");
        ASSERT_TRUE(ReadDataFile(1, 4, name)) << c.header;
        EXPECT_EQ(Sweep.NumPoints, 1);
        // A file with one row is accepted. With a single point each block has one element, so
        // block 4 is element 4.
        ExpectComplexNear(Sweep.DataSpaces[4], c.expected, 1e-9);
    }

    // At 75 ohms every value v is stored as (Z - 50) / (Z + 50) with Z = 75 (1 + v) / (1 - v).
    std::string name = Write("r75.s1p", OnePortText(21, "# MHz S RI R 75"));
    ASSERT_TRUE(ReadDataFile(1, 1, name));
    for (int i : {0, 7, 20}) {
        // A worked value: v = 0 at 75 ohms means Z = 75, which is 25 / 125 = 0.2 against 50 ohms.
        const cd v(OnePortValue(i).Re, OnePortValue(i).Im);
        const cd z = 75.0 * (1.0 + v) / (1.0 - v);
        const cd expected = (z - 50.0) / (z + 50.0);
        ExpectComplexNear(Sweep.DataSpaces[size_t(Sweep.NumPoints + i)], expected, 1e-7);
    }
}

TEST_F(DataFileReaderTest, ForeignLayoutsRead) {
    struct Case {
        std::string what, text;
    } cases[] = {
        {"CR LF, tabs, lower-case option line",
         "!Created by another program\r\n# mhz s ri r 50\r\n1\t0.1\t0.2\r\n2\t0.1\t0.2\r\n3\t0.1\t0.2\r\n"},
        {"comment and section lines before and between the rows",
         "# MHz S RI R 50\n[Number of Ports] 1\n! data\n\n1 0.1 0.2\n! between\n2 0.1 0.2\n\n3 0.1 0.2\n"},
        {"decimal commas and a comment after the numbers",
         "# MHz S RI R 50\n1 0,1 0,2 ! first\n2 0,1 0,2\n3 0,1 0,2\n"},
        {"no line end at the end", "# MHz S RI R 50\n1 0.1 0.2\n2 0.1 0.2\n3 0.1 0.2"},
        {"blank lines and comments before the option line", "\n!a\n\n! b\n  #  MHz  S  RI  R  50\n1 0.1 0.2\n2 0.1 0.2\n3 0.1 0.2\n"},
        {"indented comment lines between the rows",
         "# MHz S RI R 50\n1 0.1 0.2\n   ! indented\n2 0.1 0.2\n\t! after a tab\n3 0.1 0.2\n"},
        {"a comment after the option line and after the values",
         "# MHz S RI R 50! from the bench\n  ! before the data\n1 0.1 0.2!x\n2 0.1 0.2 !\n3 0.1 0.2\n"},
    };
    // Every layout holds the same three rows, so one set of checks fits them all.
    for (const Case& c : cases) {
        std::string name = Write("foreign.s1p", c.text);
        ASSERT_TRUE(ReadDataFile(1, 0, name)) << c.what;
        EXPECT_EQ(Sweep.NumPoints, 3) << c.what;
        EXPECT_EQ(Sweep.FStop, 3e6) << c.what;
        // Element 2 is the last row of block 0. A comment or blank line mistaken for data would
        // change the count or this value.
        ExpectComplexNear(Sweep.DataSpaces[2], {0.1, 0.2}, 1e-9);
    }
}

TEST_F(DataFileReaderTest, RefusedFilesChangeNothing) {
    // The sweep is linear while the bad files ask for a logarithmic one. If the reader applied the
    // header before it had accepted the rows, the switch would clear data and the snapshot would
    // differ.
    Sweep.SweepType = 1;
    FillDataSpaces(7);
    Sweep.PlotSpaces[3] = {TMemPoint{1e6, {1, 1}}};
    // The data and the plot space are filled first, so that the comparison with this snapshot has
    // something to lose.
    const TSnapshot before = Snapshot();
    struct Case {
        std::string what, text, message, caption;
    } cases[] = {
        {"no option line", "! ListType=Log\n1 0.1 0.2\n2 0.1 0.2\n", "Data format not supported! ", "ERROR!"},
        {"impedance data", "! ListType=Log\n# MHz Z RI R 50\n1 0.1 0.2\n", "Data format not supported! ", "ERROR!"},
        {"no data rows", "! ListType=Log\n# MHz S RI R 50\n! nothing\n", "Nothing read!",
         "ERROR: Illegal or no data lines! "},
        {"option line last", "! ListType=Log\n# MHz S RI R 50", "Nothing read!", "ERROR: Illegal or no data lines! "},
        {"first row broken", "! ListType=Log\n# MHz S RI R 50\n1 0.1 x\n", "Nothing read!",
         "ERROR: Illegal or no data lines! "},
        {"negative frequency", "! ListType=Log\n# MHz S RI R 50\n-1 0.1 0.2\n1 0.1 0.2\n", "Nothing read!",
         "ERROR: Illegal or no data lines! "},
        {"falling frequency", "! ListType=Log\n# MHz S RI R 50\n1 0.1 0.2\n3 0.1 0.2\n2 0.1 0.2\n", "Nothing read!",
         "ERROR: Illegal or no data lines! "},
    };
    for (const Case& c : cases) {
        TTestDialogs dialogs;
        // Each refusal opens one message box. The caption is compared as well, because a format
        // that is not supported and a file without usable rows are reported differently.
        dialogs.AnswerMessage(c.message, mrOk, c.caption);
        std::string name = Write("bad.s1p", c.text);
        EXPECT_FALSE(ReadDataFile(1, 1, name)) << c.what;
        EXPECT_TRUE(Snapshot() == before) << c.what;
    }

    // Over the point limit: refused before the header's sweep switch, which would clear the data.
    App.InstrumentType = -1;  // 8192 points
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Max. allowed number of Datapoints = 8192", mrOk, "ERROR: Too many Datapoints! ");
    // One row more than the limit of 8192.
    std::string name = Write("long.s1p", "! ListType=Log\n" + OnePortText(8193));
    EXPECT_FALSE(ReadDataFile(1, 1, name));
    EXPECT_TRUE(Snapshot() == before);

    TRecordingDataFileView view;
    name = Path("missing.s1p");
    EXPECT_FALSE(ReadDataFile(1, 1, name));
    // A missing file is reported in the status line and not in a message box.
    EXPECT_EQ(view.Status, "File " + name + " does not exist");
    EXPECT_TRUE(Snapshot() == before);
}

// A file larger than any data of the point limit is refused by every kind before it is read:
// its head is a valid file, which would otherwise load (and its rest would take long). The files
// are sparse, so they cost no disk.
TEST_F(DataFileReaderTest, OversizeFilesAreRefusedUnread) {
    FillDataSpaces(7);
    const TSnapshot before = Snapshot();
    App.InstrumentType = 3;
    const int64_t limit = DataFileByteLimit();
    // 64 MiB plus 1024 bytes for each of 65000 points is 133,668,864 bytes. Divided by 1,048,576
    // that is about 127.5, which the message gives as 127 MB.
    EXPECT_EQ(limit, (int64_t(64) << 20) + 65000 * 1024);
    // Writes a short head and then stretches the file to the wanted size. Qt fills the added part
    // with zero bytes, which is the NUL tail that the last case relies on.
    const auto sized = [&](const std::string& name, const std::string& head, int64_t size) {
        const std::string path = Write(name, head);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.resize(size));
        return path;
    };
    const struct {
        int32_t kind;
        const char* name;
    } cases[] = {{1, "huge.s1p"}, {1, "huge.csv"}, {2, "huge.s2p"}, {2, "huge.v2b"}, {3, "huge.s3p"}};
    for (const auto& c : cases) {
        // One byte over the limit, while the last case uses exactly the limit. Together they fix
        // on which side of the comparison the limit itself lies.
        const std::string path = sized(c.name, c.kind == 2 ? TwoPortText(Steps(1, 1, 3)) : OnePortText(3), limit + 1);
        TRecordingDataFileView view;
        std::string name = path;
        EXPECT_FALSE(ReadDataFile(c.kind, 0, name)) << c.name;
        EXPECT_EQ(view.Status, "Error: " + path + " is larger than 127 MB!") << c.name;
        EXPECT_TRUE(Snapshot() == before) << c.name;
    }

    // A file of the limit's size is read: its NUL tail ends the data quietly.
    std::string name = sized("limit.s1p", OnePortText(3), limit);
    EXPECT_TRUE(ReadDataFile(1, 0, name));
    EXPECT_EQ(Sweep.NumPoints, 3);
}

TEST_F(DataFileReaderTest, ListTypeHeaderSwitchesTheSweepAndClearsTheOtherData) {
    TRecordingDataFileView view;
    Sweep.SweepType = 1;
    FillDataSpaces(7);
    // A plot space with the same value at both ends gives 0.25 at every frequency between them, so
    // the check below does not depend on how the points are interpolated to the new grid.
    Sweep.PlotSpaces[0] = {TMemPoint{1e6, {0.25, 0}}, TMemPoint{1e9, {0.25, 0}}};
    // As many rows as points, so that only the sweep switch can clear.
    std::string text = "! ListType=Log\n# MHz S RI R 50\n";
    // Powers of two from 1 to 1024 MHz: evenly spaced on a logarithmic scale and clearly not on a
    // linear one.
    for (int i = 0; i < 11; ++i) text += Format("%g 0.3 0.4\n", {std::pow(2.0, i)});
    std::string name = Write("log.s1p", text);
    ASSERT_TRUE(ReadDataFile(1, 1, name));
    EXPECT_EQ(Sweep.SweepType, 2);
    EXPECT_EQ(view.SweepTypeCalls, std::vector<int32_t>{2});
    EXPECT_EQ(Sweep.FStop, 1024e6);
    ExpectComplexNear(Sweep.DataSpaces[11 + 3], {0.3, 0.4}, 1e-9);      // the loaded S11
    ExpectComplexNear(Sweep.DataSpaces[4 * 11], {0, 0}, 1e-9);          // Mem1 cleared by the switch
    ExpectComplexNear(Sweep.DataSpaces[23 * 11 + 1], {0.25, 0}, 1e-9);  // the plot space stays shown
}

// Without a ListType line the reader works out the sweep type from the frequencies. In contrast to
// the header's switch this keeps the memory blocks, so the two ways must not be merged without
// care.
TEST_F(DataFileReaderTest, GridFoundInTheDataSwitchesWithoutClearing) {
    Sweep.SweepType = 1;
    FillDataSpaces(7);
    std::string text = "# MHz S RI R 50\n";
    for (int i = 0; i < 11; ++i) text += Format("%g 0.3 0.4\n", {std::pow(2.0, i)});
    std::string name = Write("log.s1p", text);
    ASSERT_TRUE(ReadDataFile(1, 1, name));
    EXPECT_EQ(Sweep.SweepType, 2);
    // The fill left the element's own index in the imaginary part, so 44 = 4 * 11 shows that
    // exactly this element was left alone.
    ExpectComplexNear(Sweep.DataSpaces[4 * 11], {7, 44}, 1e-9);  // Mem1 kept

    // A listed header takes the segments into the frequency list.
    text = "! ListType=List\n# MHz S RI R 50\n";
    // 1, 2, 3 with a step of 1 and 10, 20 with a step of 10 make the two segments that are
    // expected below. Their points together give back the five frequencies of the file.
    for (double f : {1.0, 2.0, 3.0, 10.0, 20.0}) text += Format("%g 0.3 0.4\n", {f});
    name = Write("list.s1p", text);
    ASSERT_TRUE(ReadDataFile(1, 1, name));
    EXPECT_EQ(Sweep.SweepType, 3);
    ASSERT_EQ(Sweep.ListSegments.size(), 2u);
    EXPECT_EQ(Sweep.NumPoints, 5);
    EXPECT_EQ(Sweep.Frequencies, (TFloatArray{1e6, 2e6, 3e6, 10e6, 20e6}));
}

TEST_F(DataFileReaderTest, OnePortFileToAPlotSpaceKeepsItsOwnFrequencies) {
    const int32_t pointsBefore = Sweep.NumPoints;
    std::string text = "! ListType=List\n# kHz S RI R 50\n";
    for (double f : {100.0, 250.0, 900.0}) text += Format("%g 0.5 -0.5\n", {f});
    std::string name = Write("plot.s1p", text);
    // Negative targets name plot spaces, counted from -23 for the first, so -25 is element 2.
    ASSERT_TRUE(ReadDataFile(1, -25, name));
    // A plot space carries its own frequency with every point, which is why the sweep grid need
    // not change.
    EXPECT_EQ(Sweep.NumPoints, pointsBefore);
    ASSERT_EQ(Sweep.PlotSpaces[2].size(), 3u);
    EXPECT_EQ(Sweep.PlotSpaces[2][1].Freq, 250e3);
    // The sweep type from the header goes to the plot space and does not switch the sweep.
    EXPECT_EQ(Sweep.PlotSweepType[2], 3);
    EXPECT_TRUE(Display.RedrawRequested);

    EXPECT_FALSE(ReadDataFile(1, -33, name));  // no such target
    EXPECT_FALSE(ReadDataFile(1, 98, name));
}

// Follows the values to the three places that must agree after a two-port load: the shown blocks,
// the copy before de-embedding and the forward and reverse buffers. Only the file uses the order
// S11, S21, S12, S22, so a mistake in the mapping shows as exchanged S11 and S21.
TEST_F(DataFileReaderTest, TwoPortFileFillsTheBufferAndTheSParameters) {
    TRecordingDataFileView view;
    std::string name = Write("amp.s2p", TwoPortText(Steps(10, 5, 21)));
    ASSERT_TRUE(ReadDataFile(2, 0, name));
    const size_t n = 21;
    ASSERT_EQ(Sweep.NumPoints, 21);
    EXPECT_TRUE(Sweep.S2PBufferValid);
    // Loading a two-port file also takes the valid mark off the three-port buffer.
    EXPECT_FALSE(Sweep.S3PBufferValid);
    EXPECT_EQ(view.Status, "Import successful, 21 data points read from " + name);
    EXPECT_EQ(Files.FileReadStatus, "reading " + name);
    for (size_t i : {size_t(0), size_t(20)}) {
        const auto row = TwoPortRow(int(i));
        // Blocks S21, S11, S12, S22 against the file's columns S11, S21, S12, S22.
        const int column[4] = {1, 0, 2, 3};
        // Block b takes file column column[b]: block 0 is S21 from column 1, and block 1 is S11
        // from column 0.
        for (int b = 0; b < 4; ++b) {
            ExpectComplexNear(Sweep.DataSpaces[b * n + i], row[size_t(column[b])], 1e-9);
            ExpectComplexNear(Calibration.UndeembeddedS[size_t(b)][i], row[size_t(column[b])], 1e-9);
        }
        // The first half of each buffer is the transmission and the second half the reflection:
        // S21 then S11 forward, S12 then S22 reverse.
        ExpectComplexNear(Sweep.S2PForward[i], row[1], 1e-9);
        ExpectComplexNear(Sweep.S2PForward[n + i], row[0], 1e-9);
        ExpectComplexNear(Sweep.S2PReverse[i], row[2], 1e-9);
        ExpectComplexNear(Sweep.S2PReverse[n + i], row[3], 1e-9);
    }
}

// A load changes the point count, the grid and the range before it stores the data; each of
// those would de-embed every point and refill the noise again. Whatever the kind, the data
// spaces come out whole and the noise block is filled once, with fresh noise.
TEST_F(DataFileReaderTest, LoadsDeembedAndRefillTheNoiseOnce) {
    const struct {
        const char* Name;
        int32_t Kind, Target;
        std::string Text;
        int32_t Points;
    } cases[] = {
        {"dut.s1p", 1, 1, OnePortText(30), 30},
        {"amp.s2p", 2, 0, TwoPortText(Steps(10, 5, 40)), 40},
        {"amp.s2p", 2, 0, TwoPortText(Steps(10, 5, 40), "# MHz S RI R 50"), 40},  // grid found in the data
        {"amp.s2p", 2, 0, TwoPortText(Steps(10, 5, 11)), 11},  // the point count stays
        {"log.s2p", 2, 0, TwoPortText({1, 2, 4, 8, 16, 32}, "! ListType=Log\n# MHz S RI R 50"), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Points));
        // Called by hand to put the state back for each case. The noise index below counts on 11
        // points, which an earlier case would have changed to 30 or 40.
        SetUp();
        const TComplex noiseBefore = Sweep.DataSpaces[size_t(NoiseBlock) * 11];
        // The counter is not reset between cases, so the difference is what counts. More than 1
        // means that an intermediate step refilled the noise, 0 that the old noise was kept.
        const uint64_t fills = NoiseFillCount();
        std::string name = Write(c.Name, c.Text);
        ASSERT_TRUE(ReadDataFile(c.Kind, c.Target, name));
        ASSERT_EQ(Sweep.NumPoints, c.Points);
        EXPECT_EQ(NoiseFillCount() - fills, 1u);
        EXPECT_TRUE(Display.RedrawRequested);
        const size_t n = size_t(c.Points);
        const TComplex* noise = Sweep.DataSpaces.data() + size_t(NoiseBlock) * n;
        // The first value must have changed, which rules out noise carried over from the previous
        // grid.
        EXPECT_FALSE(noise[0] == noiseBefore);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_LT(std::hypot(noise[i].Re, noise[i].Im), 1) << i;
            // Equal neighbours would point to a part of the block that was resized but never
            // filled.
            if (i > 0) {
                EXPECT_FALSE(noise[i] == noise[i - 1]) << i;
            }
        }
        // Blocks 0..3 and the buffers as the last de-embedding left them: the values read.
        ASSERT_EQ(Calibration.DelayPhaseTable.size(), n);
        // The comparison is exact and not within a tolerance. With nothing to correct,
        // de-embedding has to pass the values through unchanged, and both sides come from the same
        // numbers.
        for (int32_t b = 0; b < 4; ++b)
            for (size_t i = 0; i < n; ++i)
                EXPECT_TRUE(Sweep.DataSpaces[size_t(b) * n + i] == Calibration.UndeembeddedS[size_t(b)][i])
                    << b << " " << i;
        if (c.Kind == 2)
            for (size_t i = 0; i < n; ++i) {
                // The buffers repeat blocks 0 to 3 in order, two blocks to each buffer.
                EXPECT_TRUE(Sweep.S2PForward[i] == Calibration.UndeembeddedS[0][i]);
                EXPECT_TRUE(Sweep.S2PForward[n + i] == Calibration.UndeembeddedS[1][i]);
                EXPECT_TRUE(Sweep.S2PReverse[i] == Calibration.UndeembeddedS[2][i]);
                EXPECT_TRUE(Sweep.S2PReverse[n + i] == Calibration.UndeembeddedS[3][i]);
            }
        const int last = c.Points - 1;
        // The exact comparisons above would also hold if all places had the same wrong value. This
        // ties the last row to the file's own numbers, S11 for either kind.
        ExpectComplexNear(Calibration.UndeembeddedS[1][n - 1],
                          c.Kind == 1 ? TComplexValue(OnePortValue(last)) : TComplexValue(TwoPortRow(last)[0]), 1e-9);
    }
}

// A zero-span sweep repeats its frequency and a sweep may start at 0 Hz; a two-port file's noise
// parameters begin below its last frequency and are no S-parameters; a falling frequency
// anywhere else is refused like a broken row.
TEST_F(DataFileReaderTest, FrequenciesMayRepeatButNotFall) {
    // Two complete rows of nine pairs each, so the falling frequency from 0.2 to 0.1 GHz is the
    // only thing wrong with them.
    std::string threePort = "# GHz S RI R 50\n";
    for (double f : {0.2, 0.1}) {
        threePort += Format("%g", {f});
        for (int k = 0; k < 9; ++k) threePort += " 0.1 0";
        threePort += "\n";
    }
    struct Case {
        std::string what, name, text;
        int32_t kind;
        int32_t points;  // 0: refused
    } cases[] = {
        {"zero span", "span.s1p", "# MHz S RI R 50\n5 0.1 0.2\n5 0.1 0.2\n5 0.1 0.2\n", 1, 3},
        {"from 0 Hz", "dc.s1p", "# MHz S RI R 50\n0 0.1 0.2\n1 0.1 0.2\n", 1, 2},
        {"noise parameters", "amp.s2p",
         TwoPortText(Steps(10, 10, 3)) + "! noise\n10 1.5 0.3 40 0.25\n20 1.6 0.35 50 0.3\n30 1.8 0.4 60 0.35\n", 2, 3},
        {"three ports, falling", "falls.s3p", threePort, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTestDialogs dialogs;
        if (c.points == 0) dialogs.AnswerMessage("Nothing read!", mrOk, "ERROR: Illegal or no data lines! ");
        // A count that none of the files has. A refused load must leave it at 7, and an accepted
        // one must replace it.
        Sweep.NumPoints = 7;
        std::string name = Write(c.name, c.text);
        // In the noise case the rows end at 30 MHz and the next number is 10. That step down ends
        // the S-parameters of a two-port file with three points, whereas the same step in the
        // three-port file refuses the load.
        EXPECT_EQ(ReadDataFile(c.kind, 1, name), c.points > 0);
        EXPECT_EQ(Sweep.NumPoints, c.points > 0 ? c.points : 7);
    }
}

TEST_F(DataFileReaderTest, TwoPortFileWithKeywordsAndRowsOverTwoLines) {
    // Keyword lines of the newer layout around the option line, and each row's numbers spread
    // over two lines as some programs write them.
    std::string text = "[Version] 2.0\r\n# GHz S MA R 50\r\n[Number of Ports] 2\r\n[Number of Frequencies] 3\r\n"
                       "[Network Data]\r\n";
    // A row has nine numbers: the frequency, S11 and S21 on the first line, S12 and S22 on the
    // second. The reader has to count numbers and not lines, otherwise the second line would pass
    // for a new row at 0.125 GHz.
    for (int i = 0; i < 3; ++i) text += Format("%g 0.5 0 0.25 90\r\n   0.125 180 0.5 -90\r\n", {1.0 + i});
    text += "[End]\r\n";
    std::string name = Write("v2.s2p", text);
    ASSERT_TRUE(ReadDataFile(2, 0, name));
    ASSERT_EQ(Sweep.NumPoints, 3);
    EXPECT_EQ(Sweep.FStop, 3e9);
    ExpectComplexNear(Calibration.UndeembeddedS[1][2], {0.5, 0}, 1e-9);     // S11
    ExpectComplexNear(Calibration.UndeembeddedS[0][2], {0, 0.25}, 1e-9);    // S21
    // 0.125 at 180 degrees, from the first pair of the second line.
    ExpectComplexNear(Calibration.UndeembeddedS[2][2], {-0.125, 0}, 1e-9);  // S12
    ExpectComplexNear(Calibration.UndeembeddedS[3][2], {0, -0.5}, 1e-9);    // S22
}

TEST_F(DataFileReaderTest, TwoPortRenormalisationMatchesTheImpedanceMatrix) {
    // The reference resistances come from the port lines, 50 ohms at port 1 and 75 at port 2, and
    // not from the single R of the option line.
    std::string name = Write("r.s2p", TwoPortText(Steps(1, 1, 3), "# MHz S RI R 50 n 2\n# port 1 50 0\n# port 2 75 0"));
    ASSERT_TRUE(ReadDataFile(2, 0, name));
    const size_t n = 3;
    for (size_t i = 0; i < n; ++i) {
        // Z = sqrt(R) (I - S)^-1 (I + S) sqrt(R), then S50 = (Z - 50 I)(Z + 50 I)^-1.
        const auto r = TwoPortRow(int(i));
        // The expected values are worked out element by element through the impedance matrix, so
        // the test does not share code with the conversion it checks.
        const cd s11 = r[0], s21 = r[1], s12 = r[2], s22 = r[3];
        const double q1 = std::sqrt(50.0), q2 = std::sqrt(75.0);
        const cd a = 1.0 - s11, b = -s12, c = -s21, d = 1.0 - s22;  // I - S
        // A 2 x 2 matrix is inverted by exchanging the diagonal elements, changing the sign of the
        // others and dividing by the determinant. The same pattern is used again for Z + 50 I.
        const cd det = a * d - b * c;
        const cd i11 = d / det, i12 = -b / det, i21 = -c / det, i22 = a / det;
        const cd p11 = 1.0 + s11, p12 = s12, p21 = s21, p22 = 1.0 + s22;  // I + S
        const cd m11 = i11 * p11 + i12 * p21, m12 = i11 * p12 + i12 * p22;
        const cd m21 = i21 * p11 + i22 * p21, m22 = i21 * p12 + i22 * p22;
        // The roots scale each element by its row's and its column's port, so only the mixed
        // elements get both q1 and q2.
        const cd z11 = q1 * m11 * q1, z12 = q1 * m12 * q2, z21 = q2 * m21 * q1, z22 = q2 * m22 * q2;
        const cd e = z11 + 50.0, f = z12, g = z21, h = z22 + 50.0;  // Z + 50 I
        const cd dd = e * h - f * g;
        const cd j11 = h / dd, j12 = -f / dd, j21 = -g / dd, j22 = e / dd;
        const cd x11 = (z11 - 50.0) * j11 + z12 * j21, x12 = (z11 - 50.0) * j12 + z12 * j22;
        const cd x21 = z21 * j11 + (z22 - 50.0) * j21, x22 = z21 * j12 + (z22 - 50.0) * j22;
        // The results go by the block order S21, S11, S12, S22, hence x21 first.
        ExpectComplexNear(Calibration.UndeembeddedS[0][i], x21, 1e-9);
        ExpectComplexNear(Calibration.UndeembeddedS[1][i], x11, 1e-9);
        ExpectComplexNear(Calibration.UndeembeddedS[2][i], x12, 1e-9);
        ExpectComplexNear(Calibration.UndeembeddedS[3][i], x22, 1e-9);
    }
}

TEST_F(DataFileReaderTest, NonStandardTwoPortGridGoesToThePlotSpacesOnlyWhenAsked) {
    FillDataSpaces(7);
    Sweep.S2PBufferValid = true;
    const TSnapshot before = Snapshot();
    // The step from 3 to 5 MHz breaks the even spacing, and no ListType line announces a list.
    // That combination is what brings up the question.
    std::string name = Write("odd.s2p", TwoPortText({1, 2, 3, 5, 6, 7}, "# MHz S RI R 50"));
    {
        TRecordingDataFileView view;
        TTestDialogs dialogs;
        dialogs.AnswerMessage("Data cannot be loaded to Sij data spaces!\r\rDo you want to load to PLOT1..4 data spaces?",
                              mrCancel, "WARNING: S2P-File with non-standard frequency grid!");
        EXPECT_FALSE(ReadDataFile(2, 0, name));
        EXPECT_EQ(view.Status, "User abort, s2p-file not loaded!");
        // Cancelling has to leave everything as it was, although the file had been read and
        // understood.
        EXPECT_TRUE(Snapshot() == before);
    }
    TRecordingDataFileView view;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Do you want to load to PLOT1..4 data spaces?", mrOk);
    // False even though the user agrees: the data go to the plot spaces, and the S-parameter
    // spaces the caller asked for are not filled. Callers must not take false to mean that nothing
    // changed.
    EXPECT_FALSE(ReadDataFile(2, 0, name));
    EXPECT_EQ(view.Status, "S21=>Plot1, S11=>Plot2, S12=>Plot3, S22=>Plot4");
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(Sweep.PlotSpaces[size_t(k)].size(), 6u);
        EXPECT_EQ(Sweep.PlotSweepType[size_t(k)], 3);
    }
    EXPECT_EQ(Sweep.PlotSpaces[0][3].Freq, 5e6);
    ExpectComplexNear(Sweep.PlotSpaces[1][3].Value, TwoPortRow(3)[0], 1e-9);  // S11 in Plot2
    // Loading to the plot spaces takes the valid mark off the two-port buffer, unlike the
    // cancelled attempt.
    EXPECT_FALSE(Sweep.S2PBufferValid);
}

TEST_F(DataFileReaderTest, TwoPortKindByExtension) {
    TRecordingDataFileView view;
    const TSnapshot before = Snapshot();
    // The content would do as two-port data. The extension alone leads to the refusal, before the
    // state is touched.
    std::string name = Write("notes.txt", "# MHz S RI R 50\n1 0 0 0 0 0 0 0 0\n");
    EXPECT_FALSE(ReadDataFile(2, 0, name));
    EXPECT_EQ(view.Status, "Error: " + name + " does not contain 2 port data!");
    EXPECT_TRUE(Snapshot() == before);

    // The extension test ignores case.
    name = Write("AMP.S2P", TwoPortText(Steps(1, 1, 4)));
    EXPECT_TRUE(ReadDataFile(2, 0, name));
    EXPECT_EQ(Sweep.NumPoints, 4);
}

TEST_F(DataFileReaderTest, ThreePortFile) {
    TRecordingDataFileView view;
    // Three lines per point, S(r,c) = r + c/10 + i point/100.
    std::string text = "! three ports\n# GHz S RI R 50\n";
    for (int p = 0; p < 5; ++p) {
        // Every element has its own value, such as 2.3 for S23, so an exchange of row and column
        // cannot hide. The imaginary part tells the points apart.
        text += Format("%g", {0.1 * (p + 1)});
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 3; ++c) text += Format(" %g %g", {r + c / 10.0, p / 100.0});
            text += "\n";
        }
    }
    std::string name = Write("coupler.s3p", text);
    ASSERT_TRUE(ReadDataFile(3, 0, name));
    ASSERT_EQ(Sweep.NumPoints, 5);
    EXPECT_EQ(Sweep.FStart, 0.1e9);
    EXPECT_TRUE(Sweep.S3PBufferValid);
    EXPECT_FALSE(Sweep.S2PBufferValid);
    // The nine parameters fill blocks 14 to 22: S11 is 10 + 3 + 1 = 14 and S33 is 10 + 9 + 3 = 22.
    // The offset + 2 picks the middle one of the five points.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            ExpectComplexNear(Sweep.DataSpaces[size_t((10 + 3 * r + c) * 5 + 2)], {r + c / 10.0, 0.02}, 1e-9);
    // Blocks 0 to 3 get the parameters between ports 1 and 2 in the usual order S21, S11, S12,
    // S22. Element 4 is the last point.
    ExpectComplexNear(Sweep.DataSpaces[0 * 5 + 4], {2.1, 0.04}, 1e-9);  // S21
    ExpectComplexNear(Sweep.DataSpaces[1 * 5 + 4], {1.1, 0.04}, 1e-9);  // S11
    ExpectComplexNear(Sweep.DataSpaces[2 * 5 + 4], {1.2, 0.04}, 1e-9);  // S12
    ExpectComplexNear(Sweep.DataSpaces[3 * 5 + 4], {2.2, 0.04}, 1e-9);  // S22
    // Blocks 0..3 are shown from the corrected values: they must hold the file's values too.
    ExpectComplexNear(Calibration.UndeembeddedS[0][4], {2.1, 0.04}, 1e-9);

    TTestDialogs dialogs;
    dialogs.AnswerMessage("Need S-parameters normalized to 50 Ohms.", mrOk, "ERROR: Data not supported! ");
    // The search from position 20 skips the end of the comment line and finds the end of the
    // option line. What follows is the data rows alone, which then get an option line with 75 ohms
    // in front.
    name = Write("c75.s3p", "# GHz S RI R 75\n" + text.substr(text.find('\n', 20) + 1));
    // Three-port data are not converted on loading as one-port and two-port data are. Another
    // reference resistance is refused.
    EXPECT_FALSE(ReadDataFile(3, 0, name));
}

// Three-port rows span three lines; notes between and after those lines are comments and do
// not change what is read.
TEST_F(DataFileReaderTest, ThreePortRowsReadThroughTheirComments) {
    // How each line of a row ends, and what comes between rows.
    struct Case {
        const char* what;
        std::string lineEnd, between;
    } cases[] = {
        {"plain", "\n", ""},
        {"a comment after every line", " ! S row\n", ""},
        {"a comment line inside every row", "\n! note inside the row\n", ""},
        {"indented comment and blank lines between the rows", "\n", "   ! between\n\n\t! tab\n"},
    };
    for (const Case& c : cases) {
        std::string text = "! three ports\n# GHz S RI R 50\n";
        for (int p = 0; p < 4; ++p) {
            // The text between rows comes before each frequency, also before the first, so the
            // step from the option line to the data is covered too.
            text += c.between + Format("%g", {0.1 * (p + 1)});
            for (int r = 1; r <= 3; ++r) {
                for (int col = 1; col <= 3; ++col) text += Format(" %g %g", {r + col / 10.0, p / 100.0});
                // Added after each of the three lines. In the third case this puts a comment line
                // between numbers that belong to the same row.
                text += c.lineEnd;
            }
        }
        std::string name = Write("notes.s3p", text);
        ASSERT_TRUE(ReadDataFile(3, 0, name)) << c.what;
        ASSERT_EQ(Sweep.NumPoints, 4) << c.what;
        EXPECT_EQ(Sweep.FStop, 0.4e9) << c.what;
        // Looks at the last point, where a number lost or gained in any earlier row would have
        // moved the values out of place.
        for (int r = 1; r <= 3; ++r)
            for (int col = 1; col <= 3; ++col)
                ExpectComplexNear(Sweep.DataSpaces[size_t((10 + 3 * r + col) * 4 + 3)],
                                  {r + col / 10.0, 0.03}, 1e-9);
    }
}

// The comment list keeps what its window can show of a header of many or long comment lines,
// in file order, and says that it was cut; the data after such a header loads.
TEST_F(DataFileReaderTest, KeptCommentsAreCapped) {
    struct Case {
        const char* what;
        int lines;
        size_t lineBytes;
        size_t keptLines;  // before the closing line
        bool cut;
    } cases[] = {
        {"a few short lines", 3, 20, 3, false},
        {"many short lines", 20000, 20, MaxKeptCommentLines, true},
        {"long lines", 10, 20000, 4, true},  // three whole, the fourth up to the byte limit
        {"one line longer than a header line may be", 1, 3 * MaxDataLineBytes, 1, false},
    };
    for (const Case& c : cases) {
        std::string header;
        for (int i = 0; i < c.lines; ++i) {
            std::string line = "! " + IntToStr(i) + " ";
            // The number at the start of a line survives the padding and the cut to length, so
            // each kept line can be matched to its place in the file.
            line.resize(c.lineBytes, 'c');
            header += line + "\n";
        }
        std::string name = Write("comments.s1p", header + "# MHz S RI R 50\n1 0.1 0.2\n2 0.1 0.2\n3 0.1 0.2\n");
        // The list is cleared before each load, so that the count belongs to this case alone.
        UpdateCommentList(0);
        ASSERT_TRUE(ReadDataFile(1, 1, name)) << c.what;
        EXPECT_EQ(Sweep.NumPoints, 3) << c.what;
        ASSERT_TRUE(Files.TouchstoneComments) << c.what;
        const std::vector<std::string>& kept = *Files.TouchstoneComments;
        // A list that was cut has one more entry, the closing line that says so. In the long-line
        // case that makes 4 + 1 = 5 entries.
        ASSERT_EQ(kept.size(), c.keptLines + (c.cut ? 1 : 0)) << c.what;
        size_t bytes = 0;
        for (size_t i = 0; i < c.keptLines; ++i) {
            EXPECT_EQ(kept[i].rfind("! " + IntToStr(int64_t(i)) + " ", 0), 0u) << c.what << ": line " << i;
            bytes += kept[i].size();
        }
        // The closing line is left out of the sum: the byte limit applies to the file's own
        // comments.
        EXPECT_LE(bytes, MaxKeptCommentBytes) << c.what;
        EXPECT_EQ(kept.back() == TouchstoneCommentsCut, c.cut) << c.what;
    }
}

TEST_F(DataFileReaderTest, DialogAndLoadCommandFollowUps) {
    TRecordingDataFileView view;
    const std::string path = Write("picked.s1p", OnePortText(3));
    Files.S1PDir = Dir.path().toStdString() + "/*.s1p";
    {
        TTestDialogs dialogs;
        // An empty file name stands for a cancelled dialog. The load ends with false and the
        // caller's name stays empty.
        dialogs.AnswerOpen("");
        std::string name;
        EXPECT_FALSE(LoadDataFile(1, 1, name));
        EXPECT_TRUE(name.empty());
    }
    // Both values are set so that the load has something to undo: afterwards all three ports are
    // back at 50 ohms and the two-port buffer is no longer marked valid.
    Tools.ThreePortRefImpedance = {75, 50, 50};
    Sweep.S2PBufferValid = true;
    TTestDialogs dialogs;
    dialogs.AnswerOpen(path);
    std::string name;
    // The empty name makes the command open the dialog, and the chosen path comes back through the
    // same variable.
    ASSERT_TRUE(LoadDataFile(1, 1, name));
    EXPECT_EQ(name, path);
    EXPECT_EQ(Files.S1PDir, Dir.path().toStdString() + "/*.s1p");
    EXPECT_EQ(Tools.ThreePortRefImpedance, (std::array<double, 3>{50, 50, 50}));
    EXPECT_FALSE(Sweep.S2PBufferValid);
    EXPECT_EQ(*Files.TouchstoneComments, std::vector<std::string>{"! written by hand"});
    EXPECT_EQ(view.TouchstoneCommentsShown, 1);

    // With this switched off the load still succeeds, but the comments are not shown again, so the
    // count stays at 1. The name is already filled from the first load, and no further dialog
    // answer is needed.
    Files.SnpAuto = false;
    ASSERT_TRUE(LoadDataFile(1, 1, name));
    EXPECT_EQ(view.TouchstoneCommentsShown, 1);
}
