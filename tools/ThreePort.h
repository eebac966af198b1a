// tools/ThreePort.h
#pragma once
#include "core/ComplexMatrix.h"

#include <array>
#include <cstdint>
#include <string>

namespace quib {

// The three-port tools' arithmetic on the three-port matrix of data spaces 14..22 (S(r,c) in
// block 10 + 3 r + c): the reduction of a device with one single-ended port and a balanced port
// pair to a two-port, as if an ideal 1:1 balun were attached, in differential or common mode;
// the renormalisation to new port reference impedances; and the matrix put together from three
// two-port measurements.

// Which stored port is the single-ended one (P[1]) and which two form the balanced pair (P[2],
// P[3]), with the port numbers the balun picture shows. Orientation: balanced outputs (the
// single-ended port is the input) or balanced inputs. PortsItem: the item of the ports combo
// of that orientation (0..2).
struct TPortAssignment {
    std::array<int32_t, 4> P{0, 1, 2, 3};  // [1..3]
    bool BalancedInputs = false;
    // Balanced outputs: L_In, L_Out1, L_Out2; balanced inputs: L_In1, L_In2, L_Out.
    std::array<int32_t, 3> Labels{1, 2, 3};
};
TPortAssignment UpdatePortAssignment(bool balancedInputs, int32_t portsItem);

// The reductions of the normalised admittance matrix Y (50 ohms on every port, row 1 the
// single-ended port) to the two-port admittance matrix M (normalised likewise).
// Common mode: the pair's two ports tied together.
void CommonModeReduce(const TComplexMatrix3& y, TComplexMatrix2& m);
// Differential mode: through the impedance matrix, the pair's ports in series opposition. False
// when Y or the reduced impedance matrix cannot be inverted.
bool DifferentialModeReduce(const TComplexMatrix3& y, TComplexMatrix2& m);

// The reduction of every sweep point into data spaces 0..3 (S21, S11, S12, S22) and the
// two-port buffer, which becomes valid; a redraw is requested. Each stored port keeps its own
// reference impedance (Tools.ThreePortRefImpedance) wherever the assignment puts it. A point
// that cannot be reduced keeps what it had. False when the data spaces do not hold the sweep.
bool ReduceToTwoPort(const TPortAssignment& assignment, bool commonMode);

// Renormalises the three-port data from the port impedances From to To (ohms, all positive);
// Tools.ThreePortRefImpedance becomes To and a redraw is requested. A point whose conversion
// fails keeps what it had. False (nothing changed) for an impedance that is not positive or
// data spaces that do not hold the sweep.
bool RenormalizeThreePort(const TPortImpedances3& from, const TPortImpedances3& to);

// The two-port data in data spaces 0..3 as measured from node In to node Out (0..2) into the
// three-port blocks: S11 to S(in,in), S12 to S(in,out), S21 to S(out,in), S22 to S(out,out).
void CopyTwoPortIntoThreePort(int32_t in, int32_t out);

// One measurement of the three: its file and the nodes (0..2) it was measured from and to.
struct TCombineRow {
    std::string FileName;
    int32_t In = 0;
    int32_t Out = 1;
};

// Loads each row's two-port file in turn and copies it into the three-port blocks (later rows
// overwrite what earlier ones wrote); then the three-port data are valid at 50 ohms on every
// port. A file that does not load stops the combination there, with the three-port data marked
// invalid and Error naming the file: what data spaces 0..3 held from before is never taken for
// a measurement. A name without a folder refers to the current folder of the process.
bool CombineTwoPortFiles(const std::array<TCombineRow, 3>& rows, std::string& error);

}  // namespace quib
