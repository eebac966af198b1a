// The "Specification Tool" window driven offscreen as a user drives it: the table typed in and
// compiled, evaluations through "Re-Evaluate" on synthetic data, the verdicts, the timed series
// stopped by a failure, the log, the export, specification files through the menu and by
// dropping, measurement files dropped on the results, the specification library of the Custom
// menu, the optimizer data sets and the annotation settings.
#include "tools/FormSpec.h"

#include "core/ProgramFolder.h"
#include "core/gui/WheelEdit.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/ToolsState.h"
#include "tests/support/FakeSpecHost.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/TestFiles.h"
#include "tools/SpecLibrary.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

using namespace quib;
using namespace quib::test;

namespace {

// 101 points make 100 steps of 100 kHz, so both band edges lie on the grid: index 0 is 10 MHz,
// index 50 the peak at 15 MHz, index 100 is 20 MHz.
constexpr int32_t Points = 101;

// A band-pass transmission on 10..20 MHz: 0 dB at 15 MHz, 6 dB less per MHz on both sides; a
// matched port 1.
void FillSweep() {
    Sweep.NumPoints = Points;
    Sweep.Frequencies.resize(Points);
    // 99 data blocks of one sweep length each stand one after the other. Only the first, the one
    // the s21 lines read, is filled below; the others stay zero, which for s11 means no
    // reflection.
    Sweep.DataSpaces.assign(size_t(99) * Points, TComplex{});
    Sweep.FStart = 10e6;
    Sweep.FStop = 20e6;
    for (int32_t k = 0; k < Points; ++k) {
        const double f = 10e6 + k * 1e5;
        Sweep.Frequencies[size_t(k)] = f;
        // The level in dB becomes a linear magnitude with no phase. At 14.5 MHz the level is -6 *
        // 0.5 = -3 dB, so the value is 10^(-3/20) = 0.708; the limits used in the tests are worked
        // out from this slope.
        Sweep.DataSpaces[size_t(k)] = {std::pow(10, -6 * std::fabs(f - 15e6) / 1e6 / 20), 0};
    }
}

// Every test gets a freshly filled sweep and a new window. The window is built in SetUp, when the
// fake host already exists, and released in TearDown, while the host still does.
class FormSpecTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillSweep();
        Form = std::make_unique<TFormSpec>();
    }
    void TearDown() override { Form.reset(); }

    // Rows count from 1 as in the messages to the user, while the grid counts from 0. Grid column
    // 0 holds the line's letter, so the six cells land in columns 1 to 6: source, word and four
    // numbers.
    void Row(int row, const std::array<const char*, 6>& cells) {
        for (int c = 0; c < 6; ++c) Form->SG->item(row - 1, c + 1)->setText(QString::fromLatin1(cells[size_t(c)]));
    }
    std::string Status() const { return Form->StatusText(); }
    std::string Cell(int row, int col) const {
        const QTableWidgetItem* item = Form->LV->item(row, col);
        return item ? item->text().toStdString() : "<none>";
    }
    // The cell must exist: its item is used without a test for null, so check the row count before
    // calling this.
    bool Red(int row, int col) const { return Form->LV->item(row, col)->foreground().color() == QColor(Qt::red); }
    void Drop(QWidget* onto, const std::vector<std::string>& files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const std::string& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
        mime.setUrls(urls);
        // Both events go to the window itself, so the centre of the target widget is expressed in
        // window coordinates. This position alone says where the files were dropped.
        const QPoint at = onto->mapTo(Form.get(), onto->rect().center());
        // A drop reaches the window its drag entered.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form.get(), &enter);
        QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns after the event was handled, so the mime data on the stack outlives
        // its use. A posted event would outlive it instead.
        QApplication::sendEvent(Form.get(), &event);
    }

    // Declared before Form, so that the host is constructed first and destroyed last.
    TFakeSpecHost Host;
    std::unique_ptr<TFormSpec> Form;
};

TEST_F(FormSpecTest, ACompileErrorKeepsTheLinesBeforeIt) {
    Row(1, {"s21", "inmin", "14", "16", "-1", "1"});
    // Source and word are in capitals on purpose: the compiler accepts either case, and the column
    // heading further down shows the word in small letters.
    Row(2, {"S11", "RZAVG", "14", "16", "0", "100"});
    Row(3, {"s21", "time", "", "", "", ""});  // every number cell is needed, also here
    // This line is correct but stands after the bad one. It is not compiled, which is why two
    // lines are expected and not three.
    Row(4, {"s21", "inmax", "14", "16", "-1", "1"});
    TTestDialogs dialogs;
    // The answer is queued before the page changes, because the message box opens inside that
    // call.
    dialogs.AnswerMessage("Spec error in line 3 !\r\n\r\nGo to \"Specification\" tab and correct marked field.", mrOk,
                          "Error");
    Form->PageControl1->setCurrentWidget(Form->TabEval);  // entering the evaluator compiles an edited table
    ASSERT_EQ(Tools.SpecLines.size(), 2u);
    // Source is the grid row counted from 0, so the second table line carries 1.
    EXPECT_EQ(Tools.SpecLines[1].Source, 1);
    // One column for the running number and one for each compiled line: 1 + 2 = 3.
    ASSERT_EQ(Form->LV->columnCount(), 3);
    EXPECT_EQ(Form->LV->horizontalHeaderItem(1)->text(), "A: inmin");
    EXPECT_EQ(Form->LV->horizontalHeaderItem(2)->text(), "B: rzavg");
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabSpec);
    EXPECT_EQ(Form->SG->currentRow(), 2);
    EXPECT_EQ(Form->SG->currentColumn(), 3);

    // Each bad cell names its column; an empty source ends the table.
    struct Case { std::array<const char*, 6> cells; int32_t column; } cases[] = {
        {{"s33", "inmin", "1", "2", "3", "4"}, 1},
        {{"s21", "inmin ", "1", "2", "3", "4"}, 2},   // no blank around a word
        {{"s21", "x11", "1", "2", "3", "4"}, 2},
        {{"s21", "cust9", "1", "2", "3", "x"}, 6},
        {{"s21", "cust9", "1", "2,5", "3", "4"}, 4},
        {{"gate6", "optim", "1", "2", "3", "4"}, -1},
        {{"mem10", "x10", "1e3", "-2", " 3 ", "4"}, -1},
    };
    for (const auto& c : cases) {
        Row(1, c.cells);
        // The result is the grid column of the first cell that cannot be read, or -1 for a good
        // line. With "2,5" in the second number cell it is 4, since a comma is no decimal point
        // here; " 3 " passes, so blanks are allowed around numbers though not around words.
        EXPECT_EQ(Form->ParseSpecLine(1), c.column) << c.cells[0] << " " << c.cells[1];
    }
}

TEST_F(FormSpecTest, EveryEvaluationAddsARowWithItsVerdicts) {
    Row(1, {"s21", "inmin", "14.5", "15.5", "-1", "1"});
    Row(2, {"s21", "aripp", "14.5", "15.5", "0", "2"});
    // This action compiles the table and empties the results. It comes after each change of a row
    // and before est1, which evaluates the present data once.
    Form->ClearScreen1->trigger();
    Form->est1->trigger();
    ASSERT_EQ(Form->LV->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(0, 1), "    0.0000");
    EXPECT_EQ(Cell(0, 2), "    3.0000");
    // The number cell turns red as soon as one line fails, while each value cell shows the verdict
    // of its own line.
    EXPECT_TRUE(Red(0, 0));
    EXPECT_FALSE(Red(0, 1));
    EXPECT_TRUE(Red(0, 2));
    EXPECT_EQ(Form->LPASS->text(), "FAIL");
    EXPECT_EQ(Status(), "Component 1 failed.");
    EXPECT_EQ(Tools.SpecLegendText, "P     #:          A          B ");
    // The first character is the mark of a passed component: blank here, an asterisk in the
    // passing run below.
    EXPECT_EQ(Tools.SpecResultText, "      1:     0.0000     3.0000 ");
    // Compiling and evaluating together caused a single refresh of the main window.
    EXPECT_EQ(Host.Refreshes, 1);

    Form->est1->trigger();
    EXPECT_EQ(Cell(1, 0), "2");
    // A compile clears the results: the numbers start again.
    Form->ClearScreen1->trigger();
    EXPECT_EQ(Form->LV->rowCount(), 0);
    EXPECT_FALSE(Form->LPASS->isVisible());
    // The limit is a little above 3 because the ripple is computed in floating point from rounded
    // magnitudes and need not come out as exactly 3.
    Row(2, {"s21", "aripp", "14.5", "15.5", "0", "3.001"});
    Form->ClearScreen1->trigger();
    Form->est1->trigger();
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_FALSE(Red(0, 0));
    EXPECT_EQ(Form->LPASS->text(), "PASS");
    EXPECT_EQ(Status(), "Component 1 passed.");
    EXPECT_EQ(Tools.SpecResultText, "*     1:     0.0000     3.0000 ");
}

TEST_F(FormSpecTest, AnEmptyTablePassesEveryMeasurement) {
    Form->ClearScreen1->trigger();
    Form->est1->trigger();
    ASSERT_EQ(Form->LV->rowCount(), 1);
    // With no compiled line only the number column is left. A component passes unless a line
    // fails, so no lines means PASS.
    EXPECT_EQ(Form->LV->columnCount(), 1);
    EXPECT_EQ(Form->LPASS->text(), "PASS");
    EXPECT_EQ(Tools.SpecResultText, "*     1: ");
}

TEST_F(FormSpecTest, AFailureStopsTheTimedSeriesOnlyWhenAsked) {
    Row(1, {"s21", "inmin", "14.5", "15.5", "1", "2"});  // fails
    Form->ClearScreen1->trigger();
    // Without the timed mode "Stop Timer on FAIL" changes nothing.
    Form->StopTimeronFAIL->trigger();
    EXPECT_TRUE(Tools.SpecStopTimer);
    // The line fails with the stop option already on, but there is no series to stop and the
    // button stays a plain push button.
    Form->est1->trigger();
    EXPECT_FALSE(Form->BMeas->isCheckable());

    Form->Timed->trigger();
    EXPECT_TRUE(Tools.SpecTimed);
    // In timed mode the measuring button becomes a switch: pressed means that the series runs.
    // Outside it a click makes a single measurement.
    ASSERT_TRUE(Form->BMeas->isCheckable());
    EXPECT_FALSE(Form->ET->isHidden());
    Form->BMeas->click();
    EXPECT_TRUE(Form->Timer->isActive());
    // While the series runs, the file menu and the table page are locked, so the lines cannot
    // change between two measurements.
    EXPECT_FALSE(Form->File1->isEnabled());
    EXPECT_FALSE(Form->TabSpec->isEnabled());
    // The evaluation is triggered by hand, so the test need not wait for the timer. Its failure
    // releases the button, stops the timer and unlocks the menu again.
    Form->est1->trigger();
    EXPECT_FALSE(Form->BMeas->isChecked());
    EXPECT_FALSE(Form->Timer->isActive());
    EXPECT_TRUE(Form->File1->isEnabled());

    // A passing table keeps the series running.
    Row(1, {"s21", "inmin", "14.5", "15.5", "-1", "1"});
    // The edited row only counts after a compile; without it the series would go on with the
    // failing line.
    Form->ClearScreen1->trigger();
    Form->BMeas->click();
    Form->est1->trigger();
    EXPECT_TRUE(Form->BMeas->isChecked());
    EXPECT_TRUE(Form->Timer->isActive());
    // Switching the timed mode off ends it.
    Form->Timed->trigger();
    EXPECT_FALSE(Form->Timer->isActive());
    EXPECT_FALSE(Form->BMeas->isCheckable());
    EXPECT_TRUE(Form->ET->isHidden());
}

TEST_F(FormSpecTest, TheIntervalFollowsItsFieldAndUnit) {
    Form->ET->setText("0.5");
    // The handler is called directly, so the result does not depend on which signal of the field
    // it is connected to.
    Form->ETChange();
    Form->CTU->setCurrentIndex(1);
    EXPECT_EQ(Tools.SpecTime, 0.5);
    EXPECT_EQ(Tools.SpecTU, 1);
    // Unit 1 counts minutes: 0.5 * 60 000 ms = 30 000 ms. The timer has to take the new period as
    // well, not only the stored setting.
    EXPECT_EQ(Form->RepetitionPeriodMs(), 30000);
    EXPECT_EQ(Form->Timer->interval(), 30000);
    // A text that is no number leaves the interval as it was.
    Form->ET->setText("1e");
    Form->ETChange();
    // "1e" is what the field holds halfway through typing a number such as 1e3, so it must not
    // overwrite the last good value.
    EXPECT_EQ(Tools.SpecTime, 0.5);
}

TEST_F(FormSpecTest, ASingleMeasurementWithoutAnInstrumentSaysSo) {
    Row(1, {"s21", "inmin", "14.5", "15.5", "-1", "1"});
    Form->ClearScreen1->trigger();
    Instrument.USBDeviceOpen = false;
    // The timed mode is off, so this click asks for one measurement. When it cannot be made, the
    // window must be usable again, the flag cleared and no row added.
    Form->BMeas->click();
    EXPECT_EQ(Status(), "Error: Driver or connection problem!");
    EXPECT_TRUE(Form->isEnabled());
    EXPECT_FALSE(Form->MeasuringFlag);
    EXPECT_EQ(Form->LV->rowCount(), 0);
}

TEST_F(FormSpecTest, LoggedMeasurementsGoToOneFilePerSeries) {
    // The slash at the end belongs to the setting: the test joins the folder and the log file's
    // name without adding one.
    const std::string folder = ProgramFolder() + "speclogs/";
    std::filesystem::create_directories(folder);
    Tools.SpecLogPath = folder;
    Form->ETitle->setText("Filter");
    Row(1, {"s21", "inmin", "14.5", "15.5", "-1", "1"});
    Form->ClearScreen1->trigger();
    Form->CLog->click();
    EXPECT_TRUE(Tools.SpecLog);
    Form->est1->trigger();
    // The name is made at the first logged measurement and kept for the series. It contains the
    // title, here "Filter".
    const std::string first = Form->SpecLogFileName;
    EXPECT_EQ(Status(), "Logging to file \"" + first + "\".");
    EXPECT_EQ(first.rfind("SpecLog_Filter_", 0), 0u) << first;
    Form->est1->trigger();
    const std::string log = ReadFileBytes(folder + first);
    // Both measurements stand in the same file, one after the other, in the form of the result
    // line: mark, number and values, ended by a carriage return and line feed.
    EXPECT_NE(log.find("\r\n*     1:     0.0000 \r\n*     2:     0.0000 \r\n"), std::string::npos) << log;

    // After a compile the next measurement starts a new file.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Form->ClearScreen1->trigger();
    Form->est1->trigger();
    // The names must differ although the title is the same; the short pause before the compile is
    // there for this.
    EXPECT_NE(Form->SpecLogFileName, first);
    EXPECT_TRUE(std::filesystem::exists(folder + Form->SpecLogFileName));

    // A missing folder is reported and not created.
    Tools.SpecLogPath = folder + "gone/";
    Form->est1->trigger();
    EXPECT_EQ(Status(), "Error: Logging Directory does not exist!");
    // One row from the measurement after the compile and one from this failed logging attempt: a
    // log error does not lose the result.
    EXPECT_EQ(Form->LV->rowCount(), 2);  // the row is there all the same
}

TEST_F(FormSpecTest, ResultsAreExportedAndAnExistingFileOnlyReplacedWhenConfirmed) {
    // The export follows the decimal separator of the locale. With a comma in the numbers, the
    // semicolon keeps the fields apart.
    Core.LocaleDecimalSeparator = ',';
    Row(1, {"s21", "inmin", "14.5", "15.5", "-1", "1"});
    Form->ClearScreen1->trigger();
    Form->est1->trigger();
    Form->est1->trigger();
    const std::string file = ProgramFolder() + "results.csv";
    {
        TTestDialogs dialogs;
        // The file does not exist yet, so only its name is asked for and no question about
        // overwriting is expected.
        dialogs.AnswerSave(file);
        Form->SaveScreentoFile1->trigger();
    }
    // The first field is the component name, empty for a measurement that did not come from a
    // file.
    EXPECT_EQ(ReadFileBytes(file), ";1;    0,0000\r\n;2;    0,0000\r\n");
    // A third row makes the results differ from the file, so the two cases below can tell a kept
    // file from a replaced one.
    Form->est1->trigger();
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(file).AnswerMessage("File " + file + " already exists!\rOverwrite it?", mrCancel, "Warning");
        Form->SaveScreentoFile1->trigger();
    }
    EXPECT_EQ(ReadFileBytes(file), ";1;    0,0000\r\n;2;    0,0000\r\n");
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(file).AnswerMessage("already exists!", mrOk, "Warning");
        Form->SaveScreentoFile1->trigger();
    }
    EXPECT_EQ(ReadFileBytes(file), ";1;    0,0000\r\n;2;    0,0000\r\n;3;    0,0000\r\n");
}

TEST_F(FormSpecTest, SpecificationFilesThroughTheMenuAndDropped) {
    TFakeSpecFitTool fit;
    // The optim line matters here: it is what makes saving and loading include the model file.
    Row(1, {"s21", "optim", "2", "1", "0", "1"});
    Form->ETitle->setText("Title A");
    Form->OptPages[1].Expression->setText("x1*x2");
    const std::string file = ProgramFolder() + "a.spec";
    {
        TTestDialogs dialogs;
        dialogs.AnswerSave(file);
        Form->SaveSpec1->trigger();
    }
    EXPECT_EQ(Status(), "File \"" + file + "\" saved successfully!");
    // The digit in the key is the index of the optimizer page, so page 1 gives OptEx1.
    EXPECT_NE(ReadFileBytes(file).find("#OptEx1=x1*x2\r\n"), std::string::npos);
    // With an OPTIM line the model goes beside it.
    EXPECT_EQ(fit.ModelsSaved, std::vector<std::string>{ProgramFolder() + "a.mod"});

    // Table and title are emptied first, so that what is found after loading can only come from
    // the file.
    Form->cleartable1->trigger();
    Form->ETitle->clear();
    // The model file is written by hand, so that one lies beside the specification when it is
    // loaded.
    WriteFileBytes(ProgramFolder() + "a.mod", "model");
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(file);
        Form->LoadSpec1->trigger();
    }
    EXPECT_EQ(Form->ETitle->text(), "Title A");
    EXPECT_EQ(Form->SG->item(0, 2)->text(), "optim");
    EXPECT_EQ(fit.ModelsLoaded.back(), ProgramFolder() + "a.mod");
    EXPECT_EQ(Status(), "File \"" + file + "\" loaded successfully!");

    // Dropped on the window (not on the results), a test table is loaded; other files are not.
    WriteFileBytes(ProgramFolder() + "b.spec", "#Title=Title B\r\ns21 inmax 1 2 3 4\r\n");
    Drop(Form->StatusBar1, {ProgramFolder() + "b.txt"});
    EXPECT_EQ(Form->ETitle->text(), "Title A");
    Drop(Form->StatusBar1, {ProgramFolder() + "b.spec"});
    EXPECT_EQ(Form->ETitle->text(), "Title B");
    // The title line is no table line, and the dropped table is compiled at once: one line is
    // ready without a visit to the evaluator.
    EXPECT_EQ(Tools.SpecLines.size(), 1u);
}

TEST_F(FormSpecTest, MeasurementFilesDroppedOnTheResultsAreEvaluatedEach) {
    // Set explicitly because the expected texts and the export below use a point.
    Core.LocaleDecimalSeparator = '.';
    WriteFileBytes(ProgramFolder() + "matched.s1p", "# MHZ S RI R 50\n10 0 0\n15 0 0\n20 0 0\n");
    // A reflection of 0.5 at 50 ohms is 50 * (1 + 0.5) / (1 - 0.5) = 150 ohms, beyond the limit of
    // 60. The matched file has reflection 0 and gives 50 ohms.
    WriteFileBytes(ProgramFolder() + "high.s1p", "# MHZ S RI R 50\n10 0.5 0\n15 0.5 0\n20 0.5 0\n");
    Row(1, {"s11", "rzavg", "10", "20", "40", "60"});
    Form->ClearScreen1->trigger();
    // The results page has to be in front, so that the position of the drop falls on the visible
    // table.
    Form->PageControl1->setCurrentWidget(Form->TabEval);
    Drop(Form->LV->viewport(), {ProgramFolder() + "matched.s1p", ProgramFolder() + "missing.s1p", ProgramFolder() + "high.s1p"});
    // The missing file in the middle gets no row and uses up no number: the file after it becomes
    // number 2.
    ASSERT_EQ(Form->LV->rowCount(), 2);
    EXPECT_EQ(Cell(0, 1), "     50.00");
    EXPECT_EQ(Cell(1, 1), "    150.00");
    EXPECT_TRUE(Red(1, 1));
    const std::vector<TSpecResultRow> rows = Form->ResultRows();
    EXPECT_EQ(rows[0].ComponentName, "matched.s1p");
    EXPECT_EQ(rows[1].ComponentName, "high.s1p");
    EXPECT_EQ(SpecResultsCsv(rows), "matched.s1p;1;     50.00\r\nhigh.s1p;2;    150.00\r\n");
}

TEST_F(FormSpecTest, TheCustomMenuBindsAndReleasesTheLibrary) {
    Row(1, {"s21", "cust0", "15", "0", "-1", "1"});
    Row(2, {"s21", "cust1", "0", "0", "0", "0"});
    // Without a library a custom line reads "n.a." and passes.
    Form->ClearScreen1->trigger();
    // Evaluating without a library must not fail the component, so a table with custom lines still
    // works on its own.
    Form->est1->trigger();
    EXPECT_EQ(Cell(0, 1), "n.a.");
    EXPECT_EQ(Form->LPASS->text(), "PASS");
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(QUIB_EMU_SPEC);
        Form->LoadSpecDLL1->trigger();
    }
    EXPECT_EQ(Status(), std::string(QUIB_EMU_SPEC) + " loaded successfully.");
    EXPECT_EQ(Tools.SpecDLL, QUIB_EMU_SPEC);
    // The library renamed cust0: the column says so.
    EXPECT_EQ(Form->LV->horizontalHeaderItem(1)->text(), "A: gain");
    EXPECT_EQ(Form->LV->horizontalHeaderItem(2)->text(), "B: cust1");
    Form->est1->trigger();
    // The first line asks for 15 MHz, the peak of the curve, where the level is 0 dB.
    EXPECT_EQ(Cell(0, 1), "     0.000");
    // A custom line may show a text instead of a number. This one passes although its limits are
    // both 0.
    EXPECT_EQ(Cell(0, 2), "two");
    EXPECT_EQ(Form->LPASS->text(), "PASS");
    Form->SpecDLLInfo1->trigger();
    EXPECT_EQ(Status(), std::string(QUIB_EMU_SPEC) + " loaded.");

    // A cancelled choice clears the setting and keeps the library.
    {
        TTestDialogs dialogs;
        // An empty file name stands for a cancelled dialog.
        dialogs.AnswerOpen("");
        Form->LoadSpecDLL1->trigger();
    }
    EXPECT_EQ(Tools.SpecDLL, "");
    EXPECT_TRUE(Tools.SpecLibraryLoaded);
    Form->UnloadSpecDLL1->trigger();
    EXPECT_EQ(Status(), "Custom DLL unloaded successfully");
    EXPECT_FALSE(Tools.SpecLibraryLoaded);
    // Unloading also takes back the name that the library gave, so the heading shows the table's
    // own word again.
    EXPECT_EQ(Form->LV->horizontalHeaderItem(1)->text(), "A: cust0");
    Form->SpecDLLInfo1->trigger();
    EXPECT_EQ(Status(), "No custom spec DLL loaded");
    {
        TTestDialogs dialogs;
        dialogs.AnswerOpen(QUIB_EMU_SPEC_NO_PROCESS);
        Form->LoadSpecDLL1->trigger();
    }
    // A library without the functions needed is refused with a message of its own.
    EXPECT_EQ(Status(), std::string(QUIB_EMU_SPEC_NO_PROCESS) + " missing functions.");
}

TEST_F(FormSpecTest, ALibraryNamedBySettingsOutsideThePluginFoldersLoadsOnlyWhenConfirmed) {
    Tools.SpecDLL = QUIB_EMU_SPEC;  // the build's folder is no plug-in folder
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("does not lie in a plug-in folder", mrNo, "Confirmation");
        // The library named in the settings is loaded when the window is shown, so the question
        // has to be answered inside this call.
        Form->show();
    }
    EXPECT_FALSE(Tools.SpecLibraryLoaded);
    EXPECT_EQ(Status(), "Custom Spec DLL not found!");
    // The window must be closed first, since only a new show runs the loading again.
    Form->close();
    {
        TTestDialogs dialogs;
        dialogs.AnswerMessage("does not lie in a plug-in folder", mrYes, "Confirmation");
        Form->show();
    }
    EXPECT_TRUE(Tools.SpecLibraryLoaded);
    EXPECT_EQ(Status(), std::string(QUIB_EMU_SPEC) + " loaded.");
    Form->close();  // closing releases it
    EXPECT_FALSE(Tools.SpecLibraryLoaded);

    // In the program folder it is loaded without a question.
    std::filesystem::copy_file(QUIB_EMU_SPEC, ProgramFolder() + "EmuSpec.so");
    // A bare file name is looked up in the program folder, which is why no answer is queued: no
    // question may come.
    Tools.SpecDLL = "EmuSpec.so";
    Form->show();
    EXPECT_TRUE(Tools.SpecLibraryLoaded);
    // The name supplied by the library shows that its functions were really called and not merely
    // that a flag was set.
    EXPECT_EQ(Tools.CustomEvalNames[0], "gain");
    Form->close();
}

TEST_F(FormSpecTest, OptimLinesRunTheirDataSetAndFittedVariablesAreShownAsAsked) {
    TFakeSpecFitTool fit;
    fit.Set.Names = {"l", "r"};
    // The fake returns these as the fitted values. The second one, 42.125, is what the x2 line
    // must show.
    fit.Set.Values = {1e-8, 42.125};
    fit.Merit = 0.0123;
    TOptimizerPage& set3 = Form->OptPages[3];
    set3.Values[1]->setText("2.5");
    set3.Deltas[1]->setText("0.1");
    set3.Optimize[1]->setChecked(true);
    set3.Expression->setText("z2s(r)");
    set3.Target->setCurrentIndex(2);
    // The first number, 9, arrives as the run's count, and with 7 as the second the run takes the
    // fields of page 3. The merit 0.0123 lies within 0 to 0.02.
    Row(1, {"s21", "optim", "9", "7", "0", "0.02"});
    Row(2, {"s21", "x2", "8", "3", "42", "43"});
    Form->ClearScreen1->trigger();
    Form->est1->trigger();
    // Only the optim line starts a fit. The x2 line reads the second variable of that fit and
    // starts none.
    ASSERT_EQ(fit.RunsMade.size(), 1u);
    EXPECT_EQ(fit.RunsMade[0].Count, 9);
    EXPECT_EQ(fit.RunsMade[0].Values[1], 2.5);
    EXPECT_EQ(fit.RunsMade[0].Steps[1], 0.1);
    EXPECT_TRUE(fit.RunsMade[0].Optimise[1]);
    EXPECT_EQ(fit.RunsMade[0].Expression, "z2s(r)");
    EXPECT_EQ(fit.RunsMade[0].Target, 2);
    EXPECT_EQ(Cell(0, 1), "  1.2E-002");
    EXPECT_EQ(Cell(0, 2), "  42.125");
    EXPECT_EQ(Form->LPASS->text(), "PASS");
    // The run took the fitting tool's names for the page and the log.
    EXPECT_EQ(set3.Names[1]->text(), "x2 = r");
    EXPECT_EQ(Tools.OptVarNames[1], "r");

    // A field without a number keeps every page from being left; the run takes the value before.
    Form->PageControl->setCurrentIndex(3);
    Form->PageControl1->setCurrentWidget(Form->TabOpt);
    set3.Values[1]->setText("1e");
    // Leaving is refused while the field holds "1e": the page stays in front and the status line
    // says why.
    Form->PageControl1->setCurrentWidget(Form->TabComments);
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabOpt);
    EXPECT_EQ(Status(), "Error in input field! Illegal input.");
    Form->est1->trigger();
    // The last readable number, 2.5, is kept beside the field's text, so an evaluation in this
    // state still has a value to start from.
    EXPECT_EQ(fit.RunsMade.back().Values[1], 2.5);
    set3.Values[1]->setText("3");
    Form->PageControl1->setCurrentWidget(Form->TabComments);
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabComments);
}

TEST_F(FormSpecTest, DataSetsLoadFromTheFittingTool) {
    TFakeSpecFitTool fit;
    fit.Set.Names = {"c", "q"};
    fit.Set.Expression = "s2z(x1)";
    fit.Set.Target = 20;
    fit.Set.Values = {2.2e-12, 80};
    fit.Set.Deltas = {1e-13, 5};
    fit.Set.Optimize = {true, false, true};
    TOptimizerPage& set1 = Form->OptPages[1];
    // The aliases alone change only the labels.
    Form->LoadOptimizerAliases(1);
    EXPECT_EQ(set1.Names[0]->text(), "x1 = c");
    // The value keeps the text it had, although the fitting tool offers 2.2e-12.
    EXPECT_EQ(set1.Values[0]->text(), "1");
    Form->LoadOptimizerVariables(1);
    // Values are written with many digits so that little is lost on the way, whereas the step
    // beneath needs only two.
    EXPECT_EQ(set1.Values[0]->text(), " 2.200000000000E-012");
    EXPECT_EQ(set1.Deltas[1]->text(), "5.0E+000");
    EXPECT_TRUE(set1.Optimize[2]->isChecked());
    EXPECT_FALSE(set1.Optimize[1]->isChecked());
    EXPECT_EQ(set1.Expression->text(), "s2z(x1)");
    EXPECT_EQ(set1.Target->currentText(), "|Mem2|");
    // Loading counts as an edit of the table, like typing into it.
    EXPECT_TRUE(Form->TableModified);
}

TEST_F(FormSpecTest, AnnotationSettingsReachTheMainWindow) {
    Form->CShow->click();
    Form->CBShort->setCurrentIndex(2);
    Form->CPF->click();
    Form->MCmt->setPlainText("Batch 7");
    Form->CCmt->click();
    EXPECT_TRUE(Tools.SpecSResult);
    EXPECT_EQ(Tools.SpecSRShort, 2);
    EXPECT_TRUE(Tools.SpecSPF);
    EXPECT_TRUE(Tools.SpecSCmt);
    EXPECT_EQ(Tools.SpecSComment, "Batch 7");
    // Five inputs were made above, each of which has to show in the main window. More refreshes
    // are allowed, fewer are not.
    EXPECT_GE(Host.Refreshes, 5);
    const int refreshes = Host.Refreshes;
    Form->ClearAnnotation();
    EXPECT_FALSE(Tools.SpecSResult || Tools.SpecSPF || Tools.SpecSCmt || Tools.SpecSLegend);
    EXPECT_FALSE(Form->CShow->isChecked());
    // All the settings are switched off together with one refresh, not with one for each check
    // box.
    EXPECT_EQ(Host.Refreshes, refreshes + 1);
    Form->defaultposition1->trigger();
    // The default position reaches the host as a pair of left and top, and is also stored in
    // annotation 7, so the two must agree.
    EXPECT_EQ(Host.Places, (std::vector<std::pair<int32_t, int32_t>>{{30, 170}}));
    EXPECT_EQ(quib::Display.Annotations[7].Left, 30);
    EXPECT_EQ(quib::Display.Annotations[7].Top, 170);
    Form->ShowAnnotationPage();
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabAnno);
}

TEST_F(FormSpecTest, TableLinesAreInsertedDeletedAndCleared) {
    Row(1, {"s21", "inmin", "1", "2", "3", "4"});
    Row(2, {"s11", "inmax", "1", "2", "3", "4"});
    Row(40, {"s22", "value", "1", "2", "3", "4"});
    const auto source = [this](int row) { return Form->SG->item(row - 1, 1)->text().toStdString(); };
    // Filling the rows may have marked the table as edited, so the flag is cleared to see what the
    // actions themselves do.
    Form->TableModified = false;
    Form->insertline1->trigger();  // no row chosen: nothing
    EXPECT_FALSE(Form->TableModified);
    // As the pop-up menu opened on line B would.
    Form->SG->setCurrentCell(1, 1);
    // Two pixels inside the corner, so that the point falls into the cell and not on its border.
    QPoint at(Form->SG->columnViewportPosition(1) + 2, Form->SG->rowViewportPosition(1) + 2);
    emit Form->SG->customContextMenuRequested(at);
    Form->PopupSG->close();
    Form->insertline1->trigger();
    EXPECT_EQ(source(1), "s21");
    EXPECT_EQ(source(2), "");
    EXPECT_EQ(source(3), "s11");
    EXPECT_EQ(source(40), "");  // line 40 dropped out
    EXPECT_TRUE(Form->TableModified);
    // This acts on the same chosen line, the empty one, and so moves "s11" back up.
    Form->deleteline1->trigger();
    EXPECT_EQ(source(2), "s11");
    Form->cleartable1->trigger();
    for (int row = 1; row <= 40; ++row) EXPECT_EQ(source(row), "");
    EXPECT_EQ(Form->SG->item(0, 0)->text(), "A");
    // The letters run from A to Z for rows 0 to 25 and go on with a: row 39 is 39 - 26 = 13
    // letters after a, which is n. Clearing leaves this column alone.
    EXPECT_EQ(Form->SG->item(39, 0)->text(), "n");
}

}  // namespace
