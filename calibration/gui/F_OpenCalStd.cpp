// calibration/gui/F_OpenCalStd.cpp
#include "calibration/gui/F_OpenCalStd.h"

#include "calibration/CalKitFile.h"
#include "calibration/gui/FCalImag.h"
#include "calibration/gui/FormCalSettings.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "core/gui/EditEvents.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/ShellFileOp.h"
#include "state/CalibrationState.h"
#include "state/FilesState.h"

#include <QAction>
#include <QFile>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quib {

namespace {

QString Native(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string FromNative(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Presses and double clicks on the picture and the path label.
class TClickFilter : public QObject {
public:
    TClickFilter(QObject* parent, std::function<void()> click, std::function<void()> doubleClick)
        : QObject(parent), Click(std::move(click)), DoubleClick(std::move(doubleClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && Click) Click();
        if (event->type() == QEvent::MouseButtonDblClick && DoubleClick) DoubleClick();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> Click, DoubleClick;
};

}  // namespace

TF_OpenCalStd::TF_OpenCalStd(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Open Calibration Kit File");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QMenuBar* menu = new QMenuBar(this);
    SelectDir1 = menu->addAction("&Browse Path");
    Home1 = menu->addAction("&Home");
    Home1->setToolTip("go to QUIB installation folder");
    QMenu* view = menu->addMenu("&View");
    List1 = view->addAction("&List");
    Details1 = view->addAction("&Details");
    List1->setCheckable(true);
    Details1->setCheckable(true);
    Details1->setChecked(true);
    DeleteFile1 = menu->addAction("&Delete File");
    DeleteFile1->setEnabled(false);  // deleting is the list's right-click "Delete"
    MZentrim = menu->addAction("Download from Zentrim");
    MZentrim->setVisible(false);

    PDir = new QWidget;
    QVBoxLayout* dirLayout = new QVBoxLayout(PDir);
    dirLayout->setContentsMargins(0, 0, 0, 0);
    DirectoryModel = new QFileSystemModel(this);
    DirectoryModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    DirectoryModel->setRootPath("/");
    Directory = new QTreeView;
    Directory->setModel(DirectoryModel);
    for (int c = 1; c < DirectoryModel->columnCount(); ++c) Directory->hideColumn(c);
    Directory->setHeaderHidden(true);
    dirLayout->addWidget(Directory);

    ListView1 = new QTreeWidget;
    ListView1->setColumnCount(5);
    ListView1->setHeaderLabels({"Name", "Extension", "Date", "Model", "Comment"});
    ListView1->setRootIsDecorated(false);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(true);
    PopupDel = new QMenu(this);
    connect(PopupDel->addAction("Delete"), &QAction::triggered, this, [this] { Delete1Click(); });

    Splitter = new QSplitter;
    Splitter->addWidget(PDir);
    Splitter->addWidget(ListView1);
    Splitter->setStretchFactor(1, 1);

    Image = new QLabel;
    Image->setToolTip("double-click to enlarge");
    Image->setMinimumSize(160, 80);
    Image->setAlignment(Qt::AlignCenter);
    LabelPath = new QLabel;
    LabelPath->setToolTip("click to change");
    LabelPath->setStyleSheet("color: blue; font-weight: bold");
    EName = new QLineEdit;
    BOpen = new QPushButton("Open");
    BAbort = new QPushButton("Abort");

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(Splitter, 1);
    QHBoxLayout* bottom = new QHBoxLayout;
    QVBoxLayout* nameColumn = new QVBoxLayout;
    QHBoxLayout* buttons = new QHBoxLayout;
    buttons->addWidget(EName, 1);
    buttons->addWidget(BOpen);
    buttons->addSpacing(20);
    buttons->addWidget(BAbort);
    nameColumn->addLayout(buttons);
    nameColumn->addWidget(LabelPath);
    bottom->addLayout(nameColumn, 1);
    bottom->addWidget(Image);
    layout->addLayout(bottom);

    connect(SelectDir1, &QAction::triggered, this, [this] { SelectDir1Click(); });
    connect(Home1, &QAction::triggered, this, [this] { Home1Click(); });
    connect(List1, &QAction::triggered, this, [this] { List1Click(); });
    connect(Details1, &QAction::triggered, this, [this] { Details1Click(); });
    connect(MZentrim, &QAction::triggered, this, [this] { MZentrimClick(); });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1Click(); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
    connect(ListView1, &QTreeWidget::itemPressed, this, [this] { ListView1MouseDown(false, {}); });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ListView1MouseDown(true, ListView1->viewport()->mapToGlobal(p)); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1ColumnClick(c); });
    connect(Directory->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { DirectoryChange(); });
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });
    connect(EName, &QLineEdit::textChanged, this, [this] { ENameChange(); });
    SetOnKeyPress(EName, [this](char& key) { ENameKeyPress(key); });
    connect(BOpen, &QPushButton::clicked, this, [this] { BOpenClick(); });
    connect(BAbort, &QPushButton::clicked, this, [this] { BAbortClick(); });
    Image->installEventFilter(new TClickFilter(Image, nullptr, [this] { ImageDblClick(); }));
    LabelPath->installEventFilter(new TClickFilter(LabelPath, [this] { SelectDir1Click(); }, nullptr));

    // FormCreate.
    ApplyWindowBounds(this, Files.WindowBounds[wtFOS]);
    Folder = WithSlash(Calibration.CalStdDir.empty() || !FolderExists(Calibration.CalStdDir) ? ProgramFolder()
                                                                                              : Calibration.CalStdDir);
    LabelPath->setText(Native(Folder));
    EName->setText(AnsiToQString(Mask));
    for (int c = 0; c < 5; ++c)
        if (Calibration.CalStdColWidth[size_t(c)] > 0) ListView1->setColumnWidth(c, Calibration.CalStdColWidth[size_t(c)]);
    PDir->hide();
    RefreshList();
    F_OpenCalStd = this;
}

TF_OpenCalStd::~TF_OpenCalStd() {
    if (F_OpenCalStd == this) F_OpenCalStd = nullptr;
}

std::string TF_OpenCalStd::Choose() {
    ResultFile.clear();
    if (PromptsScripted()) {
        TOpenDialog dialog;
        dialog.Title = windowTitle().toStdString();
        dialog.Filter = KitFileFilter;
        dialog.DefaultExt = KitFileExtension;
        dialog.InitialDir = Folder;
        if (!dialog.Execute() || dialog.FileName.empty()) return {};
        Folder = WithSlash(ExtractFilePath(dialog.FileName));
        FormClose();
        return dialog.FileName;
    }
    if (exec() != QDialog::Accepted) return {};
    return ResultFile;
}

void TF_OpenCalStd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_OpenCalStd::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TF_OpenCalStd::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TF_OpenCalStd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        BAbortClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_OpenCalStd::FormShow() {
    MZentrim->setVisible(MountCalibrator());
    KeepOnScreen(this);
    Image->clear();
    PictureFile.clear();
    if (Calibration.CalKitDirTreeWidth >= 0) Splitter->setSizes({Calibration.CalKitDirTreeWidth, width()});
}

void TF_OpenCalStd::FormActivate() {
    MZentrim->setVisible(MountCalibrator());
    ShowFolder();
    RefreshList();
}

void TF_OpenCalStd::FormClose() {
    Files.WindowBounds[wtFOS] = WindowBoundsOf(this);
    for (int c = 0; c < 5; ++c) Calibration.CalStdColWidth[size_t(c)] = ListView1->columnWidth(c);
    Calibration.CalStdDir = Folder;
}

void TF_OpenCalStd::ShowFolder() {
    const QModelIndex index = DirectoryModel->index(Native(Folder));
    if (index.isValid()) {
        Directory->setCurrentIndex(index);
        Directory->scrollTo(index);
    }
    LabelPath->setText(Native(Folder));
}

void TF_OpenCalStd::RefreshList() {
    Entries = ListKitFiles(Folder, Mask);
    SortList();
}

void TF_OpenCalStd::SortList() {
    if (LastSortColumn >= 0) {
        std::stable_sort(Entries.begin(), Entries.end(), [this](const TKitFileEntry& a, const TKitFileEntry& b) {
            const int c = CompareKitEntries(a, b, SortColumn);
            return SortDescending ? c > 0 : c < 0;
        });
    }
    ListView1->clear();
    for (const TKitFileEntry& e : Entries) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, AnsiToQString(e.Name));
        item->setText(1, AnsiToQString(e.Extension));
        item->setText(2, AnsiToQString(e.DateText));
        item->setText(3, AnsiToQString(e.Model));
        item->setText(4, AnsiToQString(e.Comment));
    }
}

void TF_OpenCalStd::ListView1ColumnClick(int column) {
    // The same column again turns the order round; another column sorts upwards.
    SortDescending = column == LastSortColumn ? !SortDescending : false;
    SortColumn = column;
    LastSortColumn = column;
    ListView1->header()->setSortIndicator(column, SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    SortList();
}

void TF_OpenCalStd::ListView1MouseDown(bool rightButton, QPoint global) {
    QTreeWidgetItem* item = ListView1->currentItem();
    SelectedName = item ? QStringToAnsi(item->text(0)) + "." + QStringToAnsi(item->text(1)) : std::string();
    if (rightButton && item) PopupDel->popup(global);
}

void TF_OpenCalStd::ListView1Click() {
    ListView1MouseDown(false, {});
    if (SelectedName.empty()) return;
    SelectedPath = Folder + SelectedName;
    EName->setText(AnsiToQString(SelectedName));
}

void TF_OpenCalStd::ListView1DblClick() {
    ListView1Click();
    char enter = '\r';
    ENameKeyPress(enter);
}

void TF_OpenCalStd::ENameChange() {
    const std::string picture = ReplaceFileExt(Folder + QStringToAnsi(EName->text()), "jpg");
    QPixmap pixmap;
    if (CheckFileExists(picture) && pixmap.load(Native(picture))) {
        PictureFile = picture;
        Image->setPixmap(pixmap.scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        PictureFile.clear();
        Image->clear();
    }
}

void TF_OpenCalStd::ENameKeyPress(char& key) {
    if (key != '\r') return;
    key = 0;
    const TTypedKitName typed = InterpretTypedKitName(QStringToAnsi(EName->text()), Folder);
    if (typed.Folder != Folder) {
        Folder = typed.Folder;
        ShowFolder();
    }
    if (typed.Name.empty()) return;
    EName->setText(AnsiToQString(typed.Name));
    if (typed.Open) {
        ResultFile = Folder + typed.Name;
        FormClose();
        accept();
        return;
    }
    Mask = typed.Mask;
    RefreshList();
}

void TF_OpenCalStd::BOpenClick() {
    char enter = '\r';
    ENameKeyPress(enter);
}

void TF_OpenCalStd::BAbortClick() {
    FormClose();
    reject();
}

void TF_OpenCalStd::Delete1Click() {
    if (SelectedName.empty()) return;
    // Into the desktop's trash, from where the user can take it back. A file that stays is said
    // to have stayed, not left looking deleted until the list is read again.
    if (!MoveToTrash(Folder + SelectedName))
        MessageDlg("The file " + Folder + SelectedName + " could not be moved to the trash.", mtError, {mbOK});
    RefreshList();
}

void TF_OpenCalStd::Home1Click() {
    Folder = ProgramFolder();
    ShowFolder();
    const std::string name = QStringToAnsi(EName->text());
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) EName->setText(AnsiToQString(name.substr(slash + 1)));
    RefreshList();
}

void TF_OpenCalStd::SelectDir1Click() {
    PDir->show();
    QList<int> sizes = Splitter->sizes();
    if (!sizes.isEmpty() && sizes[0] < 200) Splitter->setSizes({200, std::max(width() - 200, 100)});
    ShowFolder();
    RefreshList();
}

void TF_OpenCalStd::DirectoryChange() {
    const QString path = DirectoryModel->filePath(Directory->currentIndex());
    if (path.isEmpty()) return;
    const std::string folder = WithSlash(FromNative(path));
    if (folder == Folder) return;
    Folder = folder;
    LabelPath->setText(path);
    Mask = "*.ckf";
    EName->setText("*.*");
    RefreshList();
}

void TF_OpenCalStd::SplitterMoved() {
    const QList<int> sizes = Splitter->sizes();
    if (!sizes.isEmpty()) Calibration.CalKitDirTreeWidth = sizes[0];
}

void TF_OpenCalStd::List1Click() {
    List1->setChecked(true);
    Details1->setChecked(false);
    for (int c = 1; c < 5; ++c) ListView1->hideColumn(c);
    ListView1->setHeaderHidden(true);
}

void TF_OpenCalStd::Details1Click() {
    List1->setChecked(false);
    Details1->setChecked(true);
    for (int c = 1; c < 5; ++c) ListView1->showColumn(c);
    ListView1->setHeaderHidden(false);
}

void TF_OpenCalStd::MZentrimClick() {
    if (!MountCalibrator()) return;
    if (FormCalSettings) {
        FormCalSettings->LoadZentrimModel();
        FormCalSettings->RefreshLayout();
    }
    FormClose();
    reject();
}

void TF_OpenCalStd::ImageDblClick() {
    if (PictureFile.empty() || !FCalImag) return;
    FCalImag->PictureFile = PictureFile;
    FCalImag->Execute();
}

}  // namespace quib
