// tools/FCombine.cpp
#include "tools/FCombine.h"

#include "core/FileUtils.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "core/Rounding.h"
#include "files/DataFileView.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/FilesState.h"
#include "tools/ThreePort.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quib {

namespace {

// Lets the user name three two-port files and the nodes each was measured between, and hands them
// to CombineTwoPortFiles to be put together. Browsing puts a bare file name into a row and keeps
// its folder in BrowseFolder, which the three rows share; loading turns each row back into a path
// through RowFileName. The status bar then shows the outcome. The window bounds are taken from
// Files when the window is built and written back when it closes.
std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

}  // namespace

TFCombine::TFCombine(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Combine 2-Port Measurements to 3-Port "));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("File"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Input Node"), this), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Output Node"), this), 0, 4);
    // The rows as a measurement between the three nodes usually goes: 1 to 2, 1 to 3, 3 to 2.
    const char* files[4] = {"", "1_2.s2p", "1_3.s2p", "3_2.s2p"};
    // Combo indexes count from 0 while the entries read 1 to 3: row 3 has input index 2 and output
    // index 1, shown as 3 and 2, which fits 3_2.s2p. Element 0 is filler, so that n is the row
    // number.
    const int inputs[4] = {0, 0, 0, 2};
    const int outputs[4] = {0, 1, 2, 1};
    for (int n = 1; n <= 3; ++n) {
        grid->addWidget(new QLabel(QStringLiteral("Measurement %1:").arg(n), this), n, 0);
        E[size_t(n)] = new QLineEdit(QString::fromLatin1(files[n]), this);
        E[size_t(n)]->setMinimumWidth(220);
        grid->addWidget(E[size_t(n)], n, 1);
        B[size_t(n)] = new QPushButton(QStringLiteral("Browse"), this);
        grid->addWidget(B[size_t(n)], n, 2);
        I[size_t(n)] = new QComboBox(this);
        O[size_t(n)] = new QComboBox(this);
        for (QComboBox* combo : {I[size_t(n)], O[size_t(n)]}) combo->addItems({"1", "2", "3"});
        I[size_t(n)]->setCurrentIndex(inputs[n]);
        O[size_t(n)]->setCurrentIndex(outputs[n]);
        grid->addWidget(I[size_t(n)], n, 3);
        grid->addWidget(O[size_t(n)], n, 4);
        connect(B[size_t(n)], &QPushButton::clicked, this, [this, n] { B1Click(n); });
    }
    Button4 = new QPushButton(QStringLiteral("Load"), this);
    grid->addWidget(Button4, 4, 4);
    StatusBar1 = new QLabel(this);
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(StatusBar1, 5, 0, 1, 5);
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    ApplyWindowBounds(this, Files.WindowBounds[wtF3C]);
    adjustSize();
    // The stored bounds are applied before the size is fixed, so a stored width or height does not
    // outlast this line; the layout decides the size.
    setFixedSize(sizeHint());
    FCombine = this;
}

TFCombine::~TFCombine() {
    DetachControls(this);
    // The global is cleared only while it still points here, so destroying one window cannot
    // unregister another.
    if (FCombine == this) FCombine = nullptr;
}

void TFCombine::B1Click(int n) {
    if (n < 1 || n > 3) return;
    TOpenDialog OpenS2P;
    OpenS2P.DefaultExt = "s2p";
    OpenS2P.Filter = "Touchstone files (*.s2p)|*.s2p|all files|*.*";
    OpenS2P.InitialDir = BrowseFolder;
    OpenS2P.FileName.clear();
    if (!OpenS2P.Execute()) return;
    BrowseFolder = ExtractFilePath(OpenS2P.FileName);
    E[size_t(n)]->setText(AnsiToQString(ExtractNameFromPath(OpenS2P.FileName)));
}

std::string TFCombine::RowFileName(int n) const {
    const std::string name = Text(E[size_t(n)]);
    if (name.empty() || !IsBareFileName(name) || BrowseFolder.empty()) return name;
    return BrowseFolder + name;
}

void TFCombine::Button4Click() {
    std::array<TCombineRow, 3> rows;
    for (int n = 1; n <= 3; ++n)
        rows[size_t(n - 1)] = {RowFileName(n), I[size_t(n)]->currentIndex(), O[size_t(n)]->currentIndex()};
    std::string error;
    if (!CombineTwoPortFiles(rows, error)) {
        ErrorBeep();
        StatusBar1->setText(AnsiToQString(error));
        return;
    }
    StatusBar1->setText(AnsiToQString(LastDataFileStatus()));
}

void TFCombine::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
}

void TFCombine::closeEvent(QCloseEvent* event) {
    Files.WindowBounds[wtF3C] = WindowBoundsOf(this);
    event->accept();
}

void TFCombine::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quib
