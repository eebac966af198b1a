// tools/MatchingNetworks.h
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The matching tool's arithmetic: the two-port buffer recalculated for new port terminations
// (a resistance with a parallel capacitance at each port), and the lossless L-networks (one
// series and one shunt element, inductor or capacitor) that match a port to a device at one
// frequency by presenting each side the conjugate of the other.

// A termination or a device port: resistance (ohm) in parallel with a capacitance (farad; may be
// negative).
struct TTermination {
    double R = 50;
    double C = 0;
};

// Recalculates the two-port buffer (Sweep.S2PForward, S2PReverse) for the port terminations
// Port1 and Port2 into data spaces 0..3 and asks for a redraw. A resistance of 0 is raised to
// 1e-10 for the calculation. A point whose conversion fails keeps what it had, and so does every
// point while the buffer does not hold the sweep's points. False in that case.
bool RecalculateTerminations(const TTermination& port1, const TTermination& port2);

// The kind codes of a variant: -1 no solution; otherwise the elements' bits. Family A has its
// shunt element at the port side, family B at the device side.
inline constexpr int32_t LSeriesL_A = 1, LSeriesC_A = 2, LShuntL_A = 4, LShuntC_A = 8;
inline constexpr int32_t LSeriesL_B = 16, LSeriesC_B = 32, LShuntL_B = 64, LShuntC_B = 128;

struct TLVariant {
    double Series = 0;  // henry or farad
    double Shunt = 0;
    int32_t Kind = -1;
};
using TLNetworks = std::array<TLVariant, 8>;

// One candidate of a family: the series reactance X (ohm), the shunt susceptance Bsh (siemens)
// and how far the network misses the conjugate match (siemens).
struct TLCandidate {
    double X = 0;
    double Bsh = 0;
    double Error = 100;
};

// The four candidates for a shunt element on the near admittance Gn + j Bn and a series element
// towards the far admittance Gf + j Bf, which the network presents conjugated: (X1, -), (X1, +),
// (X2, -), (X2, +). Without a solution (the far conductance too high) all four have error 100.
std::array<TLCandidate, 4> CalcLNetworkFamily(double gn, double bn, double gf, double bf);

// The eight variants at FrequencyMHz for a port (capacitance in pF, resistance) and a device:
// family A (shunt at the port) first, then family B (shunt at the device).
TLNetworks SolveLNetworks(double portCpF, double portR, double deviceCpF, double deviceR, double frequencyMHz);

// The value label of an element: Prefix ("Ls = ", "Cp = "), the value's mantissa cut to three
// significant digits, a blank, the SI prefix and Unit ("H", "F").
std::string LElementText(const std::string& prefix, double value, const std::string& unit);

}  // namespace quib
