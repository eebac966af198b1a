// files/BinaryReaders.cpp
#include "files/BinaryReaders.h"

#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "files/DataFileView.h"
#include "files/FileBytes.h"
#include "files/TouchstoneOptions.h"
#include "measure/DataSpaces.h"
#include "platform/AnsiText.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace quib {

namespace {

constexpr size_t HeaderSize = 24;  // 16 bytes of header and the 8-byte time
constexpr size_t MaxBinaryFileSize = HeaderSize + 8 * 65535 + 32 * 65535;

template <class T>
T LittleEndian(const char* p) {
    std::array<uint8_t, sizeof(T)> b;
    std::copy_n(reinterpret_cast<const uint8_t*>(p), sizeof(T), b.begin());
    if constexpr (std::endian::native == std::endian::big) std::reverse(b.begin(), b.end());
    return std::bit_cast<T>(b);
}

// The log time as the status text shows it: the short date of the system, "_", hh:mm:ss.
std::string LogTimeText(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3e6) return "_";
    const double whole = std::floor(days);
    const QDate date = QDate(1899, 12, 30).addDays(int64_t(whole));
    const int64_t ms = std::clamp<int64_t>(std::llround((days - whole) * 86400000.0), 0, 86399999);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return QStringToAnsi(QLocale::system().toString(date, QLocale::ShortFormat)) + "_" +
           QStringToAnsi(time.toString("hh:mm:ss"));
}

// Block Target := Values; blocks 0..3 are shown from the corrected values, which get them too.
void StoreOnePort(int32_t target, const TComplexArray& values) {
    TComplex* to = DataSpaceBlock(target);
    const size_t n = std::min(values.size(), size_t(Sweep.NumPoints));
    if (to) std::copy_n(values.begin(), n, to);
    if (target >= 0 && target <= 3) {
        TComplexArray& corrected = Calibration.UndeembeddedS[size_t(target)];
        corrected.assign(values.begin(), values.begin() + ptrdiff_t(n));
        corrected.resize(size_t(Sweep.NumPoints));
    }
}

// A data space a file may be read into: every block but the noise.
bool ValidTarget(int32_t target) { return target >= 0 && target < NoiseBlock; }

bool TakeOverPointCount(int32_t n, bool sweepSettingsDialog) {
    if (sweepSettingsDialog)
        SetSweepSettingsPoints(n);
    else
        SetNumPoints(n);
    return Sweep.NumPoints == n && Sweep.DataSpaces.size() == size_t(DataSpaceCount) * size_t(n);
}

// ---- CSV ----------------------------------------------------------------------------------------

struct TCsvRows {
    TFloatArray Freqs;
    TComplexArray Values;
};

// Frequency, real and imaginary part of one row; the imaginary part ends at a third separator
// (Exeter rows: at the end of the line).
bool ParseCsvRow(const std::string& line, char sep, bool imagToEnd, TCsvRows& rows) {
    const size_t a = line.find(sep);
    if (a == std::string::npos) return false;
    const size_t b = line.find(sep, a + 1);
    if (b == std::string::npos) return false;
    size_t c = imagToEnd ? std::string::npos : line.find(sep, b + 1);
    if (c == std::string::npos) c = line.size();
    const std::string_view text(line);
    double f, re, im;
    if (!TryStrToFloat(text.substr(0, a), f) || !TryStrToFloat(text.substr(a + 1, b - a - 1), re) ||
        !TryStrToFloat(text.substr(b + 1, c - b - 1), im))
        return false;
    rows.Freqs.push_back(f);
    rows.Values.push_back({re, im});
    return true;
}

void RefuseTooManyPoints() { ShowDataFileStatus("File Read Error: Maximum number of points exceeded!"); }

// Rows and the count stated in the "NPoints" line, after one more line.
bool ReadExeterRows(TTextFile& f, TCsvRows& rows, bool& tooMany) {
    std::string line;
    for (;;) {
        if (f.Eof()) return false;
        line = f.ReadLine();
        if (line.starts_with("NPoints")) break;
    }
    std::string countText = line.size() > 9 ? line.substr(9) : std::string();
    while (!countText.empty() && (countText.back() == ' ' || countText.back() == '\t')) countText.pop_back();
    int32_t n = 0;
    if (!TryStrToInt(countText, n) || n < 1) return false;
    if (n > GetMaxDataPoints()) {
        tooMany = true;
        return false;
    }
    if (f.Eof()) return false;
    f.ReadLine();
    for (int32_t j = 0; j < n; ++j) {
        if (f.Eof() || !ParseCsvRow(f.ReadLine(), ',', true, rows)) return false;
    }
    return true;
}

// Rows after HeaderLines header lines (the first line counts), empty lines passed over.
bool ReadQuotedRows(TTextFile& f, int headerLines, char sep, TCsvRows& rows, bool& tooMany) {
    for (int i = 1; i < headerLines; ++i) {
        if (f.Eof()) return false;
        f.ReadLine();
    }
    const int64_t limit = GetMaxDataPoints();
    while (!f.Eof()) {
        const std::string line = f.ReadLine();
        if (line.empty()) continue;
        if (int64_t(rows.Freqs.size()) >= limit) {
            tooMany = true;
            return false;
        }
        if (!ParseCsvRow(line, sep, false, rows)) return false;
    }
    return !rows.Freqs.empty();
}

}  // namespace

bool ParseBinaryDataFile(std::string_view bytes, TBinaryDataFile& file) {
    file = TBinaryDataFile{};
    if (bytes.size() < HeaderSize || bytes.substr(0, 3) != "VNA") return false;
    const char* p = bytes.data();
    file.Version = uint8_t(p[3]);
    file.Kind = uint8_t(p[4]);
    file.ListType = uint8_t(p[5]);
    file.Points = LittleEndian<uint16_t>(p + 6);
    file.Temperature = LittleEndian<float>(p + 8);
    file.Time = LittleEndian<double>(p + 16);
    size_t offset = HeaderSize;
    const size_t n = size_t(file.Points);
    if (file.ListType == 3 || file.Version >= 2) {
        const size_t count = file.ListType == 3 ? n : 2;
        if (bytes.size() < offset + 8 * count) return false;
        for (size_t i = 0; i < count; ++i, offset += 8) file.Frequencies.push_back(LittleEndian<double>(p + offset));
    } else {
        if (bytes.size() < offset + 8) return false;
        for (size_t i = 0; i < 2; ++i, offset += 4) file.Frequencies.push_back(LittleEndian<float>(p + offset));
    }
    const size_t values = file.TwoPort() ? 4 * n : n;
    if (bytes.size() < offset + 8 * values) return false;
    file.Values.resize(values);
    for (auto& v : file.Values) {
        v = TComplex{LittleEndian<float>(p + offset), LittleEndian<float>(p + offset + 4)};
        offset += 8;
    }
    return true;
}

bool ReadBinaryDataFile(int32_t target, const std::string& fileName) {
    std::string bytes;
    TBinaryDataFile file;
    if (!ReadFileHead(fileName, MaxBinaryFileSize, bytes) || !ParseBinaryDataFile(bytes, file)) return false;
    const int32_t n = file.Points;
    if (n < 1 || n > GetMaxDataPoints() || file.Frequencies.empty() ||
        !std::all_of(file.Frequencies.begin(), file.Frequencies.end(), [](double f) { return std::isfinite(f); }))
        return false;
    if (!file.TwoPort() && !ValidTarget(target)) return false;
    if (!TakeOverPointCount(n, false)) return false;

    if (file.ListType == 1 || file.ListType == 2) SelectSweepType(file.ListType);
    if (file.Temperature > -300) {
        const double t = std::nearbyint(double(file.Temperature) * 10) / 10;
        AppendDataFileStatus(" Logged Temperature = " + FloatToStr(t) + " \xB0" + "C at " + LogTimeText(file.Time));
    }
    TGridStatistics grid;
    if (file.ListType == 3)
        for (double f : file.Frequencies) grid.Add(f);
    ApplyFileGrid(DecideFileGrid(grid, true, file.ListType, 0, file.Frequencies.back()));
    SetStartStopHz(file.Frequencies.front(), file.Frequencies.back());

    if (!file.TwoPort()) {
        StoreOnePort(target, file.Values);
        return true;
    }
    Sweep.S2PBufferValid = false;
    const size_t count = size_t(n);
    const auto block = [&](size_t b) {
        return TComplexArray(file.Values.begin() + ptrdiff_t(b * count), file.Values.begin() + ptrdiff_t((b + 1) * count));
    };
    for (int32_t slot = 0; slot < 4; ++slot) StoreOnePort(slot, block(size_t(slot)));
    Sweep.S2PForward.assign(file.Values.begin(), file.Values.begin() + ptrdiff_t(2 * count));
    Sweep.S2PReverse.assign(file.Values.begin() + ptrdiff_t(2 * count), file.Values.end());
    Sweep.S2PBufferValid = true;
    return true;
}

bool ReadCsvDataFile(int32_t target, const std::string& fileName) {
    if (!ValidTarget(target)) return false;
    TTextFile f;
    if (!OpenTextFile(f, fileName)) {
        ShowDataFileStatus("File open error!");
        return false;
    }
    Display.RedrawRequested = true;
    const std::string first = f.ReadLine();
    const bool exeter = first.starts_with("Exeter");
    TCsvRows rows;
    bool tooMany = false, read = false;
    if (exeter)
        read = ReadExeterRows(f, rows, tooMany);
    else if (first.starts_with("\"frequency\""))
        read = ReadQuotedRows(f, 1, ';', rows, tooMany);
    else if (first.starts_with("\"myVNA"))
        read = ReadQuotedRows(f, 2, ',', rows, tooMany);
    f.Close();
    if (tooMany) RefuseTooManyPoints();
    if (!read) return false;
    if (!std::all_of(rows.Freqs.begin(), rows.Freqs.end(), [](double x) { return std::isfinite(x); })) return false;

    const int32_t n = int32_t(rows.Freqs.size());
    if (!TakeOverPointCount(n, true)) return false;
    StoreOnePort(target, rows.Values);
    SetStartStopHz(rows.Freqs.front(), rows.Freqs.back());
    if (!exeter) {
        // No header names the sweep type: a linear or logarithmic grid switches the sweep.
        TGridStatistics grid;
        for (double x : rows.Freqs) grid.Add(x);
        ApplyFileGrid(DecideFileGrid(grid, false, 1, 0, rows.Freqs.back()));
    }
    return true;
}

}  // namespace quib
