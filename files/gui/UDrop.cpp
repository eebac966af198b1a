// files/gui/UDrop.cpp
#include "files/gui/UDrop.h"

#include "calibration/UDeembed.h"
#include "core/StringUtils.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "files/DataFileReader.h"
#include "files/DataFileView.h"
#include "files/gui/Usnp_cmt.h"
#include "measure/DataSpaceCommands.h"
#include "measure/TraceValues.h"
#include "platform/AnsiText.h"
#include "state/FilesState.h"
#include "state/ScriptingState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

namespace quib {

// Shows data targets as rows on three tabs and loads one-port files dropped on them; the row
// number 0..23 ties the tables, the labels and the kept settings together. Drops, pastes and
// clears pass through SetRowLoaded or ResetRow, which change the widgets and Files.DropTargets in
// step. Menu commands act on MenuRow, which the right click sets before the menu opens. A left
// click on a row panel or tab header resets only the display, while the Clear commands also empty
// the data space. One line edit, E, is shared by the rows and laid over the source text being
// edited.
const std::array<int32_t, DropRowCount> DropTargetIndex{0,  1,  2,  3,  4,  5,  6,  7,  82, 83, 84, 85,
                                                        86, 87, -23, -24, -25, -26, -27, -28, -29, -30, -31, -32};
// Runs parallel to DropTargetIndex: entry 8 here, "Mem5 ", belongs to target 82 there. A change in
// the order of one table needs the same change in the other and in FirstRows and LastRows.
const std::array<const char*, DropRowCount> DropTargetNames{
    "S21  ",  "S11  ",  "S12  ",  "S22  ",  "Mem1 ",  "Mem2 ",  "Mem3 ",  "Mem4 ",
    "Mem5 ",  "Mem6 ",  "Mem7 ",  "Mem8 ",  "Mem9 ",  "Mem10",  "Plot1 ", "Plot2 ",
    "Plot3 ", "Plot4 ", "Plot5 ", "Plot6 ", "Plot7 ", "Plot8 ", "Plot9 ", "Plot10"};

namespace {

constexpr TColor clLime = 0x00FF00;
// First and last row of each tab, both inclusive: Sij has rows 0..3, Mem 4..13 and Plot 14..23.
// Together they must cover all DropRowCount rows without a gap, since the constructor creates the
// row widgets from these ranges.
constexpr int32_t FirstRows[3] = {0, 4, 14};
constexpr int32_t LastRows[3] = {3, 13, 23};
// Longer names do not fit the name buffer of a drop.
constexpr size_t MaxDroppedName = 254;

void PaintPanel(QLabel* panel, bool loaded) {
    panel->setStyleSheet(loaded ? QStringLiteral("background-color: #00ff00;") : QStringLiteral("background-color: #ff0000;"));
}

QLabel* BoldUnderlined(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setUnderline(true);
    label->setFont(f);
    return label;
}

// Accepts both kinds of separator: "/data/a.s1p" gives "a.s1p", and a name without a separator
// comes back whole.
std::string AfterLastSeparator(const std::string& name) {
    const size_t at = name.find_last_of("/\\");
    return at == std::string::npos ? name : name.substr(at + 1);
}

}  // namespace

std::vector<std::string> DroppedLocalFiles(const QMimeData& data) {
    std::vector<std::string> names;
    // Links that are not local files, such as a web address dragged along, are left out without a
    // message.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) names.push_back(QStringToAnsi(url.toLocalFile()));
    return names;
}

std::string BuildCommentText() {
    std::string text;
    if (!Files.TouchstoneComments) return text;
    for (const std::string& line : *Files.TouchstoneComments) {
        std::string comment;
        // Lines that UserCommentText refuses are skipped before the separator is added, so they
        // leave no blank line. The separator goes in front of each comment but the first: "a" and
        // "b" give "a", CR LF, "b".
        if (!UserCommentText(line, comment)) continue;
        if (!text.empty()) text += "\r\n";
        text += comment;
    }
    return text;
}

TFDrop::TFDrop(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Publishes the window through the global pointer at once; the destructor clears it again, but
    // only if it still points to this window.
    FDrop = this;
    setWindowTitle(QStringLiteral("Drag s1p file from browser and drop to target to load!"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    auto* outer = new QVBoxLayout(this);
    PC = new QTabWidget(this);
    StatusBar = new QStatusBar(this);
    outer->addWidget(PC);
    outer->addWidget(StatusBar);

    PopupDrop = new QMenu(this);
    PopupPlot = new QMenu(this);
    PopupE = new QMenu(this);
    for (QMenu* menu : {PopupDrop, PopupPlot}) menu->addAction(QStringLiteral("Paste Trace"), this, [this] { PasteDataClick(); });
    EditSource1 = PopupDrop->addAction(QStringLiteral("Edit Source String"), this, [this] { EditSource1Click(); });
    QMenu* fixSign = PopupDrop->addMenu(QStringLiteral("Fix Sign"));
    fixSign->addAction(QStringLiteral("keep first point"), this, [this] { keepfirstpointClick(false); });
    fixSign->addAction(QStringLiteral("negate first point"), this, [this] { keepfirstpointClick(true); });
    for (QMenu* menu : {PopupDrop, PopupPlot}) {
        menu->addAction(QStringLiteral("Clear Trace"), this, [this] { ClearClick(); });
        menu->addAction(QStringLiteral("Clear all on Tab"), this, [this] { ClearallonTab1Click(); });
        menu->addAction(QStringLiteral("Clear ALL"), this, [this] { ClearALL1Click(); });
    }
    // aboutToShow runs after the right-click handler has set MenuRow, so "Edit Source String" can
    // be shown or hidden for the row just clicked.
    connect(PopupDrop, &QMenu::aboutToShow, this, [this] { PopupDropPopup(); });
    PopupE->addAction(QStringLiteral("Edit Source String"), this, [this] { ECClick(); });
    PopupE->addAction(QStringLiteral("Copy Text to Clipboard"), this, [this] { CopytoClipboard1Click(); });

    const char* tabNames[3] = {"Sij", "Mem", "Plot"};
    // Arrays of pointers to the members let one loop build the three tabs and still fill the named
    // fields.
    QWidget** tabs[3] = {&TabSij, &TabMem, &TabPlot};
    QLabel** headers[3] = {&LMC1, &LMC2, &LMC3};
    QLabel** aliases[2] = {&LAC1, &LAC2};
    QLabel** sources[3] = {&LFC1, &LFC2, &LFC3};
    for (int32_t t = 0; t < 3; ++t) {
        QWidget* tab = new QWidget;
        *tabs[t] = tab;
        auto* grid = new QGridLayout(tab);
        grid->setVerticalSpacing(8);
        QLabel* header = BoldUnderlined(QStringLiteral("Memory"), tab);
        header->setObjectName(QStringLiteral("LMC%1").arg(t + 1));
        header->setToolTip(QStringLiteral("Click to reset form"));
        header->installEventFilter(this);
        HeaderPanels[size_t(t)] = header;
        *headers[t] = header;
        grid->addWidget(header, 0, 0);
        // Only the first two tabs have an alias column. For rows 14..23 AliasLabels stays null,
        // which StoreRow tests for.
        if (t < 2) {
            QLabel* alias = BoldUnderlined(QStringLiteral("Alias"), tab);
            alias->setObjectName(QStringLiteral("LAC%1").arg(t + 1));
            *aliases[t] = alias;
            grid->addWidget(alias, 0, 1);
        }
        QLabel* source = BoldUnderlined(QStringLiteral("Source"), tab);
        source->setObjectName(QStringLiteral("LFC%1").arg(t + 1));
        *sources[t] = source;
        grid->addWidget(source, 0, 2);
        for (int32_t row = FirstRows[t]; row <= LastRows[t]; ++row) {
            const int32_t line = row - FirstRows[t] + 1;
            auto* panel = new QLabel(QString::fromLatin1(DropTargetNames[size_t(row)]), tab);
            panel->setToolTip(QStringLiteral("click to reset element"));
            panel->setFrameShape(QFrame::Panel);
            panel->setContextMenuPolicy(Qt::CustomContextMenu);
            // Left clicks on the panel reach eventFilter, which finds the row by comparing against
            // TargetPanels. The right button is served by the context menu signal.
            panel->installEventFilter(this);
            if (row >= 4) panel->setObjectName(QStringLiteral("LM%1").arg(row));
            connect(panel, &QWidget::customContextMenuRequested, this, [this, row, panel](const QPoint& at) {
                // Has to be set before popup, since the menu's actions and PopupDropPopup read the
                // row from here.
                MenuRow = row;
                (row <= 13 ? PopupDrop : PopupPlot)->popup(panel->mapToGlobal(at));
            });
            TargetPanels[size_t(row)] = panel;
            grid->addWidget(panel, line, 0);
            if (row <= 13) {
                AliasLabels[size_t(row)] = new QLabel(tab);
                grid->addWidget(AliasLabels[size_t(row)], line, 1);
            }
            auto* source = new QLabel(tab);
            if (row >= 14) source->setObjectName(QStringLiteral("LF%1").arg(row));
            source->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(source, &QWidget::customContextMenuRequested, this, [this, row, source](const QPoint& at) {
                MenuRow = row;
                PopupE->popup(source->mapToGlobal(at));
            });
            SourceLabels[size_t(row)] = source;
            grid->addWidget(source, line, 2);
        }
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(LastRows[t] - FirstRows[t] + 2, 1);
        PC->addTab(tab, QString::fromLatin1(tabNames[t]));
    }
    E = new QLineEdit(this);
    E->hide();
    E->installEventFilter(this);

    // Every row as the settings kept it (red and empty unless they say otherwise), then the
    // aliases in force.
    for (int32_t row = 0; row < DropRowCount; ++row) {
        const TDropTargetSetting& kept = Files.DropTargets[size_t(row)];
        PaintPanel(TargetPanels[size_t(row)], kept.Color == clLime);
        SourceLabels[size_t(row)]->setText(AnsiToQString(kept.Source));
    }
    // Must come after the loop above. UpdateAliases stores each row it touches, source text
    // included, so with the labels still empty it would wipe the kept Source of rows 0..13.
    UpdateAliases();
    ApplyWindowBounds(this, Files.WindowBounds[wtFDT]);
}

TFDrop::~TFDrop() {
    DetachControls(this);
    if (FDrop == this) FDrop = nullptr;
}

void TFDrop::UpdateAliases() {
    for (int32_t row = 0; row <= 13; ++row) {
        // Rows 0..7 use the alias of the same number, and the later memories sit further on in the
        // table: row 8 reads alias 18 and row 13 reads alias 23.
        const size_t alias = row <= 7 ? size_t(row) : size_t(row - 8 + 18);
        AliasLabels[size_t(row)]->setText(AnsiToQString(Scripting.CustomAliases[alias]));
        StoreRow(row);
    }
}

// The clamp covers index -1, which a tab widget reports when it has no current tab; the first
// tab's range is used then.
int32_t TFDrop::FirstRowOfTab() const { return FirstRows[std::clamp(PC->currentIndex(), 0, 2)]; }
int32_t TFDrop::LastRowOfTab() const { return LastRows[std::clamp(PC->currentIndex(), 0, 2)]; }

// Rows on different tabs occupy the same places on screen, so the visibility test is needed
// besides the rectangle. The point is in screen coordinates and is mapped into the control here.
bool TFDrop::PointInControl(const QPoint& pt, const QWidget* control) {
    return control->isVisible() && control->rect().contains(control->mapFromGlobal(pt));
}

// Reads the kept colour, not the widget, so a row restored from the settings counts as loaded as
// well.
bool TFDrop::RowLoaded(int32_t row) const { return Files.DropTargets[size_t(row)].Color == clLime; }

// Copies the texts from the labels to the settings, so the labels must be up to date before the
// call. Color is not handled here; SetRowLoaded and ResetRow set it themselves.
void TFDrop::StoreRow(int32_t row) {
    TDropTargetSetting& kept = Files.DropTargets[size_t(row)];
    kept.Source = QStringToAnsi(SourceLabels[size_t(row)]->text());
    if (AliasLabels[size_t(row)]) kept.Alias = QStringToAnsi(AliasLabels[size_t(row)]->text());
}

void TFDrop::SetRowLoaded(int32_t row, const std::string& source, const std::string& hint) {
    PaintPanel(TargetPanels[size_t(row)], true);
    Files.DropTargets[size_t(row)].Color = clLime;
    QLabel* label = SourceLabels[size_t(row)];
    label->setText(AnsiToQString(source));
    label->setToolTip(AnsiToQString(hint));
    label->setCursor(Qt::WhatsThisCursor);
    StoreRow(row);
}

// Touches the display and the kept row only. The data space behind it keeps its trace; ClearRow is
// the one that empties both.
void TFDrop::ResetRow(int32_t row) {
    PaintPanel(TargetPanels[size_t(row)], false);
    Files.DropTargets[size_t(row)].Color = clRed;
    QLabel* label = SourceLabels[size_t(row)];
    label->clear();
    label->setToolTip({});
    label->unsetCursor();
    StoreRow(row);
}

// Every file in the drop is tried on the row under the point, one after the other, so with several
// good files the row ends up showing the last. A drop beside the panels loads nothing.
void TFDrop::DropMessageHook(const std::vector<std::string>& fileNames, const QPoint& at) {
    if (!isVisible()) return;
    for (const std::string& fullName : fileNames) {
        const std::string name = fullName.substr(0, MaxDroppedName);
        for (int32_t row = FirstRowOfTab(); row <= LastRowOfTab(); ++row) {
            if (!PointInControl(at, TargetPanels[size_t(row)])) continue;
            const size_t dot = name.rfind('.');
            // The extension is taken from the last dot and lowered, so "X.S1P" passes as ".s1p". A
            // name without a dot gets an empty extension and is refused.
            const std::string ext = dot == std::string::npos ? std::string() : LowerCaseAscii(name.substr(dot));
            if (ext != ".s1p" && ext != ".csv") {
                StatusBar->showMessage(AnsiToQString("Error: Illegal file type " + name));
                continue;
            }
            UpdateCommentList(0);
            // The reader works on a copy, so name stays as dropped for the row's text and the
            // messages.
            std::string fileName = name;
            if (ReadDataFile(OnePortFile, DropTargetIndex[size_t(row)], fileName)) {
                // BuildCommentText has to be called after the read, because the hint consists of
                // the comments of the file read last. After a failed read the row keeps what it
                // showed before.
                SetRowLoaded(row, AfterLastSeparator(name), BuildCommentText());
                StatusBar->showMessage(AnsiToQString(std::string("[ ") + DropTargetNames[size_t(row)] + " ]" +
                                                     " received data from " + name));
            } else {
                StatusBar->showMessage(AnsiToQString("Error loading " + name));
            }
        }
    }
    // Done once after all files rather than per file.
    UpdateDeembedding();
}

void TFDrop::LMC1Click(int32_t row) {
    ResetRow(row);
    StatusBar->showMessage(AnsiToQString(std::string(DropTargetNames[size_t(row)]) + " Reset!"));
}

void TFDrop::HeaderClick(int32_t tab) {
    for (int32_t row = FirstRows[tab]; row <= LastRows[tab]; ++row) ResetRow(row);
    StatusBar->showMessage(QStringLiteral("Form Reset!"));
}

void TFDrop::PasteDataClick() {
    const int32_t row = MenuRow;
    // A negative CopiedTraceSource means there is no copied trace to paste.
    if (row < 0 || row >= DropRowCount || Traces.CopiedTraceSource < 0) return;
    // Plot rows carry negative targets for the file reader, while the paste takes the data space
    // as a positive number: Plot1 is -23 in the table and 23 here. The row is marked loaded only
    // if the paste succeeded.
    if (!PasteTraceData(std::abs(DropTargetIndex[size_t(row)]))) return;
    const std::string source = size_t(Traces.CopiedTraceSource) < TraceSourceNames.size()
                                   ? std::string(TraceSourceNames[size_t(Traces.CopiedTraceSource)])
                                   : std::string();
    // The time is taken once, so the source text and the fuller hint cannot disagree. The C locale
    // keeps both formats independent of the user's language.
    const QDateTime now = QDateTime::currentDateTime();
    SetRowLoaded(row, "Pasted from " + source + " @ " + QStringToAnsi(QLocale::c().toString(now.time(), QStringLiteral("hh:mm:ss"))),
                 QStringToAnsi(QLocale::c().toString(now, QStringLiteral("dd.MM.yyyy hh:mm:ss"))));
}

void TFDrop::EditSource1Click() {
    const int32_t row = MenuRow;
    if (row < 0 || row >= DropRowCount || !RowLoaded(row)) return;
    // Kept apart from MenuRow, which changes as soon as another menu is opened while the editor is
    // still up.
    EditRow = row;
    QLabel* label = SourceLabels[size_t(row)];
    const QPoint at = label->mapTo(this, QPoint(0, 0));
    // Puts the editor over the label and stretches it to the right edge of the tabs, but never
    // below 40 pixels. With the tabs at x = 10 and 400 wide and the label at x = 160, the width is
    // 400 - 150 = 250.
    E->setGeometry(at.x(), at.y(), std::max(PC->width() - (at.x() - PC->x()), 40), TargetPanels[size_t(row)]->height());
    E->setText(label->text());
    StatusBar->showMessage(QStringLiteral("Press CR when done, esc to abort."));
    E->show();
    E->raise();
    E->setFocus();
}

void TFDrop::ECClick() { EditSource1Click(); }

// Return and Enter store the text, Escape drops it, and both ways close the editor and clear
// EditRow. Other keys leave the edit running.
void TFDrop::EKeyPress(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (EditRow >= 0) {
            SourceLabels[size_t(EditRow)]->setText(E->text());
            StoreRow(EditRow);
        }
    } else if (key != Qt::Key_Escape) {
        return;
    }
    E->hide();
    StatusBar->clearMessage();
    EditRow = -1;
}

void TFDrop::CopytoClipboard1Click() {
    if (MenuRow < 0 || MenuRow >= DropRowCount) return;
    QGuiApplication::clipboard()->setText(SourceLabels[size_t(MenuRow)]->text());
}

void TFDrop::keepfirstpointClick(bool negateFirst) {
    // Stops at row 13 because only the rows of PopupDrop offer this command. Their targets are not
    // negative, so no abs is needed as it is for the plots.
    if (MenuRow < 0 || MenuRow > 13) return;
    FixSign(DropTargetIndex[size_t(MenuRow)], negateFirst);
}

// The abs turns the reader's negative plot targets into data space numbers, as in PasteDataClick:
// -32 for Plot10 becomes 32.
void TFDrop::ClearRow(int32_t row) {
    ResetRow(row);
    ClearDataSpace(std::abs(DropTargetIndex[size_t(row)]));
}

void TFDrop::ClearClick() {
    if (MenuRow >= 0 && MenuRow < DropRowCount) ClearRow(MenuRow);
}

void TFDrop::ClearallonTab1Click() {
    for (int32_t row = FirstRowOfTab(); row <= LastRowOfTab(); ++row) ClearRow(row);
}

void TFDrop::ClearALL1Click() {
    for (int32_t row = 0; row < DropRowCount; ++row) ClearRow(row);
}

void TFDrop::PopupDropPopup() { EditSource1->setVisible(MenuRow >= 0 && MenuRow < DropRowCount && RowLoaded(MenuRow)); }

void TFDrop::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeepOnScreen(this);
}

// Activation is used as the moment to catch up: aliases may have been changed in another window,
// so they are read again on return, and the window's place is recorded whenever it loses the
// focus.
void TFDrop::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        UpdateAliases();
    else
        Files.WindowBounds[wtFDT] = WindowBoundsOf(this);
}

void TFDrop::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFDrop::dropEvent(QDropEvent* event) {
    const std::vector<std::string> names = DroppedLocalFiles(*event->mimeData());
    event->acceptProposedAction();
    // The event gives the point relative to this window, while PointInControl expects screen
    // coordinates.
    DropMessageHook(names, mapToGlobal(event->position().toPoint()));
}

// Returning true keeps the event from the watched widget. Return, Enter and Escape are therefore
// handled here alone, and other keys go on to the line edit as usual.
bool TFDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == E && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
        EKeyPress(key);
        return true;
    }
    // The type is tested first, since the cast to QMouseEvent is valid only for a mouse event.
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    for (int32_t tab = 0; tab < 3; ++tab)
        if (watched == HeaderPanels[size_t(tab)]) {
            HeaderClick(tab);
            return true;
        }
    for (int32_t row = 0; row < DropRowCount; ++row)
        if (watched == TargetPanels[size_t(row)]) {
            LMC1Click(row);
            return true;
        }
    return false;
}

}  // namespace quib
