// files/MemorySpaces.cpp
#include "files/MemorySpaces.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "files/DataFileView.h"
#include "files/FileBytes.h"
#include "measure/DataSpaces.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace quib {

namespace {

constexpr char BinaryTag[] = "MEMSPC01";
constexpr int32_t LastDataSpace = DataSpaceCount - 1;
constexpr int32_t PlotSlotCount = 10;
constexpr size_t ComplexBytes = 16;
constexpr size_t PlotPointBytes = 24;
// A plot slot's point count is a 16-bit table entry in the file.
constexpr int32_t MaxPlotPoints = 65535;

size_t Points() { return size_t(std::max(Sweep.NumPoints, 0)); }

// The two-port halves and the slot arrays as a save finds them: halves that are not 2 N long
// become 2 N zeros each, a slot of another length is brought to N.
void SizeForSave() {
    const size_t n = Points();
    if (Sweep.S2PForward.size() != 2 * n) {
        Sweep.S2PForward.assign(2 * n, TComplex{});
        Sweep.S2PReverse.assign(2 * n, TComplex{});
    }
    for (TComplexArray& slot : Calibration.UndeembeddedS) slot.resize(n);
    for (TComplexArray& slot : Sweep.MeasS) slot.resize(n);
    if (Sweep.DataSpaces.size() < size_t(DataSpaceCount) * n) Sweep.DataSpaces.resize(size_t(DataSpaceCount) * n);
}

template <typename T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

void PutComplex(std::string& out, const TComplex* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Put(out, values[i].Re);
        Put(out, values[i].Im);
    }
}

// A table of ten 16-bit entries and its padding to four 8-byte blocks.
void PutTable(std::string& out, const std::array<int32_t, PlotSlotCount>& table) {
    for (int32_t v : table) Put(out, uint16_t(v));
    out.append(12, '\0');
}

// Reads the binary layout front to back; a read past the end fails and stays failed.
class TBlockReader {
public:
    explicit TBlockReader(std::string_view bytes) : Bytes(bytes) {}
    bool Skip(size_t count) {
        if (!Ok || count > Bytes.size() - Pos) return Ok = false;
        Pos += count;
        return true;
    }
    template <typename T>
    bool Get(T& value) {
        const size_t at = Pos;
        if (!Skip(sizeof(T))) return false;
        std::memcpy(&value, Bytes.data() + at, sizeof(T));
        return true;
    }
    size_t Position() const { return Pos; }
    bool AtEnd() const { return Pos >= Bytes.size(); }
    bool Ok = true;

private:
    std::string_view Bytes;
    size_t Pos = 0;
};

void CopyComplex(std::string_view bytes, size_t at, TComplex* dest, size_t count) {
    if (count > 0) std::memcpy(static_cast<void*>(dest), bytes.data() + at, count * ComplexBytes);
}

void CopyPlotPoints(std::string_view bytes, size_t at, TMemArray& slot, size_t count) {
    slot.resize(count);
    for (size_t i = 0; i < count; ++i) {
        double v[3];
        std::memcpy(v, bytes.data() + at + i * PlotPointBytes, sizeof v);
        slot[i] = {v[0], {v[1], v[2]}};
    }
}

// Where each part of a binary file lies, found before anything is taken from it.
struct TBinaryLayout {
    int32_t LastIndex = 0;
    size_t DataSpacesAt = 0, ForwardAt = 0, ReverseAt = 0, CorrectedAt = 0, MeasAt = 0;
    int32_t S2PFlag = 0, S3PFlag = 0;
    int32_t PlotSlots = 0;  // plot slots the plot section holds: 0, 4 or 10
    bool HasSweepTypes = false;
    std::array<uint16_t, PlotSlotCount> SweepTypes{}, Counts{};
    size_t PlotPointsAt = 0;
};

bool ParseBinary(std::string_view bytes, TBinaryLayout& layout) {
    const size_t n = Points();
    TBlockReader r(bytes);
    char tag[8];
    if (!r.Get(tag) || std::memcmp(tag, BinaryTag, 6) != 0) return false;
    int32_t fileN = 0;
    if (!r.Get(layout.LastIndex) || !r.Get(fileN)) return false;
    if (layout.LastIndex < 0 || layout.LastIndex > LastDataSpace || fileN != Sweep.NumPoints || n == 0) return false;
    layout.DataSpacesAt = r.Position();
    r.Skip(size_t(layout.LastIndex + 1) * n * ComplexBytes);
    layout.ForwardAt = r.Position();
    r.Skip(2 * n * ComplexBytes);
    layout.ReverseAt = r.Position();
    r.Skip(2 * n * ComplexBytes);
    layout.CorrectedAt = r.Position();
    r.Skip(4 * n * ComplexBytes);
    r.Get(layout.S2PFlag);
    r.Get(layout.S3PFlag);
    layout.MeasAt = r.Position();
    r.Skip(4 * n * ComplexBytes);
    if (!r.Ok) return false;
    // A file may end before the plot section, or hold one of another kind; the reading ends there.
    if (r.AtEnd() || !r.Get(tag)) return true;
    const std::string_view section(tag, 8);
    if (section == "PLOT0003") {
        for (auto* table : {&layout.SweepTypes, &layout.Counts}) {
            for (uint16_t& v : *table) r.Get(v);
            r.Skip(12);
        }
        layout.PlotSlots = PlotSlotCount;
        layout.HasSweepTypes = true;
    } else if (section == "PLOT0001" || section == "PLOT0002") {
        layout.HasSweepTypes = section == "PLOT0002";
        if (layout.HasSweepTypes)
            for (size_t i = 0; i < 4; ++i) r.Get(layout.SweepTypes[i]);
        for (size_t i = 0; i < 4; ++i) r.Get(layout.Counts[i]);
        layout.PlotSlots = 4;
    } else {
        return true;
    }
    layout.PlotPointsAt = r.Position();
    size_t points = 0;
    for (int32_t s = 0; s < layout.PlotSlots; ++s) points += layout.Counts[size_t(s)];
    r.Skip(points * PlotPointBytes);
    return r.Ok;
}

void RedrawAfterLoad() {
    // Keeps what was read, refills the noise block and rebuilds the grid and display arrays.
    AllocatePointArrays();
    Display.RedrawRequested = true;
}

std::string NumberLine(std::initializer_list<double> values) {
    std::string line;
    for (double v : values) {
        if (!line.empty()) line += ' ';
        line += RealToStr23(v);
    }
    return line + "\r\n";
}

// The numbers of one line of the text layout.
bool ReadNumbers(TTextFile& f, size_t count, std::array<double, 3>& values) {
    if (f.Eof()) return false;
    const std::string line = f.ReadLine();
    size_t pos = 0, taken = 0;
    while (taken < count) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        const size_t end = std::min(line.find_first_of(" \t", pos), line.size());
        if (pos >= end || !TryStrToFloat(std::string_view(line).substr(pos, end - pos), values[taken])) return false;
        ++taken;
        pos = end;
    }
    return true;
}

bool ReadCount(TTextFile& f, int64_t limit, size_t& count) {
    std::array<double, 3> v{};
    if (!ReadNumbers(f, 1, v) || !(v[0] >= 0 && v[0] <= double(limit)) || v[0] != double(int64_t(v[0]))) return false;
    count = size_t(v[0]);
    return true;
}

bool ReadComplexLines(TTextFile& f, TComplexArray& out, size_t count) {
    // Grown as lines arrive: a count in a short file must not allocate what the file cannot fill.
    out.clear();
    out.reserve(std::min(count, size_t(1) << 16));
    std::array<double, 3> v{};
    for (size_t i = 0; i < count; ++i) {
        if (!ReadNumbers(f, 2, v)) return false;
        out.push_back({v[0], v[1]});
    }
    return true;
}

bool ReadSizedArray(TTextFile& f, int64_t limit, TComplexArray& out) {
    size_t count = 0;
    return ReadCount(f, limit, count) && ReadComplexLines(f, out, count);
}

// What a text file holds, read whole before any of it is taken.
struct TTextContent {
    size_t N = 0;
    TComplexArray DataSpaces, Forward, Reverse;
    std::array<TComplexArray, 4> Corrected, Meas;
    bool HasMeas = false;
    bool S2PValid = false, S3PValid = false;
    std::array<TMemArray, 4> Plots;
};

bool ParseText(const std::string& fileName, TTextContent& c) {
    TTextFile f;
    if (!f.Open(fileName)) return false;
    if (!ReadCount(f, MaxPointCount, c.N) || c.N == 0) return false;
    if (!ReadComplexLines(f, c.DataSpaces, size_t(DataSpaceCount) * c.N)) return false;
    if (!ReadSizedArray(f, 2 * int64_t(MaxPointCount), c.Forward) ||
        !ReadSizedArray(f, 2 * int64_t(MaxPointCount), c.Reverse))
        return false;
    for (TComplexArray& slot : c.Corrected)
        if (!ReadSizedArray(f, MaxPointCount, slot)) return false;
    std::array<double, 3> v{};
    if (!ReadNumbers(f, 2, v)) return false;
    c.S2PValid = v[0] == 1;
    c.S3PValid = v[1] == 1;
    for (TMemArray& plot : c.Plots) {
        size_t count = 0;
        if (!ReadCount(f, MaxPlotPoints, count)) return false;
        plot.clear();
        for (size_t i = 0; i < count; ++i) {
            if (!ReadNumbers(f, 3, v)) return false;
            plot.push_back({v[0], {v[1], v[2]}});
        }
    }
    // Older files end here.
    if (f.Eof()) return true;
    for (TComplexArray& slot : c.Meas)
        if (!ReadSizedArray(f, MaxPointCount, slot)) return false;
    c.HasMeas = true;
    return !f.Failed();
}

}  // namespace

void SetSweepDialogPoints(int32_t count) { SetNumPoints(count); }

std::string FormatMemorySpacesBinary() {
    std::array<int32_t, PlotSlotCount> types{}, counts{};
    for (size_t s = 0; s < size_t(PlotSlotCount); ++s) {
        types[s] = Sweep.PlotSweepType[s];
        counts[s] = int32_t(std::min(Sweep.PlotSpaces[s].size(), size_t(MaxPlotPoints) + 1));
        if (types[s] < 0 || types[s] > MaxPlotPoints || counts[s] > MaxPlotPoints) return {};
    }
    SizeForSave();
    const size_t n = Points();
    std::string out;
    out.reserve(16 + ComplexBytes * n * (DataSpaceCount + 12) + 80);
    out.append(BinaryTag, 8);
    Put(out, int32_t(LastDataSpace));
    Put(out, int32_t(Sweep.NumPoints));
    PutComplex(out, Sweep.DataSpaces.data(), size_t(DataSpaceCount) * n);
    PutComplex(out, Sweep.S2PForward.data(), 2 * n);
    PutComplex(out, Sweep.S2PReverse.data(), 2 * n);
    for (const TComplexArray& slot : Calibration.UndeembeddedS) PutComplex(out, slot.data(), n);
    Put(out, int32_t(Sweep.S2PBufferValid ? 1 : 0));
    Put(out, int32_t(Sweep.S3PBufferValid ? 1 : 0));
    for (const TComplexArray& slot : Sweep.MeasS) PutComplex(out, slot.data(), n);
    out.append("PLOT0003", 8);
    PutTable(out, types);
    PutTable(out, counts);
    for (size_t s = 0; s < size_t(PlotSlotCount); ++s)
        for (const TMemPoint& p : Sweep.PlotSpaces[s]) {
            Put(out, p.Freq);
            Put(out, p.Value.Re);
            Put(out, p.Value.Im);
        }
    return out;
}

bool SaveMemorySpaces(const std::string& fileName, std::string* error) {
    const std::string bytes = FormatMemorySpacesBinary();
    if (bytes.empty()) {
        if (error) *error = "a plot slot holds more points than the file can keep";
        return false;
    }
    return WriteFileAtomically(fileName, bytes, error);
}

bool ReadMemorySpacesBinaryBytes(std::string_view bytes) {
    TBinaryLayout layout;
    if (!ParseBinary(bytes, layout)) return false;
    SizeForSave();
    const size_t n = Points();
    CopyComplex(bytes, layout.DataSpacesAt, Sweep.DataSpaces.data(), size_t(layout.LastIndex + 1) * n);
    CopyComplex(bytes, layout.ForwardAt, Sweep.S2PForward.data(), 2 * n);
    CopyComplex(bytes, layout.ReverseAt, Sweep.S2PReverse.data(), 2 * n);
    for (size_t s = 0; s < 4; ++s)
        CopyComplex(bytes, layout.CorrectedAt + s * n * ComplexBytes, Calibration.UndeembeddedS[s].data(), n);
    Sweep.S2PBufferValid = layout.S2PFlag == 1;
    Sweep.S3PBufferValid = layout.S3PFlag == 1;
    for (size_t s = 0; s < 4; ++s)
        CopyComplex(bytes, layout.MeasAt + s * n * ComplexBytes, Sweep.MeasS[s].data(), n);
    size_t at = layout.PlotPointsAt;
    for (size_t s = 0; s < size_t(layout.PlotSlots); ++s) {
        CopyPlotPoints(bytes, at, Sweep.PlotSpaces[s], layout.Counts[s]);
        at += layout.Counts[s] * PlotPointBytes;
        if (layout.HasSweepTypes) Sweep.PlotSweepType[s] = layout.SweepTypes[s];
    }
    RedrawAfterLoad();
    return true;
}

bool ReadMemorySpacesBinary(const std::string& fileName) {
    // Nothing beyond the largest file of the current point count is of use.
    const size_t n = Points();
    const size_t most = 24 + ComplexBytes * n * (DataSpaceCount + 12) + 8 + 72 +
                        size_t(PlotSlotCount) * MaxPlotPoints * PlotPointBytes;
    std::string bytes;
    return ReadFileHead(fileName, most, bytes) && ReadMemorySpacesBinaryBytes(bytes);
}

bool ReadMemorySpacesText(const std::string& fileName) {
    TTextContent c;
    if (!CheckFileExists(fileName) || !ParseText(fileName, c)) return false;
    SetSweepDialogPoints(int32_t(c.N));
    // A count the dialog refused would put the file's values out of step with the sweep.
    if (Points() != c.N) return false;
    Sweep.DataSpaces.assign(c.DataSpaces.begin(), c.DataSpaces.end());
    Sweep.S2PForward = std::move(c.Forward);
    Sweep.S2PReverse = std::move(c.Reverse);
    Calibration.UndeembeddedS = std::move(c.Corrected);
    Sweep.S2PBufferValid = c.S2PValid;
    Sweep.S3PBufferValid = c.S3PValid;
    for (size_t s = 0; s < c.Plots.size(); ++s) Sweep.PlotSpaces[s] = std::move(c.Plots[s]);
    if (c.HasMeas) Sweep.MeasS = std::move(c.Meas);
    RedrawAfterLoad();
    return true;
}

bool LoadMemorySpaces(const std::string& fileName) {
    std::string head;
    if (!CheckFileExists(fileName) || !ReadFileHead(fileName, 8, head) || head.size() < 8) return false;
    if (head.compare(0, 6, "MEMSPC") == 0) return ReadMemorySpacesBinary(fileName);
    return ReadMemorySpacesText(fileName);
}

std::string FormatMemorySpacesText(std::string* listing) {
    SizeForSave();
    const size_t n = Points();
    std::string out, list;
    out += IntToStr(int64_t(n)) + "\r\n";
    for (size_t i = 0; i < size_t(DataSpaceCount) * n; ++i)
        out += NumberLine({Sweep.DataSpaces[i].Re, Sweep.DataSpaces[i].Im});
    for (size_t b = 0; b < size_t(DataSpaceCount); ++b)
        if (n > 0 && Sweep.DataSpaces[b * n].Re != 0) list += "s_par #" + IntToStr(int64_t(b)) + " <>0\r\n";
    auto putArray = [&out](const TComplexArray& a) {
        out += IntToStr(int64_t(a.size())) + "\r\n";
        for (const TComplex& z : a) out += NumberLine({z.Re, z.Im});
    };
    putArray(Sweep.S2PForward);
    putArray(Sweep.S2PReverse);
    for (const TComplexArray& slot : Calibration.UndeembeddedS) putArray(slot);
    out += IntToStr(Sweep.S2PBufferValid ? 1 : 0) + " " + IntToStr(Sweep.S3PBufferValid ? 1 : 0) + "\r\n";
    for (size_t s = 0; s < 4; ++s) {
        const TMemArray& plot = Sweep.PlotSpaces[s];
        out += IntToStr(int64_t(plot.size())) + "\r\n";
        for (const TMemPoint& p : plot) out += NumberLine({p.Freq, p.Value.Re, p.Value.Im});
        list += "Plot #" + IntToStr(int64_t(s + 1)) + " len=" + IntToStr(int64_t(plot.size())) + "\r\n";
    }
    for (size_t s = 0; s < 4; ++s) {
        putArray(Sweep.MeasS[s]);
        if (!Sweep.MeasS[s].empty() && Sweep.MeasS[s][0].Re != 0) list += "M_ #" + IntToStr(int64_t(s)) + " <>0\r\n";
    }
    if (listing) *listing = std::move(list);
    return out;
}

bool SaveMemorySpacesASCII(const std::string& fileName, std::string* error) {
    std::string listing;
    const std::string text = FormatMemorySpacesText(&listing);
    if (!WriteFileAtomically(fileName, text, error)) return false;
    // The listing is a by-product for the developer: its folder may be missing, the export stands.
    const std::string tmp = ProgramFolder() + "tmp/";
    QDir().mkpath(QString::fromStdString(tmp));
    WriteFileAtomically(tmp + "SaveMemorySpacesASCII.txt", listing);
    return true;
}

std::string SetAutosaveMemorySpaces(bool on) {
    Files.AutosaveMemorySpaces = on;
    if (on) return "Auto-save memory spaces activated.";
    Files.AutoretrieveMemorySpaces = false;
    return "Auto-save and retrieve memory spaces DEactivated.";
}

std::string SetAutoretrieveMemorySpaces(bool on) {
    Files.AutoretrieveMemorySpaces = on;
    if (!on) return "Auto-retrieve memory spaces DEactivated.";
    Files.AutosaveMemorySpaces = true;
    return "Auto-retrieve and save memory spaces activated.";
}

}  // namespace quib
