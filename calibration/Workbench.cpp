// calibration/Workbench.cpp
#include "calibration/Workbench.h"

#include "calibration/CalKitModel.h"
#include "calibration/UDeembed.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/SweepState.h"

#include <algorithm>

namespace quib {

namespace {

size_t Slot() { return static_cast<size_t>(std::clamp(Sweep.MeasDirection, 0, 3)); }

TComplexArray DataSpace1() {
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    TComplexArray values(n);
    // Block 1 starts at index n, after the n values of block 0; points the data spaces do not
    // reach keep their initial value.
    for (size_t i = 0; i < n && n + i < Sweep.DataSpaces.size(); ++i) values[i] = Sweep.DataSpaces[n + i];
    return values;
}

}  // namespace

void StoreWorkbenchStandard(uint32_t bit) {
    const size_t slot = Slot();
    TCalibrationState& c = Calibration;
    TComplexArray& target = bit == CalShort ? c.MeasShort[slot] : bit == CalOpen ? c.MeasOpen[slot] : c.MeasLoad[slot];
    target = DataSpace1();
    c.CalStatus[slot] |= bit;
    c.MeasuredStandards[slot] |= bit;
}

void StoreWorkbenchDut() {
    // The copy comes first because UpdateDeembedding can rewrite block 1 from the corrected
    // values, which would replace the reading before it is stored.
    Sweep.MeasS[1] = DataSpace1();
    UpdateDeembedding();
    RecalculateCalibration(true);
}

// Compares with the whole mask, since a plain nonzero test would already pass with one of several
// bits set.
bool WorkbenchReflectComplete() { return (Calibration.CalStatus[Slot()] & CalReflect) == CalReflect; }

std::string S1PDataSpaceText(int32_t block) {
    const int32_t unit = std::clamp<int32_t>(Core.fUnit, 0, 3);
    const char* listType = Sweep.SweepType == 2 ? "Log" : Sweep.SweepType == 3 ? "List" : "Lin";
    std::string text = std::string("! ListType=") + listType + "\r\n";
    text += "# " + UpperCaseAscii(FreqUnitNames[unit]) + " S RI R 50\r\n";
    const size_t n = static_cast<size_t>(std::max(Sweep.NumPoints, 0));
    for (size_t i = 0; i < n && i < Sweep.Frequencies.size(); ++i) {
        const size_t at = static_cast<size_t>(block) * n + i;
        const TComplex z = at < Sweep.DataSpaces.size() ? Sweep.DataSpaces[at] : TComplex{};
        std::string f = Format("%11.7f", {Sweep.Frequencies[i] / FreqUnitFactors[unit]});
        const size_t blanks = f.find_first_not_of(' ');
        // Moves the padding behind the number, so the column starts at the left and stays as wide:
        // 1.5 comes with two leading blanks and becomes "1.5000000" followed by two.
        if (blanks != std::string::npos && blanks > 0) f = f.substr(blanks) + std::string(blanks, ' ');
        text += f + " " + Format("%11.7f", {z.Re}) + " " + Format("%11.7f", {z.Im}) + " \r\n";
    }
    return text;
}

bool WriteS1PDataSpace(const std::string& fileName, int32_t block) {
    const size_t slash = fileName.rfind('/');
    // A bare name, or one directly under the root, skips the folder test; "out/a.s1p" needs "out/"
    // to exist.
    if (slash != std::string::npos && slash > 0 && !FolderExists(fileName.substr(0, slash + 1))) return false;
    // A negative block would wrap to a huge index in the cast to size_t.
    if (block < 0) return false;
    return WriteFileAtomically(fileName, S1PDataSpaceText(block));
}

}  // namespace quib
