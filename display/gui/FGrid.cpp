// display/gui/FGrid.cpp
#include "display/gui/FGrid.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/TraceLabels.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/ScreenHelpers.h"
#include "core/gui/WindowHelpers.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/GridOptions.h"
#include "display/diagrams/MarkerSymbols.h"
#include "display/gui/DisplayWindowsView.h"
#include "display/gui/FormMeas.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/CoreState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>

namespace quib {

namespace {

// This holds the one Grid Options window. No parent is passed in FGridWindow and nothing here
// deletes it on close, so closing only hides it. The same controls, with their old contents, come
// back on the next show.
std::unique_ptr<TFGrid> Window;
// The table shows at most this many entries of each list, and CommitCircleTable rebuilds the lists
// from these rows alone.
constexpr int32_t CircleRows = 100;

// The view is looked up anew at each use because it can be null when no main window has
// registered. Every caller tests the result and otherwise changes only the program state.
TDisplayWindowsView* View() { return DisplayWindowsView(); }

// The automatic background fill is what makes the swatch visible: ShowColors puts the colour into
// the palette's Window role, and a frame without the fill would not paint it.
QFrame* NewShape(QWidget* parent) {
    auto* shape = new QFrame(parent);
    shape->setFixedSize(40, 20);
    shape->setFrameShape(QFrame::Box);
    shape->setAutoFillBackground(true);
    return shape;
}

// Item order matters to the callers, since most handlers store the chosen index, or a number
// computed from it, directly as the setting.
QComboBox* NewCombo(std::initializer_list<const char*> items) {
    auto* combo = new QComboBox;
    for (const char* item : items) combo->addItem(QString::fromLatin1(item));
    return combo;
}

std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

}  // namespace

// The first call creates the window, and its constructor already loads the current settings
// through FormShow. Later calls return the same window without reloading anything.
TFGrid* FGridWindow() {
    if (!Window) Window = std::make_unique<TFGrid>();
    return Window.get();
}
// Returns null before the first FGridWindow call and after DestroyFGrid; it never creates the
// window.
TFGrid* FGridIfCreated() { return Window.get(); }
// Window has static storage, so without this call the widget would live until static destruction,
// after a QApplication that lives in main is gone, which Qt does not allow.
void DestroyFGrid() { Window.reset(); }

// The controls are built first, then ColorSlots is filled with pointers to them, then the signals
// are connected, and FormShow loads the values last. FormShow needs the complete set of controls
// and slots. Most connections use signals that only user action emits; the sliders, the W and H
// edits and the tab control also signal on changes made by code, and need the care noted at their
// handlers.
TFGrid::TFGrid(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Grid Options"));
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);
    // The order of the page calls is the tab order, and GridOptionsPage stores a tab index.
    // Inserting a page before others makes a stored index point to a different tab.
    auto page = [this](const char* title) {
        auto* w = new QWidget;
        PageControl->addTab(w, QString::fromLatin1(title));
        return new QFormLayout(w);
    };
    auto box = [](const char* text) { return new QCheckBox(QString::fromLatin1(text)); };
    // The "none" box may be null, for colours that cannot be switched off; the row then holds the
    // swatch alone.
    auto shapeRow = [](QFormLayout* form, const char* text, QFrame* shape, QCheckBox* none) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(shape);
        if (none) h->addWidget(none);
        h->addStretch();
        form->addRow(QString::fromLatin1(text), row);
    };

    // ---- Carthesian grid
    QFormLayout* cart = page("Carthesian Grid");
    C_H_Grid = box("Y-Grid");
    C_V_Grid = box("X-Grid");
    cart->addRow(C_H_Grid);
    cart->addRow(C_V_Grid);
    Edit4 = new QLineEdit;
    EditDivs = new QLineEdit;
    cart->addRow(QStringLiteral("# Y-Divisions"), Edit4);
    cart->addRow(QStringLiteral("# X fixed Grid Divisions ="), EditDivs);
    ComboTicks = NewCombo({"no ticks", "decimal ticks", "subdecimal ticks"});
    cart->addRow(QStringLiteral("Log X-Grid Options ="), ComboTicks);
    CXOpts = NewCombo({"fixed grid", "adapting grid"});
    cart->addRow(QStringLiteral("X Grid Options"), CXOpts);
    CFMarks = box("Frequency Markings");
    cart->addRow(CFMarks);
    Shape5 = NewShape(this);
    CheckGrid = box("none");
    shapeRow(cart, "XY-Grid Color", Shape5, CheckGrid);
    // The index is the trace number itself, with 0 for no marking: "for Trace 3" is index 3,
    // stored unchanged by CYMarkingChange.
    CYMarking = NewCombo({"None", "for Trace 1", "for Trace 2", "for Trace 3", "for Trace 4", "for Trace 5", "for Trace 6"});
    CYMarking2 = NewCombo({"None", "for Trace 1", "for Trace 2", "for Trace 3", "for Trace 4", "for Trace 5", "for Trace 6"});
    cart->addRow(QStringLiteral("Left Y-Grid Marking"), CYMarking);
    cart->addRow(QStringLiteral("Right Y-Grid Marking"), CYMarking2);
    CTop = NewCombo({"None", "Trace #", "Value"});
    cart->addRow(QStringLiteral("Top Y Marking"), CTop);
    CMColor = NewCombo({"Grid Color", "Trace Color"});
    cart->addRow(QStringLiteral("Y Marking Color"), CMColor);
    CBands = box("Highlight Frequency bands");
    cart->addRow(CBands);
    LBands = new QLabel;
    BBd = new QPushButton(QStringLiteral("browse for list file"));
    cart->addRow(BBd, LBands);
    ShapeP = NewShape(this);
    ShapeS = NewShape(this);
    shapeRow(cart, "Primary Band Color", ShapeP, nullptr);
    shapeRow(cart, "Secondary Band Color", ShapeS, nullptr);

    // ---- Smith grid
    QFormLayout* smith = page("Smith Grid");
    C_Z_Grid = box("Impedance Grid");
    ShapeSm = NewShape(this);
    CheckSmith = box("none");
    C_Y_Grid = box("Admittance Grid");
    ShapeYSm = NewShape(this);
    CheckYSmith = box("none");
    C_VSWR = box("VSWR Circles");
    ShapeRSm = NewShape(this);
    CheckRSmith = box("none");
    C_cQ = box("Constant Q Circles");
    ShapecQ = NewShape(this);
    CheckcQ = box("none");
    // Each tuple ties a grid's on/off box to its colour swatch and that swatch's "none" box,
    // giving two rows per grid.
    for (auto [check, shape, none] : {std::tuple{C_Z_Grid, ShapeSm, CheckSmith}, std::tuple{C_Y_Grid, ShapeYSm, CheckYSmith},
                                      std::tuple{C_VSWR, ShapeRSm, CheckRSmith}, std::tuple{C_cQ, ShapecQ, CheckcQ}}) {
        smith->addRow(check);
        shapeRow(smith, "", shape, none);
    }
    Shape3 = NewShape(this);
    shapeRow(smith, "RefCircle Color", Shape3, nullptr);
    CSMarkings = box("Smith Grid Markings Visible");
    smith->addRow(CSMarkings);
    CSMarType = NewCombo({"normalized", "Z or Y"});
    smith->addRow(CSMarType);
    SG = new QTableWidget(CircleRows, 5);
    SG->setHorizontalHeaderLabels({QStringLiteral("Line #"), QStringLiteral("Real"), QStringLiteral("Imaginary"),
                                   QString::fromLatin1(CircleColumnHeader(Display.CircType)), QStringLiteral("const Q")});
    SG->verticalHeader()->hide();
    for (int32_t c = 0; c < 5; ++c) SG->setColumnWidth(c, Display.GridsColWidth[size_t(c)]);
    for (int32_t r = 0; r < CircleRows; ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        // Enabled without the editable flag, so the line number can be seen but not typed over.
        // CommitCircleTable never reads this column.
        number->setFlags(Qt::ItemIsEnabled);
        SG->setItem(r, 0, number);
    }
    // Mouse events over a header arrive at its viewport, so the filter goes there and not on the
    // header. The second filter, on the table, catches key presses.
    SG->horizontalHeader()->viewport()->installEventFilter(this);
    SG->installEventFilter(this);
    smith->addRow(SG);
    SB = new QStatusBar;
    smith->addRow(SB);
    PopupVSWR = new QMenu(this);
    S7 = PopupVSWR->addAction(QStringLiteral("|S|"), this, [this] { SetCircType(0); });
    VSWR1 = PopupVSWR->addAction(QStringLiteral("VSWR"), this, [this] { SetCircType(1); });
    dB = PopupVSWR->addAction(QStringLiteral("Return Loss [dB]"), this, [this] { SetCircType(2); });
    // The three items belong to no exclusive action group; ShowCircleTable sets all three check
    // marks from CircType so that just one is ticked.
    for (QAction* item : {S7, VSWR1, dB}) item->setCheckable(true);

    // ---- Polar grid
    QFormLayout* polar = page("Polar Grid");
    ShapePol = NewShape(this);
    CPol = box("none");
    shapeRow(polar, "Polar Grid Color", ShapePol, CPol);
    EPhiN = new QLineEdit;
    ERN = new QLineEdit;
    polar->addRow(QStringLiteral("# phi-Divisions ="), EPhiN);
    polar->addRow(QStringLiteral("# R-Divisions"), ERN);
    CPhiMarking = NewCombo({"None", "Polar", "RADAR", "Auto"});
    polar->addRow(QStringLiteral("Phi-Grid Marking"), CPhiMarking);
    CRGrid = box("Radial Grid");
    CPhiGrid = box("Angular Grid");
    polar->addRow(CRGrid);
    polar->addRow(CPhiGrid);
    Shape4 = NewShape(this);
    shapeRow(polar, "RefCircle Color", Shape4, nullptr);

    CreatePicturePage();

    // ---- Traces and background
    QFormLayout* back = page("Traces and Background");
    ShapeRC = NewShape(this);
    CheckRef = box("none");
    shapeRow(back, "RefLine Color", ShapeRC, CheckRef);
    ShapeBC = NewShape(this);
    CheckBack = box("none");
    shapeRow(back, "Background", ShapeBC, CheckBack);
    CheckFrame = box("extend background to full window");
    back->addRow(CheckFrame);
    ShapeTC = NewShape(this);
    shapeRow(back, "Text Color", ShapeTC, nullptr);
    ComboTraceWidth = new QComboBox;
    ComboGridwidth = new QComboBox;
    for (int w = 1; w <= 9; ++w) {
        ComboTraceWidth->addItem(QString::number(w));
        ComboGridwidth->addItem(QString::number(w));
    }
    back->addRow(QStringLiteral("Trace Line Width ="), ComboTraceWidth);
    back->addRow(QStringLiteral("Grid Line Width ="), ComboGridwidth);
    ShapeRCC = NewShape(this);
    CheckCirc = box("none");
    shapeRow(back, "RefCircle Color", ShapeRCC, CheckCirc);
    ERCirc = new QLineEdit;
    InstallKeyFilter(ERCirc, 2);
    back->addRow(QStringLiteral("RefCircle R ="), ERCirc);
    auto* traceColors = new QWidget;
    auto* tc = new QHBoxLayout(traceColors);
    // The index is the trace number, so element 0 is passed over here, and ShapeMouseDown starts
    // its search at S.begin() + 1.
    for (int32_t n = 1; n <= 6; ++n) {
        S[size_t(n)] = NewShape(this);
        tc->addWidget(S[size_t(n)]);
    }
    back->addRow(QStringLiteral("Trace Colors"), traceColors);

    // ---- Misc.
    QFormLayout* misc = page("Misc.");
    ScrollMarker = new QSlider(Qt::Horizontal);
    // The slider clamps whatever it is given: a screen DPI of 72 would show as 96, and that
    // clamped value is what changeEvent later stores.
    ScrollMarker->setRange(96, 4000);
    misc->addRow(QStringLiteral("Marker Size"), ScrollMarker);
    BApply = new QPushButton(QStringLiteral("Apply Size"));
    BDefault = new QPushButton(QStringLiteral("Default Size"));
    misc->addRow(BApply, BDefault);
    CColor = box("Marker Color = Graph Color");
    misc->addRow(CColor);
    PColor = NewShape(this);
    shapeRow(misc, "Marker Color", PColor, nullptr);
    PanelMarker = new QFrame;
    PanelMarker->setFrameShape(QFrame::StyledPanel);
    PanelMarker->setMinimumSize(60, 60);
    auto* preview = new QVBoxLayout(PanelMarker);
    Image = new QLabel;
    Image->setAlignment(Qt::AlignCenter);
    preview->addWidget(Image, 0, Qt::AlignCenter);
    misc->addRow(PanelMarker);
    ScrollShade = new QSlider(Qt::Horizontal);
    ScrollShade->setRange(0, 100);
    misc->addRow(QStringLiteral("Zoom Color Blending"), ScrollShade);
    CStore = box("ON");
    misc->addRow(QStringLiteral("Storage Screen Functionality"), CStore);
    EW = new QLineEdit;
    EH = new QLineEdit;
    misc->addRow(QStringLiteral("W ="), EW);
    misc->addRow(QStringLiteral("H ="), EH);
    BDS = new QPushButton(QStringLiteral("Apply Size"));
    PDS = new QPushButton(QStringLiteral("current size to default"));
    misc->addRow(BDS, PDS);

    // The whole-number fields share filter mode 1, while ERCirc, which is read as a floating-point
    // number, has mode 2.
    for (QLineEdit* edit : {Edit4, EditDivs, EPhiN, ERN, EW, EH}) InstallKeyFilter(edit, 1);

    // Each slot links a swatch to the setting it edits and to its "none" box, if it has one. The
    // colour pointers aim straight into Display and Traces, so those values must stay at their
    // addresses while the window exists. Three swatches share RefCircColor and CheckCirc, so a
    // pick on one of them changes all three.
    ColorSlots = {{Shape5, &Display.GridColor, CheckGrid},          {ShapeSm, &Display.SmithGridColor, CheckSmith},
                  {ShapeYSm, &Display.SmithYGridColor, CheckYSmith}, {ShapeRSm, &Display.SmithRGridColor, CheckRSmith},
                  {ShapecQ, &Display.SmithcQColor, CheckcQ},         {ShapePol, &Display.PolarGridColor, CPol},
                  {ShapeP, &Display.HiColor, nullptr},               {ShapeS, &Display.HiColorS, nullptr},
                  {ShapeRC, &Display.RefColor, CheckRef},            {ShapeRCC, &Display.RefCircColor, CheckCirc},
                  {Shape3, &Display.RefCircColor, CheckCirc},        {Shape4, &Display.RefCircColor, CheckCirc},
                  {ShapeTC, &Display.TextColor, nullptr},            {PColor, &Display.MarkerColor, nullptr},
                  {ShapeBC, &Display.DiagramBackColor, CheckBack}};
    for (int32_t n = 1; n <= 6; ++n) ColorSlots.push_back({S[size_t(n)], &Traces.TraceColor[size_t(n)], nullptr});
    // This must follow the last push_back above, or the trace swatches would get no filter and
    // ignore clicks.
    for (const TColorSlot& slot : ColorSlots) slot.Shape->installEventFilter(this);

    // Boolean boxes: the setting follows the box.
    const std::pair<QCheckBox*, bool*> flags[] = {
        {C_H_Grid, &Display.HGrid},       {C_V_Grid, &Display.VGrid},          {C_Z_Grid, &Display.ZGridOn},
        {C_Y_Grid, &Display.YGridOn},     {C_VSWR, &Display.VSWRCirclesOn},    {C_cQ, &Display.QCirclesOn},
        {CSMarkings, &Display.SmithMarkings}, {CFMarks, &Display.FGridMarkings}, {CRGrid, &Display.PolarRGrid},
        {CPhiGrid, &Display.PolarPhiGrid}};
    // The init captures copy the pointers, because C++17 lambdas cannot capture structured
    // bindings by name. The clicked signal comes only from user action, so the setChecked calls in
    // FormShow do not run this handler.
    for (auto [check, flag] : flags)
        connect(check, &QCheckBox::clicked, this, [this, check = check, flag = flag] {
            *flag = check->isChecked();
            Redraw();
        });
    for (QCheckBox* none : {CheckGrid, CheckSmith, CheckYSmith, CheckRSmith, CheckcQ, CPol, CheckRef, CheckCirc})
        connect(none, &QCheckBox::clicked, this, [this, none] { NoneClick(none); });
    // CheckBack has its own handler because it resets two colours and must also tell the main
    // window.
    connect(CheckBack, &QCheckBox::clicked, this, [this] { CheckBackClick(); });
    connect(CheckFrame, &QCheckBox::clicked, this, [this] { CheckFrameClick(); });
    // editingFinished arrives on Enter or when the focus leaves, so a half-typed number is not
    // taken over at each key.
    connect(Edit4, &QLineEdit::editingFinished, this, [this] { Edit4Change(); });
    connect(EditDivs, &QLineEdit::editingFinished, this, [this] { EditDivsChange(); });
    connect(EPhiN, &QLineEdit::editingFinished, this, [this] { EPhiNChange(); });
    connect(ERN, &QLineEdit::editingFinished, this, [this] { ERNChange(); });
    connect(ERCirc, &QLineEdit::editingFinished, this, [this] { ERCircChange(); });
    connect(ComboTicks, &QComboBox::activated, this, [this](int i) {
        // Index 0, 1 and 2 become 1, 2 and 10 divisions. FormShow maps them back, and any other
        // stored value from 2 to 9 appears as "decimal ticks".
        Display.LOGxDivs = i == 0 ? 1 : i == 1 ? 2 : 10;
        Redraw();
    });
    connect(CXOpts, &QComboBox::activated, this, [this](int i) {
        Display.FREQADAPTEDGRID = i == 1;
        if (TDisplayWindowsView* v = View()) v->UpdateLabels();
        Redraw();
    });
    connect(CTop, &QComboBox::activated, this, [this](int i) {
        Display.ScaleHeaderMode = i;
        Redraw();
    });
    connect(CMColor, &QComboBox::activated, this, [this](int i) {
        Display.ScaleTextColorMode = i;
        Redraw();
    });
    connect(CSMarType, &QComboBox::activated, this, [this](int i) {
        Display.SmithMarkingType = i;
        BuildSmithLabels();
        Redraw();
    });
    connect(CPhiMarking, &QComboBox::activated, this, [this](int i) {
        Display.PolarPhiMarkings = i;
        Redraw();
    });
    connect(ComboTraceWidth, &QComboBox::activated, this, [this](int i) {
        Display.TraceLineWidth = i + 1;
        Redraw();
    });
    connect(ComboGridwidth, &QComboBox::activated, this, [this](int i) {
        Display.GridLineWidth = i + 1;
        if (TDisplayWindowsView* v = View()) v->SetProgressHeight(Display.GridLineWidth);
        Redraw();
    });
    connect(CYMarking, &QComboBox::activated, this, [this] { CYMarkingChange(); });
    connect(CYMarking2, &QComboBox::activated, this, [this] { CYMarkingChange(); });
    connect(CBands, &QCheckBox::clicked, this, [this] {
        Display.showbands = CBands->isChecked();
        // Band changes go through the main window's layout and do not set the redraw flag here;
        // BBdClick and the band colour swatches do the same.
        if (TDisplayWindowsView* v = View()) v->FormResize();
    });
    connect(BBd, &QPushButton::clicked, this, [this] { BBdClick(); });
    connect(ScrollMarker, &QSlider::valueChanged, this, [this](int dpi) {
        // FormShow and BDefaultClick move the slider from code. Without this check those moves
        // would set the font scale as if the user had dragged it.
        if (Loading) return;
        SetFontScale(dpi);
        DrawMarkerPreview();
    });
    connect(BApply, &QPushButton::clicked, this, [this] { BApplyClick(); });
    connect(BDefault, &QPushButton::clicked, this, [this] { BDefaultClick(); });
    connect(CColor, &QCheckBox::clicked, this, [this] {
        // The box and the setting are opposites: a ticked "Marker Color = Graph Color" means
        // MarkerUniColor is false. FormShow inverts it in the same way.
        Display.MarkerUniColor = !CColor->isChecked();
        BApplyClick();
    });
    // This also runs when FormShow sets the slider, so a stored value outside 0..100 can be
    // written back clamped, for example 150 as 100.
    connect(ScrollShade, &QSlider::valueChanged, this, [](int value) { Display.ZoomShading = value; });
    connect(CStore, &QCheckBox::clicked, this, [this] { CStoreClick(); });
    // textChanged fires for setText from code too, which is why SizeEditChange tests
    // ControlsUpdating.
    connect(EW, &QLineEdit::textChanged, this, [this] { SizeEditChange(); });
    connect(EH, &QLineEdit::textChanged, this, [this] { SizeEditChange(); });
    connect(BDS, &QPushButton::clicked, this, [this] { BDSClick(); });
    connect(PDS, &QPushButton::clicked, this, [this] { PDSClick(); });
    // Connected only after all tabs exist: adding the first tab makes it current and emits this
    // signal, which would overwrite the stored page with 0 before FormShow reads it.
    connect(PageControl, &QTabWidget::currentChanged, this, [](int page) { Display.GridOptionsPage = page; });
    // The saved bounds come first, so that KeepOnScreen at the start of FormShow works on the
    // restored position.
    ApplyWindowBounds(this, Files.WindowBounds[wtFGO]);
    FormShow();
}

// Only raises a flag and paints nothing, so several calls in one handler amount to a single
// request.
void TFGrid::Redraw() { Display.RedrawRequested = true; }

// ---- Loading ---------------------------------------------------------------------------------

void TFGrid::ShowColors() {
    // clBtnFace in a colour setting stands for "same as the background". Such a swatch shows
    // DiagramBackColor, so a background change alters it as well and has to be followed by this
    // method.
    for (const TColorSlot& slot : ColorSlots) {
        QPalette palette = slot.Shape->palette();
        palette.setColor(QPalette::Window, QColorOf(*slot.Color == clBtnFace ? Display.DiagramBackColor : *slot.Color));
        slot.Shape->setPalette(palette);
    }
}

// Copies the settings into the controls. Text and index changes are made without user action, so
// most handlers stay silent; Loading and ControlsUpdating cover those that would not.
void TFGrid::FormShow() {
    KeepOnScreen(this);
    Loading = true;
    const TDisplayState& d = Display;
    C_H_Grid->setChecked(d.HGrid);
    C_V_Grid->setChecked(d.VGrid);
    Edit4->setText(QString::number(d.yDivs));
    EditDivs->setText(QString::number(d.xDivs));
    // The reverse of the ComboTicks handler: 1 gives index 0, 10 gives index 2, and a value
    // between, such as 5, gives index 1.
    ComboTicks->setCurrentIndex(d.LOGxDivs == 1 ? 0 : d.LOGxDivs > 9 ? 2 : 1);
    CXOpts->setCurrentIndex(d.FREQADAPTEDGRID ? 1 : 0);
    CFMarks->setChecked(d.FGridMarkings);
    // "none" is shown when a grid colour is the background; the other boxes keep their state.
    if (d.GridColor == clBtnFace) CheckGrid->setChecked(true);
    if (d.SmithGridColor == clBtnFace) CheckSmith->setChecked(true);
    // The clamp keeps a setting out of range from leaving the combo with no selection, since Qt
    // treats an invalid index as none.
    CYMarking->setCurrentIndex(std::clamp(d.LeftScaleTrace, 0, 6));
    CYMarking2->setCurrentIndex(std::clamp(d.RightScaleTrace, 0, 6));
    CTop->setCurrentIndex(std::clamp(d.ScaleHeaderMode, 0, 2));
    CMColor->setCurrentIndex(std::clamp(d.ScaleTextColorMode, 0, 1));
    CBands->setChecked(d.showbands);
    LBands->setText(AnsiToQString(d.bandfile));
    C_Z_Grid->setChecked(d.ZGridOn);
    C_Y_Grid->setChecked(d.YGridOn);
    C_VSWR->setChecked(d.VSWRCirclesOn);
    C_cQ->setChecked(d.QCirclesOn);
    CSMarkings->setChecked(d.SmithMarkings);
    CSMarType->setCurrentIndex(std::clamp(d.SmithMarkingType, 0, 1));
    EPhiN->setText(QString::number(d.phiDivs));
    ERN->setText(QString::number(d.rDivs));
    CPhiMarking->setCurrentIndex(std::clamp(d.PolarPhiMarkings, 0, 3));
    CRGrid->setChecked(d.PolarRGrid);
    CPhiGrid->setChecked(d.PolarPhiGrid);
    CheckBack->setChecked(d.DiagramBackColor == clBtnFace);
    // These two boxes are inverted: the settings say that the line or circle is there, the boxes
    // say "none".
    CheckRef->setChecked(!d.RefLineThere);
    CheckCirc->setChecked(!d.RefCircleThere);
    CheckFrame->setChecked(d.ExtendBackColor);
    ComboTraceWidth->setCurrentIndex(std::clamp(d.TraceLineWidth - 1, 0, 8));
    ComboGridwidth->setCurrentIndex(std::clamp(d.GridLineWidth - 1, 0, 8));
    ERCirc->setText(AnsiToQString(FloatToStr(d.RefCircR)));
    // A MarkerDPI of 0 means that no marker size of its own is set, and the slider then stands at
    // the screen's DPI.
    ScrollMarker->setValue(Core.MarkerDPI > 0 ? Core.MarkerDPI : Core.ScreenDpi);
    DrawMarkerPreview();
    CColor->setChecked(!d.MarkerUniColor);
    ScrollShade->setValue(d.ZoomShading);
    CStore->setChecked(d.StorageScreenActive);
    // Setting EW alone would otherwise fire SizeEditChange while EH still holds its previous text.
    // With an old "600" in EH, DefaultH would become 600 before the next line reads it, because d
    // refers to Display itself.
    Display.ControlsUpdating = true;
    EW->setText(QString::number(d.DefaultW));
    EH->setText(QString::number(d.DefaultH));
    Display.ControlsUpdating = false;
    ShowCircleTable();
    ShowColors();
    ShowPicturePage();
    // An index outside the existing tabs falls back to the nearest one: -1 opens the first page, a
    // too large value the last.
    PageControl->setCurrentIndex(std::clamp(d.GridOptionsPage, 0, PageControl->count() - 1));
    Loading = false;
}

// ---- Integer and number edits ----------------------------------------------------------------

namespace {

// The count of Edit into Target, or a beep and the focus back.
bool TakeCount(QLineEdit* edit, int32_t& target) {
    // The number is read into a local first, so a rejected text leaves the setting at its old
    // value.
    int32_t value = 0;
    if (!TryDivisionCount(Text(edit), value)) {
        edit->setFocus();
        ErrorBeep();
        return false;
    }
    target = value;
    return true;
}

}  // namespace

void TFGrid::Edit4Change() {
    if (TakeCount(Edit4, Display.yDivs))
        if (TDisplayWindowsView* v = View()) v->UpdateLabels();
}

void TFGrid::EditDivsChange() {
    // A rejected count ends here, with neither labels nor redraw, since nothing changed.
    if (!TakeCount(EditDivs, Display.xDivs)) return;
    if (TDisplayWindowsView* v = View()) v->UpdateLabels();
    Redraw();
}

void TFGrid::EPhiNChange() {
    if (TakeCount(EPhiN, Display.phiDivs)) Redraw();
}

void TFGrid::ERNChange() {
    if (TakeCount(ERN, Display.rDivs)) Redraw();
}

void TFGrid::ERCircChange() {
    double value = 0;
    // A text that does not convert keeps the old radius, beeps and returns the focus to the field;
    // the wrong text stays there for correction.
    if (TryStrToFloat(Text(ERCirc), value)) {
        Display.RefCircR = value;
    } else {
        ERCirc->setFocus();
        ErrorBeep();
    }
    Redraw();
}

// ---- Colours ---------------------------------------------------------------------------------

void TFGrid::ShapeMouseDown(QFrame* shape) {
    // The filter passes only the swatch, so its setting and "none" box are looked up in
    // ColorSlots.
    const auto slot = std::find_if(ColorSlots.begin(), ColorSlots.end(), [shape](const TColorSlot& s) { return s.Shape == shape; });
    if (slot == ColorSlots.end()) return;
    // The "background" marker is no real colour to start from, so the dialog opens on white.
    // Cancelling it leaves settings and boxes untouched.
    ColorDialog.Color = *slot->Color == clBtnFace ? clWhite : *slot->Color;
    if (!ColorDialog.Execute()) return;
    const TColor color = ColorDialog.Color;
    // This finds out whether the swatch is one of the six trace colours; the result also decides
    // further down whether the marker symbols are repainted.
    const auto trace = std::find(S.begin() + 1, S.end(), shape);
    if (trace != S.end()) {
        // The display settings show the trace colours too: they go rather than show an old one.
        if (TFormMeas* meas = FormMeasIfCreated()) meas->close();
    }
    // Clearing the box from code emits no clicked signal, so NoneClick does not run. RefLineThere
    // and RefCircleThere are therefore set by hand below; otherwise a newly picked colour would
    // belong to a line or circle that stays hidden.
    if (slot->None) slot->None->setChecked(false);
    *slot->Color = color;
    TDisplayWindowsView* v = View();
    if (shape == ShapeRC) Display.RefLineThere = true;
    if (shape == ShapeRCC || shape == Shape3 || shape == Shape4) Display.RefCircleThere = true;
    if (shape == ShapeBC) {
        // BackColor is kept equal to DiagramBackColor, as in CheckBackClick. BackgroundChanged
        // refreshes the swatches and requests the redraw, so the method ends here.
        Display.BackColor = color;
        BackgroundChanged(true);
        return;
    }
    if (shape == ShapeP || shape == ShapeS) {
        ShowColors();
        if (v) v->FormResize();
        return;
    }
    // A new marker colour needs the symbols made again, which BApplyClick does together with the
    // redraw request.
    if (shape == PColor) {
        ShowColors();
        BApplyClick();
        return;
    }
    // Labels carry both the text colour and the trace colours; marker symbols are repainted only
    // for a trace colour, and before the labels.
    if (v && (shape == ShapeTC || trace != S.end())) {
        if (trace != S.end()) v->RepaintMarkerSymbols();
        v->UpdateLabels();
    }
    ShowColors();
    Redraw();
}

// The boxes work in two ways. CheckRef and CheckCirc switch a visibility flag and keep the colour.
// The grid boxes overwrite the colour with clBtnFace, so the former colour is not kept: unticking
// changes no setting, and the next pick on the swatch supplies a new one.
void TFGrid::NoneClick(QCheckBox* none) {
    if (none == CheckRef) {
        Display.RefLineThere = !CheckRef->isChecked();
    } else if (none == CheckCirc) {
        Display.RefCircleThere = !CheckCirc->isChecked();
    } else if (none->isChecked()) {
        // The grid is drawn in the background colour.
        for (const TColorSlot& slot : ColorSlots)
            if (slot.None == none) *slot.Color = clBtnFace;
        none->setToolTip(QStringLiteral("Color will be set to background color!"));
    }
    ShowColors();
    Redraw();
}

void TFGrid::CheckBackClick() {
    // Unticking writes nothing, so the background stays the button face until a colour is picked
    // on the swatch.
    if (CheckBack->isChecked()) Display.DiagramBackColor = Display.BackColor = clBtnFace;
    BackgroundChanged(false);
}

// Swatches marked as "background" show the new colour too, so they are refreshed before the main
// window is told.
void TFGrid::BackgroundChanged(bool fromShape) {
    if (fromShape) CheckBack->setChecked(false);
    ShowColors();
    if (TDisplayWindowsView* v = View()) v->DiagramBackColorChanged();
    Redraw();
}

void TFGrid::CheckFrameClick() {
    Display.ExtendBackColor = CheckFrame->isChecked();
    // The window's own colour follows the background, or the button face again.
    if (TDisplayWindowsView* v = View()) v->DiagramBackColorChanged();
    Redraw();
}

// Either combo leads here and both sides are stored. The point value texts are built again before
// the redraw is requested, as the marked traces may have changed.
void TFGrid::CYMarkingChange() {
    Display.LeftScaleTrace = CYMarking->currentIndex();
    Display.RightScaleTrace = CYMarking2->currentIndex();
    BuildPointValueTexts();
    Redraw();
}

// ---- Circle table ----------------------------------------------------------------------------

void TFGrid::ShowCircleTable() {
    const TDisplayState& d = Display;
    // Table columns 1 to 4 map to these lists in this order; CommitCircleTable must use the same
    // order or values would move between lists.
    const TFloatArray* columns[4] = {&d.ReSmithLines, &d.ImSmithLines, &d.VSWRCircles, &d.QCircles};
    for (int32_t c = 1; c <= 4; ++c)
        for (int32_t r = 0; r < CircleRows; ++r) {
            const TFloatArray& values = *columns[c - 1];
            QString text;
            // Rows past the end of a list are blank: a list of 12 values fills rows 0 to 11. Only
            // column 3 is converted to the unit chosen by CircType, the others show the stored
            // number.
            if (size_t(r) < values.size())
                text = AnsiToQString(FloatToStr(c == 3 ? CircleCellValue(values[size_t(r)], d.CircType) : values[size_t(r)]));
            // setItem takes ownership and deletes the cell's previous item, so text that was typed
            // but not yet committed is replaced by the stored value.
            SG->setItem(r, c, new QTableWidgetItem(text));
        }
    SG->horizontalHeaderItem(3)->setText(QString::fromLatin1(CircleColumnHeader(d.CircType)));
    S7->setChecked(d.CircType == 0);
    VSWR1->setChecked(d.CircType == 1);
    dB->setChecked(d.CircType == 2);
}

void TFGrid::CommitCircleTable() {
    // Queued events run first, because Qt may still have the commit of an open cell editor in its
    // queue; reading at once could miss the last edit. Other handlers may run during this call as
    // well.
    QCoreApplication::processEvents();
    TDisplayState& d = Display;
    TFloatArray* columns[4] = {&d.ReSmithLines, &d.ImSmithLines, &d.VSWRCircles, &d.QCircles};
    // These are declared outside the loop and shared by the four column calls, so one bad cell in
    // any column is still known when the message is shown.
    double last = 0;
    bool haveLast = false, notANumber = false;
    for (int32_t c = 1; c <= 4; ++c) {
        std::vector<std::string> cells;
        for (int32_t r = 0; r < CircleRows; ++r) {
            const QTableWidgetItem* item = SG->item(r, c);
            cells.push_back(item ? QStringToAnsi(item->text()) : std::string());
        }
        const std::vector<double> values = CommitCircleColumn(cells, c, d.CircType, last, notANumber, haveLast);
        // The whole list is replaced, so its new length is the number of values CommitCircleColumn
        // returned, whatever it held before.
        columns[c - 1]->assign(values.begin(), values.end());
        // Only after column 2 are the real and the imaginary lists both new; one pass earlier the
        // imaginary list would still be the old one.
        if (c == 2) BuildSmithLabels();
    }
    // The message does not stop the commit: the lists are already replaced. It stays until the
    // next key press in the table clears it.
    if (notANumber) SB->showMessage(QStringLiteral("Error: Not a number!"));
    Redraw();
}

void TFGrid::SetCircType(int32_t circType) {
    // Only the unit of column 3 changes, not the stored circles. The table is filled again so that
    // cells, header and check marks agree; a later commit passes the same CircType for reading the
    // cells.
    Display.CircType = std::clamp(circType, 0, 2);
    ShowCircleTable();
}

// ---- Marker symbols, storage screen, window size, bands --------------------------------------

void TFGrid::BApplyClick() {
    // Shared by the button, the marker colour controls, the default size and changeEvent, so each
    // of them renews the symbols in the same way.
    if (TDisplayWindowsView* v = View()) v->CreateMarkerSymbols();
    Redraw();
}

void TFGrid::DrawMarkerPreview() {
    // The symbol as the main window will draw it after "Apply Size": marker 1 in blue on the
    // button face, centred in the panel.
    const QSize size = MarkerSymbolSizeForMetrics();
    QPixmap picture(size);
    picture.fill(QColorOf(clBtnFace));
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap must
        // not be used elsewhere while it is still being painted on.
        QPainter painter(&picture);
        DrawMarkerSymbol(painter, QPoint(0, 0), QStringLiteral("1"), clBlue, size);
    }
    Image->setPixmap(picture);
    Image->setFixedSize(size);
}

void TFGrid::BDefaultClick() {
    // Loading holds back the slider's handler, which would otherwise set the scale to the screen's
    // DPI as an explicit size.
    Loading = true;
    ScrollMarker->setValue(Core.ScreenDpi);
    Loading = false;
    // 0 marks "no size of its own", which FormShow reads as the screen's DPI, and the font scale
    // is reset to match before the symbols are made.
    Core.MarkerDPI = 0;
    SetFontScale(0);
    BApplyClick();
}

void TFGrid::CStoreClick() {
    Display.StorageScreenActive = CStore->isChecked();
    if (TDisplayWindowsView* v = View()) v->StorageScreenChanged();
}

void TFGrid::SizeEditChange() {
    // Set while FormShow or PDSClick fills the two fields, when the pair is only half updated.
    if (Display.ControlsUpdating) return;
    int32_t w = 0, h = 0;
    // A text that does not convert is left alone without a message.
    if (TryStrToInt(Text(EW), w) && TryStrToInt(Text(EH), h)) {
        // Width and height are stored only as a pair: with "1200" in W and an empty H, both
        // defaults keep their old values.
        Display.DefaultW = w;
        Display.DefaultH = h;
    }
}

void TFGrid::BDSClick() {
    // This uses the stored defaults, not the texts, so a field that does not convert has no effect
    // and the last valid pair applies.
    if (TDisplayWindowsView* v = View()) v->SetMainWindowSize(Display.DefaultW, Display.DefaultH);
}

void TFGrid::PDSClick() {
    TDisplayWindowsView* v = View();
    if (!v) return;
    // The defaults are passed by reference and overwritten directly. A view that does not override
    // MainWindowSize leaves them as they were.
    v->MainWindowSize(Display.DefaultW, Display.DefaultH);
    Display.ControlsUpdating = true;
    EW->setText(QString::number(Display.DefaultW));
    EH->setText(QString::number(Display.DefaultH));
    Display.ControlsUpdating = false;
}

void TFGrid::BBdClick() {
    TOpenDialog dialog;
    dialog.Filter = "band lists (*.bds)|*.bds";
    dialog.DefaultExt = "*.bds";
    // Cancelling, or naming a file that does not exist, leaves the current band list in place.
    if (!dialog.Execute() || !std::filesystem::exists(dialog.FileName)) return;
    // If the file exists but does not load, the name is cleared, so the label and the setting show
    // no list.
    Display.bandfile = LoadBandFile(dialog.FileName) ? dialog.FileName : std::string();
    LBands->setText(AnsiToQString(Display.bandfile));
    if (TDisplayWindowsView* v = View()) v->FormResize();
}

// ---- Events ----------------------------------------------------------------------------------

bool TFGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (const TColorSlot& slot : ColorSlots)
            if (watched == slot.Shape) {
                // Any mouse button opens the colour dialog. Returning true consumes the press, so
                // the swatch itself does not see it.
                ShapeMouseDown(slot.Shape);
                return true;
            }
        // A press on column 3's header offers its unit.
        if (watched == SG->horizontalHeader()->viewport()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The position is relative to the viewport, as logicalIndexAt expects, while the menu
            // needs screen coordinates.
            if (SG->horizontalHeader()->logicalIndexAt(mouse->position().toPoint()) == 3) {
                PopupVSWR->popup(mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    if (watched == SG->horizontalHeader()->viewport() && event->type() == QEvent::MouseMove) {
        const bool over = SG->horizontalHeader()->logicalIndexAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == 3;
        SG->horizontalHeader()->viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        SG->horizontalHeader()->setToolTip(over ? QStringLiteral("Right-click to change VSWR circle mode") : QString());
    }
    if (watched == SG && event->type() == QEvent::KeyPress) {
        // Every key in the table clears its status; Enter and backspace commit it.
        SB->clearMessage();
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The filter runs before the table handles the key, so the commit happens first. The event
        // is not consumed and still reaches the table through the return below.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace) CommitCircleTable();
    }
    return QWidget::eventFilter(watched, event);
}

void TFGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape is not a cancel: closing goes through closeEvent, which commits the circle table,
        // and the other settings were applied as they were changed.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Position, page and table contents are saved here, so edits without a final Enter are taken over
// when the window closes.
void TFGrid::closeEvent(QCloseEvent* event) {
    Files.WindowBounds[wtFGO] = WindowBoundsOf(this);
    Display.GridOptionsPage = PageControl->currentIndex();
    CommitCircleTable();
    QWidget::closeEvent(event);
}

void TFGrid::changeEvent(QEvent* event) {
    // Leaving the window takes the marker size chosen on the slider.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        // From here on the size is explicit: with the slider at 192, MarkerDPI becomes 192 and
        // FormShow shows it instead of the screen's DPI.
        Core.MarkerDPI = ScrollMarker->value();
        BApplyClick();
    }
    QWidget::changeEvent(event);
}

}  // namespace quib
