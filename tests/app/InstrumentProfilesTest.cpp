// Instrument profile files: the exact bytes written and what a reader takes from them.
#include "app/InstrumentProfiles.h"

#include "core/ProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace quib;
using namespace quib::test;

namespace {

TInstrumentProfile GoldenProfile() {
    TInstrumentProfile p;
    p.RFClockText = "35.9";
    p.RFMultiplier = 10;
    p.DDSPreMultN = 1;
    p.RFDDSType = 2;
    p.LOClockText = "35.9";
    p.LOMultiplier = 21;
    p.LODDSType = 2;
    p.Injection = 1;
    p.DDS2XOut = true;
    p.ControlS11S21 = true;
    p.TestSetAvailable = true;
    p.TestSetAuto = true;
    return p;
}

}  // namespace

TEST(InstrumentProfileFile, WritesTheGoldenBytes) {
    const std::string file = ProgramFolder() + "written.prf";
    ASSERT_TRUE(WriteInstrumentProfile(file, GoldenProfile()));
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(QUIB_APP_FIXTURES "/golden.prf"));
    EXPECT_FALSE(WriteInstrumentProfile(ProgramFolder() + "no-such-folder/x.prf", GoldenProfile()));
}

TEST(InstrumentProfileFile, ReadsBackWhatWasWritten) {
    const std::string file = ProgramFolder() + "roundtrip.prf";
    TInstrumentProfile p = GoldenProfile();
    p.RFClockText = "12.0011";
    p.LOClockText = "35";
    p.RFDDSType = 1;
    p.DDS1XOut = true;
    p.ControlTestSet = true;
    ASSERT_TRUE(WriteInstrumentProfile(file, p));
    TProfileReading r;
    ASSERT_TRUE(ReadInstrumentProfile(file, r));
    EXPECT_EQ(r.RFClock, 12.0011);
    EXPECT_EQ(r.RFMultiplier, 10);
    EXPECT_EQ(r.DDSPreMultN, 1);
    EXPECT_EQ(r.RFDDSType, 1);
    EXPECT_EQ(r.LOClock, 35.0);
    EXPECT_EQ(r.LOMultiplier, 21);
    EXPECT_EQ(r.LODDSType, 2);
    EXPECT_EQ(r.Injection, 1);
    EXPECT_EQ(r.DDS1XOut, true);
    EXPECT_EQ(r.DDS2XOut, true);
    EXPECT_EQ(r.ControlS11S21, true);
    EXPECT_EQ(r.TestSetAvailable, true);
    EXPECT_EQ(r.ControlTestSet, true);
    EXPECT_EQ(r.TestSetAuto, true);
}

TEST(InstrumentProfileFile, MissingOrBadKeysStayEmpty) {
    const std::string file = ProgramFolder() + "odd.prf";
    // LF line ends, "=" after the premultiplier key, a type out of range, a flag that is 2, no
    // "TestSetAuto=" line, keys out of order.
    WriteFileBytes(file,
                   "LOClock=35\nRFClock=36\nRFClockMultiplier=x\nDDSPreMultN=3\nRFDDSType=7\nInjection=0\n"
                   "DDS1XOut=2\nTestSetAvailable=1\n");
    TProfileReading r;
    ASSERT_TRUE(ReadInstrumentProfile(file, r));
    EXPECT_EQ(r.RFClock, 36.0);
    EXPECT_EQ(r.LOClock, 35.0) << "found on the wrap-around";
    EXPECT_FALSE(r.RFMultiplier.has_value());
    EXPECT_FALSE(r.DDSPreMultN.has_value()) << "\"DDSPreMultN=3\" does not convert";
    EXPECT_FALSE(r.RFDDSType.has_value()) << "no such type";
    EXPECT_EQ(r.Injection, 0);
    EXPECT_EQ(r.DDS1XOut, false) << "only 1 is on";
    EXPECT_EQ(r.TestSetAvailable, true);
    EXPECT_FALSE(r.TestSetAuto.has_value());
    EXPECT_FALSE(r.LOMultiplier.has_value());

    EXPECT_FALSE(ReadInstrumentProfile(ProgramFolder() + "missing.prf", r));
}
