#pragma once
#include "state/AppCodes.h"
#include "state/FloatTypes.h"
#include "state/SplineTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// The calibration file (".cal"): the sweep a calibration was measured on, the kit models, the
// port-extension settings and the raw readings of every standard of both directions, as CR LF
// text lines. The writer writes format version 10; the reader takes versions 0 to 10 (and later
// ones without kit records), the version standing in the upper 16 bits of the first number of
// the standards line.
//
// A file is read whole into a TCalFile before anything of the program changes, so that a file
// that is refused, incomplete or damaged leaves the current calibration, kit and sweep as they
// were.

inline constexpr int32_t CalFileVersion = 10;

// One low-loss capacitor standard with its readings of each slot 0..3.
struct TCalFileLLC {
    std::string Name;
    std::string ESR;     // the ESR expression
    double CNom = 0;     // F
    double Delay = 0;    // s
    double FFrom = 0;    // Hz, the recommended range
    double FTo = 0;
    bool InUse = false;
    std::array<TComplexArray, 4> Measured;
};

// One measurement direction: its two status words and the readings the data status announces
// (NumPoints values each; the arrays of standards not announced stay empty).
struct TCalFileDirection {
    uint32_t Measured = 0;  // the standards whose readings are held (MeasuredStandards)
    uint32_t Status = 0;    // the terms in use (CalStatus)
    TComplexArray Isolation, Thru, ThruMatch, Short, Open, Load;
};

// The contents of a calibration file, named as the program's state they come from. Records that
// a file's version does not have keep the values below.
struct TCalFile {
    int32_t InstrumentType = BuiltInModel0;
    int32_t OperationMode = OperationModeNetworkAnalyzer;
    std::string LibraryName;  // only for an instrument library (InstrumentType below -1)
    bool TestSetAvailable = false;
    int32_t DisplayCalOption = 3;
    int32_t AcquisitionCalOption = 3;
    int32_t NumPoints = 1;
    int32_t SweepType = 1;
    int32_t fUnit = 2;  // 0 Hz .. 3 GHz
    double FStart = 0;  // Hz
    double FStop = 0;
    int32_t Version = CalFileVersion;

    // The kit.
    int32_t CalStandardModel = 0;
    double DelayOpen = 0, DelayShort = 0, DelayLoad = 0;
    double R_Load = 50, C_Load = 0, L_Load = 0;
    // [0..4]: open, short, load, thru transmission, thru reflection; types and delays of the
    // three reflect standards and, in delay 3, of the thru.
    std::array<std::string, 5> CalExtModelExpr{"1", "-1", "0", "1", "0"};
    std::array<int32_t, 3> CalExtModelType{};
    std::array<double, 4> CalExtModelDelay{};
    double CalDelThru = 0;
    double CalTThru = 1;
    std::string CalStdName;
    std::string CalStdComment;
    std::vector<TCalFileLLC> LLCStandards;
    TASPL Splines;
    std::string Comment;

    // Port extensions and networks.
    double PortExtDelay1 = 0, PortExtDelay2 = 0, PortExtDelay3 = 0, PortExtThruDelay = 0;
    int32_t PortExtTimeUnit = 0;
    bool PortExtOn = false;
    int32_t PortExtMode = 0;
    bool PortExtEmbed = false;
    double TLineLength1 = 18.37, TLineLength2 = 18.37;
    int32_t TLineLengthUnit = 3;
    int32_t TLineType = 0;
    double TLineK0 = 0, TLineK1 = 0, TLineK2 = 0;
    double TLineZ0 = 50, TLineVF = 0.66, TLineGdc = 0;
    double TrafoZ1 = 50, TrafoZ2 = 50;
    std::array<std::string, 10> NetworkAliases;
    // A21, A11, A12, A22, B21, B11, B12, B22, Sub1..Sub10.
    std::array<std::string, 18> NetworkExpressions{"1", "0", "1", "0", "1", "0", "1", "0", "1", "1",
                                            "1", "1", "1", "1", "1", "1", "1", "1"};

    std::array<TCalFileDirection, 2> Directions;  // forward (slot 0), reverse (slot 2)
    TFloatArray ListFreqs;                         // NumPoints frequencies of a listed sweep
    std::vector<int32_t> ListSegmentEnds;          // the border list
    std::vector<double> SegmentUnits;              // read only for a listed sweep
};

// The optional records of a file of format version Version.
struct TCalFileRecords {
    bool ReflectModels = false;  // 1..10
    bool SkippedLines = false;   // 2, 3: six lines of a retired record
    bool CommentAndLLC = false;  // 4..10
    bool ThruModel = false;      // 5..10 (and with it L_Load, 0 unless the file has it)
    bool KitNames = false;       // 6..10
    bool LLoad = false;          // 7..10
    bool DelayLoad = false;      // 8..10
    bool Splines = false;        // 9..10
    bool Networks = false;       // 10 and later: port extensions 2 and 3, aliases, expressions
    bool SegmentUnits = false;   // 3 and later, and only for a listed sweep
};
TCalFileRecords CalFileRecords(int32_t version);

// What the reading of a file came to. A file that is not complete is refused whole; HeaderRead
// tells whether its instrument line (and library line) were read, so that the refusal by
// instrument and mode can take precedence over a damage further on.
struct TCalFileReading {
    bool Complete = false;
    bool HeaderRead = false;
    int32_t Line = 0;    // the line, from 1, at which the reading failed
    std::string Reason;  // why, in a few words
};

// The file text (CR LF or LF line ends) into File.
TCalFileReading ParseCalFile(std::string_view text, TCalFile& file);
// The same from a file on disk; a file that cannot be opened is not Complete and not HeaderRead.
TCalFileReading LoadCalFile(const std::string& fileName, TCalFile& file);
// Only the head: everything up to the port extensions and the forward direction's status line
// (Directions[0].Measured and Status), R_Load as written (0 stays 0). Complete when all of it
// was read; the browser lists the files whose head is complete, without reading their
// measurements.
TCalFileReading ParseCalFileHead(std::string_view text, TCalFile& file);
TCalFileReading LoadCalFileHead(const std::string& fileName, TCalFile& file);
// The version-10 text of File.
std::string FormatCalFile(const TCalFile& file);

// The program's calibration, kit, port extensions and sweep into File, with Comment.
void CaptureCalFile(TCalFile& file, const std::string& comment);

// Writes the current calibration with Comment to FileName (replacing the file only once it is
// complete). False when it could not be written; the caller tells the user.
bool WriteCalFile(const std::string& fileName, const std::string& comment);

// Reads FileName into the program when it fits the running instrument, operation mode and
// instrument library: the sweep follows the file, then the kit, the port extensions and the
// calibration of both directions. False, with a message and nothing changed, when the file is
// refused or cannot be read whole; a refused file that is the master calibration's file makes
// the program forget that name.
bool ReadCalFile(const std::string& fileName);

// The message that refuses a file of another instrument or mode; empty when the file fits, and
// empty as well for a misfit whose instrument or mode has no name (such a file is refused
// silently). Fits is false for every misfit.
std::string CalFileMismatchMessage(const TCalFile& file, const std::string& fileName, bool& fits);

// Empties Calibration.MasterCalFileName and the master file name remembered for the current
// instrument and operation mode.
void ForgetMasterCalFile();

// The view of the windows that show what a calibration file brings: the frequency-axis and sweep
// dialogs, the port-extension window and the main window's delay label, the kit window (LLC
// standards, spline models, kit picture) and the Full Calibration window. The main window
// registers it; without one the program state alone changes.
class TCalFileView {
public:
    virtual ~TCalFileView() = default;
    virtual void CalFileApplied() = 0;
};
void SetCalFileView(TCalFileView* view);

}  // namespace quib
