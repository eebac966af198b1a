// The main window's data-file commands: the import and export menus, the trace source menu's
// import and export items, the format menu's files of what a trace shows, files dropped on the
// window, the Touchstone comment window, and what the data-file readers and writers need of the
// window (files/DataFileView.h). The loads are files/DataFileReader.h's, the exports
// files/DataExport.h's and files/PlotDataFile.h's; the rules of the commands are
// files/DataLoadCommands.h's.
#include "app/FormMain.h"

#include "app/ShellHooks.h"
#include "calibration/UDeembed.h"
#include "calibration/gui/UPort.h"
#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "files/DataExport.h"
#include "files/DataFileReader.h"
#include "files/DataFileView.h"
#include "files/DataLoadCommands.h"
#include "files/PlotDataFile.h"
#include "files/gui/UDrop.h"
#include "files/gui/Usnp_cmt.h"
#include "measure/gui/FormSA.h"
#include "measure/gui/FormSettings.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>

namespace quib {

namespace {

// What the data-file readers and writers need of the main window, and the files dropped on it.
// A child of the window: it goes with it and withdraws its registration then.
class TDataFileBridge : public QObject, public TDataFileView {
public:
    // Becomes the view that DataFileView() returns and filters the form's events, which is how
    // drops reach eventFilter below. Qt delivers drag events only to widgets that accept drops,
    // hence setAcceptDrops.
    explicit TDataFileBridge(TFormMain& form) : QObject(&form), Form(form) {
        SetDataFileView(this);
        form.setAcceptDrops(true);
        form.installEventFilter(this);
    }
    // Withdraws only its own registration, so a view set after this one stays in place. Form must
    // not be used here: Qt deletes child objects from the base-class destructor, when TFormMain's
    // own part is already gone.
    ~TDataFileBridge() override {
        if (DataFileView() == this) SetDataFileView(nullptr);
    }

    // Returning true ends the event here; returning false lets the form handle it as usual. Only
    // DragEnter and Drop are taken, and only those sent to the form itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &Form) return false;
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // Only the presence of URLs is tested while dragging. Which of them are local files is
            // sorted out at the drop, so an accepted drag can still yield an empty list.
            if (!drag->mimeData()->hasUrls()) return false;
            drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::vector<std::string> names = DroppedLocalFiles(*drop->mimeData());
            drop->acceptProposedAction();
            // Runs synchronously, and the menus it opens run their own event loops, so the drop
            // event ends only after the last file is dealt with. The event's position is relative
            // to the form, while QMenu::exec needs screen coordinates.
            Form.WMDropFiles(names, Form.mapToGlobal(drop->position().toPoint()));
            return true;
        }
        return false;
    }

    void ShowStatus(const std::string& text) override { Form.ShowStatus(text); }
    void AppendStatus(const std::string& text) override {
        // Adds to whatever message is showing now. With no message showing, the text stands alone,
        // and with no timeout given it stays until it is replaced or cleared.
        Form.StatusBar1->showMessage(Form.StatusBar1->currentMessage() + AnsiToQString(text));
    }
    void SwitchPortExtensionsOff() override {
        // The port window may not exist. Then clearing the flag is enough; otherwise the change
        // goes through the window, so that its check box and the setting stay together.
        if (!FormPort) {
            Calibration.PortExtOn = false;
            return;
        }
        FormPort->CheckPort->setChecked(false);
        // Called by hand because setChecked emits no clicked signal, so unticking the box alone
        // would not run the click handler.
        FormPort->CheckPortClick();
    }
    bool SingleSweepRunning() override { return Form.SpeedButtonSweep && Form.SpeedButtonSweep->isChecked(); }
    bool ResetThreePortTo50Ohm() override { return Form.ResetThreePortTo50Ohm(); }
    std::string TraceSourceCaption(int32_t trace) override { return LabelText(Form.TraceSourceLabels, trace); }
    std::string TraceFormatCaption(int32_t trace) override { return LabelText(Form.TraceFormatLabels, trace); }
    // No comment editor in this window yet: the remembered comment is taken as it is.
    int EditComment() override { return mrOk; }
    void LeaveZoom() override { Form.Unzoom1Click(); }
    // The sweep changes of a load are made directly: the operation-mode switch sets its point
    // count through here too and must not run the sweep dialogs' timing.
    void SelectSweepType(int32_t sweepType) override {
        SelectSweepTypeDirect(sweepType);
        Form.ShowSweepRange();
    }
    void SetNumPoints(int32_t n) override { SetNumPointsDirect(n); }
    void SetSweepSettingsPoints(int32_t n) override { SetSweepSettingsPointsDirect(n); }
    void SetStartStop(int32_t unitIndex, bool, double start, double stop) override {
        // The unnamed bool of the interface is ignored here. The range display is refreshed after
        // the change, as it is for the sweep type and for limits given in Hz, but not for the two
        // point counts.
        SetStartStopDirect(unitIndex, start, stop);
        Form.ShowSweepRange();
    }
    void SetStartStopHz(double startHz, double stopHz) override {
        SetStartStopHzDirect(startHz, stopHz);
        Form.ShowSweepRange();
    }
    void ShowTouchstoneComments() override {
        // F_snp is null until the comment window has been made; a request before that is ignored.
        if (!F_snp) return;
        F_snp->show();
        F_snp->raise();
        F_snp->ShowComments();
    }

private:
    static std::string LabelText(const std::array<QLabel*, 7>& labels, int32_t trace) {
        // The arrays have seven elements so that trace numbers 1 to 6 index them directly; element
        // 0 is not used here. A number out of range or a missing label gives an empty text.
        if (trace < 1 || trace > 6 || !labels[size_t(trace)]) return {};
        return QStringToAnsi(labels[size_t(trace)]->text());
    }

    TFormMain& Form;
};

// One item of a table-built menu: its caption and its handler's name.
QAction* AddItem(QMenu* menu, const char* caption, const char* name) {
    QAction* item = menu->addAction(QString::fromLatin1(caption));
    // The object name makes an item findable with findChild. The export menu relies on this to
    // reach RealImag2, so renaming an item in the tables can break such a lookup.
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// The trace export rows: a data-space block, its binary kind and the four handlers' names.
struct TTraceExportRow {
    const char* Caption;
    // The text exports turn this into a start offset, Block * NumPoints, while the binary export
    // passes Block + 1.
    int32_t Block;
    const char* RealImag;
    const char* Magnitude;
    const char* DB;
    const char* Binary;
};

// The rows are in menu order, not block order: S11 is block 1 and S21 is block 0.
constexpr TTraceExportRow SParameterExports[] = {
    {"S11", 1, "RealImag2", "MagnitudeContPhase1", "dBcontPhase1", "binary2"},
    {"S21", 0, "RealImag3", "MagcPhase1", "dBcontPhase2", "binary3"},
    {"S12", 2, "RealImag8", "MagnitudecontPhase6", "dBcontPhase7", "binary4"},
    {"S22", 3, "RealImag9", "MagnitudecontPhase7", "dBcontPhase8", "binary5"},
};

// The block numbers have a gap: memories 1 to 4 are blocks 4 to 7, but 5 to 10 are 82 to 87. One
// fixed offset from the memory number therefore cannot replace the table.
constexpr TTraceExportRow MemoryExports[] = {
    {"1", 4, "RealImag4", "MagnitudecontPhase2", "dBcontPhase3", "binary6"},
    {"2", 5, "Real1", "MagnitudecontPhase3", "dBcontPhase4", "binary7"},
    {"3", 6, "RealImag5", "MagnitudecontPhase4", "dBcontPhase5", "binary8"},
    {"4", 7, "RealImag6", "MagnitudecontPhase5", "dBcontPhase6", "binary9"},
    {"5", 82, "RealImag15", "MagnitudecontPhase12", "dBcontPhase13", "binary10"},
    {"6", 83, "RealImag16", "MagnitudecontPhase13", "dBcontPhase14", "binary11"},
    {"7", 84, "RealImag17", "MagnitudecontPhase17", "dBcontPhase15", "binary12"},
    {"8", 85, "RealImag18", "MagnitudecontPhase14", "dBcontPhase16", "binary13"},
    {"9", 86, "RealImag19", "MagnitudecontPhase15", "dBcontPhase17", "binary14"},
    {"10", 87, "RealImag20", "MagnitudecontPhase16", "dBcontPhase18", "binary15"},
};

struct TPlotExportRow {
    const char* Caption;
    // Zero-based plot number as ExportPlotToS1P takes it, so the item captioned "3" carries 2.
    int32_t Row;
    const char* RealImag;
    const char* Magnitude;
    const char* DB;
};

// Only the first four plots offer three formats; CreateDataFileCommands adds plots 5 to 10 in a
// loop of its own.
constexpr TPlotExportRow PlotExports[] = {
    {"1", 0, "RealImag11", "MagnitudecontPhase8", "dBcontPhase9"},
    {"2", 1, "RealImag12", "MagnitudecontPhase9", "dBcontPhase10"},
    {"3", 2, "RealImag13", "MagnitudecontPhase10", "dBcontPhase11"},
    {"4", 3, "RealImag14", "MagnitudecontPhase11", "dBcontPhase12"},
};

// The targets of the "s&1p" import items and of the drop menu, with the names the drop's
// status text gives them.
struct TOnePortTarget {
    const char* ImportName;  // the import menu's item
    const char* DropName;    // the drop menu's item
    const char* Caption;     // the drop menu's caption
    // The caption "1" is clear only inside its submenu, so the status text needs a longer name
    // such as "Memory 1" or "Plot 1".
    const char* StatusName;
    // The target handed to LoadDataFile for a one-port file. S-parameters and memories use the
    // same block numbers as the export tables, and plots use negative numbers.
    int32_t Target;
};

constexpr TOnePortTarget SParameterTargets[] = {
    {"toS211", "N11", "S21", "S21", 0},
    {"toS111", "N21", "S11", "S11", 1},
    {"toS121", "S123", "S12", "S12", 2},
    {"toS221", "S223", "S22", "S22", 3},
};

constexpr TOnePortTarget MemoryTargets[] = {
    {"toMemory11", "N31", "1", "Memory 1", 4},    {"toMemory21", "N41", "2", "Memory 2", 5},
    {"toMemory31", "N51", "3", "Memory 3", 6},    {"toMemory41", "N61", "4", "Memory 4", 7},
    {"N510", "N512", "5", "Memory 5", 82},        {"N610", "N612", "6", "Memory 6", 83},
    {"N71", "N79", "7", "Memory 7", 84},          {"N81", "N84", "8", "Memory 8", 85},
    {"N91", "N92", "9", "Memory 9", 86},          {"N101", "N103", "10", "Memory 10", 87},
};

// Runs parallel to MemoryTargets, so the order and the count of ten must match. The & marks the
// shortcut letter; "1&0" uses the 0 because "&1" already takes the 1.
constexpr const char* MemoryImportCaptions[] = {"&1", "&2", "&3", "&4", "&5", "&6", "&7", "&8", "&9", "1&0"};

// Plot k has the target -(22 + k): plot 1 is -23 and plot 10 is -32. These are the trace types 23
// to 32 of ExportTracetos1p1Click with the sign turned.
constexpr TOnePortTarget PlotTargets[] = {
    {"toPlot11", "N110", "1", "Plot 1", -23},  {"toPlot21", "N210", "2", "Plot 2", -24},
    {"toPlot31", "N310", "3", "Plot 3", -25},  {"toPlot41", "N440", "4", "Plot 4", -26},
    {"N513", "N516", "5", "Plot 5", -27},      {"N613", "N616", "6", "Plot 6", -28},
    {"N710", "N713", "7", "Plot 7", -29},      {"N88", "N811", "8", "Plot 8", -30},
    {"N93", "N96", "9", "Plot 9", -31},        {"N104", "N107", "10", "Plot 10", -32},
};

}  // namespace

// Builds the menus, the comment and drop windows and the bridge. ImportData1, File1, Save1 and
// both trace popups must exist before the call, and a second call would add the items again.
void TFormMain::CreateDataFileCommands() {
    // ---- Import.
    s1p1 = ImportData1->addMenu("s&1p");
    auto importItem = [this](QMenu* menu, const char* caption, const TOnePortTarget& t) {
        QAction* item = AddItem(menu, caption, t.ImportName);
        // The target is copied into the handler, so nothing refers to the table row or the loop
        // variable once the menu is built.
        connect(item, &QAction::triggered, this, [this, target = t.Target] { ImportOnePortClick(target); });
        return item;
    };
    toS211 = importItem(s1p1, "to S21", SParameterTargets[0]);
    toS111 = importItem(s1p1, "to S11", SParameterTargets[1]);
    toS121 = importItem(s1p1, "to S12", SParameterTargets[2]);
    toS221 = importItem(s1p1, "to S22", SParameterTargets[3]);
    QMenu* toMemory = s1p1->addMenu("to &Memory");
    for (size_t k = 0; k < 10; ++k) importItem(toMemory, MemoryImportCaptions[k], MemoryTargets[k]);
    QMenu* toPlot = s1p1->addMenu("to &Plot");
    for (const TOnePortTarget& t : PlotTargets) importItem(toPlot, t.Caption, t);
    s1p1->addSeparator();
    DropTarget = AddItem(s1p1, "Open Drag-Drop Target", "DropTarget");
    DropTarget->setShortcut(QKeySequence(Qt::Key_F10));
    connect(DropTarget, &QAction::triggered, this, [this] { DropTargetClick(); });
    Imports2p1 = AddItem(ImportData1, "s&2p", "Imports2p1");
    connect(Imports2p1, &QAction::triggered, this, [this] { Imports2p1Click(); });
    QMenu* s3p = ImportData1->addMenu("s&3p");
    s3p1 = AddItem(s3p, "from s&3p File", "s3p1");
    connect(s3p1, &QAction::triggered, this, [this] { s3p1Click(); });
    ImportData1->addSeparator();
    dispcmts = AddItem(ImportData1, "display last comments", "dispcmts");
    autocomm = AddItem(ImportData1, "auto-display comments on import", "autocomm");
    ufromsxp = AddItem(ImportData1, "frequency unit from file", "ufromsxp");
    // Qt flips the mark of a checkable item before triggered is sent. The click handlers flip the
    // setting and then set the mark from it, so the setting decides even if the mark was out of
    // date.
    autocomm->setCheckable(true);
    ufromsxp->setCheckable(true);
    connect(dispcmts, &QAction::triggered, this, [this] { dispcmtsClick(); });
    connect(autocomm, &QAction::triggered, this, [this] { autocommClick(); });
    connect(ufromsxp, &QAction::triggered, this, [this] { ufromsxpClick(); });
    // The check marks follow the settings however they changed (settings read, comment window).
    connect(ImportData1, &QMenu::aboutToShow, this, [this] {
        autocomm->setChecked(Files.SnpAuto);
        // The mark is the inverse of the setting: SnpKeepFUnit true leaves the item unmarked. The
        // same inversion is needed wherever this mark is set.
        ufromsxp->setChecked(!Files.SnpKeepFUnit);
    });
    autocomm->setChecked(Files.SnpAuto);
    ufromsxp->setChecked(!Files.SnpKeepFUnit);

    // ---- Export.
    ExportData1 = new QMenu("&Export Data", File1);
    File1->insertMenu(Save1->menuAction(), ExportData1);
    QMenu* trace = ExportData1->addMenu("&Trace");
    auto traceRow = [this](QMenu* menu, const TTraceExportRow& r) {
        QMenu* sub = menu->addMenu(QString::fromLatin1(r.Caption));
        // The handler keeps the block and multiplies by Sweep.NumPoints only when clicked, so a
        // later change of the point count is followed. Block 2 at 201 points starts at 402, and at
        // 401 points at 802.
        const int32_t block = r.Block;
        const std::pair<const char*, const char*> formats[] = {
            {"Real-Imag", r.RealImag}, {"Magnitude-cont.Phase", r.Magnitude}, {"dB-cont. Phase", r.DB}};
        // The index is both the position in the list above and the format number given to the
        // export: 0 is real-imaginary, 1 magnitude and 2 dB. Reordering the captions would change
        // what the items write.
        for (int32_t format = 0; format < 3; ++format)
            connect(AddItem(sub, formats[format].first, formats[format].second), &QAction::triggered, this,
                    [block, format] { ExportTraceToS1P(block * Sweep.NumPoints, format); });
        sub->addSeparator();
        // The binary writer gets a number one higher than the block: S21, block 0, passes 1, and
        // memory 5, block 82, passes 83.
        connect(AddItem(sub, "binary", r.Binary), &QAction::triggered, this, [block] { SaveV1BFile(block + 1); });
    };
    for (const TTraceExportRow& r : SParameterExports) traceRow(trace, r);
    QMenu* memory = trace->addMenu("Memory");
    for (const TTraceExportRow& r : MemoryExports) traceRow(memory, r);
    QMenu* plot = trace->addMenu("Plot");
    for (const TPlotExportRow& r : PlotExports) {
        QMenu* sub = plot->addMenu(QString::fromLatin1(r.Caption));
        const std::pair<const char*, const char*> formats[] = {
            {"Real-Imag", r.RealImag}, {"Magnitude-cont. Phase", r.Magnitude}, {"dB-cont. Phase", r.DB}};
        for (int32_t format = 0; format < 3; ++format)
            connect(AddItem(sub, formats[format].first, formats[format].second), &QAction::triggered, this,
                    [row = r.Row, format] { ExportPlotToS1P(row, format); });
    }
    // Plots 5..10 export in real-imaginary form only, one handler for the six items by tag.
    for (int32_t tag = 4; tag <= 9; ++tag) {
        // The six items share one object name, so a lookup by name cannot tell them apart; the tag
        // does. Tag 4 is the item captioned "5".
        QAction* item = AddItem(plot, "", "N514");
        item->setText(AnsiToQString(IntToStr(tag + 1)));
        item->setData(tag);
        connect(item, &QAction::triggered, this, [tag] { ExportPlotToS1P(tag, 0); });
    }
    QMenu* s2p = ExportData1->addMenu("S&2P");
    RealImag7 = AddItem(s2p, "Real-Imag", "RealImag7");
    MagPhase1 = AddItem(s2p, "Mag-Phase", "MagPhase1");
    DBPhase1 = AddItem(s2p, "dB-Phase", "DBPhase1");
    s2p->addSeparator();
    QAction* binary1 = AddItem(s2p, "binary", "binary1");
    connect(RealImag7, &QAction::triggered, this, [this] { RealImag7Click(); });
    connect(MagPhase1, &QAction::triggered, this, [this] { MagPhase1Click(); });
    connect(DBPhase1, &QAction::triggered, this, [this] { DBPhase1Click(); });
    connect(binary1, &QAction::triggered, this, [] { SaveV2BFile(); });
    QMenu* s3pExport = ExportData1->addMenu("S&3P");
    // The names and captions run parallel, and their index is the format number given to
    // SaveS3PFile.
    const char* threePort[] = {"RealImag10", "MagPhase2", "dBPhase2"};
    const char* threePortCaptions[] = {"Real-Imag", "Mag-Phase", "dB-Phase"};
    for (int32_t format = 0; format < 3; ++format)
        connect(AddItem(s3pExport, threePortCaptions[format], threePort[format]), &QAction::triggered, this,
                [format] { SaveS3PFile(format); });
    // traceRow keeps no pointers to its items, so the S11 real-imaginary item is looked up by
    // name. findChild searches the nested submenus too; the name must match the one in
    // SParameterExports, or the next line uses a null pointer.
    RealImag2 = ExportData1->findChild<QAction*>("RealImag2");
    RealImag2->setShortcut(QKeySequence(Qt::Key_F11));
    RealImag7->setShortcut(QKeySequence(Qt::Key_F12));
    DBPhase1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_2));

    // ---- The trace source menu.
    QAction* before = PopupLTrace->actions().constLast();  // "Off" stays last
    QMenu* imports1p = new QMenu("Import s1p", PopupLTrace);
    PopupLTrace->insertMenu(before, imports1p);
    Imports1p1 = AddItem(imports1p, "from File", "Imports1p1");
    fromClipboard1 = AddItem(imports1p, "from Clipboard", "fromClipboard1");
    // Made by hand rather than with AddItem, which would append it after the last item.
    ExportTracetos1p1 = new QAction("Export Trace to s1p", PopupLTrace);
    ExportTracetos1p1->setObjectName("ExportTracetos1p1");
    PopupLTrace->insertAction(before, ExportTracetos1p1);
    connect(Imports1p1, &QAction::triggered, this, [this] { Imports1p1Click(); });
    connect(fromClipboard1, &QAction::triggered, this, [this] { fromClipboard1Click(); });
    connect(ExportTracetos1p1, &QAction::triggered, this, [this] { ExportTracetos1p1Click(); });

    // ---- The format menu: what the trace shows, into a memory or a file.
    PopupLTrace_->addSeparator();
    QMenu* moveTo = PopupLTrace_->addMenu("Move THIS Trace Display Data to");
    // The empty first pair lets k be the memory number itself, here and as the index into MemD.
    const char* const memoryNames[5][2] = {{}, {"Mem1", "Mem1D"}, {"Mem2", "Mem2D"}, {"Mem3", "Mem3D"}, {"Mem4", "Mem4D"}};
    for (int32_t k = 1; k <= 4; ++k) {
        MemD[size_t(k)] = AddItem(moveTo, memoryNames[k][0], memoryNames[k][1]);
        connect(MemD[size_t(k)], &QAction::triggered, this, [this, k] { MemDClick(k); });
    }
    DatatoFile1 = AddItem(PopupLTrace_, "Save THIS Trace Display Data to Data File", "DatatoFile1");
    QMenu* saveAll = PopupLTrace_->addMenu("Save ALL Trace Display data");
    alltodat = AddItem(saveAll, "to Data File", "alltodat");
    alltocsv = AddItem(saveAll, "to CSV File", "alltocsv");
    connect(DatatoFile1, &QAction::triggered, this, [this] { DatatoFile1Click(); });
    connect(alltodat, &QAction::triggered, this, [this] { alltodatClick(); });
    connect(alltocsv, &QAction::triggered, this, [this] { alltocsvClick(); });

    // ---- The drop menu: its items carry their targets; the load runs after the menu closed.
    PopupDragDrop = new QMenu(this);
    // These items get no handler. WMDropFiles runs the menu with exec, which returns the chosen
    // item even from a submenu, and reads the target and the status name from it.
    auto dropItem = [](QMenu* menu, const TOnePortTarget& t) {
        QAction* item = AddItem(menu, t.Caption, t.DropName);
        item->setData(t.Target);
        item->setProperty("StatusName", QString::fromLatin1(t.StatusName));
    };
    for (const TOnePortTarget& t : SParameterTargets) dropItem(PopupDragDrop, t);
    QMenu* dropMemory = PopupDragDrop->addMenu("Mem");
    for (const TOnePortTarget& t : MemoryTargets) dropItem(dropMemory, t);
    QMenu* dropPlot = PopupDragDrop->addMenu("Plot");
    for (const TOnePortTarget& t : PlotTargets) dropItem(dropPlot, t);

    // The instrument-state menu: its choice is carried out after the menu closed.
    PopupIS = new QMenu(this);
    // No handler is connected to these two items. WMDropFiles compares the item returned by exec
    // with these pointers and calls the matching click method itself.
    ignorehardwaresettings1 = AddItem(PopupIS, "load ignoring hardware settings", "ignorehardwaresettings1");
    loadfullinstrumentstate1 = AddItem(PopupIS, "load full instrument state", "loadfullinstrumentstate1");

    // The new pointer is not kept here; the window is reached through F_snp, which has to be set
    // before the callback below is attached to it.
    new TF_snp(this);
    new TFDrop(this);
    // Keeps the menu's mark in step when the setting is changed in the comment window.
    F_snp->AutoDisplayChanged = [this] { autocomm->setChecked(Files.SnpAuto); };
    new TDataFileBridge(*this);
}

void TFormMain::DropTargetClick() {
    FDrop->show();
    // show does not bring a window that is already visible to the front, so it is raised and
    // activated as well.
    FDrop->raise();
    FDrop->activateWindow();
}

// ---- Loads ---------------------------------------------------------------------------------------

namespace {

// Passes an empty name, whereas the clipboard and drop commands fill the name in before they call
// LoadDataFile. Whatever the load leaves in the name is dropped on return.
bool LoadThroughDialog(int32_t kind, int32_t target) {
    std::string name;
    return LoadDataFile(kind, target, name);
}

}  // namespace

// The result of the load is not looked at: the labels are refreshed after a failed or cancelled
// load too. The two- and three-port commands do the same.
void TFormMain::ImportOnePortClick(int32_t target) {
    if (target == 1 && Core.DebugLevel == 17) WriteDebugLog("Reading data file to S11 initiated");
    LoadThroughDialog(1, target);
    UpdateLabels();
}

void TFormMain::Imports2p1Click() {
    LoadThroughDialog(2, 0);
    UpdateLabels();
}

void TFormMain::s3p1Click() {
    LoadThroughDialog(3, 0);
    UpdateLabels();
}

void TFormMain::dispcmtsClick() {
    if (!Files.TouchstoneComments) {
        ShowStatus("No comments available!");
        return;
    }
    // Goes through the registered view, like a request from a reader. With no view registered
    // nothing happens.
    if (TDataFileView* view = DataFileView()) view->ShowTouchstoneComments();
}

void TFormMain::autocommClick() {
    Files.SnpAuto = !Files.SnpAuto;
    autocomm->setChecked(Files.SnpAuto);
}

void TFormMain::ufromsxpClick() {
    Files.SnpKeepFUnit = !Files.SnpKeepFUnit;
    // A mark means the file's own unit is shown after a load.
    ufromsxp->setChecked(!Files.SnpKeepFUnit);
}

// ---- The trace source menu ------------------------------------------------------------------------

void TFormMain::Imports1p1Click() {
    const int32_t n = PopupTrace;
    if (n < 1 || n > 6) return;
    // The empty optional, not the value, means that the trace cannot take a file, because target 0
    // is valid: it is S21.
    const std::optional<int32_t> target = TraceImportTarget(Traces.TraceType[size_t(n)]);
    if (!target) {
        ShowStatus("Error: Not allowed to load this data space from file!");
        return;
    }
    LoadThroughDialog(1, *target);
    UpdateLabels();
}

void TFormMain::fromClipboard1Click() {
    const int32_t n = PopupTrace;
    if (n < 1 || n > 6) return;
    // CopyClipboardToFile: a clipboard without text ends the command silently.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return;
    std::string error;
    // The clipboard text goes into a file first, so that the ordinary one-port load can read it.
    // This happens before the target is checked, so the file is written even when the trace then
    // refuses the load.
    if (!WriteClipboardFile(QStringToAnsi(data->text()), &error)) {
        ShowStatus(error);
        return;
    }
    const std::optional<int32_t> target = TraceImportTarget(Traces.TraceType[size_t(n)]);
    if (!target) {
        ShowStatus("Error: Not allowed to load this data space from file!");
        return;
    }
    // This load skips the empty name of LoadThroughDialog and names the clipboard file just
    // written.
    std::string name = ClipboardFileName();
    LoadDataFile(1, *target, name);
    UpdateLabels();
}

void TFormMain::ExportTracetos1p1Click() {
    const int32_t n = PopupTrace;
    if (n < 1 || n > 6) return;
    const int32_t source = Traces.TraceType[size_t(n)];
    // Types 23 to 32 are plots 1 to 10 and become the rows 0 to 9: type 25 gives row 2, plot 3.
    // Other types count as block numbers, so type 5 at 201 points starts at 1005. Both ways write
    // format 0, real-imaginary.
    if (source >= 23 && source <= 32)
        ExportPlotToS1P(source - 23, 0);
    else
        ExportTraceToS1P(source * Sweep.NumPoints, 0);
}

// ---- The format menu's files of what a trace shows ---------------------------------------------

void TFormMain::MemDClick(int32_t memory) {
    const int32_t n = PopupTrace;
    // Both numbers are checked before either is used. A redraw is requested only when the move
    // reports success.
    if (n < 1 || n > 6 || memory < 1 || memory > 4) return;
    // Mem1..Mem4 are data spaces 4..7.
    if (MoveTraceDisplayToMemory(n, memory + 3)) Display.RedrawRequested = true;
}

void TFormMain::DatatoFile1Click() {
    if (PopupTrace >= 1 && PopupTrace <= 6) SaveTraceDisplayData(PopupTrace);
}

void TFormMain::alltodatClick() { SaveAllTracesDisplayData(false); }

void TFormMain::alltocsvClick() { SaveAllTracesDisplayData(true); }

void TFormMain::SetSweepTimeTrack(int32_t position) {
    // The slider belongs to one of two dialogs, chosen by the operation mode. Both are handled
    // through their common base TSweepDialog, and a dialog that does not exist ends the call.
    TSweepDialog* dialog = App.OperationMode == OperationModeSpectrumAnalyzer
                               ? static_cast<TSweepDialog*>(FormSA)
                               : FormSettings;
    if (!dialog) return;
    // The handler runs once, also when the bar already stands at Position.
    {
        // setValue signals only when the value changes. Blocking that signal and calling the
        // handler directly afterwards makes the outcome the same for a new and an unchanged
        // position. The inner block ends the blocking before the handler runs.
        const QSignalBlocker quiet(dialog->TrackTime);
        dialog->TrackTime->setValue(position);
    }
    dialog->TrackTimeChange();
}

void TFormMain::UpdateSweepDirection() {
    // Runs the click method of the remembered direction, so the change takes the same path as a
    // click by the user.
    if (Sweep.DirectionWasForward)
        ForwdClick();
    else
        BackwdClick();
}

void TFormMain::ignorehardwaresettings1Click() {
    // A false result ends the command before the state is loaded.
    if (!KeepHardwareSettings()) return;
    // Differs from the full load in the last argument, false here and true there. Both read
    // DroppedFileName, which WMDropFiles sets before it opens the menu, and both refresh the
    // labels only after a true result.
    if (CallHook(ShellHooks.LoadInstrumentState, false, DroppedFileName, false)) UpdateLabels();
}

void TFormMain::loadfullinstrumentstate1Click() {
    if (CallHook(ShellHooks.LoadInstrumentState, false, DroppedFileName, true)) UpdateLabels();
}

// ---- Dropped files ----------------------------------------------------------------------------------

void TFormMain::WMDropFiles(const std::vector<std::string>& fileNames, const QPoint& mousePos) {
    // The program comes to the front; a desktop that refuses to give the focus leaves it where
    // it is.
    raise();
    activateWindow();
    // The files are handled in turn, and each menu blocks until it closes, so a second one-port
    // file asks for its place only after the first is done.
    for (const std::string& name : fileNames) {
        switch (ClassifyDroppedFile(name)) {
            case TDroppedFileKind::OnePort: {
                DroppedFileName = name;
                ShowStatus("Select location, where " + name + " should be stored!");
                // Returns null when the menu is closed without a choice. The prompt is then
                // cleared in either case.
                QAction* chosen = PopupDragDrop->exec(mousePos);
                StatusBar1->clearMessage();
                // Tests whether the item carries data, not whether the target is nonzero, since
                // S21 has target 0. The break leaves only the switch, so a cancelled menu skips
                // this file and the loop goes on with the next.
                if (!chosen || !chosen->data().isValid()) break;
                // Shown before the load starts, so a message from the load itself is not
                // overwritten by it.
                ShowStatus(DroppedFileLoadedText(DroppedFileName, QStringToAnsi(chosen->property("StatusName").toString())));
                // A copy, so that DroppedFileName keeps the dropped name whatever the load does
                // with its argument.
                std::string fileName = DroppedFileName;
                LoadDataFile(1, chosen->data().toInt(), fileName);
                UpdateLabels();
                break;
            }
            case TDroppedFileKind::TwoPort: {
                ShowStatus(DroppedFileLoadedText(name));
                std::string fileName = name;
                LoadDataFile(2, 0, fileName);
                UpdateLabels();
                break;
            }
            case TDroppedFileKind::ThreePort: {
                // Unlike the other kinds, this text is added to the message already showing, so
                // the text of a file dropped before it stays readable.
                StatusBar1->showMessage(StatusBar1->currentMessage() + AnsiToQString(DroppedFileLoadedText(name)));
                std::string fileName = name;
                LoadDataFile(3, 0, fileName);
                UpdateLabels();
                break;
            }
            case TDroppedFileKind::InstrumentState: {
                // Must be set before the menu's choice is carried out: the two click methods take
                // no argument and read the file name from this member.
                DroppedFileName = name;
                ShowStatus("Select if full instrument state should be loaded from " + name + ".");
                QAction* chosen = PopupIS->exec(mousePos);
                StatusBar1->clearMessage();
                // A menu closed without a choice gives null, which matches neither item, so
                // nothing is loaded.
                if (chosen == ignorehardwaresettings1)
                    ignorehardwaresettings1Click();
                else if (chosen == loadfullinstrumentstate1)
                    loadfullinstrumentstate1Click();
                break;
            }
            case TDroppedFileKind::Other:
                break;
        }
    }
}

}  // namespace quib
