// files/gui/F_OpenIState.cpp
#include "files/gui/F_OpenIState.h"

#include "core/FileUtils.h"
#include "core/ProgramFolder.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "files/InstrumentStates.h"
#include "files/gui/FolderPanel.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/ShellFileOp.h"
#include "state/FilesState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace quib {

namespace fs = std::filesystem;

namespace {

// Lists the instrument states of one folder and lets the user choose, rename, pack, unpack or
// delete them. Folder, the two name filters and the kind box decide what RefreshStateList puts
// into Rows, and ShowRows copies Rows to the tree in order, so a tree row is also an index into
// Rows. A click stores SelectedName, on which the menu commands act; a confirmed name goes through
// ENameKeyPress, which refilters the list or closes the dialog with ChosenFile. FormActivate takes
// the settings from Files at each show and done writes them back. This pointer owns the one
// window.
std::unique_ptr<TF_OpenIState> Window;

constexpr const char* StateFilter = "zipped backup files|*.zis|QUIB backup files|*.bck_qucom";

// The state's files to the trash without asking (they were just packed or renamed), or with the
// question of the delete command.
void TrashFiles(const std::string& folder, const std::vector<std::string>& names, bool ask,
                const std::string& title) {
    TSHFileOp op;
    op.Action = faDelete;
    op.SHOptions = TSHFileOPOptions(ofAllowUndo | ofFilesOnly | ofSimpleProgress) |
                   (ask ? 0u : uint32_t(ofNoConfirmation));
    op.Title = title;
    // The names are appended directly, so the folder must end with its separator.
    for (const std::string& n : names) op.FileList.insert(folder + n);
    op.Execute();
}

}  // namespace

TF_OpenIState* StateManagerWindow() {
    if (!Window) Window = std::make_unique<TF_OpenIState>();
    return Window.get();
}
// Pointers handed out by StateManagerWindow dangle after this; the next call there builds a new
// window.
void DestroyStateManager() {
    Window.reset();
}

TF_OpenIState::TF_OpenIState(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Instrument State Manager"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    AddFolderItems(bar, this, SelectDir1, Home1, [this] { SelectDir1Click(); }, [this] { Home1Click(); });
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    AddViewItems(view, this, List1, Details1, [this] { List1Click(); }, [this] { Details1Click(); });
    Rename1 = bar->addAction(QStringLiteral("&Rename State"), this, [this] { Rename1Click(); });
    ZipFile1 = bar->addAction(QStringLiteral("&Zip State"), this, [this] { ZipFile1Click(); });
    UnzipState1 = bar->addAction(QStringLiteral("Unzip State"), this, [this] { UnzipState1Click(); });
    Delete1 = bar->addAction(QStringLiteral("&Delete State"), this, [this] { Delete1Click(); });

    Splitter = AddFolderAndList(layout, this, PDir, ISView, StateColumnTitles.data(), StateColumnCount);
    ISView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ISView->setContextMenuPolicy(Qt::CustomContextMenu);
    AddNameRow(layout, this, EName, BOpen, BAbort);
    auto* row2 = new QHBoxLayout;
    CFType = new QComboBox(this);
    for (const char* item : StateKindItems) CFType->addItem(AnsiToQString(item));
    CFull = new QCheckBox(QStringLiteral("also load instrument mode, audio and clock settings"), this);
    row2->addWidget(CFType);
    row2->addWidget(CFull);
    layout->addLayout(row2);
    LabelPath = AddPathLabel(layout, this);

    PopupDel = new QMenu(this);
    PopupDel->addAction(QStringLiteral("Rename"), this, [this] { Rename1Click(); });
    PopupDel->addAction(QStringLiteral("Zip"), this, [this] { ZipFile1Click(); });
    PopupDel->addAction(QStringLiteral("Unzip"), this, [this] { UnzipState1Click(); });
    PopupDel->addAction(QStringLiteral("Delete"), this, [this] { Delete1Click(); });
    QMenu* defaults = PopupDel->addMenu(QStringLiteral("Define as default state #"));
    for (int n = 1; n <= 9; ++n)
        DefaultStateItems[size_t(n)] =
            defaults->addAction(QString::number(n), this, [this, n] { I1Click(n); });
    defaults->addSeparator();
    defaults->addAction(QStringLiteral("clear all"), this, [this] { clearall1Click(); });
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    Timer->setInterval(50);

    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(BOpen, &QPushButton::clicked, this, [this] { BOpenClick(); });
    connect(BAbort, &QPushButton::clicked, this, [this] { BAbortClick(); });
    connect(EName, &QLineEdit::returnPressed, this, [this] { ENameKeyPress(); });
    // activated reports the user's choice and not setCurrentIndex, so FormActivate can reset the
    // box without causing an extra refresh.
    connect(CFType, &QComboBox::activated, this, [this] { CFTypeChange(); });
    connect(ISView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ISViewClick(ISView->indexOfTopLevelItem(item)); });
    connect(ISView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ISViewDblClick(ISView->indexOfTopLevelItem(item)); });
    connect(ISView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ISViewMouseDown(at); });
    // itemChanged also fires when the program sets an item's text or flags. Editing is true just
    // while a name is being typed over, which tells a rename from a refill.
    connect(ISView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (Editing && column == 0) ISViewEdited(QStringToAnsi(item->text(0)));
    });
    connect(ISView->header(), &QHeaderView::sectionClicked, this, [this](int c) { ISViewColumnClick(c); });
    connect(PDir, &TFolderPanel::DirectoryChange, this, [this] { DirectoryChange(); });
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });

    ApplyWindowBounds(this, Files.WindowBounds[wtFOS]);
    for (int c = 0; c < StateColumnCount; ++c) ISView->setColumnWidth(c, Files.IStateColWidth[size_t(c)]);
    Details1Click();
    Folder = ExtractFilePath(Files.StateDir).empty() ? ProgramFolder() : ExtractFilePath(Files.StateDir);
    ShowFolder();
    RefreshStateList();
}

TF_OpenIState::~TF_OpenIState() {
    DetachControls(this);
}

// ChosenFile counts only when the result is 1. The title bar's close button ends exec with 0,
// which becomes 3 here. The scripted path does not show the window, so neither FormActivate nor
// done runs and Files.StateDir is set by hand.
int TF_OpenIState::Execute() {
    if (!PromptsScripted()) return exec() == QDialog::Accepted ? 1 : 3;
    TOpenDialog dialog;
    dialog.Title = "Instrument State Manager";
    dialog.Filter = StateFilter;
    dialog.InitialDir = ExtractFilePath(Files.StateDir);
    dialog.FileName = ExtractFileName(Files.StateDir);
    if (!dialog.Execute()) return 3;
    ChosenFile = dialog.FileName;
    Files.StateDir = MakeFileMask(ChosenFile);
    return 1;
}

void TF_OpenIState::ShowFolder() {
    LabelPath->setText(AnsiToQString(Folder));
    PDir->SetFolder(Folder);
}

void TF_OpenIState::ResetFilters() {
    NameFilter = "*";
    ExtFilter = ".*";
}

// Reads the folder anew, narrows, sorts and shows, in that order. Texts[1] has no dot, hence the
// "." put before it: "zis" matches an ExtFilter of ".zis".
void TF_OpenIState::RefreshStateList() {
    Rows = ListStates(Folder, NameFilter, CFType->currentIndex());
    // A typed extension narrows the list to that kind.
    if (ExtFilter != ".*")
        std::erase_if(Rows, [this](const TStateRow& r) { return "." + r.Texts[1] != ExtFilter; });
    // A SortColumn of -1, before the first header click, keeps the order ListStates gave; the
    // stable sort also keeps it among equal rows.
    if (SortColumn >= 0)
        std::stable_sort(Rows.begin(), Rows.end(),
                         [this](const TStateRow& a, const TStateRow& b) { return ISViewCompare(a, b); });
    ShowRows();
}

// Equal rows give false in both directions, as the sort requires. Negating the ascending result
// instead would call each of two equal rows smaller than the other.
bool TF_OpenIState::ISViewCompare(const TStateRow& a, const TStateRow& b) const {
    const int c = CompareStateRows(a, b, SortColumn);
    return Descending ? c > 0 : c < 0;
}

// The entry is selected before the menu opens because the menu's commands act on SelectedName. A
// click on the empty area keeps the earlier selection.
void TF_OpenIState::ISViewMouseDown(const QPoint& at) {
    if (QTreeWidgetItem* item = ISView->itemAt(at)) ISViewClick(ISView->indexOfTopLevelItem(item));
    PopupDel->popup(ISView->viewport()->mapToGlobal(at));
}

void TF_OpenIState::ShowRows() {
    // Filling the tree emits itemChanged for column 0, which would pass for a typed name if
    // Editing were still true.
    const bool editing = Editing;
    Editing = false;
    ISView->clear();
    for (const TStateRow& r : Rows) {
        auto* item = new QTreeWidgetItem(ISView);
        for (int c = 0; c < StateColumnCount; ++c) item->setText(c, AnsiToQString(r.Texts[size_t(c)]));
    }
    Editing = editing;
}

// Returns -1 when the name is not listed, for instance because a filter hides it.
int TF_OpenIState::RowOf(const std::string& fileName) const {
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].FileName == fileName) return int(i);
    return -1;
}

void TF_OpenIState::UpdateDefaultStateCaptions() {
    for (int n = 1; n <= 9; ++n)
        DefaultStateItems[size_t(n)]->setText(QString::number(n) + " " +
                                              AnsiToQString(Files.DefaultStates[size_t(n)]));
}

// The window is kept between uses, so each show starts afresh: folder and check box from Files,
// filters, kind and choice reset. The filters have to be reset before RefreshStateList uses them.
void TF_OpenIState::FormActivate() {
    Folder = ExtractFilePath(Files.StateDir).empty() ? ProgramFolder() : ExtractFilePath(Files.StateDir);
    std::error_code e;
    // The remembered folder may be gone by now; with the error code the test yields false instead
    // of throwing.
    if (!fs::is_directory(Folder, e)) Folder = ProgramFolder();
    ResetFilters();
    CFType->setCurrentIndex(0);
    CFull->setChecked(Files.LoadHardwareSettings);
    ChosenFile.clear();
    SelectedName.clear();
    ShowFolder();
    UpdateDefaultStateCaptions();
    RefreshStateList();
}

void TF_OpenIState::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    KeepOnScreen(this);
    // A negative width means none is stored. QSplitter scales the sizes to the room it has, so the
    // two need not add up to the window's width.
    if (Files.DirTreeWidth >= 0 && PDir->isVisible()) Splitter->setSizes({Files.DirTreeWidth, width()});
    FormActivate();
}

// Accepting, aborting and the close button end here, so bounds, column widths and folder are
// stored even when nothing was chosen.
void TF_OpenIState::done(int result) {
    Files.WindowBounds[wtFOS] = WindowBoundsOf(this);
    for (int c = 0; c < StateColumnCount; ++c) Files.IStateColWidth[size_t(c)] = ISView->columnWidth(c);
    Files.StateDir =
        Folder + "*" + (ChosenFile.empty() ? std::string(StateArchiveExt) : ExtractFileExt(ChosenFile));
    Files.LoadHardwareSettings = CFull->isChecked();
    QDialog::done(result);
}

// QDialog's own handling of Escape would reject with 0 and leave ChosenFile as it is; BAbortClick
// clears it and ends with 3.
void TF_OpenIState::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        BAbortClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_OpenIState::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LabelPath && event->type() == QEvent::MouseButtonRelease) {
        SelectDir1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Enter, the open button and a double click meet here. ChooseStateName sorts the text into a
// filter, an unpacked state or an archive. A path in the text can change Folder, which must be
// stored before done builds StateDir from it.
void TF_OpenIState::ENameKeyPress() {
    const TStateChoice c = ChooseStateName(QStringToAnsi(EName->text()), Folder);
    if (c.Folder != Folder) {
        Folder = c.Folder;
        ShowFolder();
    }
    NameFilter = c.NameFilter;
    ExtFilter = c.ExtFilter;
    switch (c.Kind) {
        case TStateChoice::Filter:
            RefreshStateList();
            break;
        case TStateChoice::OpenUnpacked:
            ChosenFile = c.File;
            done(QDialog::Accepted);
            break;
        case TStateChoice::OpenArchive: {
            // The load unpacks the archive into a folder of its own; one that cannot be
            // unpacked is no choice.
            TUnpackedState check;
            ChosenFile = c.File;
            // A failed unpacking closes the dialog with 3, as Abort does, but ChosenFile stays set
            // and gives done its extension.
            done(check.Unpack(c.File) ? int(QDialog::Accepted) : 3);
            break;
        }
    }
}

void TF_OpenIState::BOpenClick() {
    ENameKeyPress();
}

void TF_OpenIState::BAbortClick() {
    ChosenFile.clear();
    done(3);
}

void TF_OpenIState::CFTypeChange() {
    RefreshStateList();
}

// indexOfTopLevelItem gives -1 for an item it does not find; such a row changes nothing.
void TF_OpenIState::ISViewClick(int row) {
    if (row < 0 || size_t(row) >= Rows.size()) return;
    SelectedName = Rows[size_t(row)].FileName;
    EName->setText(AnsiToQString(SelectedName));
}

// Goes through the name field, so a double click is checked just like a typed name.
void TF_OpenIState::ISViewDblClick(int row) {
    ISViewClick(row);
    if (!SelectedName.empty()) ENameKeyPress();
}

// A second click on the same column reverses it: column 2 sorts ascending, then descending, and a
// click on column 1 starts ascending again.
void TF_OpenIState::ISViewColumnClick(int column) {
    Descending = column == LastSortColumn ? !Descending : false;
    SortColumn = LastSortColumn = column;
    RefreshStateList();
}

void TF_OpenIState::SelectDir1Click() {
    PDir->show();
    // Widens a narrow or collapsed folder tree to 200 and gives the list the rest, but no less
    // than 200: a width of 700 gives 200 and 500, a width of 300 gives 200 and 200.
    if (Splitter->sizes().value(0) < 200) Splitter->setSizes({200, std::max(200, width() - 200)});
    PDir->SetFolder(Folder);
}

void TF_OpenIState::Home1Click() {
    Folder = ProgramFolder();
    ShowFolder();
    // Drops a typed path, which would otherwise still name the folder just left.
    EName->setText(AnsiToQString(ExtractFileName(QStringToAnsi(EName->text()))));
    RefreshStateList();
}

void TF_OpenIState::List1Click() {
    ShowListDetails(ISView, List1, Details1, false);
}

void TF_OpenIState::Details1Click() {
    ShowListDetails(ISView, List1, Details1, true);
}

// The row is looked up by name because sorting and filtering move entries.
void TF_OpenIState::Rename1Click() {
    const int row = RowOf(SelectedName);
    if (row >= 0) ISViewEditing(row);
}

// The row must be valid, as it is not checked here. OldName and OldExt are kept for ISViewEdited,
// since the item's text will then hold the new name.
void TF_OpenIState::ISViewEditing(int row) {
    OldName = GetFileBaseName(Rows[size_t(row)].FileName);
    OldExt = ExtractFileExt(Rows[size_t(row)].FileName);
    QTreeWidgetItem* item = ISView->topLevelItem(row);
    // Changing the flags emits itemChanged as well, so this has to happen before Editing is set;
    // otherwise the rename would end before any typing.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    Editing = true;
    ISView->editItem(item, 0);
}

// An unchanged name ends the edit without touching the disk. Otherwise OldExt decides whether one
// archive or the files of an unpacked state are renamed.
void TF_OpenIState::ISViewEdited(const std::string& newName) {
    Editing = false;
    if (OldName.empty() || newName == OldName) return;
    std::string error;
    if (IsStateArchive(OldExt)) {
        if (RenameStateArchive(Folder, OldName, newName, error))
            EName->setText(AnsiToQString(newName + StateArchiveExt));
    } else if (RenameStateFiles(Folder, OldName, newName, error)) {
        // StateMainTag has no dot of its own, unlike StateArchiveExt above.
        EName->setText(AnsiToQString(newName + "." + StateMainTag));
    }
    if (!error.empty()) MessageBox(error, "Error", MB_OK | MB_ICONERROR);
    OldName.clear();
    // The refresh deletes the tree's items, and this runs inside the signal of the item just
    // edited, so it is left to the timer. After a failed rename it also brings back the name on
    // disk.
    Timer->start();
}

// The filters are reset so that a typed one does not hide the entry under its new name.
void TF_OpenIState::TimerTimer() {
    ResetFilters();
    RefreshStateList();
}

void TF_OpenIState::ZipFile1Click() {
    if (SelectedName.empty() || IsStateArchive(SelectedName)) return;
    std::error_code e;
    if (!fs::exists(Folder + SelectedName, e)) return;
    const std::string name = GetFileBaseName(SelectedName);
    const std::string archive = Folder + name + StateArchiveExt;
    if (fs::exists(archive, e) && MessageBox("File " + archive + " exists.\r\nOk to overwrite?", "Warning",
                                             MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    std::string error;
    // The list is taken before ZipState creates the archive.
    const std::vector<std::string> own = StateOwnFiles(Folder, name, false);
    if (!ZipState(Folder, name, error)) {
        MessageBox(error, "Error", MB_OK | MB_ICONERROR);
        return;
    }
    // Reached only once the archive is written; a failure returns above with the state's files
    // still in place.
    TrashFiles(Folder, own, false, "Zip State");
    SelectedName = name + StateArchiveExt;
    RefreshStateList();
}

// The reverse of ZipFile1Click: it works on an archive only and asks before an existing main file
// is overwritten.
void TF_OpenIState::UnzipState1Click() {
    if (!IsStateArchive(SelectedName)) return;
    std::error_code e;
    const std::string archive = Folder + SelectedName;
    if (!fs::exists(archive, e)) return;
    const std::string main = StateMainFile(archive);
    if (fs::exists(main, e) && MessageBox("State " + main + " already exists.\r\nOk to overwrite?", "Warning",
                                          MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    std::string error;
    if (!UnzipStateArchive(archive, error)) {
        MessageBox(error, "Error", MB_OK | MB_ICONERROR);
        return;
    }
    // This removes the archive for good and does not use the trash, so it must follow a successful
    // unpacking. If the removal fails, the archive simply stays in the list.
    fs::remove(archive, e);
    SelectedName = ExtractFileName(main);
    RefreshStateList();
}

// The name goes on without its extension, so StateOwnFiles collects the files of the state and not
// just the selected one. The selection is cleared even when the user declines the question.
void TF_OpenIState::Delete1Click() {
    if (SelectedName.empty()) return;
    const std::string name = GetFileBaseName(SelectedName);
    TrashFiles(Folder, StateOwnFiles(Folder, name, true), true, "Delete State");
    SelectedName.clear();
    RefreshStateList();
}

// Slots run from 1 to 9 and index 0 stays unused. The full path is stored, so the default does not
// depend on the folder shown later.
void TF_OpenIState::I1Click(int n) {
    std::error_code e;
    if (n < 1 || n > 9 || SelectedName.empty() || !fs::exists(Folder + SelectedName, e)) return;
    Files.DefaultStates[size_t(n)] = Folder + SelectedName;
    UpdateDefaultStateCaptions();
}

void TF_OpenIState::clearall1Click() {
    for (int n = 1; n <= 9; ++n) Files.DefaultStates[size_t(n)].clear();
    UpdateDefaultStateCaptions();
}

// The change comes from the folder panel, so the label is set directly; ShowFolder would hand the
// folder back to the panel.
void TF_OpenIState::DirectoryChange() {
    Folder = PDir->Folder();
    LabelPath->setText(AnsiToQString(Folder));
    ResetFilters();
    EName->setText(QStringLiteral("*.*"));
    RefreshStateList();
}

// Stored at each move, and showEvent applies it the next time the window opens with the tree
// visible.
void TF_OpenIState::SplitterMoved() {
    Files.DirTreeWidth = Splitter->sizes().value(0);
}

}  // namespace quib
