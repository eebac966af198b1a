// calibration/ZentrimModels.h
#pragma once
#include "core/CalibratorLibrary.h"
#include "state/SplineTypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The electronic calibrator keeps the models of its standards in its memory image: five complex
// splines on one frequency grid (OPEN, SHORT, LOAD, the thru's reflection and its transmission),
// the model's date and a checksum, in one of four layouts that differ in the number formats and
// the number of grid points. Reading the image makes the kit an expression kit whose five
// expressions name those splines.

// The aliases the splines get, in the image's order.
inline constexpr std::array<const char*, 5> ZentrimSplineAliases{"sp_open", "sp_short", "sp_load",
                                                                 "sp_thrumatch", "sp_thru"};

// An image decoded, before anything of the kit changes.
struct TZentrimModel {
    int32_t Layout = 0;   // 0..3
    double Date = 0;      // days since 30 December 1899, the time of day as the fraction
    // CalExtModelType of OPEN, SHORT, LOAD: 0 the spline is S, 1 an admittance.
    std::array<int32_t, 3> StandardTypes{};
    std::array<TSPL, 5> Splines;  // in the image's order, with their aliases
};

// The image is erased: bytes 252..255 all 0xFF.
bool ZentrimImageErased(const TZentrimImage& image);
// The layout the image says it has: byte 6 when byte 5 is 0x80, else 0.
int32_t ZentrimImageLayout(const TZentrimImage& image);
// Decodes layout Layout (0..3) of the image. A not-a-number among the 32- and 24-bit values
// reads as 1e20. False, with Error set, for a spline whose point count does not fit the slots of
// the layout, or is below 2 (the kit's expressions use all five splines, and a spline needs two
// points), or for a layout outside 0..3.
bool DecodeZentrimImage(const TZentrimImage& image, int32_t layout, TZentrimModel& model, std::string& error);

// The outcome of a download from the calibrator.
struct TZentrimDownload {
    bool Ran = false;        // a calibrator answered; nothing happened otherwise
    bool Success = false;
    std::string Status;      // the status bar's text
    std::string NameLabel;   // what the kit window's name label shows
};

// Reads the calibrator's model into the kit: the library is bound afresh from the program
// folder (and unbound at the end), the image read and checked. An erased image ends with
// "Zentrim does not contain a valid model!"; a layout beyond 3 with a message and the kit as it
// was. A readable one resets the kit, makes it an expression kit of the five splines with the
// calibrator's firmware in its comment and type, takes the type's default picture
// ("DefaultCalKits/" type ".jpg") for the kit and its standards when it exists, and reports
// "Model type " L " downloaded successfully"; the name label carries the model's date and the
// checksum's verdict. Data that cannot be decoded leave a reset kit and "Error: Corrupted model
// data in Zentrim device".
TZentrimDownload DownloadZentrimModel();

// Layout readers: decode and install into the kit (reset first), KitType "Zentrim" and the
// firmware's major version, NameLabel the model's date. False on corrupted data, with the kit
// reset and Status set.
bool ReadZentrimLayout0(const TZentrimImage& image, std::string& kitType, std::string& nameLabel, std::string& status);
bool ReadZentrimLayout1(const TZentrimImage& image, std::string& kitType, std::string& nameLabel, std::string& status);
bool ReadZentrimLayout2(const TZentrimImage& image, std::string& kitType, std::string& nameLabel, std::string& status);
bool ReadZentrimLayout3(const TZentrimImage& image, std::string& kitType, std::string& nameLabel, std::string& status);

// Days since 30 December 1899 as the local short date and "hh:nn" (or "hh:nn:ss" with Seconds),
// two blanks between them.
std::string ZentrimDateText(double days, bool seconds);

}  // namespace quib
