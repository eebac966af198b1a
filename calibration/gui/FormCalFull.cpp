// The Full Calibration window: its controls, its status display and its life cycle. The steps,
// sequences, keys and commands are in FormCalFullSteps.cpp.
#include "calibration/gui/FormCalFull.h"

#include "calibration/CalKitModel.h"
#include "calibration/MasterCal.h"
#include "calibration/UDeembed.h"
#include "calibration/gui/FormCalSettings.h"
#include "calibration/gui/UPort.h"
#include "core/CalibratorLibrary.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "platform/AnsiText.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "platform/WindowPlacement.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace quib {

namespace {

TCalibrationCompanions* Companions = nullptr;

// Layout of the calibration page, in pixels.
constexpr int Margin = 4;
constexpr int GroupWidth = 236;
constexpr int RowHeight = 32;
constexpr int ShapeSize = 22;
constexpr int ProgressHeight = 34;

QColor ToQColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    widget->setPalette(p);
}

// A label that is part of its circle: a click on it is a click on the circle.
class TClickLabel : public QLabel {
public:
    TClickLabel(const QString& text, QWidget* parent, std::function<void()> onClick,
                std::function<void()> onDoubleClick = {})
        : QLabel(text, parent), OnClick(std::move(onClick)), OnDoubleClick(std::move(onDoubleClick)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && OnClick) OnClick();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick();
    }

private:
    std::function<void()> OnClick;
    std::function<void()> OnDoubleClick;
};

}  // namespace

void SetCalibrationCompanions(TCalibrationCompanions* companions) { Companions = companions; }
TCalibrationCompanions* CalibrationCompanions() { return Companions; }

// ---- TShape -------------------------------------------------------------------------------------

TShape::TShape(QWidget* parent, bool circle) : QWidget(parent), Circle(circle) {}

void TShape::SetBrushColor(TColor color) {
    if (color == Color) return;
    Color = color;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, Circle);
    p.setPen(Circle ? QPen(Qt::black) : Qt::NoPen);
    p.setBrush(ToQColor(Color));
    if (Circle)
        p.drawEllipse(rect().adjusted(0, 0, -1, -1));
    else
        p.drawRect(rect());
}

void TShape::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnClick) OnClick();
}

// ---- Creation -----------------------------------------------------------------------------------

TFormCalFull::TFormCalFull(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Full Calibration");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    PageControl1 = new QTabWidget(this);
    setCentralWidget(PageControl1);
    StatusBar1 = statusBar();

    CreateCalibratePage();
    CreateSettingsPage();
    CreateZentrimPage();
    CreateMenus();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();

    // The width holds the two groups; the height is the user's.
    const int width = 3 * Margin + 2 * GroupWidth + 10;
    setMinimumWidth(width);
    setMaximumWidth(width);
    // Without a place of its own the window opens as high as its content.
    const TWindowBounds& r = Calibration.FullCalibrationBounds;
    if (WindowBoundsStored(r)) setGeometry(r.Left, r.Top, width, r.Height);
    Label2->clear();
    Label3->clear();
    Calibration.SelectedLLCStandard = -1;
    if (Calibration.SlidingLoadEnabled) EnableSlidingLoad();
    FitPagesToContent();
    SetCalibrationSweepView(this);
}

TFormCalFull::~TFormCalFull() {
    if (CalibrationSweepView() == this) SetCalibrationSweepView(nullptr);
    if (FormCalFull == this) FormCalFull = nullptr;
}

void TFormCalFull::CreateCalibratePage() {
    Calibrate = new QWidget;
    PageControl1->addTab(Calibrate, "Calibration Menu");

    GroupDir = new QGroupBox("Measurement Direction", Calibrate);
    GroupDir->setGeometry(Margin, Margin, 2 * GroupWidth + Margin, 46);
    RadioFWD = new QRadioButton("Forward", GroupDir);
    RadioBWD = new QRadioButton("Reverse", GroupDir);
    RadioFWD->setGeometry(12, 20, 120, 20);
    RadioBWD->setGeometry(GroupWidth, 20, 120, 20);
    SetTextColor(RadioFWD, Qt::blue);
    SetTextColor(RadioBWD, QColor(200, 160, 0));
    RadioFWD->setChecked(true);
    connect(RadioFWD, &QRadioButton::clicked, this, [this] { RadioFWDClick(); });
    connect(RadioBWD, &QRadioButton::clicked, this, [this] { RadioBWDClick(); });

    const int groupTop = GroupDir->geometry().bottom() + 1 + Margin;
    const int groupHeight = 5 * RowHeight + 16;
    auto makeRow = [this](QGroupBox* group, int row, const char* caption, TCalGroup g, QPushButton*& button,
                          TShape*& shape, QLabel*& master, const std::function<void()>& step) {
        const int top = 22 + row * RowHeight;
        button = new QPushButton(caption, group);
        button->setGeometry(10, top, 120, 26);
        connect(button, &QPushButton::clicked, this, step);
        shape = new TShape(group);
        shape->setGeometry(140, top + 2, ShapeSize, ShapeSize);
        shape->OnClick = [this, g] { ShapeClick(g); };
        master = new TClickLabel("M", group, [this, g] { ShapeClick(g); });
        master->setGeometry(140, top + 2, ShapeSize, ShapeSize);
        master->setAlignment(Qt::AlignCenter);
        QFont bold = master->font();
        bold.setBold(true);
        master->setFont(bold);
        Shapes[static_cast<size_t>(g)] = shape;
        MasterLabels[static_cast<size_t>(g)] = master;
    };
    auto makeCheck = [this](QGroupBox* group, int row, TCalGroup g) {
        QCheckBox* check = new QCheckBox("on / off", group);
        check->setGeometry(170, 24 + row * RowHeight, 64, 20);
        connect(check, &QCheckBox::clicked, this, [this, g] { CheckClick(g); });
        return check;
    };
    // The manual steps stop whatever automatic sequence was left behind.
    auto manual = [this](bool (TFormCalFull::*step)(bool)) {
        return [this, step] {
            StopCalibrationSequences();
            (this->*step)(true);
        };
    };

    GroupBox1 = new QGroupBox("Reflect Calibration", Calibrate);
    GroupBox1->setGeometry(Margin, groupTop, GroupWidth, groupHeight);
    makeRow(GroupBox1, 0, "&Short", TCalGroup::Short, ButtonShort, ShapeS, LabS, manual(&TFormCalFull::MeasureShort));
    makeRow(GroupBox1, 1, "&Open", TCalGroup::Open, ButtonOpen, ShapeO, LabO, manual(&TFormCalFull::MeasureOpen));
    makeRow(GroupBox1, 2, "&Load", TCalGroup::Load, ButtonLoad, ShapeL, LabL, manual(&TFormCalFull::MeasureLoad));
    Label1 = new QLabel("Cal", GroupBox1);
    Label1->setGeometry(10, 22 + 3 * RowHeight + 4, 120, 20);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ShapeAll = new TShape(GroupBox1);
    ShapeAll->setGeometry(140, 22 + 3 * RowHeight + 2, ShapeSize, ShapeSize);
    ShapeAll->OnClick = [this] { DeleteReflectStandards(); };
    LabAll = new TClickLabel("M", GroupBox1, [this] { DeleteReflectStandards(); });
    LabAll->setGeometry(ShapeAll->geometry());
    LabAll->setAlignment(Qt::AlignCenter);
    LabAll->setFont(LabS->font());
    Shapes[static_cast<size_t>(TCalGroup::AllReflect)] = ShapeAll;
    MasterLabels[static_cast<size_t>(TCalGroup::AllReflect)] = LabAll;
    CheckRCal = makeCheck(GroupBox1, 3, TCalGroup::AllReflect);
    LError = new QLabel(GroupBox1);
    LError->setGeometry(10, 22 + 4 * RowHeight, GroupWidth - 20, 20);
    SetTextColor(LError, Qt::red);
    LError->hide();

    GroupBox2 = new QGroupBox("Thru Calibration", Calibrate);
    GroupBox2->setGeometry(2 * Margin + GroupWidth, groupTop, GroupWidth, groupHeight);
    makeRow(GroupBox2, 0, "&Crosstalk Cal", TCalGroup::Isolation, ButtonIso, ShapeIso, LabIso,
            manual(&TFormCalFull::MeasureIsolation));
    makeRow(GroupBox2, 1, "&Thru Cal", TCalGroup::Thru, ButtonThru, ShapeThru, LabThru, manual(&TFormCalFull::MeasureThru));
    makeRow(GroupBox2, 2, "Th&ru Match Cal", TCalGroup::ThruMatch, ButtonMatch, ShapeMatch, LabMatch,
            manual(&TFormCalFull::MeasureThruMatch));
    CheckC = makeCheck(GroupBox2, 0, TCalGroup::Isolation);
    CheckT = makeCheck(GroupBox2, 1, TCalGroup::Thru);
    CheckTM = makeCheck(GroupBox2, 2, TCalGroup::ThruMatch);
    ButtonInvalidate = new QPushButton("Invalidate All Thru Calibrations", GroupBox2);
    ButtonInvalidate->setGeometry(10, 22 + 3 * RowHeight + 8, GroupWidth - 20, 26);
    connect(ButtonInvalidate, &QPushButton::clicked, this, [this] { ButtonInvalidateClick(); });

    GroupBox3 = new QGroupBox("Reflect Low Loss Capacitor Calibration", Calibrate);
    GroupBox3->setGeometry(Margin, GroupBox1->geometry().bottom() + 1 + Margin, 2 * GroupWidth + Margin, 64);
    LStd = new QLabel("Standard:", GroupBox3);
    LStd->setGeometry(10, 20, 70, 18);
    ButtonLLC = new QPushButton("Lo&w Loss C", GroupBox3);
    connect(ButtonLLC, &QPushButton::clicked, this, [this] {
        StopCalibrationSequences();
        ButtonLLCClick();
    });
    const int selectorsLeft = LStd->geometry().right() + 1 + 100 + 40;
    for (int k = 0; k < 8; ++k) {
        QLabel* selector = new TClickLabel(QString::number(k + 1), GroupBox3, [this, k] { LStdClick(k); });
        selector->setGeometry(selectorsLeft + 30 * k, LStd->y(), 20, 16);
        selector->setFont(LStd->font());
        selector->setCursor(Qt::PointingHandCursor);
        LLCSelectors[static_cast<size_t>(k)] = selector;
        QLabel* status = new TClickLabel("C", GroupBox3, [this, k] { LLCalClick(k); });
        status->setGeometry(selector->x(), selector->y() + 15, 20, 16);
        status->setFont(QFont("Terminal"));
        LLCStatus[static_cast<size_t>(k)] = status;
    }
    ButtonLLC->setGeometry(LStd->geometry().right() + 1, LStd->y() + 15 - 13 + 8, 100, 26);
    GroupBox3->hide();

    PProgress = new QGroupBox("Sweep Progress", Calibrate);
    ShapeProgress = new TShape(PProgress, false);
    // Coloured as the main window's progress shape.
    ShapeProgress->SetBrushColor(MakeColor(0, 128, 0));
    ShapeProgress->hide();
    LayoutProgressPanel();

    Panel1 = new QWidget(Calibrate);
    Panel1->setGeometry(Margin, PProgress->geometry().bottom() + 1 + Margin, 2 * GroupWidth + Margin, 44);
    LFCal = new QLabel(Panel1);
    LFCal->setGeometry(4, 2, 2 * GroupWidth - 4, 18);
    SetTextColor(LFCal, Qt::darkGreen);
    LFCal->setContextMenuPolicy(Qt::CustomContextMenu);
    LKit = new TClickLabel("", Panel1, {}, [this] { Info1Click(); });
    LKit->setGeometry(4, 22, 2 * GroupWidth - 4, 18);
    LKit->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TFormCalFull::CreateSettingsPage() {
    Settings = new QWidget;
    PageControl1->addTab(Settings, "Correction Schemes");
    auto makeGroup = [this](const char* caption, std::initializer_list<const char*> items, QButtonGroup*& buttons,
                            int top, const std::function<void()>& onClick) {
        QGroupBox* group = new QGroupBox(caption, Settings);
        buttons = new QButtonGroup(group);
        int y = 20;
        int id = 0;
        for (const char* item : items) {
            QRadioButton* radio = new QRadioButton(item, group);
            radio->setGeometry(10, y, 2 * GroupWidth - 20, 20);
            buttons->addButton(radio, id++);
            y += 22;
        }
        group->setGeometry(Margin, top, 2 * GroupWidth + Margin, y + 6);
        connect(buttons, &QButtonGroup::idClicked, this, onClick);
        return group;
    };
    RadioDisplay = makeGroup("Real Time Display Calibration Options",
                             {"enforce simple thru correction if available",
                              "enforce enhanced thru correction with ideal load match if available",
                              "allow enhanced thru correction if available",
                              "allow full 5,6 or 12 term correction if available (recommended)",
                              "enforce full 5,6 or 12 term correction if available"},
                             RadioDisplayItems, Margin, [this] { RadioDisplayClick(); });
    RadioSPar = makeGroup("S-Parameter Acquisition Calibration Options",
                          {"enforce simple thru correction if available",
                           "enforce enhanced thru correction with ideal load match if available",
                           "enforce enhanced thru correction if available",
                           "allow full 5,6 or 12 term correction if available (recommended)"},
                          RadioSParItems, RadioDisplay->geometry().bottom() + 1 + 2 * Margin,
                          [this] { RadioSParClick(); });
}

void TFormCalFull::CreateZentrimPage() {
    TabZentrim = new QWidget;
    PageControl1->addTab(TabZentrim, "Zentrim");
    Image2 = new QLabel(TabZentrim);
    Image2->setGeometry(Margin, Margin, 2 * GroupWidth, 200);
    Image2->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(TabZentrim);
    Label2->setGeometry(Margin, 210, 2 * GroupWidth, 20);
    Label3 = new QLabel(TabZentrim);
    Label3->setGeometry(Margin, 232, 2 * GroupWidth, 20);
    // Shown only while a calibrator is online.
    PageControl1->setTabVisible(PageControl1->indexOf(TabZentrim), false);
}

void TFormCalFull::CreateMenus() {
    QMenuBar* bar = menuBar();
    QAction* exit = bar->addAction("Exit");
    connect(exit, &QAction::triggered, this, [this] { close(); });

    QMenu* calibration = bar->addMenu("Calibration");
    LoadCal = calibration->addAction("Load");
    SaveCal = calibration->addAction("Save as");
    InvalidMenu = calibration->addAction("Invalidate");
    connect(LoadCal, &QAction::triggered, this, [this] { LoadCalClick(); });
    connect(SaveCal, &QAction::triggered, this, [this] { SaveCalClick(); });
    connect(InvalidMenu, &QAction::triggered, this, [this] { InvalidClick(); });

    MasterMenu = bar->addMenu("Master Calibration");
    LoadMC = MasterMenu->addAction("Load Mastercal");
    SaveasMC = MasterMenu->addAction("Save Cal as Mastercal");
    MasterOff = MasterMenu->addAction("Off");
    MasterDelete = MasterMenu->addAction("Delete");
    connect(LoadMC, &QAction::triggered, this, [this] { LoadMCClick(); });
    connect(SaveasMC, &QAction::triggered, this, [this] { SaveasMCClick(); });
    connect(MasterOff, &QAction::triggered, this, [this] { MasterCalibrationOff1Click(); });
    connect(MasterDelete, &QAction::triggered, this, [this] { DeleteMasterCalibration1Click(); });

    KitMenu = bar->addMenu("Cal Kit");
    LoadKit = KitMenu->addAction("Load");
    SaveKit = KitMenu->addAction("Save");
    Info1 = KitMenu->addAction("Info");
    CalKitFileManager1 = KitMenu->addAction("Cal Kit File Manager");
    DownloadMC = KitMenu->addAction("Download model from Zentrim");
    connect(LoadKit, &QAction::triggered, this, [this] { LoadKitClick(); });
    connect(SaveKit, &QAction::triggered, this, [this] { SaveKitClick(); });
    connect(Info1, &QAction::triggered, this, [this] { Info1Click(); });
    connect(CalKitFileManager1, &QAction::triggered, this, [this] { CalKitFileManager1Click(); });
    connect(DownloadMC, &QAction::triggered, this, [this] { DownloadMCClick(); });

    AutoCal = bar->addMenu("AutoCalibrate");
    AutoSOL = AutoCal->addAction("SOL");
    AutoSOLT = AutoCal->addAction("SOLT");
    AutoSOLTBoth = AutoCal->addAction("SOLT both directions");
    connect(AutoSOL, &QAction::triggered, this, [this] { AutoCalSOLClick(); });
    connect(AutoSOLT, &QAction::triggered, this, [this] { AutoCalSOLTClick(); });
    connect(AutoSOLTBoth, &QAction::triggered, this, [this] { AutoCalSOLTBothClick(); });

    QUIB5Cal = bar->addMenu("QUIB5 Calibrator");
    QUIB5Short = QUIB5Cal->addAction("Short");
    QUIB5Open = QUIB5Cal->addAction("Open");
    QUIB5Load = QUIB5Cal->addAction("Load");
    QUIB5SOL = QUIB5Cal->addAction("SOL");
    int tag = 1;
    for (QAction* item : {QUIB5Short, QUIB5Open, QUIB5Load}) {
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, tag] { QUIB5ShortClick(tag); });
        ++tag;
    }
    connect(QUIB5SOL, &QAction::triggered, this, [this] { QUIB5SOLClick(); });
    QUIB5Cal->menuAction()->setVisible(false);

    PopupMaster = new QMenu(this);
    connect(PopupMaster->addAction("Master Calibration Off"), &QAction::triggered, this,
            [this] { MasterCalibrationOff1Click(); });
    connect(PopupMaster->addAction("Delete Master Calibration"), &QAction::triggered, this,
            [this] { DeleteMasterCalibration1Click(); });
    connect(LFCal, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMaster->popup(LFCal->mapToGlobal(at)); });

    PopupZentrim = new QMenu(this);
    Invalid = PopupZentrim->addAction("Invalidate Full Calibration");
    Scan = PopupZentrim->addAction("Scan for Zentrim");
    ZentrimDiagnosis = PopupZentrim->addAction("Zentrim Diagnosis");
    ZentrimDiagnosis->setVisible(false);
    ZentrimM = PopupZentrim->addMenu("Zentrim");
    connect(Invalid, &QAction::triggered, this, [this] { InvalidClick(); });
    connect(Scan, &QAction::triggered, this, [this] { ScanClick(); });
    connect(ZentrimDiagnosis, &QAction::triggered, this, [this] { ZentrimDiagnosisClick(); });
    connect(ZentrimM->addAction("SOL"), &QAction::triggered, this, [this] { AutoCalSOLClick(); });
    connect(ZentrimM->addAction("SOLT"), &QAction::triggered, this, [this] { AutoCalSOLTClick(); });
    ZentrimSOLTBoth = ZentrimM->addAction("SOLT both directions");
    connect(ZentrimSOLTBoth, &QAction::triggered, this, [this] { AutoCalSOLTBothClick(); });
    for (QWidget* w : {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(GroupBox2), Calibrate, Settings,
                       TabZentrim}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupZentrim->popup(w->mapToGlobal(at)); });
    }

    PopUpKit = new QMenu(this);
    PopUpKitLoad = PopUpKit->addAction("Load");
    PopUpKitSave = PopUpKit->addAction("Save");
    connect(PopUpKitLoad, &QAction::triggered, this, [this] { LoadKitClick(); });
    connect(PopUpKitSave, &QAction::triggered, this, [this] { SaveKitClick(); });
    connect(PopUpKit->addAction("Info"), &QAction::triggered, this, [this] { Info1Click(); });
    DldMC = PopUpKit->addAction("Download from Zentrim");
    connect(DldMC, &QAction::triggered, this, [this] { DownloadMCClick(); });
    connect(LKit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopUpKit->popup(LKit->mapToGlobal(at)); });

    PopupSlidingLoad = new QMenu(this);
    SlidingLoad1 = PopupSlidingLoad->addAction("Sliding Load");
    connect(SlidingLoad1, &QAction::triggered, this, [this] { SlidingLoad1Click(); });

    // Nothing found yet: the calibrator's commands appear once a scan finds one.
    for (QAction* item : {Scan, AutoCal->menuAction(), DldMC, DownloadMC}) item->setVisible(false);
}

void TFormCalFull::LayoutProgressPanel() {
    const QWidget* above = GroupBox3->isHidden() ? GroupBox2 : GroupBox3;
    const int top = above->geometry().bottom() + 1 + (GroupBox3->isHidden() ? 1 : Margin);
    PProgress->setGeometry(Margin, top, 2 * GroupWidth + Margin, ProgressHeight);
    if (ShapeProgress->width() > PProgress->width() - 16) ShapeProgress->resize(PProgress->width() - 16, 12);
    ShapeProgress->move(8, 16);
    if (Panel1) Panel1->move(Margin, PProgress->geometry().bottom() + 1 + Margin);
    FitPagesToContent();
}

void TFormCalFull::FitPagesToContent() {
    // The window then opens as high as the controls of its tallest page, not higher.
    for (int k = 0; k < PageControl1->count(); ++k) {
        QWidget* page = PageControl1->widget(k);
        if (page->layout()) continue;
        const QRect controls = page->childrenRect();
        page->setMinimumSize(controls.right() + 1 + Margin, controls.bottom() + 1 + Margin);
    }
}

// ---- The status display -------------------------------------------------------------------------

void TFormCalFull::ShowCalibrationState(bool recompute) {
    Updating = true;
    const TCalibrationLook look = CalibrationStateLook(recompute);
    for (size_t g = 0; g < Shapes.size(); ++g) {
        const TCalGroupLook& l = look.Groups[g];
        Shapes[g]->SetBrushColor(l.ShapeColor);
        SetTextColor(MasterLabels[g], ToQColor(l.MasterColor));
    }
    const std::array<std::pair<QCheckBox*, TCalGroup>, 4> checks{{{CheckRCal, TCalGroup::AllReflect},
                                                                  {CheckC, TCalGroup::Isolation},
                                                                  {CheckT, TCalGroup::Thru},
                                                                  {CheckTM, TCalGroup::ThruMatch}}};
    for (const auto& [check, group] : checks) {
        const TCalGroupLook& l = look.Groups[static_cast<size_t>(group)];
        check->setEnabled(l.CheckEnabled);
        check->setChecked(l.Checked);
    }
    for (size_t k = 0; k < look.LLC.size(); ++k) {
        const TLLCLook& l = look.LLC[k];
        QLabel* selector = LLCSelectors[k];
        selector->setVisible(l.Visible);
        if (!l.Caption.empty()) selector->setToolTip(AnsiToQString(l.Caption));
        QFont font = selector->font();
        font.setBold(l.Selected);
        font.setUnderline(l.Selected);
        selector->setFont(font);
        LLCStatus[k]->setVisible(l.Visible);
        SetTextColor(LLCStatus[k], ToQColor(l.ShapeColor));
    }
    UnlockCalibrationForm();
    if (look.ErrorChanged) {
        LError->setText(AnsiToQString(look.ErrorText));
        LError->setVisible(look.ErrorVisible);
    }
    Updating = false;
}

bool TFormCalFull::ForwardChecked() const { return RadioFWD->isChecked(); }

void TFormCalFull::CalibrationSweepDone() {
    // As the posted message it stands for: the sweep-done handler finishes before the next step.
    QMetaObject::invokeMethod(this, [this] { WMCalSweepDone(); }, Qt::QueuedConnection);
}

void TFormCalFull::SlidingLoadSweepDone() {
    if (Companions) Companions->SlidingLoadSweepDone();
}

void TFormCalFull::EnableCalibrationWindow(bool enable, bool progressVisible) {
    Enabled = enable;
    // The window itself stays able to take keys: Esc stops the standard's sweep.
    centralWidget()->setEnabled(enable);
    menuBar()->setEnabled(enable);
    if (!enable && isVisible()) setFocus();
    ShapeProgress->setVisible(progressVisible);
}

void TFormCalFull::ShowProgress(int32_t point, int32_t of) {
    if (!isVisible() || !Sweep.ProgressBarOn) return;
    const int full = PProgress->width() - 16;
    const int width = of <= 1 ? full : static_cast<int>(int64_t(full) * point / of);
    ShapeProgress->resize(std::clamp(width, 0, full), 12);
    ShapeProgress->update();
}

// ---- Life cycle ---------------------------------------------------------------------------------

void TFormCalFull::FormShow() {
    KeepOnScreen(this);
    Updating = true;
    if (QAbstractButton* b = RadioDisplayItems->button(Calibration.DisplayCalOption)) b->setChecked(true);
    if (QAbstractButton* b = RadioSParItems->button(Calibration.AcquisitionCalOption)) b->setChecked(true);
    Updating = false;
    ShowCalibrationState(false);
    ShapeProgress->resize(0, 12);

    bool twoPort = true;
    if (IsInstrumentLibrary(App.InstrumentType))
        twoPort = Instrument.DLLHasTransmission;
    else if (IsQF6TFamily(App.InstrumentType))
        twoPort = !Instrument.QF6TRFIVMode;
    else if (IsBuiltInModel(App.InstrumentType))
        twoPort = App.OperationMode != OperationModeExternalBridge &&
                  App.OperationMode != OperationModeRFIV && App.OperationMode != OperationModeTwoBridges;
    GroupBox2->setVisible(twoPort);
    GroupDir->setVisible(twoPort);
    const bool rfiv = (IsBuiltInModel(App.InstrumentType) && App.OperationMode == OperationModeRFIV) ||
                      (IsQF6TFamily(App.InstrumentType) && Instrument.QF6TRFIVMode);
    if (rfiv || (IsBuiltInModel(App.InstrumentType) && App.OperationMode == OperationModeTwoBridges)) {
        if (TSweepView* view = SweepView()) view->ForwdClick();
        ShowCalibrationState(false);
    }
    TCalibratorControl* control = CalibratorControl();
    QUIB5Cal->menuAction()->setVisible(control && control->InternalCalibratorOnline());
}

void TFormCalFull::FormActivate() {
    if (!OpenStateSaved) {
        // Saved once per opening: an activation after a prompt must not save the forced values.
        OpenStateSaved = true;
        SavedStopOnNosync = Sweep.StopOnNosync;
        SavedRestartOnNosync = Sweep.RestartOnNosync;
        SavedSilentNoSync = Sweep.SilentNoSync;
        SavedPortExtOn = Calibration.PortExtOn;
        SavedPortExtMode = Calibration.PortExtMode;
    }
    // A standard is measured as it is: stop on a missing sync, no port extensions.
    Sweep.StopOnNosync = true;
    Sweep.RestartOnNosync = false;
    Sweep.SilentNoSync = false;
    if (Calibration.PortExtOn || Calibration.PortExtMode != 0) {
        Calibration.PortExtOn = false;
        Calibration.PortExtMode = 0;
        UpdateDeembedding();
    }

    bool direction = false;
    if (IsInstrumentLibrary(App.InstrumentType))
        direction = Instrument.DLLTestSetAvailable;
    else if (IsQF6TFamily(App.InstrumentType))
        direction = Instrument.QF6TTestbox && !Instrument.QF6TRFIVMode;
    else if (IsBuiltInModel(App.InstrumentType))
        direction = App.OperationMode == OperationModeTwoBridges ||
                    (App.OperationMode != OperationModeRFIV && App.TestSetAvailable);
    GroupDir->setVisible(direction);
    Updating = true;
    (Sweep.MeasDirection == 0 ? RadioFWD : RadioBWD)->setChecked(true);
    Updating = false;
    LFCal->setText(Calibration.MasterCalActive ? "Master Calibration Activated" : "");
    AutoSOLTBoth->setVisible(direction);
    ZentrimSOLTBoth->setVisible(direction);

    for (size_t k = 0; k < Calibration.LLCStandards.size() && k < LLCSelectors.size(); ++k)
        LLCSelectors[k]->setToolTip(AnsiToQString(Calibration.LLCStandards[k].Name));
    GroupBox3->setVisible(Calibration.CalStandardModel == 2 && HasLLCStandardInUse());
    LayoutProgressPanel();

    // Commands that another window carries out are offered only while it is there.
    for (QAction* item : {LoadKit, SaveKit, CalKitFileManager1, PopUpKitLoad, PopUpKitSave})
        item->setVisible(FormCalSettings != nullptr);
    SlidingLoad1->setEnabled(Companions != nullptr);
    ShowKitLabels();
    ScanClick();
}

void TFormCalFull::FormClose() {
    StopCalibrationSequences();
    if (OpenStateSaved) {
        OpenStateSaved = false;
        Sweep.StopOnNosync = SavedStopOnNosync;
        Sweep.RestartOnNosync = SavedRestartOnNosync;
        Sweep.SilentNoSync = SavedSilentNoSync;
        Calibration.PortExtOn = SavedPortExtOn;
        Calibration.PortExtMode = SavedPortExtMode;
        // The port-extension window shows its settings in force again.
        if (FormPort) FormPort->UpdateForm();
        UpdateDeembedding();
    }
    Sweep.NoGraphUpdate = SavedNoGraphUpdate;
    Calibration.FullCalibrationBounds = WindowBoundsOf(this);

    if (!Calibration.MasterCalFreqs.empty()) {
        ActivateMasterCal();
        Display.RedrawRequested = true;
    }
    if (MountCalibrator()) SetZentrimState(3);
    if (ZentrimLoaded()) UnloadZentrimDLL();
    if (TCalibratorControl* control = CalibratorControl())
        if (control->HasInternalCalibrator()) control->SetInternalCalibrator(0);
}

void TFormCalFull::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
    FormActivate();
}

void TFormCalFull::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) FormActivate();
}

void TFormCalFull::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TFormCalFull::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(27);
        return;
    }
    if (text.size() == 1 && text.at(0).unicode() < 128) {
        FormKeyPress(static_cast<char>(text.at(0).unicode()));
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace quib
