// calibration/gui/UPort.cpp
// The Port Extensions window: creation, pages, the common refresh (UpdateForm), the delays, the
// transmission lines, the transformers, the mode menu and closing. The S-parameter networks'
// page is in UPortNetworks.cpp.
#include "calibration/gui/UPort.h"

#include "state/AppState.h"
#include "calibration/CalibrationView.h"
#include "calibration/KitCommands.h"
#include "calibration/PortExtensions.h"
#include "calibration/gui/FormCalSettings.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/gui/EditEvents.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WheelEdit.h"
#include "platform/AnsiText.h"
#include "state/CalibrationState.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "core/gui/WindowHelpers.h"
#include "platform/WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstddef>

namespace quib {

namespace {

std::string Text(const QLineEdit* edit) {
    return QStringToAnsi(edit->text());
}

// The window's menu item "Display" hides the display state's name inside its methods.
bool& ControlsUpdating() {
    return Display.ControlsUpdating;
}
void RequestRedraw() {
    Display.RedrawRequested = true;
}

// The number in Edit, or false.
bool EditNumber(const QLineEdit* edit, double& value) {
    return TryStrToFloat(Text(edit), value);
}

// Reads Edit into Target unless it holds no number: the line and transformer edits keep the
// previous value silently.
void ReadInto(const QLineEdit* edit, double& target, double factor = 1) {
    double value = 0;
    if (EditNumber(edit, value)) target = value * factor;
}

// The drawing of what a mode puts between the instrument's ports and the device: Kind names the
// two networks, Embed says whether they are added or removed.
QPixmap NetworkPicture(const char* left, const char* right, bool embed, int width, int height) {
    QPixmap picture(width, height);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const int boxes = 5, gap = width / 40, boxWidth = (width - (boxes + 1) * gap) / boxes;
    const int top = height / 3, boxHeight = height / 3;
    const QString names[boxes] = {"Port 1", AnsiToQString(left), "DUT", AnsiToQString(right), "Port 2"};
    for (int k = 0; k < boxes; ++k) {
        const QRect box(gap + k * (boxWidth + gap), top, boxWidth, boxHeight);
        p.setPen(QPen(k == 2 ? Qt::black : k == 0 || k == 4 ? Qt::darkGray : Qt::blue, 2));
        p.drawRect(box);
        QString name = names[k];
        if ((k == 1 || k == 3) && !embed) name += QString::fromUtf8("\u207B\u00B9");  // the inverse network
        p.drawText(box, Qt::AlignCenter, name);
        if (k < boxes - 1)
            p.drawLine(box.right(), top + boxHeight / 2, box.right() + gap, top + boxHeight / 2);
    }
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, width, top), Qt::AlignCenter, embed ? "embedded" : "de-embedded");
    return picture;
}

}  // namespace

QLabel* NetworkPictureLabel(const char* left, const char* right, bool embed) {
    QLabel* label = new QLabel;
    label->setPixmap(NetworkPicture(left, right, embed, 480, 160));
    label->setScaledContents(true);
    label->setMinimumSize(120, 40);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return label;
}

TFormPort::TFormPort(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Port Extensions");
    CreateMenu();
    PC1 = new QStackedWidget;
    PC1->addWidget(CreateDelayPage());
    PC1->addWidget(CreateLinePage());
    PC1->addWidget(CreateTransformerPage());
    PC1->addWidget(CreateNetworkPage());
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setMenuBar(MMenu);
    layout->addWidget(PC1);

    FormCreate();
    FormPort = this;
    SetPortNetworkView(this);
}

TFormPort::~TFormPort() {
    FormDestroy();
}

void TFormPort::FormDestroy() {
    // The networks' parser goes with the window: mode 3 keeps the networks as they are.
    SetPortNetworkView(nullptr);
    if (FormPort == this) FormPort = nullptr;
}

void TFormPort::CreateMenu() {
    MMenu = new QMenuBar(this);
    MClose = MMenu->addAction("Close");
    connect(MClose, &QAction::triggered, this, [this] { close(); });
    QMenu* mode = MMenu->addMenu("Mode");
    QAction** items[4] = {&MMP, &MMC, &MMT, &MMS};
    const char* captions[4] = {"Ideal Port Extensions", "Transmission Lines", "Impedance Transformers",
                               "S-Parameters"};
    for (int32_t k = 0; k < 4; ++k) {
        QAction* item = mode->addAction(captions[k]);
        item->setCheckable(true);
        *items[k] = item;
        connect(item, &QAction::triggered, this, [this, k] { MMPClick(k); });
    }
    MEmbed = MMenu->addAction("De-embed");
    connect(MEmbed, &QAction::triggered, this, [this] { MEmbedClick(); });
    Mactive = MMenu->addAction("Active");
    connect(Mactive, &QAction::triggered, this, [this] { MactiveClick(); });
}

// The five step items of a "Mouse Wheel steps" menu.
static void AddWheelSteps(QMenu* menu, std::array<QAction*, 5>& items, TFormPort* form) {
    QMenu* steps = menu->addMenu("Mouse Wheel steps");
    const char* captions[5] = {"0.01", "0.1", "1", "10", "100"};
    const double values[5] = {0.01, 0.1, 1, 10, 100};
    for (size_t k = 0; k < 5; ++k) {
        items[k] = steps->addAction(captions[k]);
        items[k]->setCheckable(true);
        items[k]->setChecked(values[k] == 1);
        QObject::connect(items[k], &QAction::triggered, form,
                         [form, v = values[k]] { form->SetWheelStep(v); });
    }
}

static void PopupOn(QWidget* control, QMenu* menu) {
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(control, &QWidget::customContextMenuRequested, menu,
                     [control, menu](const QPoint& p) { menu->popup(control->mapToGlobal(p)); });
}

QWidget* TFormPort::CreateDelayPage() {
    TabPortExt = new QWidget;
    QGridLayout* grid = new QGridLayout(TabPortExt);
    Popup = new QMenu(this);
    Display = Popup->addAction("Display delays on main window");
    Display->setCheckable(true);
    connect(Display, &QAction::triggered, this, [this] { DisplayClick(); });
    AddWheelSteps(Popup, WheelSteps, this);

    Edit1 = new TWheelEdit;
    Edit2 = new TWheelEdit;
    ComboBox1 = new QComboBox;
    for (const char* unit : PortTimeUnitNames) ComboBox1->addItem(AnsiToQString(unit));
    Label4 = new QLabel;
    LP1 = new QLabel;
    LP2 = new QLabel;
    EVF = new QLineEdit("0.7");
    CheckPort = new QCheckBox("Port Ext. ON");
    grid->addWidget(new QLabel("Ext. Port 1"), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(ComboBox1, 0, 2);
    grid->addWidget(LP1, 0, 3);
    grid->addWidget(new QLabel("Ext. Port 2"), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label4, 1, 2);
    grid->addWidget(LP2, 1, 3);
    grid->addWidget(new QLabel("Velocity Factor:"), 2, 0);
    grid->addWidget(EVF, 2, 1);
    grid->addWidget(CheckPort, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(3, 1);
    Edit1->setFixedWidth(81);
    Edit2->setFixedWidth(81);

    for (TWheelEdit* edit : {Edit1, Edit2}) {
        edit->OnMouseWheelUp = [this](QObject* s, Qt::KeyboardModifiers, QPoint, bool& h) {
            DelayEditWheelUp(s, h);
        };
        edit->OnMouseWheelDown = [this](QObject* s, Qt::KeyboardModifiers, QPoint, bool& h) {
            DelayEditWheelDown(s, h);
        };
        SetOnKeyPress(edit, [](char& key) { FilterKey(nullptr, key, 3); });
        PopupOn(edit, Popup);
    }
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    SetOnExit(Edit1, [this] {
        if (!Refusing) Edit1Change();
    });
    SetOnExit(Edit2, [this] {
        if (!Refusing) Edit2Change();
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (!ControlsUpdating()) ComboBox1Change();
    });
    connect(EVF, &QLineEdit::textChanged, this, [this] { EVFChange(); });
    SetOnKeyPress(EVF, [](char& key) { FilterKey(nullptr, key, 2); });
    connect(CheckPort, &QCheckBox::clicked, this, [this] { CheckPortClick(); });
    PopupOn(TabPortExt, Popup);
    return TabPortExt;
}

QWidget* TFormPort::CreateLinePage() {
    TabCoax = new QWidget;
    QVBoxLayout* page = new QVBoxLayout(TabCoax);
    PCLine = new QTabWidget;
    page->addWidget(PCLine);
    PopupWheel = new QMenu(this);
    AddWheelSteps(PopupWheel, WheelSteps2, this);
    MLock = PopupWheel->addAction("Lock Z2 to Z1");
    MLock->setCheckable(true);
    connect(MLock, &QAction::triggered, this, [this] {
        // The item toggles itself; the handler toggles it as the menu's click does.
        MLock->setChecked(!MLock->isChecked());
        MLockClick();
    });
    connect(PopupWheel, &QMenu::aboutToShow, this, [this] { PopupWheelPopup(); });

    TabLineMain = new QWidget;
    QGridLayout* main = new QGridLayout(TabLineMain);
    LTL = new QLabel;
    ETL1 = new TWheelEdit("1");
    ETL2 = new TWheelEdit("1");
    CTU = new QComboBox;
    for (const char* unit : LineLengthUnitNames) CTU->addItem(AnsiToQString(unit));
    LTU = new QLabel;
    main->addWidget(new QLabel("Transmission line type = "), 0, 0);
    main->addWidget(LTL, 0, 1, 1, 3);
    main->addWidget(new QLabel("length 1 = "), 1, 0);
    main->addWidget(ETL1, 1, 1);
    main->addWidget(CTU, 1, 2);
    main->addWidget(new QLabel("length 2 = "), 2, 0);
    main->addWidget(ETL2, 2, 1);
    main->addWidget(LTU, 2, 2);
    IE_TL = NetworkPictureLabel("Line 1", "Line 2", true);
    ID_TL = NetworkPictureLabel("Line 1", "Line 2", false);
    main->addWidget(IE_TL, 3, 0, 1, 4);
    main->addWidget(ID_TL, 4, 0, 1, 4);
    main->setRowStretch(3, 1);
    main->setRowStretch(4, 1);
    main->setColumnStretch(3, 1);
    PCLine->addTab(TabLineMain, "General");

    TabLineModel = new QWidget;
    QVBoxLayout* model = new QVBoxLayout(TabLineModel);
    CTL = new QComboBox;
    for (const TLineCatalogueEntry& row : LineCatalogue) CTL->addItem(AnsiToQString(row.Name));
    model->addWidget(CTL);
    PTL = new QWidget;
    QGridLayout* grid = new QGridLayout(PTL);
    struct TRow {
        QLineEdit** Edit;
        const char* Caption;
        const char* Unit;
    };
    const TRow rows[] = {
        {&EZ03, "nom. Characteristic Impedance", "Ohm"}, {&EVF3, "Velocity Factor", ""},
        {&ERdc3, "Metal dc Resistance", "Ohm/m"},        {&ESkin3, "Metal Skin Resistance", "Ohm/m sqrt(Hz)"},
        {&EG03, "Dielectric dc Admittance", "S/m"},      {&EGp3, "Dielectric ac Loss Admittance", "S/m Hz"}};
    int r = 0;
    for (const TRow& row : rows) {
        *row.Edit = new QLineEdit;
        grid->addWidget(new QLabel(row.Caption), r, 0);
        grid->addWidget(*row.Edit, r, 1);
        grid->addWidget(new QLabel(row.Unit), r, 2);
        ++r;
    }
    EZ03->setText("50");
    const char* kCaptions[3] = {"k0 =", "k1 =", "k2 ="};
    QLineEdit** ks[3] = {&Ek0, &Ek1, &Ek2};
    for (int k = 0; k < 3; ++k) {
        *ks[k] = new QLineEdit;
        grid->addWidget(new QLabel(kCaptions[k]), r, 0);
        grid->addWidget(*ks[k], r, 1);
        ++r;
    }
    model->addWidget(PTL);
    model->addStretch(1);
    PCLine->addTab(TabLineModel, "Transmission Line Model");

    connect(CTL, &QComboBox::currentIndexChanged, this, [this] { CTLChange(); });
    for (QLineEdit* edit : {EZ03, EVF3, ERdc3, EGp3, EG03, ESkin3})
        connect(edit, &QLineEdit::textChanged, this, [this] { EZ03Change(); });
    for (QLineEdit* edit : {Ek0, Ek1, Ek2})
        connect(edit, &QLineEdit::textChanged, this, [this] { Ek0Change(); });
    for (TWheelEdit* edit : {ETL1, ETL2}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { ETL1Change(); });
        edit->OnMouseWheelUp = [this](QObject* s, Qt::KeyboardModifiers, QPoint, bool& h) {
            h = true;
            LineEditWheel(s, true);
        };
        edit->OnMouseWheelDown = [this](QObject* s, Qt::KeyboardModifiers, QPoint, bool& h) {
            h = true;
            LineEditWheel(s, false);
        };
        SetOnKeyPress(edit, [](char& key) { FilterKey(nullptr, key, 2); });
    }
    connect(CTU, &QComboBox::currentIndexChanged, this, [this] { CTUChange(); });
    for (QWidget* w : {static_cast<QWidget*>(TabLineMain), static_cast<QWidget*>(TabLineModel),
                       static_cast<QWidget*>(IE_TL), static_cast<QWidget*>(ID_TL)})
        PopupOn(w, PopupWheel);
    return TabCoax;
}

QWidget* TFormPort::CreateTransformerPage() {
    TabTrafo = new QWidget;
    QGridLayout* grid = new QGridLayout(TabTrafo);
    EZ1 = new TWheelEdit("50");
    EZ2 = new TWheelEdit("50");
    grid->addWidget(new QLabel("Z1 = "), 0, 0);
    grid->addWidget(EZ1, 0, 1);
    grid->addWidget(new QLabel("Ohm"), 0, 2);
    grid->addWidget(new QLabel("Z2 = "), 1, 0);
    grid->addWidget(EZ2, 1, 1);
    grid->addWidget(new QLabel("Ohm"), 1, 2);
    IE_Tr = NetworkPictureLabel("Z1", "Z2", true);
    ID_Tr = NetworkPictureLabel("Z1", "Z2", false);
    grid->addWidget(IE_Tr, 2, 0, 1, 4);
    grid->addWidget(ID_Tr, 3, 0, 1, 4);
    grid->setRowStretch(2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(3, 1);
    for (TWheelEdit* edit : {EZ1, EZ2}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { EZ1Change(); });
        edit->OnMouseWheelUp = [this](QObject* s, Qt::KeyboardModifiers, QPoint, bool& h) {
            h = true;
            LineEditWheel(s, true);
        };
        edit->OnMouseWheelDown = [this](QObject* s, Qt::KeyboardModifiers, QPoint, bool& h) {
            h = true;
            LineEditWheel(s, false);
        };
        SetOnKeyPress(edit, [](char& key) { FilterKey(nullptr, key, 2); });
    }
    for (QWidget* w :
         {static_cast<QWidget*>(TabTrafo), static_cast<QWidget*>(IE_Tr), static_cast<QWidget*>(ID_Tr)})
        PopupOn(w, PopupWheel);
    return TabTrafo;
}

// ---- Creation and the common refresh ----------------------------------------------------------

void TFormPort::FormCreate() {
    if (!Core.IsCodePage1252 || App.ForceASCIIMode) {
        ComboBox1->setItemText(2, "us");
        CTU->setItemText(0, "um");
    }
    setParent(nullptr);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ApplyWindowBounds(this, Calibration.PortExtBounds);

    CreateNetworkParser();
    InputError = false;
    const int32_t mode = Calibration.PortExtMode;
    PC1->setCurrentIndex(std::clamp(mode, 0, 3));
    FitToMode();
    ShowEmbedState();
    MEmbed->setVisible(mode > 0);
    ControlsUpdating() = true;
    CTL->setCurrentIndex(std::clamp(Calibration.TLineType, 0, LineCatalogueSize - 1));
    ControlsUpdating() = false;
    CTLChange();
    ShowDelays();
    ShowNetworkTexts();
    UpdateForm();
}

void TFormPort::CreateNetworkParser() {
    Networks = TPortNetworks();
}

void TFormPort::ShowEmbedState() {
    const bool embed = Calibration.PortExtEmbed;
    MEmbed->setText(embed ? "Embed" : "De-embed");
    for (QLabel* picture : {IE_TL, IE_Tr, IE_S}) picture->setVisible(embed);
    for (QLabel* picture : {ID_TL, ID_Tr, ID_S}) picture->setVisible(!embed);
}

void TFormPort::ShowDelays() {
    const double factor = PortTimeUnitFactor(Calibration.PortExtTimeUnit);
    SetEditText(Edit1, FloatToStr(Calibration.PortExtDelay1 / factor));
    SetEditText(Edit2, FloatToStr(Calibration.PortExtDelay2 / factor));
}

void TFormPort::FitToMode() {
    // The pages are the modes, one at a time: the window takes the size of the one shown, not
    // that of the largest (a few fields in a window sized for the network pictures).
    for (int k = 0; k < PC1->count(); ++k) {
        const QSizePolicy::Policy policy = k == PC1->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        PC1->widget(k)->setSizePolicy(policy, policy);
    }
    if (isVisible()) adjustSize();
}

void TFormPort::UpdateForm() {
    TCalibrationState& c = Calibration;
    const int32_t mode = c.PortExtMode;
    if (mode >= 0 && mode <= 3 && mode != PC1->currentIndex()) {
        PC1->setCurrentIndex(mode);
        FitToMode();
    }
    QAction* modes[4] = {MMP, MMC, MMT, MMS};
    for (int32_t k = 0; k < 4; ++k) modes[k]->setChecked(k == mode);
    ShowEmbedState();

    ControlsUpdating() = true;
    const int32_t unit = std::clamp(c.PortExtTimeUnit, 0, 4);
    ComboBox1->setCurrentIndex(unit);
    Label4->setText(ComboBox1->itemText(unit));
    CheckPort->setChecked(c.PortExtOn);
    Mactive->setText(c.PortExtOn ? "Active" : "OFF");
    LP1->setText(AnsiToQString(DelayLengthText(c.PortExtDelay1, c.PortExtVF)));
    LP2->setText(AnsiToQString(DelayLengthText(c.PortExtDelay2, c.PortExtVF)));
    if (FormCalSettings) FormCalSettings->LabelTru->setText(AnsiToQString(ThruDelayLabelText()));

    MEmbed->setVisible(mode > 0);
    const char* what = mode == 1   ? "Transmission Lines"
                       : mode == 2 ? "Impedance Transformers"
                                   : "S-Parameters";
    setWindowTitle(mode == 0 ? QString("PortExtensions")
                             : QString(c.PortExtEmbed ? "Embed " : "De-embed ") + what);

    const int32_t lengthUnit = std::clamp(c.TLineLengthUnit, 0, 5);
    CTU->setCurrentIndex(lengthUnit);
    LTU->setText(CTU->itemText(lengthUnit));
    const double lengthFactor = LineLengthUnitFactor(lengthUnit);
    ETL1->setText(AnsiToQString(FormatG8(c.TLineLength1 / lengthFactor)));
    ETL2->setText(AnsiToQString(FormatG8(c.TLineLength2 / lengthFactor)));
    Ek0->setText(AnsiToQString(FormatG8(c.TLineK0)));
    Ek1->setText(AnsiToQString(FormatG8(c.TLineK1)));
    Ek2->setText(AnsiToQString(FormatG8(c.TLineK2)));
    EZ03->setText(AnsiToQString(FormatG8(c.TLineZ0)));
    EVF3->setText(AnsiToQString(FormatG8(c.TLineVF)));
    EG03->setText(AnsiToQString(FormatG8(c.TLineGdc)));
    CTL->setCurrentIndex(std::clamp(c.TLineType, 0, LineCatalogueSize - 1));
    PTL->setEnabled(CTL->currentIndex() == UserSpecifiedLine);
    LTL->setText(CTL->currentText());
    EZ1->setText(AnsiToQString(FormatG8(c.TrafoZ1)));
    EZ2->setText(AnsiToQString(FormatG8(c.TrafoZ2)));
    ControlsUpdating() = false;

    Ek0Change();
    UpdateDeembedding();
    if (TCalibrationView* view = CalibrationView()) view->PortExtensionChanged();
    RequestRedraw();
}

// ---- Delays ---------------------------------------------------------------------------------

void TFormPort::DelayChange(QLineEdit* edit, double& delay) {
    InputError = false;
    double value = 0;
    if (Text(edit).empty() || !EditNumber(edit, value)) {
        InputError = true;
        Refuse(edit);
        return;
    }
    delay = value * PortTimeUnitFactor(Calibration.PortExtTimeUnit);
    UpdateForm();
}

void TFormPort::Edit1Change() {
    if (!ControlsUpdating()) DelayChange(Edit1, Calibration.PortExtDelay1);
}

void TFormPort::Edit2Change() {
    if (!ControlsUpdating()) DelayChange(Edit2, Calibration.PortExtDelay2);
}

void TFormPort::DelayEditWheelUp(QObject* sender, bool& handled) {
    handled = true;
    auto* edit = qobject_cast<QLineEdit*>(sender);
    double value = 0;
    if (!edit || !EditNumber(edit, value)) return;
    // Negative delays are allowed.
    edit->setText(AnsiToQString(FloatToStr(WheelStepValue(value, PortWheelStep, true, 1e-16))));
}

void TFormPort::DelayEditWheelDown(QObject* sender, bool& handled) {
    handled = true;
    auto* edit = qobject_cast<QLineEdit*>(sender);
    double value = 0;
    if (!edit || !EditNumber(edit, value)) return;
    edit->setText(AnsiToQString(FloatToStr(WheelStepValue(value, PortWheelStep, false, 1e-16))));
}

void TFormPort::ComboBox1Change() {
    Calibration.PortExtTimeUnit = ComboBox1->currentIndex();
    ShowDelays();
    UpdateForm();
}

void TFormPort::EVFChange() {
    double value = 0;
    if (!EditNumber(EVF, value)) {
        Refuse(EVF);
        return;
    }
    Calibration.PortExtVF = value;
    UpdateForm();
}

// ---- Transmission lines ---------------------------------------------------------------------

void TFormPort::CTLChange() {
    if (ControlsUpdating()) return;
    const int32_t type = CTL->currentIndex();
    if (type < 0 || type >= LineCatalogueSize) return;
    TCalibrationState& c = Calibration;
    c.TLineType = type;
    PTL->setEnabled(type == UserSpecifiedLine);
    LTL->setText(CTL->currentText());
    if (type == UserSpecifiedLine) return;
    // The edits' own change handlers store what the row gives.
    const TLineCatalogueEntry& row = LineCatalogue[static_cast<size_t>(type)];
    EZ03->setText(AnsiToQString(FormatG8(row.Z0)));
    EVF3->setText(AnsiToQString(FormatG8(row.VF)));
    EG03->setText("0");
    Ek0->setText(AnsiToQString(FormatG8(row.K0)));
    Ek1->setText(AnsiToQString(FormatG8(row.K1)));
    Ek2->setText(AnsiToQString(FormatG8(row.K2)));
    c.TLineK0 = row.K0;
    c.TLineK1 = row.K1;
    c.TLineK2 = row.K2;
}

void TFormPort::Ek0Change() {
    if (ControlsUpdating()) return;
    if (Ek0->text().isEmpty() || Ek1->text().isEmpty() || Ek2->text().isEmpty()) return;
    TCalibrationState& c = Calibration;
    ControlsUpdating() = true;
    double k = 0;
    if (EditNumber(Ek0, k)) {
        c.TLineK0 = k;
        ERdc3->setText(AnsiToQString(FormatG8(LineRdcFromK0(k, c.TLineZ0))));
        if (EditNumber(Ek1, k)) {
            c.TLineK1 = k;
            ESkin3->setText(AnsiToQString(FormatG8(LineRskinFromK1(k, c.TLineZ0))));
            if (EditNumber(Ek2, k)) {
                c.TLineK2 = k;
                EGp3->setText(AnsiToQString(FormatG8(LineGacFromK2(k, c.TLineZ0))));
            }
        }
    }
    ReadInto(ERdc3, c.TLineRdc);
    ReadInto(ESkin3, c.TLineRskin);
    ReadInto(EGp3, c.TLineGac);
    ControlsUpdating() = false;
    if (CheckPort->isChecked()) UpdateDeembedding();
}

void TFormPort::EZ03Change() {
    if (ControlsUpdating()) return;
    TCalibrationState& c = Calibration;
    const double lengthFactor = LineLengthUnitFactor(c.TLineLengthUnit);
    ReadInto(ETL1, c.TLineLength1, lengthFactor);
    ReadInto(ETL2, c.TLineLength2, lengthFactor);
    ReadInto(EZ03, c.TLineZ0);
    ReadInto(EVF3, c.TLineVF);
    ReadInto(ERdc3, c.TLineRdc);
    ReadInto(ESkin3, c.TLineRskin);
    ReadInto(EG03, c.TLineGdc);
    ReadInto(EGp3, c.TLineGac);
    ControlsUpdating() = true;
    c.TLineK0 = LineK0FromRdc(c.TLineRdc, c.TLineZ0);
    c.TLineK1 = LineK1FromRskin(c.TLineRskin, c.TLineZ0);
    c.TLineK2 = LineK2FromGac(c.TLineGac, c.TLineZ0);
    Ek0->setText(AnsiToQString(FormatG8(c.TLineK0)));
    Ek1->setText(AnsiToQString(FormatG8(c.TLineK1)));
    Ek2->setText(AnsiToQString(FormatG8(c.TLineK2)));
    ControlsUpdating() = false;
    if (CheckPort->isChecked()) UpdateDeembedding();
}

void TFormPort::ETL1Change() {
    if (ControlsUpdating()) return;
    const double factor = LineLengthUnitFactor(Calibration.TLineLengthUnit);
    ReadInto(ETL1, Calibration.TLineLength1, factor);
    ReadInto(ETL2, Calibration.TLineLength2, factor);
    if (CheckPort->isChecked()) UpdateDeembedding();
}

void TFormPort::CTUChange() {
    if (ControlsUpdating()) return;
    Calibration.TLineLengthUnit = CTU->currentIndex();
    LTU->setText(CTU->currentText());
    // The numbers stay: the physical lengths follow the new unit.
    const double factor = LineLengthUnitFactor(Calibration.TLineLengthUnit);
    ReadInto(ETL1, Calibration.TLineLength1, factor);
    ReadInto(ETL2, Calibration.TLineLength2, factor);
    if (CheckPort->isChecked()) UpdateDeembedding();
}

// The wheel on the line lengths and the transformer impedances: none of them goes below 0.
void TFormPort::LineEditWheel(QObject* sender, bool up) {
    auto* edit = qobject_cast<QLineEdit*>(sender);
    double value = 0;
    if (!edit || !EditNumber(edit, value)) return;
    value = up ? value + PortWheelStep : value - PortWheelStep;
    if (!up && value < 1e-8) value = 0;
    edit->setText(AnsiToQString(FloatToStr(value)));
}

// ---- Transformers ---------------------------------------------------------------------------

void TFormPort::EZ1Change() {
    if (ControlsUpdating()) return;
    if (MLock->isChecked() && EZ2->text() != EZ1->text()) EZ2->setText(EZ1->text());
    ReadInto(EZ1, Calibration.TrafoZ1);
    ReadInto(EZ2, Calibration.TrafoZ2);
    if (CheckPort->isChecked()) UpdateDeembedding();
}

void TFormPort::MLockClick() {
    MLock->setChecked(!MLock->isChecked());
    EZ2->setEnabled(!MLock->isChecked());
    EZ2->setText(EZ1->text());
}

void TFormPort::PopupWheelPopup() {
    MLock->setVisible(Calibration.PortExtMode == 2);
}

// ---- Mode, embedding, on and off ------------------------------------------------------------

void TFormPort::MMPClick(int32_t mode) {
    Calibration.PortExtMode = mode;
    UpdateForm();
    FormResize();
}

void TFormPort::MEmbedClick() {
    Calibration.PortExtEmbed = !Calibration.PortExtEmbed;
    ShowEmbedState();
    UpdateDeembedding();
    UpdateForm();
}

void TFormPort::MactiveClick() {
    CheckPort->setChecked(!CheckPort->isChecked());
    CheckPortClick();
}

void TFormPort::CheckPortClick() {
    Calibration.PortExtOn = CheckPort->isChecked();
    UpdateForm();
}

void TFormPort::DisplayClick() {
    Calibration.PortExtShowDelays = !Calibration.PortExtShowDelays;
    Display->setChecked(Calibration.PortExtShowDelays);
    if (TCalibrationView* view = CalibrationView()) view->PortExtensionChanged();
}

void TFormPort::SetWheelStep(double step) {
    PortWheelStep = step;
    const double values[5] = {0.01, 0.1, 1, 10, 100};
    for (size_t k = 0; k < 5; ++k) {
        WheelSteps[k]->setChecked(values[k] == step);
        WheelSteps2[k]->setChecked(values[k] == step);
    }
}

void TFormPort::GetPortExtLabel(std::string& text) const {
    quib::GetPortExtLabel(text);
}

// ---- Showing and closing --------------------------------------------------------------------

void TFormPort::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TFormPort::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFormPort::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFormPort::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TFormPort::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormPort::FormShow() {
    KeepOnScreen(this);
    FormResize();
}

void TFormPort::FormActivate() {
    if (!Activated && WindowBoundsStored(Calibration.PortExtBounds)) {
        const TWindowBounds& b = Calibration.PortExtBounds;
        move(b.Left, b.Top);
        resize(b.Width, height());
    }
    ShowDelays();
    SetEditText(EVF, FloatToStr(Calibration.PortExtVF));
    ShowNetworkTexts();
    UpdateForm();
    Display->setChecked(Calibration.PortExtShowDelays);
    Activated = true;
}

bool TFormPort::FormCloseQuery() {
    return !InputError;
}

void TFormPort::FormClose() {
    CopyDisplayToS2PBuffer();
    TWindowBounds& b = Calibration.PortExtBounds;
    b.Left = x();
    b.Top = y();
    b.Width = width();
    b.Height = height();
    RequestRedraw();
    Activated = false;
}

void TFormPort::FitImagePair(QLabel* first, QLabel* second, QWidget* page, int top, double aspect) {
    constexpr int Side = 8, Bottom = 20;
    const int width = std::max(page->width() - 2 * Side, 1);
    const int height = std::max(page->height() - top - Bottom, 1);
    QSize size(width, static_cast<int>(width / aspect));
    if (size.height() > height) size = QSize(static_cast<int>(height * aspect), height);
    // A bound, not a fixed size: the page's layout may give the picture less, never more.
    for (QLabel* picture : {first, second}) picture->setMaximumSize(size.expandedTo(picture->minimumSize()));
}

void TFormPort::FormResize() {
    if (!IE_S) return;
    FitImagePair(IE_TL, ID_TL, TabLineMain, ETL2->geometry().bottom() + 20, 707.0 / 510);
    FitImagePair(IE_Tr, ID_Tr, TabTrafo, EZ2->geometry().bottom() + 20, 792.0 / 436);
    FitImagePair(IE_S, ID_S, TabSgen, 20, 710.0 / 456);
}

void TFormPort::Refuse(QWidget* edit) {
    ErrorBeep();
    if (Refusing) return;
    Refusing = true;
    edit->setFocus();
    Refusing = false;
}

void TFormPort::SetEditText(QLineEdit* edit, const std::string& text) {
    const bool blocked = edit->blockSignals(true);
    edit->setText(AnsiToQString(text));
    edit->blockSignals(blocked);
}

}  // namespace quib
