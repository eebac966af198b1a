// calibration/PortExtensions.h
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The rules behind the Port Extensions window: the units of its edits, the catalogue of
// transmission lines with the conversion between their loss coefficients and the line model of
// the de-embedding, the texts it shows, and the step of its mouse wheel.

// dB per 100 ft to twice nepers per metre: ln(10) / 304.8. A line of nominal impedance Z0 whose
// matched loss is k0 + k1 sqrt(f/MHz) + k2 f/MHz dB per 100 ft has the metal resistance
// k0 LossConst Z0 (dc) and k1 LossConst Z0 / 1000 (skin, per sqrt(Hz)) and the dielectric
// admittance k2 LossConst / (1e6 Z0) (per Hz).
inline constexpr double LossConst = 0.007554413034757367;

// The delay edits' units (Calibration.PortExtTimeUnit): ps, ns, us, ms, s. Names are
// Windows-1252: "\xB5" is the micro sign; "us" stands in where that sign cannot be shown.
inline constexpr std::array<double, 5> PortTimeUnitFactors{1e-12, 1e-9, 1e-6, 1e-3, 1};
inline constexpr std::array<const char*, 5> PortTimeUnitNames{"ps", "ns", "\xB5s", "ms", "s"};
// The length edits' units (Calibration.TLineLengthUnit): um, mm, cm, m, km, ft.
inline constexpr std::array<double, 6> LineLengthUnitFactors{1e-6, 1e-3, 1e-2, 1, 1000, 0.3048};
inline constexpr std::array<const char*, 6> LineLengthUnitNames{"\xB5m", "mm", "cm", "m", "km", "ft"};
// The factor of a unit index, the first unit's for an index outside the table.
double PortTimeUnitFactor(int32_t unit);
double LineLengthUnitFactor(int32_t unit);

// One row of the line catalogue: nominal impedance (ohm), velocity factor and the matched-loss
// coefficients k0, k1, k2 (dB per 100 ft at f in MHz).
struct TLineCatalogueEntry {
    const char* Name;
    double Z0;
    double VF;
    double K0;
    double K1;
    double K2;
};
inline constexpr int32_t LineCatalogueSize = 100;
// The last row, "User specified", has no values of its own: its line is typed in.
inline constexpr int32_t UserSpecifiedLine = 99;
extern const std::array<TLineCatalogueEntry, LineCatalogueSize> LineCatalogue;

// The line model's losses from the loss coefficients of a line of impedance Z0, and back.
double LineRdcFromK0(double k0, double z0);
double LineRskinFromK1(double k1, double z0);
double LineGacFromK2(double k2, double z0);
double LineK0FromRdc(double rdc, double z0);
double LineK1FromRskin(double rskin, double z0);
double LineK2FromGac(double gac, double z0);

// The numbers of the line and transformer edits: "%3.8g".
std::string FormatG8(double x);

// "= " + the length Delay covers at velocity factor VF, to 4 significant digits, with its SI
// prefix and "m" ("= 14.99 mm").
std::string DelayLengthText(double delay, double vf);

// The main window's short label of the port-extension mode: "Dly" for ideal delays; "eTL" /
// "dTL" for embedded / de-embedded lines; "emb" / "dmb" for the other networks (modes 2..99).
// Other modes leave Text as it was.
void GetPortExtLabel(std::string& text);

// The data spaces 0..3 (S21, S11, S12, S22) into the two-port buffer: S21 and S11 to the forward
// half at i and NumPoints + i, S12 and S22 to the reverse half likewise. Points the arrays do not
// cover are left out.
void CopyDisplayToS2PBuffer();

// One mouse-wheel step of a numeric edit: Value plus (Up) or minus Step; a result whose
// magnitude is below Snap becomes exactly 0.
double WheelStepValue(double value, double step, bool up, double snap);

}  // namespace quib
