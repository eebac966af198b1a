// files/gui/FolderPanel.cpp
#include "files/gui/FolderPanel.h"

#include "platform/AnsiText.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quib {

namespace {

// The panel's own folders always end in a separator, even the empty one (the root).
std::string WithSeparator(std::string folder) {
    // The emptiness test comes first because back() on an empty string is undefined. "" becomes
    // "/", "/home" becomes "/home/", and "/home/" stays as it is.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

// The empty name is left alone on purpose: a separator added to it would turn "no folder" into the
// root.
std::string WithFolderSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The new actions are handed back through browse and home. Passing owner as the context object
// ends the connections when owner is destroyed, so the callbacks cannot run after it.
void AddFolderItems(QMenuBar* bar, QObject* owner, QAction*& browse, QAction*& home,
                    const std::function<void()>& onBrowse, const std::function<void()>& onHome) {
    browse = bar->addAction(QStringLiteral("&Browse Path"), owner, onBrowse);
    home = bar->addAction(QStringLiteral("&Home"), owner, onHome);
    home->setToolTip(QStringLiteral("go to QUIB installation folder"));
}

// The two actions are not in an action group, so a click toggles only the one clicked.
// ShowListDetails has to set both checks to keep exactly one of them on.
void AddViewItems(QMenu* view, QObject* owner, QAction*& list, QAction*& details,
                  const std::function<void()>& onList, const std::function<void()>& onDetails) {
    list = view->addAction(QStringLiteral("&List"), owner, onList);
    details = view->addAction(QStringLiteral("&Details"), owner, onDetails);
    list->setCheckable(true);
    details->setCheckable(true);
}

void ShowListDetails(QTreeWidget* view, QAction* list, QAction* details, bool showDetails) {
    details->setChecked(showDetails);
    list->setChecked(!showDetails);
    view->setHeaderHidden(!showDetails);
    // Starts at 1 so that the first column stays visible in both modes. With four columns, "List"
    // hides columns 1, 2 and 3.
    for (int c = 1; c < view->columnCount(); ++c) view->setColumnHidden(c, !showDetails);
}

// Being created with the splitter as parent also places a widget in it, so the order counts: panel
// becomes index 0 and view index 1. titles must hold at least count entries.
QSplitter* AddFolderAndList(QVBoxLayout* layout, QWidget* owner, TFolderPanel*& panel, QTreeWidget*& view,
                            const char* const* titles, int count) {
    auto* splitter = new QSplitter(owner);
    panel = new TFolderPanel(splitter);
    view = new QTreeWidget(splitter);
    view->setRootIsDecorated(false);
    view->setColumnCount(count);
    QStringList labels;
    for (int c = 0; c < count; ++c) labels << QString::fromLatin1(titles[c]);
    view->setHeaderLabels(labels);
    // Makes the titles report clicks. No sorting is switched on here, so reacting to those clicks
    // is left to the caller.
    view->header()->setSectionsClickable(true);
    // Index 1 is the list, which takes the extra width when the window grows while the folder
    // panel keeps its own.
    splitter->setStretchFactor(1, 1);
    panel->hide();
    layout->addWidget(splitter, 1);
    return splitter;
}

void AddNameRow(QVBoxLayout* layout, QWidget* owner, QLineEdit*& name, QPushButton*& open, QPushButton*& abort) {
    auto* row = new QHBoxLayout;
    name = new QLineEdit(owner);
    open = new QPushButton(QStringLiteral("Open"), owner);
    abort = new QPushButton(QStringLiteral("Abort"), owner);
    open->setAutoDefault(false);
    abort->setAutoDefault(false);
    row->addWidget(name, 1);
    row->addWidget(open);
    row->addWidget(abort);
    layout->addLayout(row);
}

QLabel* AddPathLabel(QVBoxLayout* layout, QWidget* owner) {
    auto* label = new QLabel(owner);
    label->setToolTip(QStringLiteral("click to change"));
    label->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so owner has to pick the mouse events out in its
    // eventFilter.
    label->installEventFilter(owner);
    layout->addWidget(label);
    return label;
}

TFolderPanel::TFolderPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Drive = new QComboBox(this);
    Directory = new QListWidget(this);
    layout->addWidget(Drive);
    layout->addWidget(Directory, 1);
    PMD = new QMenu(this);
    PMD->addAction(QStringLiteral("update"), this, [this] { update1Click(); });
    Drive->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Drive, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PMD->popup(Drive->mapToGlobal(at)); });
    // activated comes only from a choice by the user, so refilling Drive in update1Click does not
    // move the folder shown.
    connect(Drive, &QComboBox::activated, this, [this] { DriveChange(); });
    connect(Directory, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { EnterFolder(Directory->row(item)); });
    update1Click();
}

// The place shown is remembered by its text, not its index, because the volumes may have changed.
// If it is gone, the first entry "/" stays selected.
void TFolderPanel::update1Click() {
    const QString shown = Drive->currentText();
    Drive->clear();
    Drive->addItem(QStringLiteral("/"));
    Drive->addItem(QDir::homePath());
    // The root is listed already, and findText drops a volume whose path is present, such as a
    // home folder that is its own mount.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && volume.rootPath() != QLatin1String("/") &&
            Drive->findText(volume.rootPath()) < 0)
            Drive->addItem(volume.rootPath());
    if (const int at = Drive->findText(shown); at >= 0) Drive->setCurrentIndex(at);
}

void TFolderPanel::DriveChange() {
    const std::string place = QStringToAnsi(Drive->currentText());
    if (place.empty()) return;
    // SetFolder emits nothing, so the signal for a choice made by the user has to come from here.
    SetFolder(place);
    emit DirectoryChange();
}

void TFolderPanel::SetFolder(const std::string& folder) {
    const QDir dir(AnsiToQString(folder));
    // The empty name needs its own test because QDir takes "" as the working directory, which does
    // exist. When refused, Current and the list stay unchanged.
    if (folder.empty() || !dir.exists()) return;
    Current = WithSeparator(QStringToAnsi(dir.absolutePath()));
    FillDirectory();
}

void TFolderPanel::FillDirectory() {
    Directory->clear();
    const QDir dir(AnsiToQString(Current));
    // The root has no parent to go to. Elsewhere ".." is row 0 and EnterFolder treats it like any
    // other name.
    if (!dir.isRoot()) Directory->addItem(QStringLiteral(".."));
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        Directory->addItem(name);
}

void TFolderPanel::EnterFolder(int row) {
    if (row < 0 || row >= Directory->count()) return;
    QDir dir(AnsiToQString(Current));
    // cd resolves ".." too: from "/a/b/" it leads to "/a". It fails when the folder has vanished
    // since the list was filled, and then nothing changes and no signal is sent.
    if (!dir.cd(Directory->item(row)->text())) return;
    SetFolder(QStringToAnsi(dir.absolutePath()));
    emit DirectoryChange();
}

}  // namespace quib
