// files/PlotDataFile.cpp
#include "files/PlotDataFile.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "files/DataExport.h"
#include "files/DataFileView.h"
#include "files/SettingsFile.h"
#include "measure/DataSpaces.h"
#include "measure/TraceValues.h"
#include "platform/Dialogs.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <algorithm>
#include <vector>

namespace quib {

namespace {

// The names the ".dat" and ".csv" save dialogs held last; the ".dat" one is shared by the
// one-trace and the all-traces export.
std::string SaveDatName;
std::string SaveCsvName;

size_t Points() {
    return size_t(std::max(Sweep.NumPoints, 0));
}

bool ValidTrace(int32_t trace) {
    return trace >= 1 && trace <= 6;
}

bool PlotSpaceSource(int32_t source) {
    return source >= 23 && source <= 32;
}

void ShowStatus(const std::string& text) {
    if (TDataFileView* view = DataFileView()) view->ShowStatus(text);
}

std::string SourceCaption(int32_t trace) {
    if (TDataFileView* view = DataFileView()) return view->TraceSourceCaption(trace);
    const int32_t source = Traces.TraceType[size_t(trace)];
    return source >= 0 && source < TraceSourceCount ? std::string(TraceSourceNames[size_t(source)]) : "";
}

std::string FormatCaption(int32_t trace) {
    if (TDataFileView* view = DataFileView()) return view->TraceFormatCaption(trace);
    const int32_t format = Traces.DisplayType[size_t(trace)];
    return format >= 0 && format < 36 ? std::string(DisplayFormatNames[size_t(format)]) : "";
}

// The one-trace export's acceptance: shown, a scalar format, values for every point.
bool TraceExportable(int32_t trace) {
    if (!ValidTrace(trace)) return false;
    const size_t t = size_t(trace);
    return Traces.TraceEnabled[t] && !IsComplexDisplayType(Traces.DisplayType[t]) &&
           IsNotLCRDisplayType(Traces.DisplayType[t]) && Sweep.DispValues.size() == Points();
}

// The source of trace Trace is a plot space shown with its own entries: in a linear or
// logarithmic sweep; a listed sweep shows the plot space resampled onto its grid.
bool OwnPlotEntries(int32_t trace) {
    return PlotSpaceSource(Traces.TraceType[size_t(trace)]) && Sweep.SweepType != 3;
}

void AppendLine(std::string& out, double x, double y) {
    out += RealToStr23(x);
    out += ' ';
    out += RealToStr23(y);
    out += LineEnd;
}

// One column group of the all-traces files.
struct TColumn {
    bool Complex = false;
    int32_t Block = 0;           // complex: the source block
    std::vector<double> Values;  // scalar: the plotted values
    int Width = 13;              // scalar: the width of its title, the width of its numbers
};

}  // namespace

bool IsComplexDisplayType(int32_t displayType) {
    return displayType == 1 || (displayType >= 23 && displayType <= 26);
}

bool IsNotLCRDisplayType(int32_t displayType) {
    return displayType != 27;
}

void ReplaceDecimalSeparators(std::string& s) {
    std::replace(s.begin(), s.end(), Core.FormatDecimalSeparator, Core.LocaleDecimalSeparator);
}

bool WriteTraceDataFile(const std::string& fileName, int32_t trace, std::string* error) {
    if (!ValidTrace(trace) || Sweep.Frequencies.size() < Points()) {
        if (error) *error = "no plot data";
        return false;
    }
    const int32_t source = Traces.TraceType[size_t(trace)];
    std::string text;
    if (OwnPlotEntries(trace)) {
        const TMemArray& plot = Sweep.PlotSpaces[size_t(source - 23)];
        const int32_t count = ComputeMemoryTraceValues(trace);
        if (count <= 0 || Sweep.DispValues.size() < size_t(count)) {
            if (error) *error = "no plot data";
            return false;
        }
        for (size_t i = 0; i < size_t(count); ++i) AppendLine(text, plot[i].Freq, Sweep.DispValues[i]);
    } else {
        const size_t n = Points();
        Sweep.DispValues.resize(n);
        ComputeTraceValues(trace);
        const bool zeroSpan = Sweep.FStart == Sweep.FStop;
        const bool timeDomain = source >= 39 && source <= 44;
        for (size_t i = 0; i < n; ++i) {
            double x;
            if (zeroSpan)
                x = double(i) * Sweep.TimePerPointMs * 0.001;
            else if (timeDomain)
                x = double(i) * (Display.TStop - Display.TStart) / std::max(1, Sweep.NumPoints - 1) +
                    Display.TStart;
            else
                x = Sweep.Frequencies[i];
            AppendLine(text, x, Sweep.DispValues[i]);
        }
    }
    return WriteFileAtomically(fileName, text, error);
}

bool WriteAllTracesFile(const std::string& fileName, bool csv, std::string* error) {
    const size_t n = Points();
    const std::string sep = Core.LocaleDecimalSeparator == '.' ? "," : ";";
    std::vector<TColumn> columns;
    std::string header = csv ? Format("%18s", {"f/Hz"}) : "/*" + Format("%16s", {"f/Hz"});
    for (int32_t trace = 1; trace <= 6; ++trace) {
        const size_t t = size_t(trace);
        if (!Traces.TraceEnabled[t] || !IsNotLCRDisplayType(Traces.DisplayType[t])) continue;
        const std::string title = RemoveBlanks(SourceCaption(trace)) + ":" + FormatCaption(trace);
        TColumn column;
        std::string heading;
        if (IsComplexDisplayType(Traces.DisplayType[t])) {
            column.Complex = true;
            column.Block = Traces.TraceType[t];
            if (!DataSpaceBlock(column.Block)) {
                if (error) *error = "no data";
                return false;
            }
            heading = Format("%27s", {title + ":Re" + (csv ? sep : std::string("  ")) + title + ":Im"});
        } else {
            heading = Format("%13s", {title});
            column.Width = int(heading.size());
            Sweep.DispValues.resize(n);
            ComputeTraceValues(trace);
            column.Values.assign(Sweep.DispValues.begin(), Sweep.DispValues.begin() + std::ptrdiff_t(n));
        }
        header += (csv ? sep : std::string(" ")) + heading;
        columns.push_back(std::move(column));
    }
    if (columns.empty() || Sweep.Frequencies.size() < n) {
        if (error) *error = "no displayed data";
        return false;
    }

    std::string text = header + LineEnd;
    std::string line;
    for (size_t j = 0; j < n; ++j) {
        line.clear();
        FormatTo(line, "%18.11e", {Sweep.Frequencies[j]});
        line += csv ? sep : " ";
        for (size_t c = 0; c < columns.size(); ++c) {
            const TColumn& column = columns[c];
            const bool lastColumn = c + 1 == columns.size();
            if (column.Complex) {
                const TComplex& z = DataSpaceBlock(column.Block)[j];
                FormatTo(line, "%13.6e", {z.Re});
                line += csv ? sep : " ";
                FormatTo(line, "%13.6e", {z.Im});
            } else {
                FormatTo(line, "%*.6e", {column.Width, column.Values[j]});
            }
            if (!csv || !lastColumn) line += csv ? sep : " ";
        }
        if (csv) ReplaceDecimalSeparators(line);
        text += line;
        text += LineEnd;
    }
    return WriteFileAtomically(fileName, text, error);
}

void SaveTraceDisplayData(int32_t trace) {
    if (!TraceExportable(trace)) {
        ShowStatus("No plot data to save!");
        return;
    }
    if (OwnPlotEntries(trace) && Sweep.PlotSpaces[size_t(Traces.TraceType[size_t(trace)] - 23)].empty())
        return;
    TSaveDialog dialog;
    dialog.Filter = "Data files (*.dat)|*.dat";
    dialog.DefaultExt = "dat";
    dialog.FileName = Files.DatDir;
    dialog.InitialDir = ExtractFilePath(Files.DatDir);
    if (!dialog.Execute()) return;
    SaveDatName = dialog.FileName;
    Files.DatDir = MakeFileMask(dialog.FileName);
    if (dialog.FileName.empty() || !ConfirmOverwrite(dialog.FileName)) return;
    std::string error;
    if (!WriteTraceDataFile(dialog.FileName, trace, &error))
        MessageDlg("Could not write " + dialog.FileName + ": " + error, mtError, {mbOK});
}

void SaveAllTracesDisplayData(bool csv) {
    bool any = false;
    for (int32_t trace = 1; trace <= 6; ++trace)
        any = any ||
              (Traces.TraceEnabled[size_t(trace)] && IsNotLCRDisplayType(Traces.DisplayType[size_t(trace)]));
    if (!any) {
        ShowStatus("no displayed data to save");
        return;
    }
    // The dialog opens on the name it held last; the remembered folders are not involved.
    std::string& lastName = csv ? SaveCsvName : SaveDatName;
    TSaveDialog dialog;
    dialog.Filter = csv ? "Excel csv file (*.csv)|*.csv" : "Data files (*.dat)|*.dat";
    dialog.DefaultExt = csv ? "csv" : "dat";
    dialog.FileName = lastName;
    dialog.InitialDir = ExtractFilePath(lastName);
    if (!dialog.Execute()) return;
    lastName = dialog.FileName;
    if (!ConfirmOverwrite(dialog.FileName)) return;
    std::string error;
    if (!WriteAllTracesFile(dialog.FileName, csv, &error))
        MessageDlg("Could not write " + dialog.FileName + ": " + error, mtError, {mbOK});
}

bool MoveTraceDisplayToMemory(int32_t trace, int32_t block) {
    if (!TraceExportable(trace)) {
        ShowStatus("No plot data to save!");
        return false;
    }
    if (OwnPlotEntries(trace)) {
        ShowStatus("Not implemented!");
        return false;
    }
    TComplex* target = DataSpaceBlock(block);
    if (!target) return false;
    Sweep.DispValues.resize(Points());
    ComputeTraceValues(trace);
    for (size_t i = 0; i < Points(); ++i) target[i] = {Sweep.DispValues[i], 0};
    return true;
}

}  // namespace quib
