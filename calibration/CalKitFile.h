// calibration/CalKitFile.h
#pragma once
#include "state/CalibrationState.h"

#include <array>
#include <string>

namespace quib {

// The calibration kit file ".ckf": lines "key=value" ending in CR LF, in a fixed order, with the
// kit's model type, simple-model values, expressions, LLC standards and spline models. Reals are
// written in the 23-character exponent form (" 7.00000000000000E-0001"). The reader finds each
// key with the settings-file readers (the first line at or after the current one that begins
// with the key), so a file in the writer's order reads in one pass, and a comment or name that
// contains a key's text is never read as that key.
//
// Pictures: beside a kit base + ".ckf" the kit's picture base + ".jpg" and the standards'
// base + "_Open.jpg", "_Short.jpg", "_Load.jpg", "_Thru.jpg"; a kit type T has its default
// pictures "DefaultCalKits/" T ".jpg" etc. in the program folder; the pictures in use are
// "CalKit.jpg" and "CalKit_Open.jpg" etc. in the program folder.

inline constexpr const char* KitFileFilter = "cal kit files (*.ckf)|*.ckf";
inline constexpr const char* KitFileExtension = "ckf";
inline constexpr const char* DefaultCalKitsFolder = "DefaultCalKits/";
inline constexpr const char* KitPictureInUse = "CalKit";
// The standards' picture suffixes in the order the pictures are replaced.
inline constexpr std::array<const char*, 4> StandardPictureSuffixes{"_Short.jpg", "_Open.jpg", "_Load.jpg", "_Thru.jpg"};
// What the kit window's name label shows before the file name.
inline constexpr const char* LastKitLabel = "Last loaded/saved: ";
// The number of spline models a kit holds, and the points a kit file may give one spline.
inline constexpr int32_t MaxKitSplines = 10;
inline constexpr int32_t MaxKitSplinePoints = 1000;

// The text the writer writes for the current kit with Comment as its comment.
std::string CalKitFileText(const std::string& comment);
// Writes the kit to FileName (replaced only once the new file is complete). False when it could
// not be written; the old file then stays as it was.
bool WriteCalKitFile(const std::string& fileName, const std::string& comment);

// Reads a kit file into the kit: identity (CalStdName := FileName, CalStdComment cleared
// first), model type (a value outside 0..2 is ignored), velocity factor, simple values (a
// missing "DelayLoad=", "R_Load=" or "L_Load=" gives 0 s, 50 ohm, 0 H; other missing values
// stay), the expression models (the first missing key ends the block of the reflect standards),
// the thru expressions, the LLC standards (at most 8; the first missing name ends them) and the
// spline models (a file that states none empties the kit's splines); every model is compiled,
// the pictures in use are replaced by the kit's and the kit window shows the kit again. False,
// with nothing changed, when the file cannot be opened or no line of it begins with a key of
// the kit (it is no kit file). A recalculation that fails
// (ECalibrationError) is passed on after the window has been refreshed.
bool LoadCalKitFile(const std::string& fileName);
// LoadCalKitFile with the trace generation and the real-time recalibration off for its
// duration, as the kit window's load command, the kit manager and a dropped file use it.
bool OpenKitFile(const std::string& fileName);

// The kit file a save to Name writes: Name with its extension replaced by ".ckf".
std::string KitFileNameFor(const std::string& name);
// The save command once its comment (CalStdComment) and Name are chosen: writes the kit file
// KitFileNameFor(Name); replaces the pictures beside it (base ".jpg" and base "_Open.jpg" etc.
// are deleted, the kit type's default pictures copied there, then the standards' pictures in
// use copied over them); CalStdName := that file. The window saves the kit picture it shows
// as base ".jpg" afterwards. False, with nothing else done, when the kit file could not be
// written.
bool SaveCalKit(const std::string& name);

// A kit type names picture files: only a plain name (no folder separator, no "..", no drive)
// is used for that.
bool IsPlainKitType(const std::string& type);

// The recommended frequency range of an LLC standard from its nominal capacitance: 0.75 and 1.5
// times 1 / (300e6 CNom) MHz, truncated to 3 significant digits (a capacitance that is not
// positive leaves the range).
void SetLLCRecommendedRange(T_LLC_Pars& llc);

// The spline models waiting in Calibration.PendingSplineModels replace Core.SplineTable (at most
// MaxKitSplines; each is rebuilt before its first use), their aliases are registered with the
// kit parsers and every kit model is compiled again. Nothing when none are waiting; true when
// models were installed.
bool InstallPendingSplineModels();

// What the kit needs of the Calibration Settings window: after a kit was loaded or reset every
// control shows the kit state again (values, expressions and their error texts, LLC pages,
// spline tabs, the kit picture "CalKit.jpg" or none, the name and comment labels) and the
// window lays itself out. Without a registered window only the state changes.
class TCalKitView {
public:
    virtual ~TCalKitView() = default;
    virtual void CalKitChanged() = 0;
};
void SetCalKitView(TCalKitView* view);
TCalKitView* CalKitView();

}  // namespace quib
