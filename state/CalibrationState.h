// state/CalibrationState.h
#pragma once
#include "state/FloatTypes.h"
#include "state/SplineTypes.h"
#include "state/WindowBounds.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quib {

// Bits of the calibration status words: the standards measured for a slot, and the correction
// terms of the slot in use.
inline constexpr uint32_t CalShort = 0x01;
inline constexpr uint32_t CalOpen = 0x02;
inline constexpr uint32_t CalLoad = 0x04;
inline constexpr uint32_t CalReflect = 0x07;     // the one-port calibration is complete
inline constexpr uint32_t CalIsolation = 0x08;
inline constexpr uint32_t CalThru = 0x10;
inline constexpr uint32_t CalThruMatch = 0x20;
inline constexpr uint32_t CalLLCFirst = 0x10000;  // low-loss capacitor standard k: CalLLCFirst << k

// One low-loss capacitor standard of the kit: a capacitor of known nominal value in series with
// the resistance its ESR expression gives.
struct T_LLC_Pars {
    std::string Name;
    std::string ESR;      // expression of the series resistance, ohms; may use c and the kit variables
    double CNom = 0;      // F, nominal capacitance
    double CMeas = 0;     // F, capacitance found by the refinement; 0 = none
    double Delay = 0;     // s, electrical delay of the standard
    double FFrom = 0;     // Hz, recommended frequency range
    double FTo = 0;
    bool InUse = false;   // takes part in the calibration
};
inline constexpr int32_t MaxLLCStandards = 8;

// Sines and cosines of the port-extension phases at one sweep point: the reflections turn by
// the round trip, the transmissions by the sum of both ports.
struct TDelayPhase {
    double SinS11 = 0;
    double CosS11 = 1;
    double SinS21 = 0;
    double CosS21 = 1;
    double SinS22 = 0;
    double CosS22 = 1;
};

// Program-wide state of the calibration. Slots: 0 forward current, 1 forward master, 2 reverse
// current, 3 reverse master calibration; the current direction's slot is Sweep.MeasDirection.
struct TCalibrationState {
    // Port extensions, seconds: the ideal extension of port 1 and of port 2, and the thru delay
    // that shifts the transmission against the reflection reference planes.
    double PortExtDelay1 = 0;
    double PortExtDelay2 = 0;
    double PortExtThruDelay = 0;
    double PortExtDelay3 = 0;  // s, the extension of port 3 of a three-port measurement

    std::array<uint32_t, 4> CalStatus{};    // correction terms in use; the only word the correction tests
    std::array<uint32_t, 4> MeasuredStandards{};  // standards whose readings are stored
    // The two words of the current slots when the master calibration was taken (forward, reverse).
    std::array<uint32_t, 2> MasterCalStoredStatus{};
    std::array<uint32_t, 2> MasterCalStoredMeasured{};
    bool MasterCalActive = false;
    TFloatArray MasterCalFreqs;         // Hz, the loaded master calibration's grid; empty when none
    std::string MasterCalFileName;      // a file name in the program folder
    // The master calibration's readings on its own grid MasterCalFreqs: forward, reverse.
    std::array<TComplexArray, 2> MasterShort;
    std::array<TComplexArray, 2> MasterOpen;
    std::array<TComplexArray, 2> MasterLoad;
    std::array<TComplexArray, 2> MasterIsolation;
    std::array<TComplexArray, 2> MasterThru;
    std::array<TComplexArray, 2> MasterThruMatch;
    // The master file remembered for each instrument kind and operation mode: an instrument
    // library, the QF6T family, then the built-in models' operation modes 0..4.
    std::array<std::string, 7> MasterCalFileNames{"DLL_Mastercal.cal",  "QF6T_Mastercal.cal", "QUIB_Mastercal.cal",
                                                  "QUEB_Mastercal.cal", "QUIV_Mastercal.cal", "SA_Mastercal.cal",
                                                  "QU2B_Mastercal.cal"};

    // Which isolation and thru terms the transmission correction uses, per direction (0..8).
    std::array<int32_t, 2> CalSourceCode{};
    // Slots of the full two-port correction: forward reflect, thru, thru match, then the same
    // in reverse.
    std::array<int32_t, 6> CalSourceSlots{0, 0, 0, 2, 2, 2};

    // Raw standard readings and one-port terms per slot, NumPoints entries each.
    std::array<TComplexArray, 4> MeasShort;
    std::array<TComplexArray, 4> MeasOpen;
    std::array<TComplexArray, 4> MeasLoad;
    std::array<TComplexArray, 4> MeasIsolation;
    std::array<TComplexArray, 4> MeasThru;
    std::array<TComplexArray, 4> MeasThruMatch;
    std::array<TComplexArray, 4> OnePortA;
    std::array<TComplexArray, 4> OnePortB;
    std::array<TComplexArray, 4> OnePortC;
    std::array<std::array<TComplexArray, 8>, 4> LLCMeasured;

    // The low-loss capacitor standard the calibration window measures next (0..7), -1 none.
    int32_t SelectedLLCStandard = -1;
    // The sliding load: the positions measured per port (0 port 1, 1 port 2), each NumPoints
    // raw reflections; the sweep frequencies in MHz; per point the fitted circle's centre, radius
    // and rms radial error. SlidingLoadCentre is also where the sweep-done handler delivers the
    // reflections of a position just measured. SlidingLoadPort is the port of the open window.
    std::array<std::vector<TComplexArray>, 2> SlidingLoadData;
    TFloatArray SlidingLoadFreqMHz;
    TComplexArray SlidingLoadCentre;
    TFloatArray SlidingLoadRadius;
    TFloatArray SlidingLoadRmsError;
    int32_t SlidingLoadPort = 0;

    // The corrected S-parameters of the last sweep before de-embedding: S21, S11, S12, S22.
    std::array<TComplexArray, 4> UndeembeddedS;

    // Real-time display correction: 0 simple thru, 1 enhanced thru with ideal load match,
    // 2 enhanced thru, 3 full correction allowed, 4 full correction enforced.
    int32_t DisplayCalOption = 3;
    // S-parameter acquisition correction: 0 and 1 as above, 2 enhanced thru enforced, 3 full
    // correction allowed.
    int32_t AcquisitionCalOption = 3;

    // The calibration kit: 0 simple model, 1 ideal standards, 2 expressions. IdealStandards is
    // set exactly while the model is 1.
    int32_t CalStandardModel = 0;
    bool IdealStandards = false;
    // Simple model. The reflect delays are correction values (the negative of the standards'
    // delays), s; the load is R_Load (ohm) parallel C_Load (F), in series with L_Load (H). The
    // thru has the delay CalDelThru (s) and the real transmission factor CalTThru.
    double DelayOpen = 0;
    double DelayShort = 0;
    double DelayLoad = 0;
    double R_Load = 50;
    double C_Load = 0;
    double L_Load = 0;
    double CalDelThru = 0;
    double CalTThru = 1;
    // Expression model, entries 1..5: OPEN, SHORT, LOAD, thru transmission, thru reflection.
    // CalExtModelType[1..3]: 0 the text is S, 1 an admittance (S), 2 an impedance (ohm).
    // CalExtModelDelay[1..4]: delays (s) of the three reflect models and the thru transmission.
    std::array<std::string, 6> CalExtModelExpr{"", "1", "-1", "0", "1", "0"};
    std::array<int32_t, 4> CalExtModelType{};
    std::array<double, 5> CalExtModelDelay{};
    // Kit identity: type name (names the kit's default pictures), comment, the kit file last
    // loaded or saved; the velocity factor with which delays are shown as lengths.
    std::string CalStdType;
    std::string CalStdComment;
    std::string CalStdName;
    double CVF = 0.7;
    std::vector<T_LLC_Pars> LLCStandards;  // at most MaxLLCStandards
    // Spline models read by a kit or calibration loader, waiting to replace Core.SplineTable.
    TASPL PendingSplineModels;
    // "GenCal=": an edit of a kit value writes the standard's model into the S11 (S21) data
    // spaces; "ReCal=": it recorrects the stored reading at once.
    bool GenCal = false;
    bool ReCal = false;
    double WheelStep = 1.0;  // mouse-wheel step of the kit value edits, in their display units
    // The simulated two-port's S11, S21, S12, S22 as expressions ("Sim11=" .. "Sim22=").
    std::string Sim11 = "0";
    std::string Sim21 = "1";
    std::string Sim12 = "1";
    std::string Sim22 = "0";

    // De-embedding. PortExtMode: 0 ideal port extensions (delays), 1 transmission lines,
    // 2 impedance transformers, 3 S-parameter networks. PortExtEmbed: the networks of modes 1..3
    // are embedded instead of removed. PortExtOn false passes the corrected values unchanged.
    int32_t PortExtMode = 0;
    bool PortExtEmbed = false;
    bool PortExtOn = false;
    // Lines in front of port 1 and port 2: lengths (m), nominal impedance (ohm), velocity
    // factor, metal dc (ohm/m) and skin (ohm/(m sqrt Hz)) resistance, dielectric dc (S/m) and
    // ac (S/(m Hz)) admittance.
    double TLineLength1 = 18.37;
    double TLineLength2 = 18.37;
    double TLineZ0 = 50;
    double TLineVF = 0.66;
    double TLineRdc = 0.0158;
    double TLineRskin = 0.000162;
    double TLineGdc = 0;
    double TLineGac = 6.65e-13;
    // Impedances (ohm) the ideal transformers present at the device side of port 1 and port 2.
    double TrafoZ1 = 50;
    double TrafoZ2 = 50;
    // What the Port Extensions window edits beside the engine's settings: the unit of the delay
    // edits (0 ps, 1 ns, 2 us, 3 ms, 4 s), the line's catalogue row (0..99) and the unit of the
    // length edits (0 um, 1 mm, 2 cm, 3 m, 4 km, 5 ft), the line loss in dB per 100 ft as
    // k0 + k1 sqrt(f/MHz) + k2 f/MHz, and the S-parameter networks: the aliases of Sub1..Sub10
    // and the texts of the expressions A21, A11, A12, A22, B21, B11, B12, B22, Sub1..Sub10.
    int32_t PortExtTimeUnit = 0;
    int32_t TLineType = 0;
    int32_t TLineLengthUnit = 3;
    double TLineK0 = 0;
    double TLineK1 = 0;
    double TLineK2 = 0;
    std::array<std::string, 10> NetworkAliases;
    std::array<std::string, 18> NetworkExpressions{"1", "0", "1", "0", "1", "0", "1", "0", "1",
                                                   "1", "1", "1", "1", "1", "1", "1", "1", "1"};
    // "PEVisible=": the main window shows the port-extension delays; "PVF=": the velocity factor
    // with which the Port Extensions window shows the delays as lengths.
    bool PortExtShowDelays = false;
    double PortExtVF = 0.7;
    // Window positions: "FCS." the Calibration Settings window, "FP." the Port Extensions window.
    TWindowBounds CalSettingsBounds;
    TWindowBounds PortExtBounds;
    // Phases of the ideal port extensions per point, NumPoints entries once allocated.
    std::vector<TDelayPhase> DelayPhaseTable;

    // The text the comment window edits, line breaks stored as "!!".
    std::string CommentText;

    // The Full Calibration window's automatic sequences, 255 while none runs: the step of the
    // electronic calibrator's sequences (started at 0 for SOLT in both directions, 20 for SOL,
    // 30 for SOLT) and of the built-in calibrator's SOL sequence.
    uint8_t AutoCalStep = 255;
    uint8_t InternalCalStep = 255;
    // "SLIDING_LOAD=": the LOAD button offers the sliding load.
    bool SlidingLoadEnabled = false;
    // Window positions: "FCF." Full Calibration, "FKS." the standard prompt, "FCOM." Enter
    // Comment, "FCI." the kit picture viewer.
    TWindowBounds FullCalibrationBounds{0, 0, 640, 680};
    TWindowBounds CalStdBounds{0, 0, 400, 250};
    TWindowBounds CommentBounds;
    TWindowBounds CalImageBounds;
    // The sliding load window: its two slider positions ("tpos=", "tspos="), grid, automatic
    // scale, automatic copy and autosave options.
    int32_t SlidingLoadPointPos = 0;
    int32_t SlidingLoadZoomPos = 0;
    bool SlidingLoadShowGrid = false;
    bool SlidingLoadAutoScale = false;
    bool SlidingLoadAutoCopy = false;
    bool SlidingLoadAutoSave = true;
    // The kit file browser: folder tree width (-1 not yet set), column widths, folder.
    int32_t CalKitDirTreeWidth = -1;
    std::array<int32_t, 5> CalStdColWidth{150, 40, 100, 100, 10000};
    std::string CalStdDir;
    // The kit download: 1 while a download runs; the vendor's site the download codes belong to
    // ("CalKitSite=").
    uint8_t KitDownloadActive = 0;
    std::string KitDownloadSite = "https://calkits.quib.example/";
    void Reset() { *this = TCalibrationState{}; }
};

inline TCalibrationState Calibration;

}  // namespace quib
