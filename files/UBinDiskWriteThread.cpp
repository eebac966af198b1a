// files/UBinDiskWriteThread.cpp
#include "files/UBinDiskWriteThread.h"

#include "core/FileUtils.h"
#include "instrument/USBMaintenance.h"
#include "state/AppState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quib {

namespace {

template <class T>
void AppendLittleEndian(std::string& out, T value) {
    auto bits = std::bit_cast<
        std::conditional_t<sizeof(T) == 8, uint64_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>>(
        value);
    for (size_t k = 0; k < sizeof(T); ++k) {
        out.push_back(char(bits & 0xFF));
        bits >>= 8;
    }
}

}  // namespace

std::string BinaryDataFileBytes(const TBinaryDataFile& file) {
    const bool listed = file.SweepType == 3;
    const size_t points = file.Kind >= 200 ? file.Values.size() / 4 : file.Values.size();
    std::string out;
    out.reserve(24 + (listed ? 8 * file.Frequencies.size() : 16) + 8 * file.Values.size());
    out += "VNA";
    out.push_back(char(2));
    out.push_back(char(file.Kind));
    out.push_back(char(file.SweepType));
    AppendLittleEndian(out, uint16_t(points));
    AppendLittleEndian(out, file.Temperature);
    AppendLittleEndian(out, int32_t(0));
    AppendLittleEndian(out, file.Time);
    if (listed) {
        for (double f : file.Frequencies) AppendLittleEndian(out, f);
    } else {
        AppendLittleEndian(out, file.FStart);
        AppendLittleEndian(out, file.FStop);
    }
    for (const auto& [re, im] : file.Values) {
        AppendLittleEndian(out, re);
        AppendLittleEndian(out, im);
    }
    return out;
}

double LoggedTemperature() {
    return Instrument.TemperatureSensor != 0 ? GetUSBTemperature() : -1e30;
}

TWriteJobStart TBinDiskWriteThread::Create(const std::string& fileName, int32_t kind, double time,
                                           double temperature, TThreadPriority priority) {
    if (!FolderExists(ExtractFilePath(fileName))) return TWriteJobStart::NoFolder;
    const size_t n = size_t(std::max(Sweep.NumPoints, 0));
    const bool twoPort = kind >= 200;
    const size_t firstBlock = twoPort ? 0 : size_t(std::max(kind - 1, 0));
    const size_t blocks = twoPort ? 4 : 1;
    if (kind < 1 || kind > 255 || n == 0 || n > 65535 || Sweep.SweepType < 0 || Sweep.SweepType > 255 ||
        Sweep.DataSpaces.size() < (firstBlock + blocks) * n ||
        (Sweep.SweepType == 3 && Sweep.Frequencies.size() < n))
        return TWriteJobStart::OutOfRange;

    TBinaryDataFile file;
    file.Kind = uint8_t(kind);
    file.SweepType = uint8_t(Sweep.SweepType);
    file.Temperature = float(temperature);
    file.Time = time;
    file.FStart = Sweep.FStart;
    file.FStop = Sweep.FStop;
    if (Sweep.SweepType == 3)
        file.Frequencies.assign(Sweep.Frequencies.begin(), Sweep.Frequencies.begin() + std::ptrdiff_t(n));
    file.Values.resize(blocks * n);
    const TComplex* first = Sweep.DataSpaces.data() + firstBlock * n;
    for (size_t i = 0; i < blocks * n; ++i) file.Values[i] = {float(first[i].Re), float(first[i].Im)};

    StartWriteJob(
        fileName, [file = std::move(file)] { return BinaryDataFileBytes(file); }, priority,
        App.MainWindowHandle);
    return TWriteJobStart::Started;
}

}  // namespace quib
