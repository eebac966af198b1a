// The main window's data-file commands on the offscreen window: files dropped on it, the trace
// menu's imports from a file and from the clipboard, the export menu's items and shortcuts, and
// the import menu's options with the comment window.
#include "app/FormMain.h"

#include "app/ShellHooks.h"
#include "core/NumberFormat.h"
#include "display/traces/TraceModel.h"
#include "core/TextFiles.h"
#include "core/ProgramFolder.h"
#include "files/DataFileReader.h"
#include "files/DataFileView.h"
#include "files/WriteJobs.h"
#include "files/gui/Usnp_cmt.h"
#include "measure/gui/FormSA.h"
#include "measure/gui/FormSettings.h"
#include "measure/DataSpaces.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/ComplexExpect.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <memory>

using namespace quib;
using quib::test::ExpectComplexNear;
using quib::test::ReadFileBytes;
using quib::test::WriteFileBytes;

namespace {

// Row i of the one-port files: a value that tells the file (Tag) and the row apart.
TComplex RowValue(double tag, int i) { return {tag + 0.001 * i, -0.01 * i}; }

std::string OnePortText(double tag, int rows, double startMHz = 1, const std::string& comment = "!!hand made") {
    std::string s = comment + "\r\n# MHz S RI R 50\r\n";
    for (int i = 0; i < rows; ++i) {
        const TComplex v = RowValue(tag, i);
        s += Format("%g %.7f %.7f\r\n", {startMHz + i, v.Re, v.Im});
    }
    return s;
}

std::string TwoPortText(int rows) {
    std::string s = "# MHz S RI R 50\n";
    for (int i = 0; i < rows; ++i) s += Format("%d 0.1 0 0.9 0 0.9 0 0.2 %.3f\n", {10 + 2 * i, 0.001 * i});
    return s;
}

std::string ThreePortText(int rows) {
    std::string s = "# MHz S RI R 50\n";
    for (int i = 0; i < rows; ++i) {
        s += Format("%d", {100 + i});
        for (int k = 0; k < 9; ++k) s += Format(" %.2f 0", {0.1 * (k + 1)});
        s += "\n";
    }
    return s;
}

// Answers the pop-up menus that a command opens with exec(): each answer is the path of
// captions to follow, from the menu that opens down to the item to choose; an empty path closes
// the menu without a choice. Counts the menus it answered.
class TPopupAnswers : public QObject {
public:
    explicit TPopupAnswers(std::deque<std::vector<QString>> answers) : Answers(std::move(answers)) {
        Timer.setInterval(5);
        connect(&Timer, &QTimer::timeout, this, [this] { Step(); });
        Timer.start();
    }
    ~TPopupAnswers() override { EXPECT_TRUE(Answers.empty()) << Answers.size() << " menus never opened"; }

    int Opened = 0;

private:
    void Step() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        if (Depth == 0) {
            ++Opened;
            if (Answers.empty()) {
                ADD_FAILURE() << "a menu opened that no answer was given for";
                menu->close();
                return;
            }
            Path = Answers.front();
            Answers.pop_front();
        }
        if (Path.empty()) {
            menu->close();
            Depth = 0;
            return;
        }
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == Path[Depth]) item = a;
        if (!item) {
            ADD_FAILURE() << "no item " << Path[Depth].toStdString();
            menu->close();
            Depth = 0;
            return;
        }
        menu->setActiveAction(item);
        if (item->menu()) {
            ++Depth;  // its menu opens; the next tick goes on there
            return;
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &enter);
        Depth = 0;
    }

    std::deque<std::vector<QString>> Answers;
    std::vector<QString> Path;
    size_t Depth = 0;
    QTimer Timer;
};

class FormMainFiles : public ::testing::Test {
protected:
    void SetUp() override {
        App.StartingUp = true;  // no USB segments for the grids the files bring
        Sweep.NumPoints = 5;
        AllocatePointArrays();
        Form = std::make_unique<TFormMain>();
        Form->resize(900, 600);
        Form->show();
    }
    void TearDown() override { WaitForPendingWrites(); }

    std::string Path(const std::string& name) const { return Dir.path().toStdString() + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        WriteFileBytes(Path(name), bytes);
        return Path(name);
    }
    std::string Status() const { return Form->StatusBar1->currentMessage().toStdString(); }

    void Drop(const std::vector<std::string>& names) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& name : names) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(name)));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form.get(), &drop);
    }

    static void ExpectRow(const TComplex& actual, double tag, int i) {
        ExpectComplexNear(actual, RowValue(tag, i), 1e-9, "row", i);
    }

    QTemporaryDir Dir;
    std::unique_ptr<TFormMain> Form;
};

}  // namespace

TEST_F(FormMainFiles, DroppedOnePortFilesAskForTheirTargets) {
    const std::string s11 = Write("a.s1p", OnePortText(0.1, 4));
    const std::string mem5 = Write("b.s1p", OnePortText(0.2, 4));
    const std::string plot3 = Write("c.s1p", OnePortText(0.3, 7, 50));
    const std::string skipped = Write("d.s1p", OnePortText(0.4, 4));
    TPopupAnswers answers({{"S11"}, {"Mem", "5"}, {"Plot", "3"}, {}});
    Drop({s11, mem5, plot3, skipped});
    EXPECT_EQ(answers.Opened, 4);
    EXPECT_EQ(Form->DroppedFileName, skipped);

    EXPECT_EQ(Sweep.NumPoints, 4);
    EXPECT_EQ(Sweep.FStart, 1e6);
    for (int i = 0; i < 4; ++i) {
        ExpectRow(Sweep.DataSpaces[size_t(1 * 4 + i)], 0.1, i);
        ExpectRow(Sweep.DataSpaces[size_t(82 * 4 + i)], 0.2, i);
    }
    // A plot space keeps the file's own points.
    ASSERT_EQ(Sweep.PlotSpaces[2].size(), 7u);
    EXPECT_EQ(Sweep.PlotSpaces[2][6].Freq, 56e6);
    ExpectRow(Sweep.PlotSpaces[2][6].Value, 0.3, 6);
    // The last menu was closed without a choice: nothing loaded, the status cleared.
    EXPECT_EQ(Status(), "");
}

TEST_F(FormMainFiles, DropStatusNamesTheTarget) {
    const std::string name = Write("m.s1p", OnePortText(0.5, 3));
    TPopupAnswers answers({std::vector<QString>{"Mem", "10"}});
    Drop({name});
    EXPECT_EQ(Status(), "   File \"" + name + "\" loaded to Memory 10.");
    ExpectRow(Sweep.DataSpaces[size_t(87 * 3 + 2)], 0.5, 2);
}

TEST_F(FormMainFiles, DroppedTwoAndThreePortFilesLoadAtOnce) {
    Files.SnpAuto = false;
    // Capitals in the extension: still a two-port file.
    const std::string two = Write("filter.S2P", TwoPortText(6));
    Drop({two});
    EXPECT_EQ(Sweep.NumPoints, 6);
    EXPECT_EQ(Sweep.FStop, 20e6);
    EXPECT_TRUE(Sweep.S2PBufferValid);
    EXPECT_NEAR(Sweep.DataSpaces[size_t(3 * 6 + 5)].Im, 0.005, 1e-12);  // S22 of the last row
    EXPECT_EQ(Status(), "Import successful, 6 data points read from " + two);

    const std::string three = Write("coupler.s3p", ThreePortText(3));
    const std::string other = Write("notes.txt", "not data");
    Form->ShowStatus("before:");
    Drop({other, three});
    EXPECT_EQ(Sweep.NumPoints, 3);
    EXPECT_TRUE(Sweep.S3PBufferValid);
    EXPECT_NEAR(Sweep.DataSpaces[size_t(22 * 3)].Re, 0.9, 1e-12);  // S33
    EXPECT_EQ(Status(), "Import successful, 3 data points read from " + three);
}

TEST_F(FormMainFiles, ThreePortDropAppendsToTheStatus) {
    // A file that cannot be read leaves the appended text alone.
    const std::string three = Write("empty.s3p", "# MHz S RI R 50\n");
    Form->ShowStatus("before:");
    TTestDialogs dialogs;
    dialogs.AnswerMessage("Nothing read!", mrOk, "ERROR: Illegal or no data lines! ");
    Drop({three});
    EXPECT_EQ(Status(), "before:   File \"" + three + "\" loaded.");
    EXPECT_EQ(Sweep.NumPoints, 5);
}

TEST_F(FormMainFiles, TraceImportFromFileByTheTraceSource) {
    const std::string name = Write("s21.s1p", OnePortText(0.7, 3));
    Form->PopupTrace = 2;
    Traces.TraceType[2] = 0;
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(name);
        Form->Imports1p1->trigger();
    }
    ExpectRow(Sweep.DataSpaces[2], 0.7, 2);
    ExpectRow(Calibration.UndeembeddedS[0][2], 0.7, 2);

    // Custom traces and the memories 5..10 are not loaded from files: no dialog opens.
    for (int32_t source : {33, 38, 82, 87, 98}) {
        Traces.TraceType[2] = source;
        TTestDialogs dialogs;
        Form->Imports1p1->trigger();
        EXPECT_EQ(Status(), "Error: Not allowed to load this data space from file!") << source;
    }
}

TEST_F(FormMainFiles, TraceImportFromClipboard) {
    Form->PopupTrace = 4;
    Traces.TraceType[4] = 25;  // Plot3
    const std::string text = OnePortText(0.9, 6, 2, "! from the clipboard");
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    Form->fromClipboard1->trigger();
    EXPECT_EQ(ReadFileBytes(ProgramFolder() + "clipbrd.s1p"), text);
    ASSERT_EQ(Sweep.PlotSpaces[2].size(), 6u);
    EXPECT_EQ(Sweep.PlotSpaces[2][0].Freq, 2e6);
    ExpectRow(Sweep.PlotSpaces[2][5].Value, 0.9, 5);
    EXPECT_EQ(Sweep.NumPoints, 5);  // a plot space leaves the sweep alone
    EXPECT_EQ(Files.LastTouchstoneFile, ProgramFolder() + "clipbrd.s1p");

    // Without text on the clipboard the command ends silently and loads nothing.
    QGuiApplication::clipboard()->clear();
    Sweep.PlotSpaces[2].clear();
    TTestDialogs dialogs;
    Form->fromClipboard1->trigger();
    EXPECT_TRUE(Sweep.PlotSpaces[2].empty());
}

namespace {

// What one export item must write: the block, plot row or kind it takes and the value format.
struct TExportCase {
    const char* Item;
    int32_t Kind;    // 1 one-port, 2 two-port, 3 three-port, 4 binary one-port
    int32_t Source;  // block (binary: kind), or plot row for the plot items
    const char* OptionLine;
    bool Plot = false;
};

// A sweep of five points with a value in every block that tells the block and the point apart.
void FillSweep() {
    Sweep.NumPoints = 5;
    Sweep.FStart = 1e6;
    Sweep.FStop = 5e6;
    AllocatePointArrays();
    for (int32_t b = 0; b < 99; ++b)
        for (int32_t i = 0; i < 5; ++i) Sweep.DataSpaces[size_t(b * 5 + i)] = {0.001 * b + 0.0001 * i, 0.5};
    for (int32_t k = 0; k < 10; ++k)
        Sweep.PlotSpaces[size_t(k)] = {{1e6, {0.1 * k, 0.2}}, {3e6, {0.1 * k, 0.3}}};
    Sweep.S2PForward.assign(10, TComplex{0.25, 0});
    Sweep.S2PReverse.assign(10, TComplex{0.75, 0});
    Sweep.S2PBufferValid = true;
    Sweep.S3PBufferValid = true;
}

}  // namespace

TEST_F(FormMainFiles, ExportItemsWriteTheirSources) {
    const TExportCase cases[] = {
        {"RealImag2", 1, 1, "# MHz S RI R 50"},
        {"MagcPhase1", 1, 0, "# MHz S MA R 50"},
        {"dBcontPhase7", 1, 2, "# MHz S DB R 50"},
        {"RealImag9", 1, 3, "# MHz S RI R 50"},
        {"Real1", 1, 5, "# MHz S RI R 50"},
        {"MagnitudecontPhase17", 1, 84, "# MHz S MA R 50"},
        {"dBcontPhase18", 1, 87, "# MHz S DB R 50"},
        {"RealImag13", 1, 2, "# MHz S RI R 50", true},
        {"dBcontPhase12", 1, 3, "# MHz S DB R 50", true},
        {"RealImag7", 2, 0, "# MHZ S RI R 50"},
        {"DBPhase1", 2, 0, "# MHZ S DB R 50"},
        {"MagPhase2", 3, 0, "# MHZ S MA R 50"},
        {"binary2", 4, 2, nullptr},
        {"binary10", 4, 83, nullptr},
    };
    int fileNumber = 0;
    for (const TExportCase& c : cases) {
        SCOPED_TRACE(c.Item);
        FillSweep();
        QAction* item = Form->ExportData1->findChild<QAction*>(c.Item);
        ASSERT_TRUE(item);
        const std::string name = Path("export" + std::to_string(++fileNumber) + ".out");
        {
            TTestDialogs dialogs;
            dialogs.AnswerSave(name);
            item->trigger();
        }
        WaitForPendingWrites();
        const std::string bytes = ReadFileBytes(name);
        if (c.Kind == 4) {
            ASSERT_GT(bytes.size(), 16u);
            EXPECT_EQ(bytes.substr(0, 3), "VNA");
            EXPECT_EQ(uint8_t(bytes[4]), c.Source);
            continue;
        }
        EXPECT_NE(bytes.find(std::string(c.OptionLine) + "\r\n"), std::string::npos) << bytes.substr(0, 80);
        if (c.Kind != 1) continue;
        // Read back: the values are those of the block, or the plot space's own points.
        const std::string copy = Write("back.s1p", bytes);
        TTouchstoneData data;
        ASSERT_EQ(ReadTouchstoneFile(copy, 1, 100, data), TTouchstoneResult::Read);
        if (c.Plot) {
            ASSERT_EQ(data.Rows, 2);
            EXPECT_EQ(data.Frequencies[1], 3e6);
            EXPECT_NEAR(data.Values[0][1].Re, 0.1 * c.Source, 1e-6);
            EXPECT_NEAR(data.Values[0][1].Im, 0.3, 1e-6);
        } else {
            ASSERT_EQ(data.Rows, 5);
            EXPECT_NEAR(data.Values[0][3].Re, 0.001 * c.Source + 0.0003, 1e-6);
            EXPECT_NEAR(data.Values[0][3].Im, 0.5, 1e-6);
        }
    }
}

TEST_F(FormMainFiles, PlotItemsFiveToTenExportRealImaginary) {
    FillSweep();
    QList<QAction*> items;
    for (QAction* a : Form->ExportData1->findChildren<QAction*>("N514")) items.push_back(a);
    ASSERT_EQ(items.size(), 6);
    QAction* five = nullptr;
    for (QAction* a : items)
        if (a->text() == "5") five = a;
    ASSERT_TRUE(five);
    EXPECT_FALSE(five->menu());
    const std::string name = Path("plot5.s1p");
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(name);
        five->trigger();
    }
    TTouchstoneData data;
    ASSERT_EQ(ReadTouchstoneFile(name, 1, 100, data), TTouchstoneResult::Read);
    EXPECT_EQ(data.Options.Format, 2);  // RI
    EXPECT_NEAR(data.Values[0][0].Re, 0.4, 1e-9);  // plot space 5 is row 4
}

TEST_F(FormMainFiles, ShortcutsOfTheExportMenu) {
    EXPECT_EQ(Form->RealImag2->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(Form->RealImag7->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_EQ(Form->DBPhase1->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_2));
    int withShortcut = 0;
    for (QAction* a : Form->ExportData1->findChildren<QAction*>())
        if (!a->shortcut().isEmpty()) ++withShortcut;
    EXPECT_EQ(withShortcut, 3);

    // The keys on the window run the items: F11 exports S11 in real-imaginary form, F12 the
    // two-port file.
    FillSweep();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(Path("f11.s1p"));
        QTest::keyClick(Form.get(), Qt::Key_F11);
    }
    TTouchstoneData data;
    ASSERT_EQ(ReadTouchstoneFile(Path("f11.s1p"), 1, 100, data), TTouchstoneResult::Read);
    EXPECT_EQ(data.Options.Format, 2);
    EXPECT_NEAR(data.Values[0][0].Re, 0.001, 1e-9);  // block 1
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(Path("f12.s2p"));
        QTest::keyClick(Form.get(), Qt::Key_F12);
    }
    EXPECT_NE(ReadFileBytes(Path("f12.s2p")).find("# MHZ S RI R 50\r\n"), std::string::npos);
}

TEST_F(FormMainFiles, ExportTraceToS1PByTheTraceSource) {
    FillSweep();
    Form->PopupTrace = 3;
    Traces.TraceType[3] = 82;  // Mem5
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(Path("mem5.s1p"));
        Form->ExportTracetos1p1->trigger();
    }
    TTouchstoneData data;
    ASSERT_EQ(ReadTouchstoneFile(Path("mem5.s1p"), 1, 100, data), TTouchstoneResult::Read);
    EXPECT_NEAR(data.Values[0][0].Re, 0.082, 1e-9);

    Traces.TraceType[3] = 25;  // Plot3: the plot's own two points
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(Path("plot3.s1p"));
        Form->ExportTracetos1p1->trigger();
    }
    ASSERT_EQ(ReadTouchstoneFile(Path("plot3.s1p"), 1, 100, data), TTouchstoneResult::Read);
    EXPECT_EQ(data.Rows, 2);
    EXPECT_NEAR(data.Values[0][0].Re, 0.2, 1e-9);
}

TEST_F(FormMainFiles, ImportOptionsAndTheCommentWindow) {
    Form->dispcmts->trigger();
    EXPECT_EQ(Status(), "No comments available!");
    EXPECT_FALSE(F_snp->isVisible());

    // A load with comments shows them while "auto-display" is on.
    ASSERT_TRUE(Form->autocomm->isChecked());
    const std::string name = Write("k.s1p", OnePortText(0.1, 3, 1, "!!kit A"));
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(name);
        Form->toS111->trigger();
    }
    ASSERT_TRUE(F_snp->isVisible());
    EXPECT_EQ(F_snp->LB->item(2)->text().toStdString(), name);
    EXPECT_EQ(F_snp->LB->item(7)->text().toStdString(), "!!kit A");
    F_snp->close();

    Form->autocomm->trigger();
    EXPECT_FALSE(Files.SnpAuto);
    EXPECT_FALSE(Form->autocomm->isChecked());
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(name);
        Form->findChild<QAction*>("toMemory21")->trigger();
    }
    EXPECT_FALSE(F_snp->isVisible());
    ExpectRow(Sweep.DataSpaces[size_t(5 * 3 + 1)], 0.1, 1);
    Form->dispcmts->trigger();
    EXPECT_TRUE(F_snp->isVisible());

    // The comment window's own switch moves the menu's check mark.
    F_snp->Cauto->click();
    EXPECT_TRUE(Files.SnpAuto);
    EXPECT_TRUE(Form->autocomm->isChecked());

    // "frequency unit from file": the mark shows the inverse of the setting; twice is none.
    EXPECT_TRUE(Form->ufromsxp->isChecked());
    Form->ufromsxp->trigger();
    EXPECT_TRUE(Files.SnpKeepFUnit);
    EXPECT_FALSE(Form->ufromsxp->isChecked());
    Form->ufromsxp->trigger();
    EXPECT_FALSE(Files.SnpKeepFUnit);
    EXPECT_TRUE(Form->ufromsxp->isChecked());
}

TEST_F(FormMainFiles, ImportMenuTargets) {
    struct Case {
        const char* Item;
        int32_t Block;  // -1 - k: plot space k
    } cases[] = {{"toS211", 0}, {"toS221", 3}, {"toMemory41", 7}, {"N510", 82}, {"N101", 87},
                 {"toPlot11", -1}, {"N104", -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Item);
        const std::string name = Write("t.s1p", OnePortText(0.6, 3));
        TTestDialogs dialogs;
        dialogs.AnswerOpen(name);
        QAction* item = Form->findChild<QAction*>(c.Item);
        ASSERT_TRUE(item);
        item->trigger();
        if (c.Block >= 0)
            ExpectRow(Sweep.DataSpaces[size_t(c.Block * Sweep.NumPoints + 2)], 0.6, 2);
        else
            ExpectRow(Sweep.PlotSpaces[size_t(-1 - c.Block)].at(2).Value, 0.6, 2);
    }
}

TEST_F(FormMainFiles, LoadsSwitchThePortExtensionsOffInTheirWindow) {
    Calibration.PortExtOn = true;
    const std::string name = Write("p.s1p", OnePortText(0.1, 3));
    TTestDialogs dialogs;
    dialogs.AnswerOpen(name);
    Form->toS211->trigger();
    EXPECT_FALSE(Calibration.PortExtOn);
    ExpectRow(Sweep.DataSpaces[1], 0.1, 1);
}

TEST_F(FormMainFiles, SweepDirectionSelectedAgain) {
    Sweep.DirectionWasForward = false;
    Form->UpdateSweepDirection();
    EXPECT_EQ(Sweep.MeasDirection, 2);
    EXPECT_TRUE(Form->Backwd->isChecked());
    Sweep.DirectionWasForward = true;
    Form->UpdateSweepDirection();
    EXPECT_EQ(Sweep.MeasDirection, 0);
    EXPECT_TRUE(Form->Forwd->isChecked());
}

TEST_F(FormMainFiles, SweepTimeTrackOfTheModesDialog) {
    struct Case {
        int32_t Mode;
        int32_t Position;
    } cases[] = {{0, 20}, {0, 48}, {3, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        App.OperationMode = c.Mode;
        TSweepDialog* dialog = c.Mode == 3 ? static_cast<TSweepDialog*>(FormSA) : FormSettings;
        ASSERT_TRUE(dialog);
        int32_t& kept = c.Mode == 3 ? Sweep.SASliderPos : Sweep.NetworkSliderPos;
        // The handler runs even where the bar already stands: the state follows the bar.
        kept = -1;
        Form->SetSweepTimeTrack(c.Position);
        EXPECT_EQ(dialog->TrackTime->value(), c.Position);
        EXPECT_EQ(kept, c.Position);
        EXPECT_EQ(Sweep.TimeSliderPos, c.Position);
    }
}

// A two-port file goes in through the import menu, shows on the trace of S21 and comes out of
// the export menu with the values it brought.
TEST_F(FormMainFiles, TwoPortFileLoadedShownAndExported) {
    Files.SnpAuto = false;
    Traces.TraceEnabled = {false, true, false, false, false, false, false};
    Traces.TraceType[1] = 0;     // S21
    Traces.DisplayType[1] = 0;   // dB
    Form->UpdateLabels();
    // S21 falls by 1 dB per row from -3 dB at 10 MHz; the phase turns by 10 degrees a row.
    constexpr int rows = 11;
    std::string text = "! a filter measured elsewhere\n# mhz s db r 50\n";
    for (int i = 0; i < rows; ++i)
        text += Format("%d -20 0 %d %d -40 0 -25 0\n", {10 + 2 * i, -3 - i, 10 * i});
    const std::string name = Write("filter.s2p", text);
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(name);
        Form->Imports2p1->trigger();
    }
    ASSERT_EQ(Sweep.NumPoints, rows);
    EXPECT_EQ(Sweep.FStart, 10e6);
    EXPECT_EQ(Sweep.FStop, 30e6);
    EXPECT_EQ(Status(), "Import successful, 11 data points read from " + name);

    // On the trace: the source label's hint counts the file's points, the maximum marker sits
    // on the first row and reads its level.
    EXPECT_EQ(TracePointsHint(1).value_or(""), "Trace 1:  # points=11");
    Form->RedrawDiagrams();
    Form->AddMaximumMarker1Click();
    ASSERT_TRUE(Traces.MarkerEnabled[1]);
    Form->RedrawDiagrams();  // the search runs over the drawn trace
    EXPECT_EQ(Traces.MarkerFreq[1], 10e6);
    EXPECT_TRUE(Form->CaptionLabels[0]->text().endsWith("   10.00MHz")) << Form->CaptionLabels[0]->text().toStdString();
    EXPECT_EQ(Form->CaptionLabels[1]->text().trimmed().toStdString(), "-3.00dB");

    // Out through "S&2P", "dB-Phase": the same rows come back.
    const std::string out = Path("again.s2p");
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(out);
        Form->DBPhase1->trigger();
    }
    WaitForPendingWrites();
    TTouchstoneData data;
    ASSERT_EQ(ReadTouchstoneFile(out, 2, 100, data), TTouchstoneResult::Read);
    ASSERT_EQ(data.Rows, rows);
    for (int i = 0; i < rows; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(data.Frequencies[size_t(i)], 10e6 + 2e6 * i, 1e-3);
        const TComplex s21 = data.Values[0][size_t(i)];  // stored S21, S11, S12, S22
        EXPECT_NEAR(20 * std::log10(std::hypot(s21.Re, s21.Im)), -3.0 - i, 1e-4);
        EXPECT_NEAR(std::atan2(s21.Im, s21.Re) * 180 / std::numbers::pi, 10.0 * i, 1e-3);
        EXPECT_NEAR(20 * std::log10(std::hypot(data.Values[1][size_t(i)].Re, data.Values[1][size_t(i)].Im)), -20, 1e-4);
        EXPECT_NEAR(20 * std::log10(std::hypot(data.Values[3][size_t(i)].Re, data.Values[3][size_t(i)].Im)), -25, 1e-4);
    }
}

// A dropped instrument state asks how it is loaded and goes to the state loader with the
// choice, after the menu closed and the status was cleared; a menu closed without a choice
// loads nothing.
TEST_F(FormMainFiles, DroppedInstrumentStateAsksHowToLoad) {
    const std::string name = Write("bench.ZIS", "archive");
    std::string calls;
    ShellHooks.LoadInstrumentState = [&](const std::string& f, bool full) {
        calls += f + (full ? " full|" : " without hardware|");
        EXPECT_EQ(Status(), "");
        return true;
    };
    {
        TPopupAnswers answers({{"load full instrument state"}, {"load ignoring hardware settings"}, {}});
        Drop({name, name, name});
        EXPECT_EQ(answers.Opened, 3);
    }
    ShellHooks = TShellHooks{};
    EXPECT_EQ(calls, name + " full|" + name + " without hardware|");
    EXPECT_EQ(Form->DroppedFileName, name);
}
