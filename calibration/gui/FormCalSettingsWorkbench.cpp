// calibration/gui/FormCalSettingsWorkbench.cpp
// The recalibration workbench on "SOLT Simulation Settings": uncalibrated one-port files of the
// reflect standards and of a device stand in for measured readings, loaded through the panels
// or dropped onto them; dropped device files are corrected one after the other and may be
// written back. A kit file dropped onto "General Settings" is loaded.
#include "calibration/gui/FormCalSettings.h"

#include "calibration/CalKitModel.h"
#include "calibration/CalibrationView.h"
#include "calibration/Workbench.h"
#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "files/DataFileReader.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/SweepState.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace quib {

namespace {

// Shown both for a file that cannot be read and for one whose frequency grid does not match.
constexpr const char* LoadError = "Error while loading file.";
constexpr const char* QuestionCaption = "Loading cal standard measurements";

// The text of the evaluation panel's label, line by line.
constexpr const char* EvalCalText =
    "To evaluate the influence of the cal\r"
    "standard models on measurement results\r"
    "CLICK ON THIS FIELD.\r"
    "You will be asked to load uncalibrated\r"
    "measurements of your cal standards and\r"
    "an uncalibrated measurement of your DUT.\r"
    "When modifying the cal standard para-\r"
    "meters, your DUT measurement will be\r"
    "recalibrated and the result stored in S11.";

struct TStandardFile {
    uint32_t Bit;
    const char* Word;   // in the question and the dialog's title
    const char* Label;  // in the status text of a drop
};
// The order matters: Panel5Click asks for the files in this order and pairs each entry with the
// label at the same position.
constexpr TStandardFile StandardFiles[] = {
    {CalOpen, "OPEN", "Open: "}, {CalShort, "SHORT", "Short: "}, {CalLoad, "LOAD", "Load: "}};

// Looks up the entry for a standard's bit; a bit that is not in the table gives the OPEN entry.
const TStandardFile& StandardFileOf(uint32_t bit) {
    for (const TStandardFile& s : StandardFiles)
        if (s.Bit == bit) return s;
    return StandardFiles[0];
}

// The sweep's grid when a file is loaded: a file that brings another one is refused.
struct TGrid {
    int32_t Points = 0;
    TFloatArray Frequencies;
    // Loading a file can change the sweep, so callers take this snapshot before the load and
    // compare it with a new one afterwards.
    static TGrid Now() { return {Sweep.NumPoints, Sweep.Frequencies}; }
    // Equal means the same number of points and frequencies that agree within a relative 1e-9, so
    // at 1 GHz a difference of 1 Hz still passes. This absorbs rounding in the files. A frequency
    // list shorter than the point count never matches.
    bool Same(const TGrid& other) const {
        if (Points != other.Points) return false;
        const size_t n = static_cast<size_t>(std::max(Points, 0));
        if (Frequencies.size() < n || other.Frequencies.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            const double a = Frequencies[i], b = other.Frequencies[i];
            if (std::fabs(a - b) > 1e-9 * std::max(std::fabs(a), std::fabs(b))) return false;
        }
        return true;
    }
};

// The click on a frame: its press and release, as its handlers want them.
class TPanelMouse : public QObject {
public:
    // Created as a child of the widget it watches, so it lives exactly as long as that widget and
    // needs no owner of its own.
    TPanelMouse(QObject* parent, std::function<void()> down, std::function<void()> up, std::function<void()> click)
        : QObject(parent), Down(std::move(down)), Up(std::move(up)), Click(std::move(click)) {}

protected:
    // Press and release are consumed here and do not reach the widget or its parents. Other events
    // pass on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            Down();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // Up runs before Click, so the panel is drawn raised again before the click opens its
            // dialogs.
            Up();
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* widget = qobject_cast<QWidget*>(watched);
            // As with a button, releasing the mouse outside the widget cancels the click.
            if (widget && widget->rect().contains(mouse->position().toPoint())) Click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> Down, Up, Click;
};

// The calibration window need not exist; then there is nothing to refresh.
void RefreshCalibrationView() {
    if (TCalibrationView* view = CalibrationView()) view->RefreshCalibrationWindow();
}

// Tests a screen position against a control in the control's own coordinates. A null or hidden
// control is never hit.
bool PointInControl(QPoint screenPoint, const QWidget* control) {
    return control && control->isVisible() && control->rect().contains(control->mapFromGlobal(screenPoint));
}

// "/data/open.s1p" gives "open.s1p"; a name without a slash is returned whole.
std::string FileNameOnly(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Builds the panels into rows 3 to 6 of the given grid and connects the mouse handling. Frames
// have no click signal, so event filters supply it.
void TFormCalSettings::CreateWorkbench(QGridLayout* grid) {
    const auto panel = [](const char* caption) {
        QFrame* frame = new QFrame;
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(QFrame::Raised);
        frame->setCursor(Qt::PointingHandCursor);
        QVBoxLayout* layout = new QVBoxLayout(frame);
        layout->addWidget(new QLabel(caption));
        return frame;
    };
    Panel5 = new QFrame;
    Panel5->setFrameShape(QFrame::Panel);
    Panel5->setFrameShadow(QFrame::Raised);
    Panel5->setCursor(Qt::PointingHandCursor);
    QVBoxLayout* evaluation = new QVBoxLayout(Panel5);
    // The text separates its lines with carriage returns, which the label needs as line feeds.
    LEvalCal = new QLabel(QString::fromLatin1(EvalCalText).replace('\r', '\n'));
    evaluation->addWidget(LEvalCal);
    POpen = panel("Open");
    PShort = panel("Short");
    PLoad = panel("Load");
    LOpen = new QLabel;
    LShort = new QLabel;
    LLoad = new QLabel;
    POpen->layout()->addWidget(LOpen);
    PShort->layout()->addWidget(LShort);
    PLoad->layout()->addWidget(LLoad);
    CheckAutoWrite = new QCheckBox(" Auto-write data to drag-drop destination");
    grid->addWidget(Panel5, 3, 0, 3, 1);
    grid->addWidget(POpen, 3, 1);
    grid->addWidget(PShort, 4, 1);
    grid->addWidget(PLoad, 5, 1);
    grid->addWidget(CheckAutoWrite, 6, 0, 1, 2);

    Panel5->installEventFilter(new TPanelMouse(Panel5, [this] { Panel5MouseDown(); }, [this] { Panel5MouseUp(); },
                                               [this] { Panel5Click(); }));
    // The label covers most of the panel. Letting the mouse through makes a click on the text
    // count as a click on Panel5.
    LEvalCal->setAttribute(Qt::WA_TransparentForMouseEvents);
    struct TWiring {
        QFrame* Panel;
        QLabel* Label;
        void (TFormCalSettings::*Down)();
        void (TFormCalSettings::*Up)();
        void (TFormCalSettings::*Click)();
        void (TFormCalSettings::*LabelClick)();
    };
    const TWiring wiring[] = {
        {POpen, LOpen, &TFormCalSettings::POpenMouseDown, &TFormCalSettings::POpenMouseUp, &TFormCalSettings::POpenClick,
         &TFormCalSettings::LOpenClick},
        {PShort, LShort, &TFormCalSettings::PShortMouseDown, &TFormCalSettings::PShortMouseUp,
         &TFormCalSettings::PShortClick, &TFormCalSettings::LShortClick},
        {PLoad, LLoad, &TFormCalSettings::PLoadMouseDown, &TFormCalSettings::PLoadMouseUp, &TFormCalSettings::PLoadClick,
         &TFormCalSettings::LLoadClick},
    };
    // The table is local, so the lambdas copy the method pointers out of it rather than keep a
    // reference to an entry.
    for (const TWiring& w : wiring) {
        w.Panel->installEventFilter(new TPanelMouse(
            w.Panel, [this, f = w.Down] { (this->*f)(); }, [this, f = w.Up] { (this->*f)(); },
            [this, f = w.Click] { (this->*f)(); }));
        // The file name label has its own filter, which consumes the mouse events. A click on the
        // name therefore clears it without also opening the panel's file dialog.
        w.Label->installEventFilter(new TPanelMouse(w.Label, [] {}, [] {}, [this, f = w.LabelClick] { (this->*f)(); }));
    }
    setAcceptDrops(true);
}

// Draws a panel pressed or released; shared by the mouse handlers of all four panels.
void TFormCalSettings::PanelPressed(QFrame* panel, bool down) {
    panel->setFrameShadow(down ? QFrame::Sunken : QFrame::Raised);
    panel->setLineWidth(down ? 1 : 1);
    panel->setFrameShape(down ? QFrame::Box : QFrame::Panel);
    // The window keeps taking dropped files.
    if (!down) setAcceptDrops(true);
}

void TFormCalSettings::Panel5MouseDown() { PanelPressed(Panel5, true); }
void TFormCalSettings::Panel5MouseUp() { PanelPressed(Panel5, false); }

// Asks for and loads one file into data space 1; its grid must be Reference's unless that is
// null. False, with the status text set, when the user cancels or the file is refused.
static bool AskAndLoad(TFormCalSettings& form, const char* word, const TGrid* reference, std::string& fileName,
                       bool& cancelled) {
    cancelled = MessageBox(std::string("Select S-parameter file (s1p) of \"") + word + "\" measurement!",
                           QuestionCaption, MB_OKCANCEL) != IDOK;
    if (cancelled) return false;
    // An empty name makes the loader ask for the file, and it also lets the test below tell a
    // cancelled dialog from a failed load.
    fileName.clear();
    const std::string title = std::string("Open \"") + word + (std::string(word) == "DUT" ? "\" File" : " Standard\" File");
    if (!LoadDataFile(OnePortFile, 1, fileName, title)) {
        // A cancelled file dialog leaves no name: the command simply ends.
        cancelled = fileName.empty();
        if (!cancelled) form.SBar->showMessage(LoadError);
        return false;
    }
    // Readings are paired point by point: a file on another grid would pair different
    // frequencies.
    if (reference && !TGrid::Now().Same(*reference)) {
        form.SBar->showMessage(LoadError);
        return false;
    }
    return true;
}

// Guides the user through open, short, load and device, in this order. Each file is loaded into
// data space 1 and stored before the next one replaces it. Leaving midway keeps the standards
// stored so far, but the correction is not switched on.
void TFormCalSettings::Panel5Click() {
    LOpen->clear();
    LShort->clear();
    LLoad->clear();
    std::string fileName;
    bool cancelled = false;
    TGrid reference;
    const TGrid* wanted = nullptr;  // the first file sets the grid of the others
    QLabel* labels[] = {LOpen, LShort, LLoad};
    for (size_t s = 0; s < 3; ++s) {
        const TStandardFile& standard = StandardFiles[s];
        if (!AskAndLoad(*this, standard.Word, wanted, fileName, cancelled)) return;
        // The old calibration of the slot is dropped only once the first file has been loaded, so
        // cancelling at the first question leaves it in place. From here on the grid of this file
        // binds the other three.
        if (s == 0) {
            // The measuring direction selects the calibration slot and is limited to the four that
            // exist.
            const size_t slot = static_cast<size_t>(std::clamp(Sweep.MeasDirection, 0, 3));
            Calibration.CalStatus[slot] = 0;
            Calibration.MeasuredStandards[slot] = 0;
            reference = TGrid::Now();
            wanted = &reference;
        }
        StoreWorkbenchStandard(standard.Bit);
        labels[s]->setText(AnsiToQString(FileNameOnly(fileName)));
        RefreshCalibrationView();
    }
    if (!AskAndLoad(*this, "DUT", wanted, fileName, cancelled)) return;
    try {
        // Needs the three standards stored above. If the correction fails, the check boxes and
        // flags keep their state.
        StoreWorkbenchDut();
    } catch (const ECalibrationError& e) {
        MessageDlg(e.what(), mtError, {mbOK});
        return;
    }
    // Each check box is set together with its flag in Calibration; the two must stay in step.
    // Simulated data are switched off and the recalibration on, so later changes to the standard
    // models act on the stored readings.
    SetCheck(CheckGen, false);
    Calibration.GenCal = false;
    CheckRecal->setEnabled(true);
    SetCheck(CheckRecal, true);
    Calibration.ReCal = true;
    SBar->showMessage(AnsiToQString("Corrected: " + FileNameOnly(fileName)));
    Display.RedrawRequested = true;
}

// Replaces one standard and corrects the stored device reading again with it. Unlike in
// Panel5Click, the grid in use before loading is binding from the start.
void TFormCalSettings::LoadWorkbenchStandard(int32_t bit) {
    const TStandardFile& standard = StandardFileOf(static_cast<uint32_t>(bit));
    std::string fileName;
    bool cancelled = false;
    // A single standard joins the others of the slot: it must be on their grid.
    const TGrid current = TGrid::Now();
    if (!AskAndLoad(*this, standard.Word, &current, fileName, cancelled)) return;
    StoreWorkbenchStandard(standard.Bit);
    RefreshCalibrationView();
    QLabel* label = standard.Bit == CalOpen ? LOpen : standard.Bit == CalShort ? LShort : LLoad;
    try {
        RecalculateCalibration(true);
    } catch (const ECalibrationError& e) {
        // The standard stays stored; without a device reading nothing can be recorrected.
        MessageDlg(e.what(), mtError, {mbOK});
        return;
    }
    SetCheck(CheckGen, false);
    Calibration.GenCal = false;
    CheckRecal->setEnabled(true);
    SetCheck(CheckRecal, true);
    Calibration.ReCal = true;
    // The file name appears only after the recalculation has succeeded; the error path above
    // returns before it.
    label->setText(AnsiToQString(FileNameOnly(fileName)));
    Display.RedrawRequested = true;
}

void TFormCalSettings::POpenClick() { LoadWorkbenchStandard(CalOpen); }
void TFormCalSettings::PShortClick() { LoadWorkbenchStandard(CalShort); }
void TFormCalSettings::PLoadClick() { LoadWorkbenchStandard(CalLoad); }
// Clears only the displayed name; the stored reading of the standard remains in use.
void TFormCalSettings::LOpenClick() { LOpen->clear(); }
void TFormCalSettings::LShortClick() { LShort->clear(); }
void TFormCalSettings::LLoadClick() { LLoad->clear(); }

// The drop counterpart of LoadWorkbenchStandard, without questions or dialogs for the file. True
// means the standard was stored, even if the recalculation after it failed; false means the file
// was refused.
bool TFormCalSettings::StoreDroppedStandard(int32_t bit, const std::string& fileName) {
    const TStandardFile& standard = StandardFileOf(static_cast<uint32_t>(bit));
    SBar->showMessage(AnsiToQString(standard.Label + FileNameOnly(fileName)));
    // Must be taken before the load, as the comparison after it needs the grid of the readings
    // already stored.
    const TGrid before = TGrid::Now();
    // The loader takes a name it may change, so it gets a copy and the caller's name stays as it
    // is.
    std::string name = fileName;
    if (!LoadDataFile(OnePortFile, 1, name) || !TGrid::Now().Same(before)) {
        SBar->showMessage(LoadError);
        return false;
    }
    StoreWorkbenchStandard(standard.Bit);
    RefreshCalibrationView();
    try {
        RecalculateCalibration(true);
    } catch (const ECalibrationError& e) {
        MessageDlg(e.what(), mtError, {mbOK});
        return true;
    }
    SetCheck(CheckGen, false);
    Calibration.GenCal = false;
    CheckRecal->setEnabled(true);
    SetCheck(CheckRecal, true);
    Calibration.ReCal = true;
    QLabel* label = standard.Bit == CalOpen ? LOpen : standard.Bit == CalShort ? LShort : LLoad;
    label->setText(AnsiToQString(FileNameOnly(fileName)));
    Display.RedrawRequested = true;
    return true;
}

// Decides by the visible page and the drop position, given in screen coordinates, what the files
// are. On the kit page the position does not matter; elsewhere a drop outside the four panels does
// nothing.
void TFormCalSettings::DropFiles(const std::vector<std::string>& files, QPoint global) {
    if (!isVisible() || files.empty()) return;
    if (PageControl1->currentWidget() == TabStandards) {
        // Exactly one kit file, its extension as the program writes it.
        const std::string& file = files.front();
        // The comparison is case-sensitive, so "kit.ckf" is taken and "KIT.CKF" ignored. The size
        // test keeps the substring start valid and refuses a bare ".ckf".
        if (files.size() == 1 && file.size() > 4 && file.compare(file.size() - 4, 4, ".ckf") == 0) {
            try {
                if (!OpenKitFile(file)) MessageDlg("The calibration kit " + file + " could not be read.", mtError, {mbOK});
            } catch (const std::exception& e) {
                MessageDlg(e.what(), mtError, {mbOK});
            }
            BDOKClick();
        }
        return;
    }
    if (PointInControl(global, Panel5)) {
        const TGrid before = TGrid::Now();
        // Each file is a device reading corrected with the same standards. A file that cannot be
        // read, has another grid or fails in the correction is passed over, and the next one
        // follows.
        for (size_t i = 0; i < files.size(); ++i) {
            // Without all three reflect standards no file can be corrected, so the whole batch
            // ends here.
            if (!WorkbenchReflectComplete()) {
                SBar->showMessage("Error: No SOL-Cal available");
                return;
            }
            std::string name = files[i];
            if (!LoadDataFile(OnePortFile, 1, name) || !TGrid::Now().Same(before)) continue;
            // The message counts from 1 while the loop counts from 0.
            SBar->showMessage(AnsiToQString(IntToStr(int64_t(i) + 1) + ". Processing " + FileNameOnly(files[i])));
            try {
                StoreWorkbenchDut();
            } catch (const ECalibrationError&) {
                continue;
            }
            // Written only after a successful correction, next to the source and under a new name:
            // "/data/dut.s1p" gives "/data/corr_dut.s1p". The source file itself is not
            // overwritten.
            if (CheckAutoWrite->isChecked()) {
                const size_t slash = files[i].rfind('/');
                const std::string folder = slash == std::string::npos ? std::string() : files[i].substr(0, slash + 1);
                WriteS1PDataSpace(folder + "corr_" + FileNameOnly(files[i]), 1);
            }
        }
        Display.RedrawRequested = true;
        return;
    }
    // A standard has one reading, so only the first of several dropped files is used.
    if (PointInControl(global, POpen)) StoreDroppedStandard(CalOpen, files.front());
    else if (PointInControl(global, PShort)) StoreDroppedStandard(CalShort, files.front());
    else if (PointInControl(global, PLoad)) StoreDroppedStandard(CalLoad, files.front());
}

// Without this acceptance Qt would not deliver the drop. Whether the entries are local files is
// tested only in dropEvent.
void TFormCalSettings::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormCalSettings::dropEvent(QDropEvent* event) {
    // Every dropped name whole, however long.
    std::vector<std::string> files;
    // Entries that are not local files are left out; if none remains, DropFiles returns at once.
    // The names are converted to the byte encoding of the file system, as the loaders take plain
    // strings.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    event->acceptProposedAction();
    // The event's position is relative to this window, while DropFiles compares screen positions
    // with its panels.
    DropFiles(files, mapToGlobal(event->position().toPoint()));
}

}  // namespace quib
