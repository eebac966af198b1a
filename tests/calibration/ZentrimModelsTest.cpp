/*
 * Checks how a calibrator's memory image becomes a calibration kit. Images are built byte by byte
 * and either decoded directly into a model of five splines or handed to an emulated calibrator,
 * from which the download fetches them, resets the kit and fills the global calibration and spline
 * state. The standard models are then evaluated at the sweep's frequencies to show that the values
 * arrive intact. Since kit, splines and picture files are shared by the tests, the fixture resets
 * and removes them around each one.
 */
#include "calibration/ZentrimModels.h"

#include "calibration/CalKitFile.h"
#include "calibration/CalKitModel.h"
#include "calibration/CalibratorNumbers.h"
#include "core/ProgramFolder.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/SweepState.h"
#include "tests/support/EmulatedCalibrator.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

using namespace quib;
using namespace quib::test;

namespace {

// An image written byte by byte at the places of its layout.
struct TImageBuilder {
    TZentrimImage Image{};
    void U8(size_t at, uint8_t v) { Image[at] = v; }
    // Copied with memcpy because fields start at odd places such as 5, where a write through a
    // uint16_t pointer would be misaligned. The bytes land in the machine's order, and the
    // expected values need the low byte first.
    void U16(size_t at, uint16_t v) { std::memcpy(&Image[at], &v, 2); }
    void F32(size_t at, float v) { std::memcpy(&Image[at], &v, 4); }
    void F64(size_t at, double v) { std::memcpy(&Image[at], &v, 8); }
    // The single's upper three bytes, in their memory order.
    void F24(size_t at, float v) {
        // For example 1.0f is 0x3F800000: the lowest byte 00 is dropped and 00 80 3F is stored.
        const uint32_t bits = std::bit_cast<uint32_t>(v);
        Image[at] = uint8_t(bits >> 8);
        Image[at + 1] = uint8_t(bits >> 16);
        Image[at + 2] = uint8_t(bits >> 24);
    }
    void F16(size_t at, float v) { U16(at, PackFloat16(v)); }
    void D48(size_t at, double v) {
        std::array<uint8_t, 6> packed;
        PackDouble48(packed, v);
        std::memcpy(&Image[at], packed.data(), 6);
    }
    // The sum is taken over the image as it stands, so this comes after the last field is written.
    // A test that changes a summed byte afterwards gets a stale checksum, which DownloadVerdicts
    // relies on.
    void Checksum() { U16(256, CalcEEPROMChecksum(Image, 511)); }
    // The size is passed along because the image is full of zero bytes, at which a plain C string
    // would end.
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(Image.data()), Image.size()); }
};

// Layout 0: five grid entries at 5..13, flags, four derivatives, y and z values of each spline
// as float32, the date as float32 at 252. OPEN 3 points, SHORT 3, LOAD 5, thru 4 and 4.
TImageBuilder LayoutZero(uint8_t openCount = 3) {
    // Each spline takes one flag byte, 16 bytes of derivatives and then 4 bytes per y and per z
    // slot. OPEN with three slots thus fills 15 to 55 (1 + 16 + 12 + 12 = 41 bytes) and SHORT
    // starts at 56. LOAD with five slots needs 57 bytes, 97 to 153, and each thru spline with four
    // needs 49, so the last one ends at 251, just before the date.
    TImageBuilder b;
    const uint16_t grid[5] = {100, 200, 300, 400, 500};
    for (size_t k = 0; k < 5; ++k) b.U16(5 + 2 * k, grid[k]);
    // OPEN: cubic (bit 1), real and imaginary.
    b.U8(15, uint8_t(openCount << 4 | 0x02));
    b.F32(16, 0.001f);  // yp0
    b.F32(20, 0.002f);  // zp0
    b.F32(24, 0.003f);  // ypn
    b.F32(28, 0.004f);  // zpn
    // Point 2 gets y = 0.98 at byte 40 and z = -0.2 at byte 52, the values the decoding test looks
    // for.
    for (size_t k = 0; k < 3; ++k) {
        b.F32(32 + 4 * k, 1.0f - 0.01f * k);
        b.F32(44 + 4 * k, -0.1f * k);
    }
    // SHORT: magnitude and phase (bit 0), an admittance (bit 2).
    b.U8(56, 3 << 4 | 0x05);
    for (size_t k = 0; k < 3; ++k) b.F32(73 + 4 * k, 1.0f);
    // LOAD: five points, quadratic.
    b.U8(97, 5 << 4);
    for (size_t k = 0; k < 5; ++k) b.F32(114 + 4 * k, 0.01f * k);
    b.U8(154, 4 << 4);  // thru transmission
    for (size_t k = 0; k < 4; ++k) b.F32(171 + 4 * k, 0.9f);
    b.U8(203, 4 << 4);  // thru reflection
    b.F32(252, 45292.5f);
    b.Checksum();
    return b;
}

// Gives every test a freshly reset kit and a three-point sweep, and clears away the files a
// download leaves in the program folder.
class ZentrimModels : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCalKitModels();
        Sweep.NumPoints = 3;
        // These are the first three grid frequencies of LayoutZero, so the models are evaluated
        // right on spline points and no interpolation enters the expected values.
        Sweep.Frequencies = {100e6, 200e6, 300e6};
    }
    void TearDown() override {
        // Removing something that does not exist is no error here, so tests that never downloaded
        // a picture pass through as well.
        std::filesystem::remove_all(ProgramFolder() + DefaultCalKitsFolder);
        std::filesystem::remove(ProgramFolder() + "CalKit.jpg");
        for (const char* s : StandardPictureSuffixes) std::filesystem::remove(ProgramFolder() + "CalKit" + s);
        ResetCalKitModels();
    }
};

TEST_F(ZentrimModels, LayoutZeroReadsEveryPointAndItsKinds) {
    const TImageBuilder b = LayoutZero();
    ASSERT_EQ(ZentrimImageLayout(b.Image), 0);
    TZentrimModel model;
    std::string error;
    ASSERT_TRUE(DecodeZentrimImage(b.Image, 0, model, error)) << error;
    EXPECT_FLOAT_EQ(float(model.Date), 45292.5f);
    // Only the SHORT's flag byte, 0x35, has bit 2 set, hence the single 1 in the middle.
    EXPECT_EQ(model.StandardTypes, (std::array<int32_t, 3>{0, 1, 0}));
    const TSPL& open = model.Splines[0];
    EXPECT_EQ(open.Alias, "sp_open");
    EXPECT_EQ(open.Count, 3);
    // OPEN's flag byte is 0x32: the upper half gives the 3 points, the lower half, 2, sets bit 1
    // and so asks for the cubic order 3.
    EXPECT_EQ(open.Mode, 2);
    EXPECT_EQ(open.Order, 3);
    EXPECT_FLOAT_EQ(float(open.Start1), 0.001f);
    EXPECT_FLOAT_EQ(float(open.Start2), 0.002f);
    EXPECT_FLOAT_EQ(float(open.End1), 0.003f);
    EXPECT_FLOAT_EQ(float(open.End2), 0.004f);
    // The grid is stored in MHz and decoded to Hz: the third entry, 300, becomes 300e6.
    EXPECT_DOUBLE_EQ(open.Points1[2].X, 300e6);
    EXPECT_FLOAT_EQ(float(open.Points1[2].Y), 0.98f);
    EXPECT_FLOAT_EQ(float(open.Points2[2].Y), -0.2f);
    EXPECT_EQ(model.Splines[1].Mode, 3);
    EXPECT_EQ(model.Splines[2].Count, 5);  // the LOAD's five slots all read
    EXPECT_FLOAT_EQ(float(model.Splines[2].Points1[4].Y), 0.04f);
    EXPECT_DOUBLE_EQ(model.Splines[2].Points1[4].X, 500e6);
    // The image's order: OPEN, SHORT, LOAD, then the thru's reflection before its transmission.
    EXPECT_EQ(model.Splines[3].Alias, "sp_thrumatch");
    // The reflection values were left at zero and the transmission set to 0.9, so swapped thru
    // splines would show up here.
    EXPECT_FLOAT_EQ(float(model.Splines[3].Points1[0].Y), 0.0f);
    EXPECT_EQ(model.Splines[4].Alias, "sp_thru");
    EXPECT_FLOAT_EQ(float(model.Splines[4].Points1[3].Y), 0.9f);
}

// The upper half of the flag byte can say 0 to 15, but OPEN has just three slots in layout 0. A
// count of 4 would take the first z value at byte 44 for a y value, so the whole image is refused;
// a spline also needs two points at least.
TEST_F(ZentrimModels, CountsBeyondTheSlotsOrBelowTwoAreCorrupt) {
    struct Case {
        uint8_t openCount;
        bool ok;
    } cases[] = {{3, true}, {2, true}, {4, false}, {15, false}, {1, false}, {0, false}};
    for (const Case& c : cases) {
        TZentrimModel model;
        std::string error;
        EXPECT_EQ(DecodeZentrimImage(LayoutZero(c.openCount).Image, 0, model, error), c.ok) << int(c.openCount);
    }
}

TEST_F(ZentrimModels, OtherLayoutsByTheirMarker) {
    // Layout 1: float32, first derivatives only, always quadratic, date float64 at 248.
    TImageBuilder one;
    // The marker 0x80 at byte 5 and the layout number at byte 6 push the grid back to byte 7. None
    // of these three images gets a checksum, as decoding does not depend on it.
    one.U8(5, 0x80);
    one.U8(6, 1);
    for (size_t k = 0; k < 5; ++k) one.U16(7 + 2 * k, uint16_t(10 * (k + 1)));
    for (size_t flags : {17, 58, 99, 148, 197}) one.U8(flags, 4 << 4 | 0x02);  // asks for cubic
    one.F32(18, 0.5f);
    one.F32(26 + 4 * 3, 0.75f);
    one.F64(248, 44000.75);
    // Layout 2: float24; reflect standards quadratic, the thru keeps its order and end slopes.
    TImageBuilder two;
    two.U8(5, 0x80);
    two.U8(6, 2);
    for (size_t k = 0; k < 6; ++k) two.U16(7 + 2 * k, uint16_t(k + 1));
    for (size_t flags : {19, 62, 105, 148, 197}) two.U8(flags, 6 << 4 | 0x02);
    // Two float24 slopes follow the flag byte 19, so the y values start at 26 and this is the
    // sixth and last of them, at 41.
    two.F24(26 + 3 * 5, -0.625f);
    // The thru keeps four slopes of three bytes from 149 on; the third, at 155, is End1, and the y
    // values follow at 161.
    two.F24(155, 2.5f);  // thru transmission's last slope
    two.F24(161, 0.123456789f);
    two.F64(248, 44000.75);
    // Layout 3: float16, both derivatives everywhere, date double48 at 250.
    TImageBuilder three;
    three.U8(5, 0x80);
    three.U8(6, 3);
    for (size_t k = 0; k < 9; ++k) three.U16(7 + 2 * k, uint16_t(100 * (k + 1)));
    for (size_t flags : {25, 70, 115, 160, 205}) three.U8(flags, 9 << 4 | 0x02);
    three.F16(30, 4.0f);  // OPEN's last slope
    // Four slopes of two bytes fill 26 to 33, so the ninth y value lies at 34 + 16 = 50.
    three.F16(34 + 2 * 8, -0.5f);
    // Six bytes from 250 end at 255, right before the checksum at 256.
    three.D48(250, 44000.75);

    struct Case {
        const TImageBuilder& image;
        int32_t layout;
        int32_t openOrder, thruOrder;
    } cases[] = {{one, 1, 2, 2}, {two, 2, 2, 3}, {three, 3, 3, 3}};
    for (const Case& c : cases) {
        ASSERT_EQ(ZentrimImageLayout(c.image.Image), c.layout);
        TZentrimModel model;
        std::string error;
        ASSERT_TRUE(DecodeZentrimImage(c.image.Image, c.layout, model, error)) << c.layout << error;
        EXPECT_EQ(model.Splines[0].Order, c.openOrder) << c.layout;
        EXPECT_EQ(model.Splines[4].Order, c.thruOrder) << c.layout;
        EXPECT_NEAR(model.Date, 44000.75, 1e-6) << c.layout;
    }
    TZentrimModel m;
    std::string error;
    ASSERT_TRUE(DecodeZentrimImage(one.Image, 1, m, error));
    EXPECT_FLOAT_EQ(float(m.Splines[0].Start1), 0.5f);
    EXPECT_FLOAT_EQ(float(m.Splines[0].Points1[3].Y), 0.75f);
    // The fourth grid entry is 10 * 4 = 40 MHz.
    EXPECT_DOUBLE_EQ(m.Splines[0].Points1[3].X, 40e6);
    EXPECT_EQ(m.Splines[0].End1, 0);
    ASSERT_TRUE(DecodeZentrimImage(two.Image, 2, m, error));
    EXPECT_FLOAT_EQ(float(m.Splines[0].Points1[5].Y), -0.625f);
    EXPECT_FLOAT_EQ(float(m.Splines[4].End1), 2.5f);
    // The dropped lowest mantissa byte: close, not exact.
    EXPECT_NEAR(m.Splines[4].Points1[0].Y, 0.123456789, 1e-5);
    ASSERT_TRUE(DecodeZentrimImage(three.Image, 3, m, error));
    EXPECT_FLOAT_EQ(float(m.Splines[0].End1), 4.0f);
    EXPECT_FLOAT_EQ(float(m.Splines[0].Points1[8].Y), -0.5f);
    EXPECT_DOUBLE_EQ(m.Splines[0].Points1[8].X, 900e6);
}

TEST_F(ZentrimModels, NotANumberBecomesAHugeValue) {
    TImageBuilder b = LayoutZero();
    // Byte 32 is OPEN's first y value. The checksum stored by LayoutZero is stale after this, and
    // decoding still succeeds.
    b.F32(32, std::numeric_limits<float>::quiet_NaN());
    TZentrimModel model;
    std::string error;
    ASSERT_TRUE(DecodeZentrimImage(b.Image, 0, model, error));
    EXPECT_EQ(model.Splines[0].Points1[0].Y, 1e20);

    TImageBuilder two;
    two.U8(5, 0x80);
    two.U8(6, 2);
    for (size_t flags : {19, 62, 105, 148, 197}) two.U8(flags, 2 << 4);
    // A quiet NaN is 0x7FC00000, so dropping the lowest byte leaves it a NaN. Byte 44 is OPEN's
    // first z value: 26 plus six y values of three bytes.
    two.F24(44, std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(DecodeZentrimImage(two.Image, 2, model, error));
    EXPECT_EQ(model.Splines[0].Points2[0].Y, 1e20);
}

TEST_F(ZentrimModels, MarkerRules) {
    TImageBuilder b;
    b.U8(5, 0x80);
    b.U8(6, 2);
    EXPECT_EQ(ZentrimImageLayout(b.Image), 2);
    // A layout-0 grid whose first entry ends in 0x80 reads as a marker: 384 MHz as layout 1.
    b.U16(5, 384);
    EXPECT_EQ(ZentrimImageLayout(b.Image), 1);
    // 128 is 0x0080, stored as 80 00: the marker is there, but the number behind it is 0, so the
    // image still reads as layout 0.
    b.U16(5, 128);
    EXPECT_EQ(ZentrimImageLayout(b.Image), 0);
    EXPECT_FALSE(ZentrimImageErased(b.Image));
    // Bytes 252 to 255 hold the date in layout 0; all of them at 0xFF mark the memory as erased.
    for (size_t i = 252; i <= 255; ++i) b.U8(i, 0xFF);
    EXPECT_TRUE(ZentrimImageErased(b.Image));
}

// The whole download from the emulated calibrator into the kit.
TEST_F(ZentrimModels, DownloadMakesAnExpressionKitOfTheSplines) {
    TEmulatedCalibrator calibrator(true);
    // The version's high byte 2 and low byte 3 give "version 2.3", and the high byte also ends the
    // type "Zentrim2", by which the picture below is found.
    calibrator.SetMounted(true, 0x0203);
    calibrator.SetImage(LayoutZero().Bytes());
    std::filesystem::create_directories(ProgramFolder() + DefaultCalKitsFolder);
    WriteFileBytes(ProgramFolder() + DefaultCalKitsFolder + "Zentrim2.jpg", "picture");
    Calibration.CalStandardModel = 0;
    Calibration.LLCStandards.resize(2);

    const TZentrimDownload result = DownloadZentrimModel();
    ASSERT_TRUE(result.Ran);
    EXPECT_TRUE(result.Success);
    EXPECT_EQ(result.Status, "Model type 0 downloaded successfully");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(result.NameLabel.rfind("Last loaded/saved: from Zentrim Device, model of  ", 0), 0u);
    EXPECT_NE(result.NameLabel.find(" Checksum 0x"), std::string::npos);
    EXPECT_EQ(result.NameLabel.substr(result.NameLabel.size() - 6), " => OK");
    const TCalibrationState& c = Calibration;
    EXPECT_EQ(c.CalStandardModel, 2);
    EXPECT_EQ(c.CalStdComment, "Zentrim version 2.3");
    EXPECT_EQ(c.CalStdType, "Zentrim2");
    EXPECT_EQ(c.CalStdName, "Zentrim V0");
    // Spline numbers follow the table, where the thru's reflection comes before its transmission,
    // while the kit lists transmission first; hence spline4 before spline3.
    EXPECT_EQ(c.CalExtModelExpr, (std::array<std::string, 6>{"", "spline0", "spline1", "spline2", "spline4", "spline3"}));
    EXPECT_EQ(c.CalExtModelType, (std::array<int32_t, 4>{0, 0, 1, 0}));  // the SHORT is an admittance
    EXPECT_TRUE(c.LLCStandards.empty()) << "the kit was reset first";
    ASSERT_EQ(Core.SplineTable.size(), 5u);
    EXPECT_EQ(Core.SplineTable[3].Model.Alias, "sp_thrumatch");
    // The models evaluate through the splines: the OPEN at 200 MHz is its second point.
    TComplex g;
    GetOpenModel(1, g);
    // The second point was written as 1 - 0.01 = 0.99 and -0.1.
    EXPECT_NEAR(g.Re, 0.99, 1e-6);
    EXPECT_NEAR(g.Im, -0.1, 1e-6);
    TComplex t, r;
    GetThruModel(t, r, 0);
    EXPECT_NEAR(t.Re, 0.9, 1e-6);
    // The type's picture became the kit's and its standards'.
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "CalKit.jpg"), "picture");
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "CalKit_Thru.jpg"), "picture");
    EXPECT_FALSE(ZentrimLoaded()) << "the library is let go after the download";
}

TEST_F(ZentrimModels, DownloadVerdicts) {
    TEmulatedCalibrator calibrator(true);
    // Each change is made after LayoutZero has stored its checksum. A change within the summed
    // bytes only adds a warning as long as the data still decode; a count that does not fit or an
    // erased date fails the download.
    struct Case {
        std::function<void(TImageBuilder&)> change;
        bool success;
        std::string status;
        std::string nameEnd;
    } cases[] = {
        // Outside the checksum: bytes 0..4 and 258..260.
        {[](TImageBuilder& b) { b.U8(0, 9), b.U8(258, 9), b.U8(260, 9); }, true, "Model type 0 downloaded successfully",
         " => OK"},
        {[](TImageBuilder& b) { b.U8(300, 9); }, true, "Model type 0 downloaded successfully",
         " => Warning: possibly corrupted model!"},
        {[](TImageBuilder& b) { b.U8(15, 4 << 4); }, false, "Error: Corrupted model data in Zentrim device", ""},
        {[](TImageBuilder& b) {
             for (size_t i = 252; i <= 255; ++i) b.U8(i, 0xFF);
         },
         false, "Zentrim does not contain a valid model!", ""},
    };
    for (const Case& c : cases) {
        TImageBuilder b = LayoutZero();
        c.change(b);
        calibrator.SetImage(b.Bytes());
        const TZentrimDownload result = DownloadZentrimModel();
        EXPECT_EQ(result.Success, c.success) << c.status;
        EXPECT_EQ(result.Status, c.status);
        if (!c.nameEnd.empty()) EXPECT_EQ(result.NameLabel.substr(result.NameLabel.size() - c.nameEnd.size()), c.nameEnd);
    }
    // Corrupted data leave the kit reset, not half read.
    EXPECT_EQ(Calibration.CalStandardModel, 1);
    EXPECT_TRUE(Core.SplineTable.empty());
}

// A layout this program cannot read changes nothing of the kit (it is not half cleared and then
// reported as a success).
TEST_F(ZentrimModels, AnUnknownLayoutLeavesTheKit) {
    TEmulatedCalibrator calibrator(true);
    TImageBuilder b;
    // A marker with the number 4, one beyond the layouts decoded above. The date bytes stay zero,
    // so the image does not count as erased and the layout decides the outcome.
    b.U8(5, 0x80);
    b.U8(6, 4);
    calibrator.SetImage(b.Bytes());
    Calibration.CalStandardModel = 0;
    Calibration.CalStdType = "MyKit";
    Calibration.DelayOpen = 5e-12;
    const TZentrimDownload result = DownloadZentrimModel();
    // Ran tells that a calibrator was there to read, Success that a model came of it; here they
    // differ.
    EXPECT_TRUE(result.Ran);
    EXPECT_FALSE(result.Success);
    EXPECT_EQ(result.Status, "Error: Zentrim model layout 4 is not supported");
    EXPECT_EQ(Calibration.CalStdType, "MyKit");
    EXPECT_EQ(Calibration.DelayOpen, 5e-12);
}

TEST_F(ZentrimModels, NoCalibratorNoChange) {
    Calibration.CalStdType = "MyKit";
    // This call has to come before the emulator is created, which brings the library with it.
    EXPECT_FALSE(DownloadZentrimModel().Ran);  // no library at all
    TEmulatedCalibrator calibrator(false);
    EXPECT_FALSE(DownloadZentrimModel().Ran);  // a library, no calibrator attached
    EXPECT_EQ(Calibration.CalStdType, "MyKit");
}

// The calibrator the emulator carries describes its own ideal standards.
TEST_F(ZentrimModels, TheEmulatedCalibratorCarriesIdealStandards) {
    // No image is set, so the download reads the one the emulator starts with, which is in layout
    // 1.
    TEmulatedCalibrator calibrator(true);
    const TZentrimDownload result = DownloadZentrimModel();
    ASSERT_TRUE(result.Success) << result.Status;
    EXPECT_EQ(result.Status, "Model type 1 downloaded successfully");
    EXPECT_EQ(result.NameLabel.substr(result.NameLabel.size() - 6), " => OK");
    TComplex open, shortG, load, t, r;
    for (int32_t i = 0; i < 3; ++i) {
        GetOpenModel(i, open);
        GetShortModel(i, shortG);
        GetLoadModel(i, load);
        GetThruModel(t, r, i);
        EXPECT_NEAR(open.Re, 1, 1e-12);
        EXPECT_NEAR(shortG.Re, -1, 1e-12);
        EXPECT_NEAR(std::hypot(load.Re, load.Im), 0, 1e-12);
        EXPECT_NEAR(t.Re, 1, 1e-12);
        EXPECT_NEAR(std::hypot(r.Re, r.Im), 0, 1e-12);
    }
}

}  // namespace
