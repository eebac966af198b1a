// tests/files/TouchstoneOptionsTest.cpp
#include "files/TouchstoneOptions.h"

#include "tests/files/DataFileTestSupport.h"
#include "tests/support/TestDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

using namespace quib;
using namespace quib::test;

namespace {

struct TOptionResult {
    bool Accepted = false;
    TTouchstoneOptions Options;
};

TOptionResult Parse(int32_t kind, const std::string& line, std::deque<std::string> following = {}) {
    TOptionResult r;
    size_t pos = 0;
    if (!IsOptionLine(line, pos)) return r;
    const TNextLine next = [&](std::string& l) {
        if (following.empty()) return false;
        l = following.front();
        following.pop_front();
        return true;
    };
    r.Accepted = ParseOptionLine(kind, line, pos, next, r.Options);
    return r;
}

}  // namespace

TEST(TouchstoneOptionLine, AcceptedFormsAndDefaults) {
    struct Case {
        int32_t kind;
        std::string line;
        int32_t unit, format;
        double r1, r2;
    } cases[] = {
        {1, "#", 3, FormatMA, 50, 50},
        {1, "# MHz", 2, FormatMA, 50, 50},
        {1, "# MHz S", 2, FormatMA, 50, 50},
        {1, "# MHz S RI", 2, FormatRI, 50, 50},
        {1, "# MHz S RI R 50", 2, FormatRI, 50, 50},
        {2, "# MHz RI R 50", 2, FormatRI, 50, 50},       // the parameter word may be left out
        {2, "# mhz s ri r 50", 2, FormatRI, 50, 50},     // any case
        {2, "# MHZ S RI R 50", 2, FormatRI, 50, 50},
        {1, "  #Hz S dB R 50", 0, FormatDB, 50, 50},     // blanks before "#", none after it
        {1, "# KHZ MA", 1, FormatMA, 50, 50},
        {1, "# GHz S RI R 75", 3, FormatRI, 75, 75},
        {2, "# GHz S RI R 75", 3, FormatRI, 75, 75},
        {1, "# MHz S RI R 50,5", 2, FormatRI, 50.5, 50.5},  // decimal comma
        {1, "# MHz S RI R 50   ", 2, FormatRI, 50, 50},     // only blanks after the reference
        {1, "# MHz S RI R 50 ! written by a tool", 2, FormatRI, 50, 50},
        {3, "# MHz S DB R 50", 2, FormatDB, 50, 50},
    };
    for (const Case& c : cases) {
        const TOptionResult r = Parse(c.kind, c.line);
        ASSERT_TRUE(r.Accepted) << c.line;
        EXPECT_EQ(r.Options.UnitIndex, c.unit) << c.line;
        EXPECT_EQ(r.Options.Format, c.format) << c.line;
        EXPECT_EQ(r.Options.R1, c.r1) << c.line;
        EXPECT_EQ(r.Options.R2, c.r2) << c.line;
    }
}

TEST(TouchstoneOptionLine, Refusals) {
    struct Case {
        int32_t kind;
        std::string line;
    } cases[] = {
        {1, "# MHz Z RI R 50"}, {1, "# MHz Y"},      {2, "# GHz H MA"},          {1, "# MHz G"},
        {1, "# MHz S RI R 50 XYZ"},                  {1, "# MHz S RI X 50"},     {1, "# MHz S RI R abc"},
        {1, "# MHz S RI R"},    {1, "# MHz S RI R 0"}, {1, "# MHz S RI R -50"},  {1, "# MHz S XX"},
        {3, "# GHz S RI R 75"},                      // three-port data must be at 50 ohms
        {2, "# MHz S RI R 50 n 3"},                  // a port count other than the kind
        {2, "# MHz S RI R 50 n"},
        {4, "# MHz S RI R 50"},
    };
    for (const Case& c : cases) EXPECT_FALSE(Parse(c.kind, c.line).Accepted) << c.kind << ": " << c.line;
    size_t pos = 0;
    EXPECT_FALSE(IsOptionLine("! # MHz", pos));
    EXPECT_FALSE(IsOptionLine("", pos));
}

TEST(TouchstoneOptionLine, PortLinesGiveEachPortItsReference) {
    const TOptionResult two =
        Parse(2, "# MHz S RI R 50 n 2", {"# port 1 50 0", "! between", "", "[Network Data]", "# Port 2 75,0 0"});
    ASSERT_TRUE(two.Accepted);
    EXPECT_EQ(two.Options.R1, 50);
    EXPECT_EQ(two.Options.R2, 75);

    // A one-port file needs only its own port line; a three-port file all three, at 50 ohms.
    EXPECT_TRUE(Parse(1, "# MHz S RI R 50 n 1", {"# port 1 60 0"}).Accepted);
    EXPECT_EQ(Parse(1, "# MHz S RI R 50 n 1", {"# port 1 60 0"}).Options.R1, 60);
    EXPECT_TRUE(Parse(3, "# MHz S RI R 50 n 3", {"# port 1 50 0", "# port 2 50 0", "# port 3 50 0"}).Accepted);

    struct Case {
        int32_t kind;
        std::deque<std::string> lines;
    } refused[] = {
        {2, {"# port 1 50 0", "# port 2 75 5"}},   // a reactance
        {2, {"# port 1 50 -1", "# port 2 50 0"}},
        {2, {"# port 1 50 0"}},                    // the file ends first
        {2, {"# port 2 50 0", "# port 1 50 0"}},   // wrong order
        {2, {"# port 1 50", "# port 2 50 0"}},     // no reactance
        {2, {"1.0 0.5 0 0 0 0 0 0 0"}},            // data where a port line belongs
        {3, {"# port 1 50 0", "# port 2 50 0", "# port 3 75 0"}},
    };
    for (const Case& c : refused) {
        const std::string line = "# MHz S RI R 50 n " + std::to_string(c.kind);
        EXPECT_FALSE(Parse(c.kind, line, c.lines).Accepted) << c.lines.front();
    }
}

namespace {

TGridDecision Decide(const std::vector<double>& freqs, bool listFound = false, int32_t listType = 1,
                     int32_t unit = 2) {
    TGridStatistics g;
    for (double f : freqs) g.Add(f);
    return DecideFileGrid(g, listFound, listType, unit, freqs.back());
}

std::vector<double> Linear(double start, double step, int n, int decimals = -1) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        double f = start + step * i;
        if (decimals >= 0) f = std::round(f * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        v.push_back(f);
    }
    return v;
}

std::vector<double> Logarithmic(double start, double ratio, int n, int decimals = -1) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        double f = start * std::pow(ratio, i);
        if (decimals >= 0) f = std::round(f * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        v.push_back(f);
    }
    return v;
}

}  // namespace

TEST(TouchstoneFileGrid, Classification) {
    struct Case {
        std::string what;
        std::vector<double> freqs;
        TGridKind kind;
    } cases[] = {
        {"linear", Linear(1, 1, 10), TGridKind::Linear},
        {"linear, seven decimals", Linear(1, 1.0 / 3, 301, 7), TGridKind::Linear},
        {"one point", {5}, TGridKind::Linear},
        {"logarithmic", Logarithmic(1, 1.1, 50), TGridKind::Logarithmic},
        {"logarithmic from 1 kHz in MHz, seven decimals", Logarithmic(0.001, std::pow(10, 3.0 / 200), 201, 7),
         TGridKind::Logarithmic},
        // The sums of the step changes only see the first and the last step: a gap in the
        // middle must not pass as linear.
        {"gap with equal first and last step", {1, 2, 3, 5, 6, 7}, TGridKind::NonStandard},
        {"two linear pieces", {1, 2, 3, 4, 5, 7, 9, 11, 13, 15}, TGridKind::NonStandard},
        {"step change below 2e-7", {1, 2, 3.0000001, 4.0000001}, TGridKind::Linear},
    };
    for (const Case& c : cases) EXPECT_EQ(Decide(c.freqs).Kind, c.kind) << c.what;
}

TEST(TouchstoneFileGrid, ZeroFrequencyInALogarithmicGridWarns) {
    const TGridDecision d = Decide({0, 1, 10, 100, 1000});
    EXPECT_EQ(d.Kind, TGridKind::Logarithmic);
    EXPECT_TRUE(d.ZeroFreqWarning);
    EXPECT_FALSE(Decide(Logarithmic(1, 2, 10)).ZeroFreqWarning);

    Sweep.SweepType = 1;
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Error: Zero frequency in logarithmic grid detected!\rFrequency grid will be invalid.\r"
                          "Manually remove zero frequency point from file before reading.",
                          mrOk);
    ApplyFileGrid(d);
    EXPECT_EQ(Sweep.SweepType, 2);
    EXPECT_TRUE(Sweep.ClearDataOnSweepTypeChange);
}

TEST(TouchstoneFileGrid, ListedFileGivesItsSegments) {
    std::vector<double> freqs = Linear(1, 1, 10);
    for (double f : Linear(20, 10, 9)) freqs.push_back(f);
    const TGridDecision d = Decide(freqs, true, 3, 2);
    ASSERT_EQ(d.Kind, TGridKind::Listed);
    ASSERT_EQ(d.Segments.size(), 2u);
    EXPECT_EQ(d.Segments[0].Start, 1e6);
    EXPECT_EQ(d.Segments[0].Stop, 10e6);
    EXPECT_EQ(d.Segments[0].Points, 10);
    EXPECT_EQ(d.Segments[0].UnitFactor, 1e6);
    EXPECT_EQ(d.Segments[1].Start, 20e6);
    EXPECT_EQ(d.Segments[1].Stop, 100e6);
    EXPECT_EQ(d.Segments[1].Points, 9);

    struct Case {
        std::vector<double> freqs;
        std::vector<TAFListSegment> segments;
    } ends[] = {
        {{7}, {{7e6, 7e6, 1, 1e6}}},                                 // a single row
        {{1, 2, 3, 10}, {{1e6, 3e6, 3, 1e6}, {10e6, 10e6, 1, 1e6}}},  // a last piece of one point
    };
    for (const Case& c : ends) {
        const TGridDecision e = Decide(c.freqs, true, 3, 2);
        ASSERT_EQ(e.Segments.size(), c.segments.size());
        for (size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_EQ(e.Segments[i].Start, c.segments[i].Start);
            EXPECT_EQ(e.Segments[i].Stop, c.segments[i].Stop);
            EXPECT_EQ(e.Segments[i].Points, c.segments[i].Points);
        }
    }
    // A linear or logarithmic header leaves the grid to the switch made before the data.
    EXPECT_EQ(Decide({1, 2, 4, 8}, true, 1).Kind, TGridKind::KeepHeader);
}
