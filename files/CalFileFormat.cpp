// The calibration file's text, read into a TCalFile and written from one.
#include "files/CalFile.h"

#include "core/NumberFormat.h"
#include "core/TextFiles.h"
#include "measure/DataSpaces.h"
#include "state/CalibrationState.h"

#include <algorithm>
#include <initializer_list>

namespace quib {

namespace {

// Counts that size what a file holds. The arrays grow with the lines actually read, so these
// bound the work a damaged count can ask for, not the memory.
constexpr int32_t MaxSplineModels = 1000;

// The lines of a file, from memory or from disk. A line ends at LF; a CR before it belongs to the
// line end.
class TLineSource {
public:
    virtual ~TLineSource() = default;
    // Gives the next line without its line end, or false when there is none.
    virtual bool Next(std::string& line) = 0;
};

// Walks over text held by the caller. Only a view is stored, so the text must outlive the object.
class TTextLines : public TLineSource {
public:
    explicit TTextLines(std::string_view text) : Text(text) {}
    bool Next(std::string& line) override {
        // A final line feed does not open another line: "a\n" holds one line, "a\n\n" holds two.
        if (Pos >= Text.size()) return false;
        size_t end = Text.find('\n', Pos);
        // The last line may lack its line feed. For "12\r\n7" the first call finds the LF at 3,
        // drops the CR and gives "12", with Pos at 4; the second finds none and gives "7".
        const size_t next = end == std::string_view::npos ? Text.size() : end + 1;
        if (end == std::string_view::npos) end = Text.size();
        // Comparing with Pos first keeps an empty line from looking at a character before its own
        // start.
        if (end > Pos && Text[end - 1] == '\r') --end;
        line.assign(Text.substr(Pos, end - Pos));
        Pos = next;
        return true;
    }

private:
    std::string_view Text;
    size_t Pos = 0;
};

// Borrows a file that the load functions have opened; they ask it for a read failure once parsing
// is over.
class TFileLines : public TLineSource {
public:
    explicit TFileLines(TTextFile& file) : File(file) {}
    bool Next(std::string& line) override {
        if (File.Eof()) return false;
        line = File.ReadLine();
        // A read failure looks like the end of the lines to TCalReader. LoadCalFile and
        // LoadCalFileHead therefore check Failed() afterwards and replace the reason.
        return !File.Failed();
    }

private:
    TTextFile& File;
};

// A number field of a line: an integer or a real.
struct TField {
    // The constructors are implicit so that a braced list can mix integers and reals. Exactly one
    // pointer is set, and Fields picks the parser by it.
    TField(int32_t& i) : Int(&i) {}
    TField(double& r) : Real(&r) {}
    int32_t* Int = nullptr;
    double* Real = nullptr;
};

// Reads the records line by line. Numbers stand on their own line, separated by blanks; what
// follows the numbers a record needs is ignored (the border list's count carries a remark).
class TCalReader {
public:
    TCalReader(TLineSource& in, TCalFileReading& result) : In(in), Result(result) {}

    // Returns false so that callers can record the reason and leave in one statement. They all
    // pass the false upward, so the first failure ends the reading.
    bool Fail(const char* reason) {
        Result.Reason = reason;
        return false;
    }

    // Looks ahead by reading one line and parking it in PendingLine, where NextLine picks it up.
    // Asking again does not lose a line, and the line number does not move.
    bool AtEnd() {
        if (Pending) return false;
        Pending = In.Next(PendingLine);
        return !Pending;
    }

    bool Text(std::string& s) {
        if (!NextLine()) return false;
        s = Line;
        return true;
    }

    // Fills the targets from left to right, so a failure midway leaves the earlier ones changed.
    // For one integer, "3  length of borderlist" gives 3 and the remark is not looked at.
    bool Fields(std::initializer_list<TField> fields) {
        if (!NextLine()) return false;
        size_t pos = 0;
        for (const TField& f : fields) {
            const std::string_view token = NextToken(pos);
            if (token.empty()) return Fail("a number is missing");
            const bool ok = f.Int ? TryStrToInt(token, *f.Int) : TryStrToFloat(token, *f.Real);
            if (!ok) return Fail("a value is no number");
        }
        return true;
    }

    bool Complex(TComplex& z) { return Fields({z.Re, z.Im}); }

    // Count values re im into A.
    bool ComplexBlock(int32_t count, TComplexArray& a) {
        a.clear();
        // Reserves room for no more than 65536 values ahead; beyond that the array grows only as
        // lines really arrive.
        a.reserve(static_cast<size_t>(std::min(count, 65536)));
        for (int32_t i = 0; i < count; ++i) {
            TComplex z;
            if (!Complex(z)) return false;
            a.push_back(z);
        }
        return true;
    }

    // A count line; the count must lie in Low..High.
    bool Count(int32_t& n, int32_t low, int32_t high) {
        // Both bounds are allowed values. The caller's variable already holds the number when the
        // range check fails.
        if (!Fields({n})) return false;
        if (n < low || n > high) return Fail("a count is out of range");
        return true;
    }

    // A line whose first field is an integer (what the skipped lines of versions 2 and 3 hold).
    bool IntegerLine() {
        int32_t ignored = 0;
        return Fields({ignored});
    }

private:
    bool NextLine() {
        // The parked line goes first, or the one AtEnd read ahead would be lost.
        if (Pending) {
            Line.swap(PendingLine);
            Pending = false;
        } else if (!In.Next(Line)) {
            ++Result.Line;  // the line that is missing
            return Fail("the file ends early");
        }
        ++Result.Line;
        return true;
    }

    // Gives an empty view at the end of the line, which Fields reports as a missing number. The
    // view points into Line and holds only until the next line is read.
    std::string_view NextToken(size_t& pos) const {
        auto blank = [](char c) { return c == ' ' || c == '\t'; };
        while (pos < Line.size() && blank(Line[pos])) ++pos;
        const size_t start = pos;
        while (pos < Line.size() && !blank(Line[pos])) ++pos;
        return std::string_view(Line).substr(start, pos - start);
    }

    TLineSource& In;
    TCalFileReading& Result;
    std::string Line;
    std::string PendingLine;
    // True while PendingLine holds a line that was read ahead but not yet delivered or counted.
    bool Pending = false;
};

// Takes seven lines, two texts and five single numbers, followed by the measured slots.
bool ReadLLCStandard(TCalReader& r, TCalFileLLC& s) {
    int32_t inUse = 0;
    if (!r.Text(s.Name) || !r.Text(s.ESR) || !r.Fields({s.CNom}) || !r.Fields({s.Delay}) ||
        !r.Fields({s.FFrom}) || !r.Fields({s.FTo}) || !r.Fields({inUse}))
        return false;
    s.InUse = inUse == 1;
    // Each slot carries its own count, independent of the sweep's point count; 0 leaves the slot
    // empty.
    for (TComplexArray& slot : s.Measured) {
        int32_t m = 0;
        if (!r.Count(m, 0, MaxPointCount) || !r.ComplexBlock(m, slot)) return false;
    }
    return true;
}

bool ReadSpline(TCalReader& r, TSPL& s) {
    if (!r.Text(s.Alias) || !r.Fields({s.Count, s.Mode, s.Order})) return false;
    // Checked by hand because the count shares its line with two other numbers, while Count reads
    // a line of its own.
    if (s.Count < 0 || s.Count > MaxPointCount) return r.Fail("a count is out of range");
    if (!r.Fields({s.Start1, s.End1, s.Start2, s.End2})) return false;
    s.Points1.clear();
    s.Points2.clear();
    for (int32_t j = 0; j < s.Count; ++j) {
        double x = 0, y = 0, z = 0;
        if (!r.Fields({x, y, z})) return false;
        // Both components share the first one's abscissa.
        s.Points1.push_back({x, y});
        s.Points2.push_back({x, z});
    }
    // Sized to match the points, with empty entries until the coefficients are built.
    s.Coeffs1.assign(static_cast<size_t>(s.Count), {});
    s.Coeffs2.assign(static_cast<size_t>(s.Count), {});
    s.Changed = 1;  // the coefficients are built before the first use
    return true;
}

// The records stand in a fixed order, and the version decides which are present, so f.Version must
// be set beforehand. Version 6, for example, has the reflect models, comment and LLC standards,
// thru model and kit names, but nothing after them.
bool ReadKit(TCalReader& r, TCalFile& f) {
    const TCalFileRecords has = CalFileRecords(f.Version);
    if (has.ReflectModels) {
        // Entries 0 to 2 belong to the reflect models; the thru model record fills expressions 3
        // and 4 and delay 3.
        for (size_t k = 0; k < 3; ++k)
            if (!r.Text(f.CalExtModelExpr[k]) || !r.Fields({f.CalExtModelType[k]}) ||
                !r.Fields({f.CalExtModelDelay[k]}))
                return false;
    }
    if (has.SkippedLines) {
        std::string ignored;
        // These lines carry nothing that is kept, but they must be consumed or the following
        // records would be read from the wrong lines.
        for (int i = 0; i < 4; ++i)
            if (!r.Text(ignored)) return false;
        if (!r.IntegerLine() || !r.IntegerLine()) return false;
    }
    if (has.CommentAndLLC) {
        int32_t n = 0;
        if (!r.Text(f.Comment) || !r.Fields({n})) return false;
        if (n < 0) return r.Fail("a count is out of range");
        // The readings of each slot have room for eight standards.
        if (n > MaxLLCStandards) return r.Fail("more than eight LLC standards");
        f.LLCStandards.resize(static_cast<size_t>(n));
        for (TCalFileLLC& s : f.LLCStandards)
            if (!ReadLLCStandard(r, s)) return false;
    }
    if (has.ThruModel) {
        if (!r.Fields({f.CalDelThru}) || !r.Fields({f.CalTThru}) || !r.Text(f.CalExtModelExpr[3]) ||
            !r.Text(f.CalExtModelExpr[4]) || !r.Fields({f.CalExtModelDelay[3]}))
            return false;
        // Versions 5 and 6 end with this value; from 7 to 10 the LLoad record below replaces it.
        f.L_Load = 0;
    }
    if (has.KitNames && (!r.Text(f.CalStdName) || !r.Text(f.CalStdComment))) return false;
    if (has.LLoad && !r.Fields({f.L_Load})) return false;
    if (has.DelayLoad && !r.Fields({f.DelayLoad})) return false;
    if (has.Splines) {
        // The file holds the highest index, not the number: -1 means no splines, 2 means three.
        int32_t h = 0;
        if (!r.Count(h, -1, MaxSplineModels - 1)) return false;
        f.Splines.resize(static_cast<size_t>(h + 1));
        for (TSPL& s : f.Splines)
            if (!ReadSpline(r, s)) return false;
    }
    return true;
}

bool ReadPortExtensions(TCalReader& r, TCalFile& f) {
    int32_t flags = 0;
    if (!r.Fields({f.PortExtDelay1, f.PortExtDelay2, f.PortExtThruDelay, f.PortExtTimeUnit, flags, f.PortExtDelay3}))
        return false;
    // An unknown time unit is pulled into range and does not fail the file.
    f.PortExtTimeUnit = std::clamp(f.PortExtTimeUnit, 0, 4);
    // Bit 0 is the switch, bits 1 to 7 the mode, and a value above 255 means embedding. 263 is 256
    // + 2 * 3 + 1: on, mode 3, embedded. FormatCalFile packs the same layout.
    f.PortExtOn = (flags & 1) == 1;
    f.PortExtMode = (flags / 2) & 127;
    f.PortExtEmbed = flags > 255;
    // Before version 10 the record ends with the delay line.
    if (!CalFileRecords(f.Version).Networks) return true;
    if (!r.Fields({f.TLineLength1, f.TLineLength2, f.TLineLengthUnit, f.TLineType, f.TLineK0, f.TLineK1, f.TLineK2,
                   f.TLineZ0, f.TLineVF, f.TLineGdc}) ||
        !r.Fields({f.TrafoZ1, f.TrafoZ2}))
        return false;
    for (std::string& alias : f.NetworkAliases)
        if (!r.Text(alias)) return false;
    for (std::string& expr : f.NetworkExpressions)
        if (!r.Text(expr)) return false;
    return true;
}

// The status line says which blocks follow. They come in a fixed order with n lines each, so
// testing the bits in another order would assign values to the wrong standard.
bool ReadDirection(TCalReader& r, int32_t n, TCalFileDirection& d) {
    int32_t measured = 0, status = 0;
    if (!r.Fields({measured, status})) return false;
    // The file holds the bits as a signed integer, so a set top bit appears as a negative number;
    // the cast restores the pattern.
    d.Measured = static_cast<uint32_t>(measured);
    d.Status = static_cast<uint32_t>(status);
    if ((d.Measured & CalIsolation) && !r.ComplexBlock(n, d.Isolation)) return false;
    if ((d.Measured & CalThru) && !r.ComplexBlock(n, d.Thru)) return false;
    if ((d.Measured & CalThruMatch) && !r.ComplexBlock(n, d.ThruMatch)) return false;
    // The whole mask must be set, because short, open and load share each line as six numbers.
    if ((d.Measured & CalReflect) == CalReflect) {
        for (int32_t i = 0; i < n; ++i) {
            TComplex s, o, l;
            if (!r.Fields({s.Re, s.Im, o.Re, o.Im, l.Re, l.Im})) return false;
            d.Short.push_back(s);
            d.Open.push_back(o);
            d.Load.push_back(l);
        }
    }
    return true;
}

// Reads the frequencies, the segment borders and, for a listed sweep, the units of the segments.
// Relies on NumPoints being at least 1, which ReadCalHead has checked.
bool ReadLists(TCalReader& r, TCalFile& f) {
    const int32_t n = f.NumPoints;
    f.ListFreqs.clear();
    for (int32_t i = 0; i < n; ++i) {
        double x = 0;
        if (!r.Fields({x})) return false;
        f.ListFreqs.push_back(x);
    }
    // Every segment has a point of its own, so there are fewer borders than points.
    int32_t m = 0;
    if (!r.Count(m, 0, n - 1)) return false;
    f.ListSegmentEnds.assign(static_cast<size_t>(m), 0);
    // An older file may end inside the border list; the missing borders stay 0.
    for (int32_t& end : f.ListSegmentEnds) {
        // The end is accepted only between two entries; a line that is present must still hold a
        // valid number.
        if (r.AtEnd()) break;
        if (!r.Fields({end})) return false;
        if (end < 0 || end >= n) return r.Fail("a border-list entry lies outside the frequency list");
    }
    // Other sweep types need no ordered borders, and lines after the border list are left unread.
    if (f.SweepType != 3) return true;
    // A listed sweep is cut into segments at the borders: each border must follow the one before
    // it, and the last segment must keep a point.
    for (size_t j = 0; j < f.ListSegmentEnds.size(); ++j) {
        // A border is the index of a segment's last point. With 10 points, borders 3 and 6 give
        // 0..3, 4..6 and 7..9; a border of 8 is the highest allowed. A missing border left at 0
        // can pass only in first place.
        const int32_t previous = j == 0 ? -1 : f.ListSegmentEnds[j - 1];
        if (f.ListSegmentEnds[j] <= previous || f.ListSegmentEnds[j] >= n - 1)
            return r.Fail("the border list does not cut the frequency list into segments");
    }
    if (!CalFileRecords(f.Version).SegmentUnits) return true;
    int32_t k = 0;
    if (!r.Fields({k})) return false;
    if (k != m + 1) return true;  // units of another segment list: every segment keeps MHz
    for (int32_t j = 0; j < k; ++j) {
        double unit = 0;
        if (!r.Fields({unit})) return false;
        f.SegmentUnits.push_back(unit);
    }
    return true;
}

// The records up to the port extensions; R_Load as the file has it.
bool ReadCalHead(TCalReader& r, TCalFile& f, TCalFileReading& result) {
    if (!r.Fields({f.InstrumentType, f.OperationMode})) return false;
    // The comparison is true for types at or below InstrumentTypeLibraryFirst; only those have a
    // library name line.
    if (std::max(f.InstrumentType, InstrumentTypeLibraryFirst) == InstrumentTypeLibraryFirst &&
        !r.Text(f.LibraryName))
        return false;
    // Tells the caller that the instrument lines were read, even if a later record fails.
    result.HeaderRead = true;

    int32_t testSet = 0;
    if (!r.Fields({testSet})) return false;
    f.TestSetAvailable = testSet == 1;
    if (!r.Fields({f.DisplayCalOption, f.AcquisitionCalOption, f.NumPoints, f.SweepType})) return false;
    // Checked here because the direction blocks and lists take this number as their line count.
    if (f.NumPoints < 1 || f.NumPoints > MaxPointCount) return r.Fail("the point count is out of range");
    if (!r.Fields({f.fUnit, f.FStart, f.FStop})) return false;
    if (f.fUnit < 0 || f.fUnit > 3) return r.Fail("the frequency unit is unknown");

    // Packs two numbers: the standard model in the low 16 bits, the version above them. 655362 is
    // 10 * 65536 + 2, so version 10 and model 2. The shift is unsigned so that a negative value
    // cannot give a negative version.
    int32_t w = 0;
    // The two option fields are read a second time here, and these later values are the ones that
    // stay.
    if (!r.Fields({w, f.DelayOpen, f.DelayShort, f.R_Load, f.C_Load, f.DisplayCalOption, f.AcquisitionCalOption}))
        return false;
    f.CalStandardModel = w & 65535;
    f.Version = static_cast<int32_t>(static_cast<uint32_t>(w) >> 16);
    return ReadKit(r, f) && ReadPortExtensions(r, f);
}

bool ReadCalRecords(TCalReader& r, TCalFile& f, TCalFileReading& result) {
    if (!ReadCalHead(r, f, result)) return false;
    // A load of 0 becomes 50 only in the full read; the head alone keeps the 0.
    if (f.R_Load == 0) f.R_Load = 50;
    for (TCalFileDirection& d : f.Directions)
        if (!ReadDirection(r, f.NumPoints, d)) return false;
    return ReadLists(r, f);
}

// The head and the forward direction's status line.
TCalFileReading ReadHeadLines(TLineSource& in, TCalFile& file) {
    file = TCalFile{};
    TCalFileReading result;
    TCalReader reader(in, result);
    int32_t measured = 0, status = 0;
    // The status line is read directly, since ReadDirection would go on into the measurement
    // blocks.
    result.Complete = ReadCalHead(reader, file, result) && reader.Fields({measured, status});
    if (result.Complete) {
        file.Directions[0].Measured = static_cast<uint32_t>(measured);
        file.Directions[0].Status = static_cast<uint32_t>(status);
        // On success the line number and reason are cleared; after a failure they tell where and
        // why the reading stopped.
        result.Line = 0;
        result.Reason.clear();
    }
    return result;
}

// The file is reset first, because the readers append to its arrays. After a failure it keeps the
// records read so far.
TCalFileReading ReadLines(TLineSource& in, TCalFile& file) {
    file = TCalFile{};
    TCalFileReading result;
    TCalReader reader(in, result);
    result.Complete = ReadCalRecords(reader, file, result);
    if (result.Complete) {
        result.Line = 0;
        result.Reason.clear();
    }
    return result;
}

// ---- Writing -------------------------------------------------------------------------------------

class TCalWriter {
public:
    std::string Out;

    // The number methods return the writer so that the fields of a line can be chained; End closes
    // the line.
    TCalWriter& Int(int64_t x) { return Field(IntToStr(x)); }
    TCalWriter& Real(double x) { return Field(RealToStr23(x)); }
    TCalWriter& Complex(const TComplex& z) { return Real(z.Re).Real(z.Im); }
    // A text takes a line of its own; a line break in it would end the record early.
    void TextLine(const std::string& s) {
        // Each break character becomes one blank, so a CR LF pair leaves two.
        for (char c : s) Out += c == '\r' || c == '\n' ? ' ' : c;
        Out += LineEnd;
        First = true;
    }
    void End() {
        Out += LineEnd;
        First = true;
    }
    // Adds no separator, so the caller supplies the blank in front. A field that follows gets its
    // own blank.
    TCalWriter& Raw(const std::string& s) {
        Out += s;
        First = false;
        return *this;
    }

private:
    TCalWriter& Field(const std::string& s) {
        if (!First) Out += ' ';
        Out += s;
        First = false;
        return *this;
    }
    bool First = true;
};

// A short array is filled up with zeros, because the reader expects exactly as many lines as the
// count announces.
TComplex ValueAt(const TComplexArray& a, int32_t i) {
    return static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : TComplex{0, 0};
}

void WriteBlock(TCalWriter& w, const TComplexArray& a, int32_t n) {
    for (int32_t i = 0; i < n; ++i) w.Complex(ValueAt(a, i)).End();
}

}  // namespace

// The one place that maps a version to its records; the reader and ReadCalInfo both ask it.
// Version 0 has none of them.
TCalFileRecords CalFileRecords(int32_t v) {
    TCalFileRecords r;
    r.ReflectModels = v >= 1 && v <= 10;
    r.SkippedLines = v == 2 || v == 3;
    r.CommentAndLLC = v >= 4 && v <= 10;
    r.ThruModel = v >= 5 && v <= 10;
    r.KitNames = v >= 6 && v <= 10;
    r.LLoad = v >= 7 && v <= 10;
    r.DelayLoad = v >= 8 && v <= 10;
    r.Splines = v >= 9 && v <= 10;
    // These two have no upper limit, unlike the records above, which end with version 10.
    r.Networks = v >= 10;
    r.SegmentUnits = v >= 3;
    return r;
}

TCalFileReading ParseCalFile(std::string_view text, TCalFile& file) {
    TTextLines lines(text);
    return ReadLines(lines, file);
}

TCalFileReading ParseCalFileHead(std::string_view text, TCalFile& file) {
    TTextLines lines(text);
    return ReadHeadLines(lines, file);
}

TCalFileReading LoadCalFileHead(const std::string& fileName, TCalFile& file) {
    TTextFile f;
    if (!OpenTextFile(f, fileName)) {
        file = TCalFile{};
        // An empty result with this reason is what ReadCalInfo recognises, so both texts must
        // change together.
        TCalFileReading result;
        result.Reason = "the file cannot be opened";
        return result;
    }
    TFileLines lines(f);
    TCalFileReading result = ReadHeadLines(lines, file);
    if (f.Failed()) {
        result.Complete = false;
        result.Reason = "the file cannot be read";
    }
    return result;
}

TCalFileReading LoadCalFile(const std::string& fileName, TCalFile& file) {
    TTextFile f;
    if (!OpenTextFile(f, fileName)) {
        file = TCalFile{};
        TCalFileReading result;
        result.Reason = "the file cannot be opened";
        return result;
    }
    TFileLines lines(f);
    TCalFileReading result = ReadLines(lines, file);
    // Needed even after a complete parse: ReadLists accepts an end inside the border list, and a
    // read failure there would look the same.
    if (f.Failed()) {
        result.Complete = false;
        result.Reason = "the file cannot be read";
    }
    return result;
}

// Writes the records in the order the reader takes them, so a change here needs its counterpart
// there. The file is stamped with CalFileVersion whatever f.Version says.
std::string FormatCalFile(const TCalFile& f) {
    TCalWriter w;
    const int32_t n = f.NumPoints;
    w.Int(f.InstrumentType).Int(f.OperationMode).End();
    if (f.InstrumentType < InstrumentTypeQF6T) w.TextLine(f.LibraryName);
    w.Int(f.TestSetAvailable ? 1 : 0).End();
    w.Int(f.DisplayCalOption).Int(f.AcquisitionCalOption).Int(n).Int(f.SweepType).End();
    // Raw puts no blank before its text, so one is supplied to keep the unit and the start
    // frequency apart.
    w.Int(f.fUnit).Raw(" " + Format("%13.7f %13.7f", {f.FStart, f.FStop})).End();
    // The mirror of the split in ReadCalHead, with the version in the upper 16 bits; the sum is
    // formed in 64 bits.
    w.Int(int64_t(f.CalStandardModel) + (int64_t(CalFileVersion) << 16))
        .Real(f.DelayOpen)
        .Real(f.DelayShort)
        .Real(f.R_Load)
        .Real(f.C_Load)
        .Int(f.DisplayCalOption)
        .Int(f.AcquisitionCalOption)
        .End();
    for (size_t k = 0; k < 3; ++k) {
        w.TextLine(f.CalExtModelExpr[k]);
        w.Int(f.CalExtModelType[k]).End();
        w.Real(f.CalExtModelDelay[k]).End();
    }
    w.TextLine(f.Comment);
    w.Int(int64_t(f.LLCStandards.size())).End();
    for (const TCalFileLLC& s : f.LLCStandards) {
        w.TextLine(s.Name);
        w.TextLine(s.ESR);
        for (double x : {s.CNom, s.Delay, s.FFrom, s.FTo}) w.Real(x).End();
        w.Int(s.InUse ? 1 : 0).End();
        for (const TComplexArray& slot : s.Measured) {
            w.Int(int64_t(slot.size())).End();
            WriteBlock(w, slot, static_cast<int32_t>(slot.size()));
        }
    }
    w.Real(f.CalDelThru).End();
    w.Real(f.CalTThru).End();
    w.TextLine(f.CalExtModelExpr[3]);
    w.TextLine(f.CalExtModelExpr[4]);
    w.Real(f.CalExtModelDelay[3]).End();
    w.TextLine(f.CalStdName);
    w.TextLine(f.CalStdComment);
    w.Real(f.L_Load).End();
    w.Real(f.DelayLoad).End();
    // Writes the highest index, so an empty list becomes -1, as ReadKit expects.
    w.Int(int64_t(f.Splines.size()) - 1).End();
    for (const TSPL& s : f.Splines) {
        w.TextLine(s.Alias);
        w.Int(s.Count).Int(s.Mode).Int(s.Order).End();
        w.Real(s.Start1).Real(s.End1).Real(s.Start2).Real(s.End2).End();
        for (int32_t j = 0; j < s.Count; ++j) {
            const size_t i = static_cast<size_t>(j);
            // Missing points are written as zeros to keep the announced count. Only the Y of the
            // second component is stored, since the reader gives both the first one's X.
            const TSplinePoint p1 = i < s.Points1.size() ? s.Points1[i] : TSplinePoint{};
            const double z = i < s.Points2.size() ? s.Points2[i].Y : 0;
            w.Real(p1.X).Real(p1.Y).Real(z).End();
        }
    }
    // The mode has seven bits; a value above 127 would run into the embedding bit at 256.
    const int32_t flags = (f.PortExtOn ? 1 : 0) + 2 * f.PortExtMode + (f.PortExtEmbed ? 256 : 0);
    w.Real(f.PortExtDelay1)
        .Real(f.PortExtDelay2)
        .Real(f.PortExtThruDelay)
        .Int(f.PortExtTimeUnit)
        .Int(flags)
        .Real(f.PortExtDelay3)
        .End();
    w.Real(f.TLineLength1).Real(f.TLineLength2).Int(f.TLineLengthUnit).Int(f.TLineType);
    for (double x : {f.TLineK0, f.TLineK1, f.TLineK2, f.TLineZ0, f.TLineVF, f.TLineGdc}) w.Real(x);
    w.End();
    w.Real(f.TrafoZ1).Real(f.TrafoZ2).End();
    for (const std::string& alias : f.NetworkAliases) w.TextLine(alias);
    for (const std::string& expr : f.NetworkExpressions) w.TextLine(expr);
    for (const TCalFileDirection& d : f.Directions) {
        w.Int(static_cast<int32_t>(d.Measured)).Int(static_cast<int32_t>(d.Status)).End();
        // Same tests and same order as in ReadDirection, which has nothing but the status bits to
        // tell the blocks apart.
        if (d.Measured & CalIsolation) WriteBlock(w, d.Isolation, n);
        if (d.Measured & CalThru) WriteBlock(w, d.Thru, n);
        if (d.Measured & CalThruMatch) WriteBlock(w, d.ThruMatch, n);
        if ((d.Measured & CalReflect) == CalReflect)
            for (int32_t i = 0; i < n; ++i)
                w.Complex(ValueAt(d.Short, i)).Complex(ValueAt(d.Open, i)).Complex(ValueAt(d.Load, i)).End();
    }
    // Always n lines; a frequency missing from the list is written as 0.
    for (int32_t i = 0; i < n; ++i)
        w.Real(static_cast<size_t>(i) < f.ListFreqs.size() ? f.ListFreqs[static_cast<size_t>(i)] : 0).End();
    // The remark is harmless because the reader takes only the first number of the line.
    w.Int(int64_t(f.ListSegmentEnds.size())).Raw("  length of borderlist").End();
    for (int32_t end : f.ListSegmentEnds) w.Int(end).End();
    // Written for every sweep type, though the reader looks at it only for a listed sweep. A count
    // of 0 never equals the number of segments, so the reader then keeps MHz.
    w.Int(int64_t(f.SegmentUnits.size())).End();
    for (double unit : f.SegmentUnits) w.Real(unit).End();
    // The explicit move avoids copying the whole text, since a member of a local object is not
    // moved on return by itself.
    return std::move(w.Out);
}

}  // namespace quib
