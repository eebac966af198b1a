// calibration/PortExtensions.cpp
#include "calibration/PortExtensions.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quib {

// Names, impedances and velocity factors as the lines are sold. The loss coefficients reproduce
// the typical matched loss of each line at 100 MHz and 1 GHz (dB per 100 ft), with k0 the loss of
// the dc resistance of both conductors; the pairs and open lines take a dielectric share of the
// loss instead of a second frequency. The wet ladder lines keep the dry line's impedance and
// take a slower wave and twelve times the dielectric loss.
const std::array<TLineCatalogueEntry, LineCatalogueSize> LineCatalogue{{
    {"Andrew Braided CNT-100", 50, 0.66, 0.352647, 0.691672, 0.001106},
    {"Andrew Braided CNT-195", 50, 0.83, 0.112917, 0.353681, 0.000503},
    {"Andrew Braided CNT-240", 50, 0.84, 0.06167, 0.225879, 0.000795},
    {"Andrew Braided CNT-300", 50, 0.85, 0.040824, 0.178899, 0.000702},
    {"Andrew Braided CNT-400", 50, 0.85, 0.022583, 0.125725, 0.000202},
    {"Andrew Braided CNT-600", 50, 0.87, 0.015635, 0.081303, 0.000213},
    {"Andrew Heliax  LDF4-50A", 50, 0.88, 0.019978, 0.065376, 0.000163},
    {"Andrew Heliax  LDF5-50A", 50, 0.89, 0.007817, 0.035972, 0.000125},
    {"Andrew Heliax  LDF6-50", 50, 0.89, 0.005212, 0.0252, 0.000128},
    {"Belden 8215    (RG-6A/U)", 75, 0.66, 0.104231, 0.268539, 0.001104},
    {"Belden 7915A   (RG-6/HDTV)", 75, 0.83, 0.115812, 0.161716, 0.00067},
    {"Belden 9116    (RG-6/CATV)", 75, 0.82, 0.231624, 0.166947, 0.000989},
    {"Belden 8237    (RG-8/U)", 52, 0.66, 0.019209, 0.172969, 0.002511},
    {"Belden 9251    (RG-8/U)", 50, 0.8, 0.020846, 0.149354, 0.000856},
    {"Belden 9913    (RG-8/U)", 50, 0.84, 0.016503, 0.122138, 0.000621},
    {"Belden 9913F7 (RG-8/U)", 50, 0.84, 0.019109, 0.14227, 0.000582},
    {"Belden 9914    (RG-8/U)", 50, 0.82, 0.019109, 0.143732, 0.000436},
    {"Belden 9258    (RG-8X)", 50, 0.82, 0.065144, 0.349732, 0.001375},
    {"Belden 8213    (RG-11/U)", 75, 0.84, 0.026637, 0.132504, 0.000483},
    {"Belden 8238    (RG-11/U)", 75, 0.66, 0.04922, 0.179256, 0.001582},
    {"Belden 8261    (RG-11A/U)", 75, 0.66, 0.04922, 0.182181, 0.00129},
    {"Belden 9212    (RG-11/U)", 75, 0.83, 0.034744, 0.12705, 0.000948},
    {"Belden 8219    (RG-58A/U)", 53.5, 0.73, 0.104718, 0.398776, 0.005265},
    {"Belden 8240    (RG-58A/U)", 52, 0.66, 0.116925, 0.379478, 0.003883},
    {"Belden 8259    (RG-58A/U)", 50, 0.66, 0.14766, 0.419307, 0.005593},
    {"Belden 8262    (RG-58C/U)", 50, 0.66, 0.14766, 0.404682, 0.007055},
    {"Belden 9201    (RG-58/U)", 53.5, 0.66, 0.113647, 0.394535, 0.00441},
    {"Belden 8212    (RG-59/U)", 75, 0.78, 0.081068, 0.275975, 0.000592},
    {"Belden 8241    (RG-59/U)", 73, 0.66, 0.255817, 0.288073, 0.002635},
    {"Belden 8263    (RG-59B/U)", 75, 0.66, 0.248996, 0.288971, 0.002613},
    {"Belden 9269    (RG-62A/U)", 93, 0.84, 0.219482, 0.238744, 0.000931},
    {"Belden 9857    (RG-63/U)", 125, 0.84, 0.163295, 0.165704, 0.000797},
    {"Belden 83242  (RG-142B/U)", 50, 0.695, 0.217147, 0.357512, 0.002077},
    {"Belden 7805    (RG-174/U)", 50, 0.66, 0.912018, 0.757443, 0.004136},
    {"Belden 8216    (RG-174/U)", 50, 0.66, 0.912018, 0.669694, 0.00791},
    {"Belden 83265  (RG-178B/U)", 50, 0.695, 2.34519, 1.095296, 0.007019},
    {"Belden 83269  (RG-188A/U)", 50, 0.695, 0.955448, 1.003455, 0.0001},
    {"Belden 8267    (RG-213/U)", 50, 0.66, 0.019978, 0.202117, 0.001589},
    {"Belden 8268    (RG-214/U)", 50, 0.66, 0.021715, 0.209201, 0.001863},
    {"Belden 84303   (RG-303/U)", 50, 0.695, 0.217147, 0.351662, 0.001662},
    {"Belden 84316   (RG-316/U)", 50, 0.695, 0.912018, 0.713569, 0.002523},
    {"CommScope 2427K   (RG-8)", 50, 0.84, 0.017372, 0.123486, 0.000478},
    {"CommScope 3227     (RG-8)", 50, 0.85, 0.017372, 0.111787, 0.000648},
    {"Davis RF Bury-Flex", 50, 0.82, 0.020846, 0.150816, 0.00071},
    {"Radioware RG-6", 75, 0.82, 0.231624, 0.166947, 0.000989},
    {"Radioware RG-8X", 50, 0.78, 0.065144, 0.371669, 0.001182},
    {"Radioware RG-11", 75, 0.78, 0.034744, 0.12705, 0.000948},
    {"Radioware RG-58", 50, 0.66, 0.14766, 0.419307, 0.003593},
    {"Radioware RG-174", 50, 0.66, 0.912018, 0.742818, 0.005598},
    {"Radioware RG-213", 50, 0.66, 0.019978, 0.202117, 0.001589},
    {"Radioware RF-9913", 50, 0.84, 0.016503, 0.122138, 0.000621},
    {"Radioware RF-9914F", 50, 0.84, 0.019109, 0.132033, 0.000606},
    {"Tandy Cable RG-8X", 50, 0.78, 0.065144, 0.378981, 0.00145},
    {"Tandy Cable RG-58", 52, 0.66, 0.141981, 0.449304, 0.00365},
    {"Tandy Cable RG-59", 75, 0.66, 0.248996, 0.318221, 0.001688},
    {"Times  LMR-100A", 50, 0.66, 1.328941, 0.48612, 0.006099},
    {"Times  LMR-195", 50, 0.8, 0.112917, 0.340519, 0.000819},
    {"Times  LMR-200", 50, 0.83, 0.084253, 0.303343, 0.000823},
    {"Times  LMR-240", 50, 0.84, 0.06167, 0.225879, 0.000795},
    {"Times  LMR-240-UF", 50, 0.84, 0.066013, 0.276494, 0.00069},
    {"Times  LMR-240-75", 75, 0.84, 0.069487, 0.216075, 0.000698},
    {"Times  LMR-300", 50, 0.85, 0.040824, 0.178899, 0.000702},
    {"Times  LMR-400", 50, 0.85, 0.026405, 0.124805, 0.000187},
    {"Times  LMR-400-UF", 50, 0.85, 0.029098, 0.142418, 0.000467},
    {"Times  LMR-400-75", 75, 0.85, 0.02432, 0.124034, 0.000353},
    {"Times  LMR-500", 50, 0.86, 0.016503, 0.097276, 0.000107},
    {"Times  LMR-600", 50, 0.87, 0.014766, 0.075568, 0.000296},
    {"Times  LMR-600-UF", 50, 0.87, 0.016503, 0.085576, 0.000277},
    {"Times  LMR-600-75", 75, 0.87, 0.013897, 0.075682, 0.000293},
    {"Times  LMR-900", 50, 0.87, 0.008686, 0.052968, 0.000216},
    {"Times  LMR-1200", 50, 0.88, 0.00608, 0.040149, 0.000124},
    {"Times  LMR-1700", 50, 0.89, 0.004343, 0.027215, 0.000135},
    {"Wireman CQ102     (RG-8)", 50, 0.84, 0.016503, 0.122138, 0.000621},
    {"Wireman CQ106     (RG-8)", 50, 0.82, 0.019109, 0.143732, 0.000436},
    {"Wireman CQ1000   (RG-8)", 50, 0.85, 0.016503, 0.111901, 0.000645},
    {"Wireman CQ116     (RG-8X)", 50, 0.78, 0.065144, 0.349732, 0.001375},
    {"Wireman CQ117     (RG-8X)", 50, 0.78, 0.065144, 0.371669, 0.001182},
    {"Wireman CQ118     (RG-8X)", 50, 0.82, 0.065144, 0.31317, 0.001032},
    {"Wireman CQ124     (RG-58)", 52, 0.66, 0.116925, 0.408728, 0.003958},
    {"Wireman CQ129FF (RG-58)", 50, 0.78, 0.121602, 0.320364, 0.001748},
    {"Wireman CQ113     (RG-213)", 50, 0.66, 0.019978, 0.202117, 0.001589},
    {"Wireman CQ142A   (RG-217)", 50, 0.66, 0.01216, 0.12271, 0.001607},
    {"UTP Category 3", 100, 0.61, 0.247548, 0.683349, 0.083457},
    {"UTP Category 5E", 100, 0.64, 0.223227, 0.550526, 0.009715},
    {"UTP Category 6", 100, 0.68, 0.174586, 0.49516, 0.008738},
    {"STP-A 150 ohm", 150, 0.78, 0.093808, 0.310776, 0.005484},
    {"Wireman 551 Ladder Line", 400, 0.902, 0.249956, 0.044559, 0.0012},
    {"Wireman 552 Ladder Line", 370, 0.93, 0.0094, 0.04, 0.001},
    {"Wireman 553 Ladder Line", 390, 0.91, 0.0143, 0.048, 0.0011},
    {"Wireman 554 Ladder Line", 360, 0.93, 0.0061, 0.034, 0.001},
    {"Wireman 551 LL (ice/snow)", 400, 0.812, 0.249956, 0.044559, 0.0144},
    {"Wireman 552 LL (ice/snow)", 370, 0.837, 0.0094, 0.04, 0.012},
    {"Wireman 553 LL (ice/snow)", 390, 0.819, 0.0143, 0.048, 0.0132},
    {"Wireman 554 LL (ice/snow)", 360, 0.837, 0.0061, 0.034, 0.012},
    {"Generic 300 ohm Tubular", 300, 0.8, 0.0294, 0.08, 0.002},
    {"Generic 450 ohm Window", 450, 0.91, 0.0124, 0.05, 0.0008},
    {"Generic 600 ohm Open", 600, 0.95, 0.0023, 0.02, 0.0002},
    {"Ideal (lossless) 50 ohm", 50, 0.66, 0, 0, 0},
    {"Ideal (lossless) 75 ohm", 75, 0.66, 0, 0, 0},
    {"User specified", 50, 0.66, 0, 0, 0},
}};

double PortTimeUnitFactor(int32_t unit) {
    return unit >= 0 && unit < static_cast<int32_t>(PortTimeUnitFactors.size())
               ? PortTimeUnitFactors[static_cast<size_t>(unit)]
               : PortTimeUnitFactors[0];
}

double LineLengthUnitFactor(int32_t unit) {
    return unit >= 0 && unit < static_cast<int32_t>(LineLengthUnitFactors.size())
               ? LineLengthUnitFactors[static_cast<size_t>(unit)]
               : LineLengthUnitFactors[0];
}

double LineRdcFromK0(double k0, double z0) {
    return k0 * LossConst * z0;
}
double LineRskinFromK1(double k1, double z0) {
    return k1 * LossConst * z0 * 0.001;
}
double LineGacFromK2(double k2, double z0) {
    return k2 * LossConst * 1e-6 / z0;
}
double LineK0FromRdc(double rdc, double z0) {
    return rdc / (LossConst * z0);
}
double LineK1FromRskin(double rskin, double z0) {
    return rskin * 1000 / (LossConst * z0);
}
double LineK2FromGac(double gac, double z0) {
    return gac * 1e6 * z0 / LossConst;
}

std::string FormatG8(double x) {
    return Format("%3.8g", {x});
}

std::string DelayLengthText(double delay, double vf) {
    TSIValue v;
    SplitSIPrefix(v, delay * 299792458 * vf);
    return "= " + FloatToStr(RoundToSignificant(4, v.Value)) + " " + v.Prefix + "m";
}

void GetPortExtLabel(std::string& text) {
    const int32_t mode = Calibration.PortExtMode;
    const bool embed = Calibration.PortExtEmbed;
    if (mode == 0)
        text = "Dly";
    else if (mode == 1)
        text = embed ? "eTL" : "dTL";
    else if (mode >= 2 && mode <= 99)
        text = embed ? "emb" : "dmb";
}

void CopyDisplayToS2PBuffer() {
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    const auto block = [n](size_t b, size_t i) -> const TComplex* {
        const size_t k = b * n + i;
        return k < Sweep.DataSpaces.size() ? &Sweep.DataSpaces[k] : nullptr;
    };
    const auto put = [](TComplexArray& buffer, size_t index, const TComplex* z) {
        if (z && index < buffer.size()) buffer[index] = *z;
    };
    for (size_t i = 0; i < n; ++i) {
        put(Sweep.S2PForward, i, block(0, i));
        put(Sweep.S2PForward, n + i, block(1, i));
        put(Sweep.S2PReverse, i, block(2, i));
        put(Sweep.S2PReverse, n + i, block(3, i));
    }
}

double WheelStepValue(double value, double step, bool up, double snap) {
    const double v = up ? value + step : value - step;
    return std::fabs(v) < snap ? 0 : v;
}

}  // namespace quib
