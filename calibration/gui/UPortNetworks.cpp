// calibration/gui/UPortNetworks.cpp
// The S-parameter networks' page of the Port Extensions window: the eight network expressions,
// the ten sub-expressions with their aliases, the error display, the templates and the row
// commands. The rules are in calibration/PortNetworks.h.
#include "calibration/gui/UPort.h"

#include "calibration/UDeembed.h"
#include "core/StringUtils.h"
#include "core/gui/EditEvents.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstddef>

namespace quib {

namespace {

bool& ControlsUpdating() {
    return Display.ControlsUpdating;
}
void RequestRedraw() {
    Display.RedrawRequested = true;
}

}  // namespace

QWidget* TFormPort::CreateNetworkPage() {
    TabSPar = new QWidget;
    QVBoxLayout* page = new QVBoxLayout(TabSPar);
    PS = new QTabWidget;
    page->addWidget(PS);

    TabSgen = new QWidget;
    QVBoxLayout* general = new QVBoxLayout(TabSgen);
    ID_S = NetworkPictureLabel("A", "B", false);
    IE_S = NetworkPictureLabel("A", "B", true);
    general->addWidget(ID_S);
    general->addWidget(IE_S);
    PS->addTab(TabSgen, "General");

    TabNets = new QWidget;
    QVBoxLayout* nets = new QVBoxLayout(TabNets);
    PN = new QTabWidget;
    nets->addWidget(PN);
    QLineEdit** edits[8] = {&EA21, &EA11, &EA12, &EA22, &EB21, &EB11, &EB12, &EB22};
    const char* captions[8] = {"A21 =", "A11 =", "A12 =", "A22 =", "B21 =", "B11 =", "B12 =", "B22 ="};
    for (int side = 0; side < 2; ++side) {
        QWidget* tab = new QWidget;
        QGridLayout* grid = new QGridLayout(tab);
        for (int r = 0; r < 4; ++r) {
            const int k = 4 * side + r;
            *edits[k] = new QLineEdit;
            grid->addWidget(new QLabel(captions[k]), r, 0);
            grid->addWidget(*edits[k], r, 1);
        }
        if (side == 1)
            grid->addWidget(new QLabel("NOTE: For deembedding, determinant of S-matrix must not be zero!"), 4,
                            0, 1, 2);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(5, 1);
        (side == 0 ? TabA : TabB) = tab;
        PN->addTab(tab, side == 0 ? "Aij" : "Bij");
    }

    PSub = new QWidget;
    QGridLayout* sub = new QGridLayout(PSub);
    sub->addWidget(new QLabel("Global Subexpressions (available in Aij and Bij, subexpressions may use other "
                              "subexpressions from above):"),
                   0, 0, 1, 3);
    sub->addWidget(new QLabel("Alias"), 1, 0);
    sub->addWidget(new QLabel("Name"), 1, 1);
    sub->addWidget(new QLabel("Expression"), 1, 2);
    PopupSub = new QMenu(this);
    for (int32_t k = 1; k <= NetworkSubCount; ++k) {
        ESA[k] = new QLineEdit;
        S[k] = new QLabel(k < 10 ? QString("Sub%1 =").arg(k) : QString("Sub10="));
        S[k]->setCursor(Qt::PointingHandCursor);
        S[k]->setProperty("Tag", k);
        ESub[k] = new QLineEdit("1");
        sub->addWidget(ESA[k], k + 1, 0);
        sub->addWidget(S[k], k + 1, 1);
        sub->addWidget(ESub[k], k + 1, 2);
        S[k]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(S[k], &QWidget::customContextMenuRequested, this, [this, k](const QPoint& p) {
            PopupRow = k;
            PopupSub->popup(S[k]->mapToGlobal(p));
        });
    }
    sub->setColumnStretch(2, 1);
    nets->addWidget(PSub);

    PErr = new QWidget;
    QVBoxLayout* err = new QVBoxLayout(PErr);
    LErr1 = new QLabel;
    LErr2 = new QLabel;
    LErr1->setStyleSheet("color: red");
    LErr2->setStyleSheet("color: red");
    err->addWidget(LErr1);
    err->addWidget(LErr2);
    nets->addWidget(PErr);
    PS->addTab(TabNets, "Networks");

    for (int k = 0; k < 8; ++k) NetworkExprEdits[static_cast<size_t>(k + 1)] = *edits[k];
    for (int32_t k = 1; k <= NetworkSubCount; ++k) {
        NetworkExprEdits[static_cast<size_t>(8 + k)] = ESub[k];
        NetworkExprEdits[static_cast<size_t>(18 + k)] = ESA[k];
    }
    for (int32_t k = 1; k <= NetworkExpressionCount; ++k) {
        QLineEdit* edit = NetworkExprEdits[static_cast<size_t>(k)];
        connect(edit, &QLineEdit::textChanged, this, [edit, k] {
            if (!ControlsUpdating())
                Calibration.NetworkExpressions[static_cast<size_t>(k - 1)] = QStringToAnsi(edit->text());
        });
        SetOnKeyPress(edit, [this](char& key) { EA11KeyPress(key); });
    }
    for (int32_t k = 1; k <= NetworkSubCount; ++k) {
        connect(ESA[k], &QLineEdit::textChanged, this, [this] { ESA1Change(); });
        SetOnKeyPress(ESA[k], [this](char& key) {
            if (key != '\r') return;
            key = 0;
            CheckAliases();
        });
    }

    PopupExpr = new QMenu(this);
    const char* templates[] = {
        "Series elements on input and output", "Pi-networks on input and output",
        "Tee-networks on input and output",    nullptr,
        "Ideal Thru on current port",          "Ideal Thrus on both ports, clear ALL subexpressions",
        "Mem1...Mem4 on current port",         "Mem5...Mem8 on current port"};
    int32_t which = 0;
    for (const char* caption : templates) {
        if (!caption) {
            PopupExpr->addSeparator();
            continue;
        }
        connect(PopupExpr->addAction(caption), &QAction::triggered, this,
                [this, which] { ApplyTemplate(which); });
        ++which;
    }
    for (QWidget* tab : {TabA, TabB}) {
        tab->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tab, &QWidget::customContextMenuRequested, this,
                [this, tab](const QPoint& p) { PopupExpr->popup(tab->mapToGlobal(p)); });
    }
    connect(PopupSub->addAction("clear ALL expressions and subexpressions"), &QAction::triggered, this,
            [this] {
                clearall1Click();
                EvaluateNetworks();
            });
    PopupSub->addSeparator();
    const char* rowCommands[] = {"insert", "delete", nullptr, "cut...", "...paste", "...swap"};
    int32_t command = 0;
    for (const char* caption : rowCommands) {
        if (!caption) {
            PopupSub->addSeparator();
            continue;
        }
        connect(PopupSub->addAction(caption), &QAction::triggered, this,
                [this, command] { SubRowCommand(command, PopupRow); });
        ++command;
    }
    return TabSPar;
}

// ---- For the calibration file and the main window -------------------------------------------

void TFormPort::GetNetworkExpr(int32_t index, std::string& text) const {
    if (index >= 1 && index <= NetworkExpressionCount)
        text = Calibration.NetworkExpressions[static_cast<size_t>(index - 1)];
}

void TFormPort::SetNetworkExpr(int32_t index, const std::string& text) {
    if (index < 1 || index > NetworkExpressionCount) return;
    Calibration.NetworkExpressions[static_cast<size_t>(index - 1)] = text;
    ControlsUpdating() = true;
    NetworkExprEdits[static_cast<size_t>(index)]->setText(AnsiToQString(text));
    ControlsUpdating() = false;
}

void TFormPort::SetNetworkSubExpr(int32_t index, const std::string& alias) {
    if (index < 1 || index > NetworkSubCount) return;
    Calibration.NetworkAliases[static_cast<size_t>(index - 1)] = alias;
    ControlsUpdating() = true;
    ESA[index]->setText(AnsiToQString(alias));
    ControlsUpdating() = false;
}

bool TFormPort::CompileNetworkExpressions() {
    CheckAliases();
    return CompileExpressions().Failed == 0;
}

void TFormPort::ShowNetworkTexts() {
    const bool updating = ControlsUpdating();
    ControlsUpdating() = true;
    for (int32_t k = 1; k <= NetworkExpressionCount; ++k)
        NetworkExprEdits[static_cast<size_t>(k)]->setText(
            AnsiToQString(Calibration.NetworkExpressions[static_cast<size_t>(k - 1)]));
    for (int32_t k = 1; k <= NetworkSubCount; ++k)
        ESA[k]->setText(AnsiToQString(Calibration.NetworkAliases[static_cast<size_t>(k - 1)]));
    ControlsUpdating() = updating;
}

// ---- Compiling and evaluating ---------------------------------------------------------------

void TFormPort::ShowCompileResult(const TNetworkCompileResult& result) {
    LErr1->setText(AnsiToQString(result.Error1));
    LErr2->setText(AnsiToQString(result.Error2));
    const int32_t last = result.Failed ? result.Failed : NetworkExpressionCount;
    for (int32_t k = 1; k <= last; ++k)
        SetEditHighlight(NetworkExprEdits[static_cast<size_t>(k)], k == result.Failed);
    if (result.Failed >= 1 && result.Failed <= 4)
        PN->setCurrentWidget(TabA);
    else if (result.Failed >= 5 && result.Failed <= 8)
        PN->setCurrentWidget(TabB);
}

TNetworkCompileResult TFormPort::CompileExpressions() {
    const TNetworkCompileResult result = Networks.CompileExpressions();
    ShowCompileResult(result);
    return result;
}

void TFormPort::EvaluateNetworks() {
    TNetworkCompileResult result;
    Networks.EvaluateNetworks(result);
    ShowCompileResult(result);
}

void TFormPort::EA11KeyPress(char& key) {
    if (key != '\r') return;
    key = 0;
    EvaluateNetworks();
    DeembedPoints(-2, 15, false);
    RequestRedraw();
}

// ---- Aliases --------------------------------------------------------------------------------

void TFormPort::ESA1Change() {
    if (ControlsUpdating()) return;
    InputError = false;
    LErr1->clear();
    LErr2->clear();
    for (int32_t k = 1; k <= NetworkSubCount; ++k)
        Calibration.NetworkAliases[static_cast<size_t>(k - 1)] = QStringToAnsi(ESA[k]->text());
    const int32_t bad = Networks.RegisterAliases();
    for (int32_t k = 1; k <= NetworkSubCount && (bad == 0 || k < bad); ++k) SetEditHighlight(ESA[k], false);
    if (bad == 0) return;
    InputError = true;
    ESA[bad]->setFocus();
    LErr2->setText(IllegalVariableNameText);
    SetEditHighlight(ESA[bad], true);
}

bool TFormPort::CheckAliases() {
    LErr1->clear();
    LErr2->clear();
    const TAliasCheck check = Networks.CheckAliases();
    if (!check.Failed) return true;
    InputError = true;
    ESA[check.Focus]->setFocus();
    LErr2->setText(AnsiToQString(check.Message));
    SetEditHighlight(ESA[check.Highlight], true);
    return false;
}

// ---- Templates and rows -----------------------------------------------------------------------

void TFormPort::AfterNetworkCommand() {
    ShowNetworkTexts();
    EvaluateNetworks();
}

void TFormPort::ApplyTemplate(int32_t which) {
    const bool portB = PN->currentWidget() == TabB;
    switch (which) {
        case 0:
            SetSeriesNetworkTemplate();
            break;
        case 1:
            SetPiNetworkTemplate();
            break;
        case 2:
            SetTeeNetworkTemplate();
            break;
        case 3:
            SetIdealThruTemplate(portB);
            break;
        case 4:
            clearall1Click();
            break;
        case 5:
            SetMemoryNetworkTemplate(portB, false);
            break;
        case 6:
            SetMemoryNetworkTemplate(portB, true);
            break;
        default:
            return;
    }
    AfterNetworkCommand();
    DeembedPoints(-2, 15, false);
    RequestRedraw();
}

void TFormPort::clearall1Click() {
    const int answer = MessageBox(
        "This command will delete all custom expressions and all sub-expressions!!!\r\rDo you really want to "
        "clear "
        "the complete form?",
        "Clear Command", MB_OKCANCEL);
    if (answer != IDOK) return;
    ClearNetworkExpressions();
    ShowNetworkTexts();
}

void TFormPort::SubRowCommand(int32_t command, int32_t row) {
    switch (command) {
        case 0:
            InsertSubRow(row);
            break;
        case 1:
            DeleteSubRow(row);
            break;
        case 2:
            CutSubRow(SubClip, row);
            break;
        case 3:
            PasteSubRow(SubClip, row);
            break;
        case 4:
            SwapSubRow(SubClip, row);
            break;
        default:
            return;
    }
    AfterNetworkCommand();
}

}  // namespace quib
