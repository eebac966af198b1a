// files/DataFileReader.cpp
#include "files/DataFileReader.h"

#include "calibration/UDeembed.h"
#include "core/ComplexMath.h"
#include "core/Conversions.h"
#include "core/DebugLog.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "files/BinaryReaders.h"
#include "files/DataFileView.h"
#include "files/PliFile.h"
#include "measure/DataSpaces.h"
#include "measure/PlotSpaces.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>

namespace quib {

namespace {

void DebugLog17(const std::string& text) {
    if (Core.DebugLevel == 17) WriteDebugLog(text);
}

// The numbers of one row: the frequency and two per S-parameter.
int RowNumbers(int32_t kind) { return kind == 1 ? 2 : kind == 2 ? 8 : 18; }

TComplex ConvertPair(double a, double b, int32_t format) {
    switch (format) {
        case FormatDB: {
            const TComplex p = MakePhasorDeg(b);
            const double mag = std::exp(a * (std::numbers::ln10 / 20));  // 10^(a/20)
            return {mag * p.Re, mag * p.Im};
        }
        case FormatMA: {
            const TComplex p = MakePhasorDeg(b);
            return {a * p.Re, a * p.Im};
        }
        default:
            return {a, b};
    }
}

// The kind's open dialog; False when cancelled. The chosen folder is remembered as a mask.
bool AskDataFileName(int32_t kind, const std::string& title, std::string& fileName) {
    TOpenDialog dialog;
    std::string* mask = nullptr;
    switch (kind) {
        case 1:
            dialog.Title = title.empty() ? "Open" : title;
            dialog.DefaultExt = "*.s1p";
            dialog.Filter = "Touchstone files (*.s1p)|*.s1p|QUIB binary files (*.v1b)|*.v1b|QUCS, Exeter files (*.csv)|*.csv";
            mask = &Files.S1PDir;
            break;
        case 2:
            dialog.DefaultExt = "*.s2p";
            dialog.Filter = "Touchstone files (*.s2p)|*.s2p|QUIB binary files (*.v2b)|*.v2b|all files|*.*";
            mask = &Files.S2PDir;
            break;
        default:
            dialog.DefaultExt = "*.s3p";
            dialog.Filter = "Touchstone files (*.s3p)|*.s3p";
            mask = &Files.S3PDir;
            break;
    }
    dialog.FileName = *mask;
    dialog.InitialDir = ExtractFilePath(*mask);
    if (!dialog.Execute()) return false;
    fileName = dialog.FileName;
    *mask = MakeFileMask(fileName);
    return true;
}

void RefuseOptionLine(int32_t kind) {
    switch (kind) {
        case 1:
            MessageBox("Data format not supported! ", "ERROR!", MB_OK | MB_ICONERROR);
            break;
        case 2:
            MessageBox("Data format not supported!", "ERROR!", MB_OK | MB_ICONERROR);
            break;
        default:
            MessageBox("Need S-parameters normalized to 50 Ohms.", "ERROR: Data not supported! ", MB_OK | MB_ICONERROR);
            break;
    }
}

std::string ImportSuccessText(const std::string& fileName) {
    return "Import successful, " + IntToStr(Sweep.NumPoints) + " data points read from " + fileName;
}

// The points of one column of a file as a plot space.
TMemArray PlotPoints(const TFloatArray& freqs, const TComplexArray& values) {
    TMemArray points(freqs.size());
    for (size_t i = 0; i < freqs.size(); ++i) points[i] = TMemPoint{freqs[i], values[i]};
    return points;
}

void FillPlotSpace(int32_t k, int32_t sweepType, const TFloatArray& freqs, const TComplexArray& values) {
    Sweep.PlotSweepType[size_t(k)] = sweepType;
    Sweep.PlotSpaces[size_t(k)] = PlotPoints(freqs, values);
    ResamplePlotSpace(k);
    Display.RedrawRequested = true;
}

// Block Block of the data spaces := Values (as many as both hold).
void StoreBlock(int32_t block, const TComplexArray& values) {
    TComplex* to = DataSpaceBlock(block);
    if (!to) return;
    std::copy_n(values.begin(), std::min<size_t>(values.size(), size_t(Sweep.NumPoints)), to);
}

// The corrected values of slot 0..3 and the data space shown from them. Values is taken over,
// not copied: a large file's columns are megabytes each.
void StoreSParameter(int32_t slot, TComplexArray&& values) {
    StoreBlock(slot, values);
    TComplexArray& corrected = Calibration.UndeembeddedS[size_t(slot)];
    corrected = std::move(values);
    corrected.resize(size_t(Sweep.NumPoints));
}

// The point count through the sweep dialog; False when the dialog did not take it (it says why).
bool TakeOverPointCount(int64_t n) {
    SetNumPoints(int32_t(n));
    return Sweep.NumPoints == n && Sweep.DataSpaces.size() == size_t(DataSpaceCount) * size_t(n);
}

// Places an accepted Touchstone file.
// Its columns are taken over by the data spaces.
bool PlaceTouchstoneData(int32_t kind, int32_t target, const std::string& fileName, TTouchstoneData& data) {
    const int64_t limit = GetMaxDataPoints();
    const TGridDecision grid =
        DecideFileGrid(data.Grid, data.ListTypeFound, data.ListType, data.Options.UnitIndex, data.LastFreq);
    if (data.Rows > limit) {
        MessageBox("Max. allowed number of Datapoints = " + IntToStr(limit), "ERROR: Too many Datapoints! ",
                   MB_OK | MB_ICONERROR);
        return false;
    }
    if (kind == 2 && grid.Kind == TGridKind::NonStandard &&
        MessageBox("Data cannot be loaded to Sij data spaces!\r\rDo you want to load to PLOT1..4 data spaces?",
                   "WARNING: S2P-File with non-standard frequency grid!", MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
        ShowDataFileStatus("User abort, s2p-file not loaded!");
        return false;
    }

    if (kind == 1 && target < 0) {
        // A plot space keeps its own frequencies and sweep type; switching the sweep for it
        // would put every other data space onto frequencies it was not measured at.
        FillPlotSpace(-23 - target, data.ListType, data.Frequencies, data.Values[0]);
        return true;
    }
    // The point count, the grid and the range below each de-embed every point again (and
    // refill the noise), all of it overwritten when the data is stored: held back to run once,
    // at the end. Not across the zero-frequency warning, whose dialog lets the program draw.
    std::optional<TDeembeddingBatch> deembedOnce;
    if (!grid.ZeroFreqWarning) deembedOnce.emplace();
    if (!TakeOverPointCount(data.Rows)) return false;
    // A linear or logarithmic header is an ordinary sweep-type change, which clears the data
    // spaces; the grid found in the data switches without clearing.
    if (data.ListTypeFound && (data.ListType == 1 || data.ListType == 2)) SelectSweepType(data.ListType);
    ApplyFileGrid(grid);
    if (kind >= 2) {
        Sweep.S2PBufferValid = false;
        Sweep.S3PBufferValid = false;
    }
    SetStartStop(data.Options.UnitIndex, Files.SnpKeepFUnit, data.FirstFreq, data.LastFreq);

    switch (kind) {
        case 1:
            if (target <= 3)
                StoreSParameter(target, std::move(data.Values[0]));
            else
                StoreBlock(target, data.Values[0]);
            UpdateDeembedding();
            return true;
        case 2: {
            if (grid.Kind == TGridKind::NonStandard) {
                // The grid was taken over so that the plot spaces show on it.
                ShowDataFileStatus("S21=>Plot1, S11=>Plot2, S12=>Plot3, S22=>Plot4");
                for (int32_t k = 0; k < 4; ++k) FillPlotSpace(k, 3, data.Frequencies, data.Values[size_t(k)]);
                return false;
            }
            const size_t n = size_t(Sweep.NumPoints);
            // Every element of the buffers is written: the columns hold the sweep's n points.
            Sweep.S2PForward.resize(2 * n);
            Sweep.S2PReverse.resize(2 * n);
            std::copy_n(data.Values[0].begin(), n, Sweep.S2PForward.begin());
            std::copy_n(data.Values[1].begin(), n, Sweep.S2PForward.begin() + ptrdiff_t(n));
            std::copy_n(data.Values[2].begin(), n, Sweep.S2PReverse.begin());
            std::copy_n(data.Values[3].begin(), n, Sweep.S2PReverse.begin() + ptrdiff_t(n));
            for (int32_t slot = 0; slot < 4; ++slot) StoreSParameter(slot, std::move(data.Values[size_t(slot)]));
            ShowDataFileStatus(ImportSuccessText(fileName));
            UpdateDeembedding();
            Sweep.S2PBufferValid = true;
            return true;
        }
        default: {
            // S11 S12 S13 S21 S22 S23 S31 S32 S33 of the file; blocks 0..3 are shown from the
            // corrected values, so those get the two-port part as well.
            static constexpr int32_t twoPortColumn[4] = {3, 0, 1, 4};  // S21, S11, S12, S22
            for (int32_t c = 0; c < 9; ++c) StoreBlock(14 + c, data.Values[size_t(c)]);
            for (int32_t slot = 0; slot < 4; ++slot)
                StoreSParameter(slot, std::move(data.Values[size_t(twoPortColumn[slot])]));
            ShowDataFileStatus(ImportSuccessText(fileName));
            UpdateDeembedding();
            Sweep.S3PBufferValid = true;
            return true;
        }
    }
}

bool ReadTouchstone(int32_t kind, int32_t target, const std::string& fileName) {
    TTouchstoneData data;
    const TTouchstoneResult result = ReadTouchstoneFile(fileName, kind, GetMaxDataPoints(), data);
    switch (result) {
        case TTouchstoneResult::NotOpened:
            return false;
        case TTouchstoneResult::OptionRefused:
            RefuseOptionLine(kind);
            return false;
        case TTouchstoneResult::Read:
        case TTouchstoneResult::FrequencyRefused:
            break;
    }
    if (data.Rows == 0 || result == TTouchstoneResult::FrequencyRefused) {
        MessageBox("Nothing read!", "ERROR: Illegal or no data lines! ", MB_OK | MB_ICONERROR);
        return false;
    }
    return PlaceTouchstoneData(kind, target, fileName, data);
}

bool ReadPLI(const std::string& fileName) {
    double startMHz = 0, stopMHz = 0;
    TComplexArray forward, reverse;
    const int32_t n = ReadPLIFile(fileName, startMHz, stopMHz, forward, reverse);
    if (n < 1) {
        ShowDataFileStatus("Error: " + fileName + " does not contain 2 port data!");
        return false;
    }
    if (!TakeOverPointCount(n)) return false;
    SetStartStop(2, false, startMHz, stopMHz);
    const auto half = [](const TComplexArray& a, size_t from, size_t count) {
        return TComplexArray(a.begin() + ptrdiff_t(from), a.begin() + ptrdiff_t(from + count));
    };
    const size_t count = size_t(n);
    StoreSParameter(0, half(forward, 0, count));
    StoreSParameter(1, half(forward, count, count));
    StoreSParameter(2, half(reverse, 0, count));
    StoreSParameter(3, half(reverse, count, count));
    Sweep.S2PForward = std::move(forward);
    Sweep.S2PReverse = std::move(reverse);
    ShowDataFileStatus(ImportSuccessText(fileName));
    UpdateDeembedding();
    Sweep.S2PBufferValid = true;
    return true;
}

bool ReadBinary(int32_t target, const std::string& fileName) {
    if (target < 0) {
        ShowDataFileStatus("binary-import to Plot fields not implemented!");
        return false;
    }
    const bool ok = ReadBinaryDataFile(target, fileName);
    if (!ok) ShowDataFileStatus("binary file load error!");
    return ok;
}

// A file the readers would spend long on while the program waits, and whose size no data of the
// point limit comes near, is refused unread.
bool RefuseOversizeFile(const std::string& fileName) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(fileName, error);
    const int64_t limit = DataFileByteLimit();
    if (error || bytes <= uint64_t(limit)) return false;
    const std::string text = "Error: " + fileName + " is larger than " + IntToStr(limit >> 20) + " MB!";
    ShowDataFileStatus(text);
    WriteDebugLog(text);
    return true;
}

bool ValidOnePortTarget(int32_t target) {
    return (target >= 0 && target < AveragingAccumulator + 1) || (target <= -23 && target >= -32);
}

// Room for as many rows as the file holds if they are as long as its first one, so that
// the arrays of a long file are not moved again and again while it is read.
void ReserveRows(TTouchstoneData& data, const std::string& fileName, int64_t firstRowBytes, int64_t limit) {
    std::error_code error;
    const auto fileBytes = std::filesystem::file_size(fileName, error);
    if (error || firstRowBytes <= 0) return;
    const size_t rows = size_t(std::min<int64_t>(limit, int64_t(fileBytes / uint64_t(firstRowBytes)) + 16));
    data.Frequencies.reserve(rows);
    for (auto& column : data.Values) column.reserve(rows);
}

}  // namespace

// A row of a three-port file is far below a kilobyte; the header's comments are kept only up to
// what their window shows, so 64 MiB leaves room for any header a program writes.
int64_t DataFileByteLimit() { return (int64_t(64) << 20) + int64_t(GetMaxDataPoints()) * 1024; }

bool NameEndsWithExt(const std::string& lowerName, const std::string& ext) {
    const size_t at = lowerName.find(ext);
    return at != std::string::npos && at + ext.size() == lowerName.size();
}

TTouchstoneResult ReadTouchstoneFile(const std::string& fileName, int32_t kind, int64_t limit, TTouchstoneData& data) {
    data = TTouchstoneData{};
    TTextFile f;
    if (kind < 1 || kind > 3 || !OpenTextFile(f, fileName)) return TTouchstoneResult::NotOpened;
    UpdateCommentList(2, fileName);

    // Header: up to the option line; the "!" lines are comments, three of them name the sweep.
    // Every line is read bounded: a file that is one endless line (of NUL bytes, say) costs no
    // more memory than a short one.
    int64_t lineCount = 0;
    std::string raw, line;
    size_t pos = 0;
    bool optionFound = false;
    while (!f.Eof()) {
        f.ReadLineBounded(raw, MaxDataLineBytes);
        line = NormalizeSpaces(raw);
        ++lineCount;
        if (line == "! ListType=Lin" || line == "! ListType=Log" || line == "! ListType=List") {
            data.ListTypeFound = true;
            data.ListType = line == "! ListType=Lin" ? 1 : line == "! ListType=Log" ? 2 : 3;
        }
        UpdateCommentList(1, line);
        if (IsOptionLine(line, pos)) {
            optionFound = true;
            // A "!" anywhere starts a comment, on the option line too.
            const size_t comment = line.find('!');
            if (comment != std::string::npos) line.resize(comment);
            break;
        }
    }
    if (!data.ListTypeFound) data.ListType = 1;
    const TNextLine nextLine = [&](std::string& next) {
        if (f.Eof()) return false;
        f.ReadLineBounded(next, MaxDataLineBytes);
        ++lineCount;
        return true;
    };
    if (!optionFound || !ParseOptionLine(kind, line, pos, nextLine, data.Options)) return TTouchstoneResult::OptionRefused;

    // The first data line: past comment, blank and section lines, then back to its start.
    for (;;) {
        if (f.Eof()) break;
        f.ReadLineBounded(raw, MaxDataLineBytes);
        ++lineCount;
        if (!raw.empty() && raw[0] != '!' && raw[0] != '[') break;
    }
    --lineCount;
    f.Rewind();
    for (int64_t i = 0; i < lineCount && !f.Eof(); ++i) f.ReadLineBounded(raw, 0);

    const int n = RowNumbers(kind);
    const int columns = n / 2;
    data.Values.assign(size_t(columns), TComplexArray{});
    const double unitScale = std::pow(10.0, 3 * data.Options.UnitIndex);
    const TTouchstoneOptions& o = data.Options;
    const bool renormalize = o.R1 != 50 || o.R2 != 50;
    TFloatRow row{};
    std::array<TComplex, 9> v;
    while (!f.Eof()) {
        const int64_t rowStart = f.Position();
        if (!ReadFloatRow(f, row, n)) break;
        if (data.Rows == 0) ReserveRows(data, fileName, f.Position() - rowStart, limit);
        const double freq = row[0];
        // A frequency beyond the range of a double in Hz ends the data like an unreadable row.
        if (!std::isfinite(freq * unitScale)) break;
        // A sweep has no negative or falling frequencies; in a two-port file the noise
        // parameters follow the S-parameters, their first row back at a lower frequency.
        if (freq < 0) return TTouchstoneResult::FrequencyRefused;
        if (data.Rows > 0 && freq < data.LastFreq) {
            if (kind == 2) break;
            return TTouchstoneResult::FrequencyRefused;
        }
        data.Grid.Add(freq);
        if (data.Rows < limit) {
            for (int c = 0; c < columns; ++c) v[size_t(c)] = ConvertPair(row[size_t(1 + 2 * c)], row[size_t(2 + 2 * c)], o.Format);
            if (kind == 1) {
                if (o.R1 != 50) {
                    TComplex z{0, 0};
                    GammaToZ(v[0], o.R1, z);
                    ZToGamma(z, 50, v[0]);
                }
                data.Values[0].push_back(v[0]);
            } else if (kind == 2) {
                // Columns S11 S21 S12 S22; stored S21, S11, S12, S22.
                TComplex s11 = v[0], s21 = v[1], s12 = v[2], s22 = v[3];
                if (renormalize) RenormalizeTwoPort(s21, s11, s12, s22, o.R1, o.R2);
                data.Values[0].push_back(s21);
                data.Values[1].push_back(s11);
                data.Values[2].push_back(s12);
                data.Values[3].push_back(s22);
            } else {
                for (int c = 0; c < 9; ++c) data.Values[size_t(c)].push_back(v[size_t(c)]);
            }
            data.Frequencies.push_back(freq * unitScale);
        }
        if (data.Rows == 0) data.FirstFreq = freq;
        data.LastFreq = freq;
        ++data.Rows;
    }
    return TTouchstoneResult::Read;
}

bool ReadDataFile(int32_t kind, int32_t target, std::string& fileName, const std::string& title) {
    if (kind < 1 || kind > 3) return false;
    if (kind == 1 && !ValidOnePortTarget(target)) return false;
    if (target >= 0) {
        DebugLog17("Reading data file: deactivating port extensions");
        if (TDataFileView* view = DataFileView())
            view->SwitchPortExtensionsOff();
        else
            Calibration.PortExtOn = false;
        DebugLog17("Reading data file: unzooming");
        if (TDataFileView* view = DataFileView()) view->LeaveZoom();
        DebugLog17("Reading data file: unzoom done");
    }

    if (kind == 1) {
        if (fileName.empty()) {
            DebugLog17("Reading data file to S11: opening OPEN dialog");
            if (!AskDataFileName(kind, title, fileName)) return false;
            DebugLog17("Reading data file: selected = " + fileName);
        }
        if (!CheckFileExists(fileName)) {
            ShowDataFileStatus("File " + fileName + " does not exist");
            return false;
        }
        if (RefuseOversizeFile(fileName)) return false;
        const std::string lower = LowerCaseAscii(fileName);
        if (NameEndsWithExt(lower, ".v1b")) return ReadBinary(target, fileName);
        if (NameEndsWithExt(lower, ".csv")) {
            if (target < 0) {
                ShowDataFileStatus("csv-import to Plot fields not implemented!");
                return false;
            }
            const bool ok = ReadCsvDataFile(target, fileName);
            if (!ok) ShowDataFileStatus("csv file load error!");
            return ok;
        }
        return ReadTouchstone(kind, target, fileName);
    }

    if (kind == 2) {
        Files.FileReadStatus = "Error: File not found!";
        if (fileName.empty() && !AskDataFileName(kind, title, fileName)) return false;
        if (RefuseOversizeFile(fileName)) return false;
        const std::string lower = LowerCaseAscii(fileName);
        if (NameEndsWithExt(lower, ".v2b")) return ReadBinary(target, fileName);
        if (LowerCaseAscii(ExtractFileExt(fileName)) != ".s2p") {
            if (CheckPLIFile(fileName) >= 0) return ReadPLI(fileName);
            ShowDataFileStatus("Error: " + fileName + " does not contain 2 port data!");
            return false;
        }
        if (CheckFileExists(fileName)) Files.FileReadStatus = "reading " + fileName;
        return ReadTouchstone(kind, target, fileName);
    }

    if (fileName.empty() && !AskDataFileName(kind, title, fileName)) return false;
    if (RefuseOversizeFile(fileName)) return false;
    return ReadTouchstone(kind, target, fileName);
}

bool LoadDataFile(int32_t kind, int32_t target, std::string& fileName, const std::string& title) {
    DebugLog17("Reading data file: clearing comment list");
    UpdateCommentList(0);
    DebugLog17("Reading data file: comment list cleared");
    const bool ok = ReadDataFile(kind, target, fileName, title);
    if (ok) {
        Tools.ThreePortRefImpedance = {50, 50, 50};
        if (kind == 1 && target < 4) Sweep.S2PBufferValid = false;
    }
    if (Files.SnpAuto && Files.TouchstoneComments)
        if (TDataFileView* view = DataFileView()) view->ShowTouchstoneComments();
    return ok;
}

}  // namespace quib
