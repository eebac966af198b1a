// files/gui/FolderPanel.cpp
#include "files/gui/FolderPanel.h"

#include "platform/AnsiText.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace quib {

namespace {

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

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
    connect(Drive, &QComboBox::activated, this, [this] { DriveChange(); });
    connect(Directory, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { EnterFolder(Directory->row(item)); });
    update1Click();
}

void TFolderPanel::update1Click() {
    const QString shown = Drive->currentText();
    Drive->clear();
    Drive->addItem(QStringLiteral("/"));
    Drive->addItem(QDir::homePath());
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && volume.rootPath() != QLatin1String("/") &&
            Drive->findText(volume.rootPath()) < 0)
            Drive->addItem(volume.rootPath());
    if (const int at = Drive->findText(shown); at >= 0) Drive->setCurrentIndex(at);
}

void TFolderPanel::DriveChange() {
    const std::string place = QStringToAnsi(Drive->currentText());
    if (place.empty()) return;
    SetFolder(place);
    emit DirectoryChange();
}

void TFolderPanel::SetFolder(const std::string& folder) {
    const QDir dir(AnsiToQString(folder));
    if (folder.empty() || !dir.exists()) return;
    Current = WithSeparator(QStringToAnsi(dir.absolutePath()));
    FillDirectory();
}

void TFolderPanel::FillDirectory() {
    Directory->clear();
    const QDir dir(AnsiToQString(Current));
    if (!dir.isRoot()) Directory->addItem(QStringLiteral(".."));
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        Directory->addItem(name);
}

void TFolderPanel::EnterFolder(int row) {
    if (row < 0 || row >= Directory->count()) return;
    QDir dir(AnsiToQString(Current));
    if (!dir.cd(Directory->item(row)->text())) return;
    SetFolder(QStringToAnsi(dir.absolutePath()));
    emit DirectoryChange();
}

}  // namespace quib
