// files/UDiskWriteThread.cpp
#include "files/UDiskWriteThread.h"

#include "core/FileUtils.h"
#include "core/Rounding.h"
#include "core/TextFiles.h"
#include "files/TouchstoneWriter.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <vector>

namespace quib {

TWriteJobStart TDiskWriteThread::Create(const std::string& fileName, int32_t mode, TThreadPriority priority) {
    if (!FolderExists(ExtractFilePath(fileName))) return TWriteJobStart::NoFolder;
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    const size_t firstBlock = mode == 5 ? 0 : size_t(mode - 1);
    const size_t blocks = mode == 5 ? 4 : 1;
    if (mode < 1 || mode > 5 || n == 0 || Sweep.Frequencies.size() < n ||
        Sweep.DataSpaces.size() < (firstBlock + blocks) * n)
        return TWriteJobStart::OutOfRange;

    const int32_t unit = std::clamp<int32_t>(Core.fUnit, 0, 3);
    std::string head =
        ListTypeLine(Sweep.SweepType) + LineEnd + OptionLine(unit, true, TouchstoneRI) + LineEnd;
    std::vector<double> freqCopy(n);
    for (size_t i = 0; i < n; ++i) freqCopy[i] = Sweep.Frequencies[i] / FreqUnitFactors[unit];
    const auto first = Sweep.DataSpaces.begin() + std::ptrdiff_t(firstBlock * n);
    std::vector<TComplex> dataCopy(first, first + std::ptrdiff_t(blocks * n));

    StartWriteJob(
        fileName,
        [head = std::move(head), freq = std::move(freqCopy), data = std::move(dataCopy), n, mode] {
            std::string text = head;
            if (mode == 5) {
                // Blocks in the copy: 0 S21, 1 S11, 2 S12, 3 S22; the line wants S11 S21 S12 S22.
                AppendTwoPortLines(text, freq.data(), data.data() + n, data.data(), data.data() + 2 * n,
                                   data.data() + 3 * n, n, 1, TouchstoneRI);
            } else {
                AppendBackgroundOnePortLines(text, freq.data(), data.data(), n);
            }
            return text;
        },
        priority, App.MainWindowHandle);
    return TWriteJobStart::Started;
}

}  // namespace quib
