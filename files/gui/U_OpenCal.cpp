// files/gui/U_OpenCal.cpp
#include "files/gui/U_OpenCal.h"

#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "files/gui/FolderPanel.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/AppState.h"
#include "state/CoreState.h"
#include "state/FilesState.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace quib {

namespace {

// Lets the user pick a calibration file in a modal dialog. Folder, Mask, ModeFilter and the sort
// state decide what FillList reads into Rows, and ShowRows copies Rows to the tree in the same
// order, so a tree row number is also an index into Rows. Clicking an entry puts its name into
// EName, and ENameEnter passes that text to ChooseCalName, which decides between a completion, a
// new mask and opening. The dialog outlives each showing, so FormActivate takes the folder from
// Files again, and done writes folder, bounds and column widths back.
std::unique_ptr<TF_OpenCal> Window;

// Press events of the list, with their button.
class TListPresses final : public QObject {
public:
    // The dialog is the QObject parent, so it deletes the filter and no other owner is needed.
    explicit TListPresses(TF_OpenCal& w) : QObject(&w), W(w) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The filter sits on the viewport, so the mouse position is already in the coordinates
        // indexAt expects.
        const QModelIndex at = W.ListView1->indexAt(mouse->position().toPoint());
        // The row is recorded before the menu opens, because the menu's Delete works on
        // ClickedName.
        W.ListView1MouseDown(at.isValid() ? at.row() : -1, mouse->button() == Qt::LeftButton);
        if (mouse->button() != Qt::LeftButton) {
            W.PopupDel->popup(mouse->globalPosition().toPoint());
            // Swallowing the press keeps the tree from handling it as well; left presses go on to
            // the tree, which makes its click signals from them.
            return true;
        }
        return false;
    }

private:
    TF_OpenCal& W;
};

}  // namespace

// The pointer holds until DestroyCalFileBrowser; a call after that builds a new dialog from the
// stored settings.
TF_OpenCal* CalFileBrowserWindow() {
    if (!Window) Window = std::make_unique<TF_OpenCal>();
    return Window.get();
}
void DestroyCalFileBrowser() {
    Window.reset();
}

// Controls first, then connections, then state: SetMask, Details1Click and FillList use the
// actions and the list, so they must come after these exist.
TF_OpenCal::TF_OpenCal(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Open Calibration File"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    AddFolderItems(bar, this, SelectDir1, Home1, [this] { SelectDir1Click(); }, [this] { Home1Click(); });
    QMenu* extension = bar->addMenu(QStringLiteral("&Extension"));
    cal1 = extension->addAction(QStringLiteral("*.cal"), this, [this] { calClick(); });
    bak1 = extension->addAction(QStringLiteral("*.bak"), this, [this] { bakClick(); });
    all1 = extension->addAction(QStringLiteral("*.*"), this, [this] { allClick(); });
    for (QAction* item : {cal1, bak1, all1}) item->setCheckable(true);
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    AddViewItems(view, this, List1, Details1, [this] { List1Click(); }, [this] { Details1Click(); });
    DefaultColumnWidths1 =
        view->addAction(QStringLiteral("Reset Column Widths"), this, [this] { DefaultColumnWidths1Click(); });
    IMode1 =
        view->addAction(QStringLiteral("&Filter = current instrument mode"), this, [this] { IModeClick(); });
    IMode1->setCheckable(true);
    Delete1 = bar->addAction(QStringLiteral("&Delete File"), this, [this] { Delete1Click(); });

    Splitter = AddFolderAndList(layout, this, PDir, ListView1, CalColumnTitles.data(), CalColumnCount);
    ListView1->header()->setSortIndicatorShown(false);
    // Mouse presses in an item view arrive at its viewport, so a filter on the tree itself would
    // miss them.
    ListView1->viewport()->installEventFilter(new TListPresses(*this));
    LabelLast = new QLabel(this);
    layout->addWidget(LabelLast);
    AddNameRow(layout, this, EName, BOpen, BAbort);
    LabelPath = AddPathLabel(layout, this);
    QFont bold = LabelPath->font();
    bold.setBold(true);
    LabelPath->setFont(bold);
    LabelPath->setStyleSheet(QStringLiteral("color: blue;"));
    PopupDel = new QMenu(this);
    PopupDel->addAction(QStringLiteral("Delete"), this, [this] { Delete1Click(); });

    connect(BOpen, &QPushButton::clicked, this, [this] { BOpenClick(); });
    connect(BAbort, &QPushButton::clicked, this, [this] { BAbortClick(); });
    connect(EName, &QLineEdit::returnPressed, this, [this] { ENameEnter(); });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1Click(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { ListView1ColumnClick(c); });
    connect(PDir, &TFolderPanel::DirectoryChange, this, [this] { DirectoryChange(); });
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });

    ApplyWindowBounds(this, Files.WindowBounds[wtFOC]);
    Folder = Files.CalDir.empty() ? ProgramFolder() : WithFolderSeparator(ExtractFilePath(Files.CalDir));
    SetMask("*.cal");
    Details1Click();
    for (int c = 0; c < CalColumnCount; ++c) ListView1->setColumnWidth(c, Files.CalColWidth[size_t(c)]);
    ShowFolder();
    FillList();
}

TF_OpenCal::~TF_OpenCal() {
    DetachControls(this);
}

void TF_OpenCal::ShowFolder() {
    LabelPath->setText(AnsiToQString(Folder));
    PDir->SetFolder(Folder);
}

// Keeps at most eight characters and ticks the menu entry that equals the mask. A typed mask such
// as "a*.cal" matches none of the three, so all of them end up unticked.
void TF_OpenCal::SetMask(const std::string& mask) {
    Mask = mask.substr(0, 8);
    cal1->setChecked(Mask == "*.cal");
    bak1->setChecked(Mask == "*.bak");
    all1->setChecked(Mask == "*.*");
}

// Lists the folder anew on each call, so changes on disk show up. SortColumn is -1 until a header
// is clicked, which keeps the order ListCalFiles gave; after that the stable sort keeps that order
// among rows that compare equal.
void TF_OpenCal::FillList() {
    Rows = ListCalFiles(Folder, Mask, ModeFilter, App.InstrumentType, App.OperationMode, Core.cUnit);
    if (SortColumn >= 0)
        std::stable_sort(Rows.begin(), Rows.end(), [this](const TCalFileRow& a, const TCalFileRow& b) {
            return ListView1Compare(a, b);
        });
    ShowRows();
}

// Equal rows must give false in both directions, as std::stable_sort needs a strict order. That is
// why descending tests c > 0 and does not negate the ascending result.
bool TF_OpenCal::ListView1Compare(const TCalFileRow& a, const TCalFileRow& b) const {
    const int c = CompareCalRows(a, b, SortColumn);
    return Descending ? c > 0 : c < 0;
}

// Adds exactly one item per entry of Rows, which keeps row numbers and indexes equal. Clearing
// also drops the tree's current item, while ClickedName stays.
void TF_OpenCal::ShowRows() {
    ListView1->clear();
    for (const TCalFileRow& r : Rows) {
        auto* item = new QTreeWidgetItem(ListView1);
        for (int c = 0; c < CalColumnCount; ++c) item->setText(c, AnsiToQString(r.Texts[size_t(c)]));
    }
}

// The comparison is exact, so upper and lower case count as different.
int TF_OpenCal::RowOf(const std::string& name) const {
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].FileName == name) return int(i);
    return -1;
}

void TF_OpenCal::FormActivate() {
    Folder = Files.CalDir.empty() ? ProgramFolder() : WithFolderSeparator(ExtractFilePath(Files.CalDir));
    // The stored folder may have been removed or renamed since the last use.
    if (!std::filesystem::is_directory(Folder)) Folder = ProgramFolder();
    ShowFolder();
    LabelLast->setText(Files.LastCalName.empty() ? QString()
                                                 : AnsiToQString("Last loaded:  " + Files.LastCalName +
                                                                 "    Comment:  " + Files.LastCalComment));
    // An aborted dialog must not leave the file of an earlier showing behind.
    ChosenFile.clear();
    FillList();
}

void TF_OpenCal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    KeepOnScreen(this);
    // A negative stored width means the splitter keeps its present division.
    if (Files.CalDirTreeWidth >= 0 && PDir->isVisible()) Splitter->setSizes({Files.CalDirTreeWidth, width()});
    PDir->update1Click();
    FormActivate();
}

// Bounds and widths are read before QDialog::done hides the window. The folder is kept after an
// abort too, since BAbortClick also ends here.
void TF_OpenCal::done(int result) {
    Files.WindowBounds[wtFOC] = WindowBoundsOf(this);
    for (int c = 0; c < CalColumnCount; ++c) Files.CalColWidth[size_t(c)] = ListView1->columnWidth(c);
    Files.CalDir = Folder;
    QDialog::done(result);
}

void TF_OpenCal::keyPressEvent(QKeyEvent* event) {
    // QDialog would end with 0 on Escape; this way the result is 3, as for the Abort button.
    if (event->key() == Qt::Key_Escape) {
        BAbortClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TF_OpenCal::Execute() {
    // Every result other than Accepted becomes 3, including the 0 that closing by the title bar
    // gives.
    if (!PromptsScripted()) return exec() == QDialog::Accepted ? 1 : 3;
    TOpenDialog dialog;
    dialog.Title = "Open Calibration File";
    dialog.Filter = "Calibration files (*.cal)|*.cal|Backup files (*.bak)|*.bak|All files|*.*";
    dialog.DefaultExt = "cal";
    dialog.InitialDir = Files.CalDir;
    if (!dialog.Execute()) return 3;
    ChosenFile = dialog.FileName;
    Files.CalDir = ExtractFilePath(ChosenFile);
    return 1;
}

// Makes the path label act like a button for choosing the folder.
bool TF_OpenCal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LabelPath && event->type() == QEvent::MouseButtonRelease) {
        SelectDir1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_OpenCal::BOpenClick() {
    ENameEnter();
}

void TF_OpenCal::BAbortClick() {
    done(3);
}

void TF_OpenCal::ENameEnter() {
    const TCalNameChoice choice = ChooseCalName(QStringToAnsi(EName->text()), Folder, Mask);
    // The folder is taken over before the switch, so a completion or a new mask lists the right
    // folder and done stores it.
    if (choice.Folder != Folder) {
        Folder = choice.Folder;
        ShowFolder();
    }
    switch (choice.Kind) {
        case TCalNameChoice::Nothing:
            break;
        case TCalNameChoice::Complete:
            EName->setText(AnsiToQString(choice.Name));
            FillList();
            break;
        case TCalNameChoice::Open:
            // Must be set before done, because the caller reads ChosenFile as soon as the modal
            // loop returns.
            ChosenFile = choice.Name;
            done(QDialog::Accepted);
            break;
        case TCalNameChoice::NewMask:
            SetMask(choice.Name);
            FillList();
            break;
    }
}

void TF_OpenCal::ListView1MouseDown(int row, bool) {
    // A press below the last entry comes in as -1 and leaves ClickedName unchanged.
    if (row < 0 || size_t(row) >= Rows.size()) return;
    ClickedName = Rows[size_t(row)].FileName;
}

// Takes the name from the current item again, and falls back on the last press when there is none.
// Folder ends with a separator, so joining it to the name gives a full path.
void TF_OpenCal::ListView1Click() {
    if (ListView1->currentItem())
        ListView1MouseDown(ListView1->indexOfTopLevelItem(ListView1->currentItem()), true);
    if (ClickedName.empty()) return;
    SelectedName = Folder + ClickedName;
    EName->setText(AnsiToQString(ClickedName));
}

// The first call fills EName, which the second then reads as if the user had typed the name and
// pressed Enter.
void TF_OpenCal::ListView1DblClick() {
    ListView1Click();
    ENameEnter();
}

void TF_OpenCal::ListView1ColumnClick(int column) {
    // Compares with the old SortColumn, so it must run before the next line. Clicking columns 2,
    // 2, 4 gives ascending, descending, ascending.
    Descending = column == SortColumn ? !Descending : false;
    SortColumn = column;
    FillList();
}

void TF_OpenCal::Delete1Click() {
    if (ClickedName.empty()) return;
    std::error_code error;
    // With an error code the call does not throw; the new listing then shows what is really on
    // disk.
    std::filesystem::remove(Folder + ClickedName, error);
    // Another Delete does nothing until an entry is pressed again.
    ClickedName.clear();
    FillList();
}

void TF_OpenCal::calClick() {
    SetMask("*.cal");
    EName->setText(QStringLiteral("*.cal"));
    FillList();
}

void TF_OpenCal::bakClick() {
    SetMask("*.bak");
    EName->setText(QStringLiteral("*.bak"));
    FillList();
}

void TF_OpenCal::allClick() {
    SetMask("*.*");
    EName->setText(QStringLiteral("*.*"));
    FillList();
}

void TF_OpenCal::IModeClick() {
    ModeFilter = !ModeFilter;
    // ModeFilter is the master value, and the check mark is set from it.
    IMode1->setChecked(ModeFilter);
    FillList();
}

void TF_OpenCal::Details1Click() {
    ShowListDetails(ListView1, List1, Details1, true);
}

void TF_OpenCal::List1Click() {
    ShowListDetails(ListView1, List1, Details1, false);
}

void TF_OpenCal::DefaultColumnWidths1Click() {
    for (int c = 0; c < CalColumnCount; ++c) {
        Files.CalColWidth[size_t(c)] = DefaultCalColumnWidths[size_t(c)];
        ListView1->setColumnWidth(c, DefaultCalColumnWidths[size_t(c)]);
    }
}

void TF_OpenCal::SelectDir1Click() {
    PDir->show();
    const QList<int> sizes = Splitter->sizes();
    // Gives the tree at least 200 pixels: a 700 wide dialog is split 200 and 500, a 350 wide one
    // asks for 200 and 200.
    if (sizes.value(0) < 200) Splitter->setSizes({200, std::max(200, width() - 200)});
    PDir->SetFolder(Folder);
    // Read back from the panel, so list and label follow the folder the panel really shows.
    Folder = PDir->Folder();
    ShowFolder();
    FillList();
}

void TF_OpenCal::Home1Click() {
    Folder = ProgramFolder();
    ShowFolder();
    // Drops any path from the typed name, which would otherwise still point away from the program
    // folder.
    EName->setText(AnsiToQString(ExtractFileName(QStringToAnsi(EName->text()))));
    FillList();
}

void TF_OpenCal::DirectoryChange() {
    Folder = PDir->Folder();
    // Sets the label directly, since ShowFolder would send the folder back to the panel that just
    // reported it.
    LabelPath->setText(AnsiToQString(Folder));
    EName->setText(QStringLiteral("*.*"));
    FillList();
}

void TF_OpenCal::SplitterMoved() {
    // Stored at once, because done does not save the tree width.
    Files.CalDirTreeWidth = Splitter->sizes().value(0);
}

}  // namespace quib
