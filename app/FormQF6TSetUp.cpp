// app/FormQF6TSetUp.cpp
#include "app/FormQF6TSetUp.h"

#include "app/FormMain.h"
#include "core/DdsSerial.h"
#include "core/FileUtils.h"
#include "core/InstrumentLevels.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/Rounding.h"
#include "core/StringUtils.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/WindowHelpers.h"
#include "files/CalFileCommands.h"
#include "instrument/QF6TPort.h"
#include "instrument/QF6TUSB.h"
#include "measure/FrequencyGrid.h"
#include "measure/SweepControl.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/ParallelPort.h"
#include "state/AppState.h"
#include "state/CalibrationState.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace quib {

namespace {

// Returns false when the text is no number. The callers then return before they use the value.
bool ReadNumber(const QLineEdit* edit, double& value) { return TryStrToFloat(QStringToAnsi(edit->text()), value); }

}  // namespace

// Compares the bare file name without regard to case, so QUIB.CAL in any folder is reserved, while
// quib2.cal is not. An empty name is not reserved.
bool IsReservedMasterCalName(const std::string& name) {
    const std::string file = LowerCaseAscii(ExtractFileName(name));
    for (const char* reserved : {"quib.cal", "queb.cal", "qu2b.cal", "sa.cal", "qf6t.cal", "quiv.cal"})
        if (file == reserved) return true;
    return false;
}

// A window of its own rather than the main window's child: the main window is disabled while the
// dialog is shown, and a child would be disabled with it.
TFqf6tSetUp::TFqf6tSetUp(TFormMain& main) : QDialog(nullptr), Main(main) {
    setWindowTitle("QF6T Instrument Setup");
    setObjectName("Fqf6tSetUp");
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    Pages = new QTabWidget(this);
    auto* hardware = new QWidget(Pages);
    auto* other = new QWidget(Pages);
    Pages->addTab(hardware, "Hardware Settings");
    // This page must keep index 1: the page change handler and FormCloseQuery address it by that
    // number.
    Pages->addTab(other, "Other Settings");

    auto* interfaceGroup = new QGroupBox("Interface", hardware);
    auto* il = new QGridLayout(interfaceGroup);
    ComboInterface = new QComboBox(interfaceGroup);
    // The item's index is the value stored in QF6TInterface: 0 for the parallel port, 1 for USB.
    // Reordering the items would change the meaning of saved settings.
    ComboInterface->addItem("QF6T Parallel Port");
    ComboInterface->addItem("QL2DW USB Interface");
    LabelLPT = new QLabel("IO Address LPT =", interfaceGroup);
    EditLPT = new QLineEdit(interfaceGroup);
    InstallKeyFilter(EditLPT, 0);
    ButtonTestLPT = new QPushButton("Test LPT", interfaceGroup);
    il->addWidget(ComboInterface, 0, 0, 1, 3);
    il->addWidget(LabelLPT, 1, 0);
    il->addWidget(EditLPT, 1, 1);
    il->addWidget(new QLabel("Hex", interfaceGroup), 1, 2);
    il->addWidget(ButtonTestLPT, 2, 0);

    auto* hardwareGroup = new QGroupBox("Hardware", hardware);
    auto* hl = new QGridLayout(hardwareGroup);
    EditClock = new QLineEdit(hardwareGroup);
    InstallKeyFilter(EditClock, 2);
    hl->addWidget(new QLabel("Clock Frequency =", hardwareGroup), 0, 0);
    hl->addWidget(EditClock, 0, 1);
    hl->addWidget(new QLabel("MHz", hardwareGroup), 0, 2);
    hl->addWidget(new QLabel("Detectors:", hardwareGroup), 1, 0);
    LabelDet1 = new QLabel(hardwareGroup);
    LabelDet2 = new QLabel(hardwareGroup);
    CheckM1 = new QCheckBox("measures Thru forward", hardwareGroup);
    CheckM2 = new QCheckBox("measures Thru forward", hardwareGroup);
    CEX1 = new QCheckBox("expected", hardwareGroup);
    CEX2 = new QCheckBox("expected", hardwareGroup);
    CheckM1R = new QCheckBox("measures Thru reverse", hardwareGroup);
    CheckM2R = new QCheckBox("measures Thru reverse", hardwareGroup);
    hl->addWidget(LabelDet1, 2, 0);
    hl->addWidget(CheckM1, 2, 1);
    hl->addWidget(CEX1, 2, 2);
    hl->addWidget(CheckM1R, 2, 3);
    hl->addWidget(LabelDet2, 3, 0);
    hl->addWidget(CheckM2, 3, 1);
    hl->addWidget(CEX2, 3, 2);
    hl->addWidget(CheckM2R, 3, 3);
    ComboSBox = new QComboBox(hardwareGroup);
    // The order is a code that FormActivate builds and ComboSBoxChange takes apart: 0 is no box, 1
    // and 2 manual, 3 and 4 automatic, 5 and 6 RF-IV. Within a pair the even index is the inverted
    // polarity.
    ComboSBox->addItems({"none", "manual SP normal polarity", "manual SP inverted polarity", "auto SP normal polarity",
                         "auto SP inverted polarity", "RF-IV normal polarity", "RF-IV inverted polarity"});
    hl->addWidget(new QLabel("S-Param./RF-IV Testbox", hardwareGroup), 4, 0);
    hl->addWidget(ComboSBox, 4, 1, 1, 2);
    ESBox = new QLineEdit(hardwareGroup);
    InstallKeyFilter(ESBox, 1);
    hl->addWidget(new QLabel("switching delay:", hardwareGroup), 5, 0);
    hl->addWidget(ESBox, 5, 1);
    hl->addWidget(new QLabel("ms", hardwareGroup), 5, 2);
    ComboSNum = new QComboBox(hardwareGroup);
    ComboSNum->addItems({"1", "2"});
    hl->addWidget(new QLabel("switch #", hardwareGroup), 6, 0);
    hl->addWidget(ComboSNum, 6, 1);
    EditMin = new QLineEdit(hardwareGroup);
    InstallKeyFilter(EditMin, 2);
    hl->addWidget(new QLabel("minimum VNA settling time", hardwareGroup), 7, 0);
    hl->addWidget(EditMin, 7, 1);
    // The micro sign is written as its UTF-8 bytes, so it does not depend on the encoding of the
    // source. The s after it is no hex digit and therefore ends the escape.
    hl->addWidget(new QLabel(QString::fromUtf8("\xC2\xB5s"), hardwareGroup), 7, 2);

    auto* transverter = new QGroupBox("Transverter settings", hardware);
    auto* tl = new QGridLayout(transverter);
    tl->addWidget(new QLabel("f(TX) = f(x-axis) * scale + offset", transverter), 0, 0, 1, 3);
    EScale = new QLineEdit(transverter);
    EOffs = new QLineEdit(transverter);
    InstallKeyFilter(EScale, 3);
    InstallKeyFilter(EOffs, 3);
    tl->addWidget(new QLabel("Scale =", transverter), 1, 0);
    tl->addWidget(EScale, 1, 1);
    tl->addWidget(new QLabel("Offset =", transverter), 2, 0);
    tl->addWidget(EOffs, 2, 1);
    tl->addWidget(new QLabel("MHz", transverter), 2, 2);
    tl->addWidget(new QLabel("Alt. Switch Setting:", transverter), 3, 0);
    LabelAlt = new QLabel("Switch 2 is", transverter);
    ComboAlt = new QComboBox(transverter);
    ComboAlt->addItems({"Low", "High"});
    tl->addWidget(LabelAlt, 4, 0);
    tl->addWidget(ComboAlt, 4, 1);

    auto* attenuator = new QGroupBox("Attenuator", hardware);
    auto* al = new QGridLayout(attenuator);
    CheckAtt = new QCheckBox("present", attenuator);
    CAtt = new QComboBox(attenuator);
    // The index, not the decibel value, is what QF6TAtten stores: index 3 is 30 dB. The entries
    // must therefore stay in steps of ten from zero.
    for (int db = 0; db <= 70; db += 10) CAtt->addItem(QString::number(db) + " dB");
    // Seen while the index is -1, that is, while no attenuator is present.
    CAtt->setPlaceholderText("Attenuator test");
    al->addWidget(CheckAtt, 0, 0);
    al->addWidget(CAtt, 1, 0);

    auto* hw = new QGridLayout(hardware);
    hw->addWidget(interfaceGroup, 0, 0);
    hw->addWidget(hardwareGroup, 1, 0, 1, 2);
    hw->addWidget(transverter, 0, 1);
    hw->addWidget(attenuator, 2, 0);

    auto* master = new QGroupBox("Master Calibration", other);
    auto* ml = new QGridLayout(master);
    EditMC = new QLineEdit(master);
    ml->addWidget(new QLabel("default master cal filename", master), 0, 0);
    ml->addWidget(EditMC, 1, 0);
    ButtonMC = new QPushButton("Browse and Load Master Cal.", master);
    ml->addWidget(ButtonMC, 2, 0);
    (new QVBoxLayout(other))->addWidget(master);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addWidget(StatusBar1);

    // activated and clicked come from the user only, not from setCurrentIndex or setChecked.
    // FormActivate can therefore fill these controls without running their handlers, and has to
    // call the ones it needs itself.
    connect(ComboInterface, &QComboBox::activated, this, [this] { ComboInterfaceChange(); });
    // The number fields are read on Return or when the focus leaves, so a half-typed number is not
    // taken over.
    connect(EditLPT, &QLineEdit::editingFinished, this, [this] { EditLPTChange(); });
    connect(ButtonTestLPT, &QPushButton::clicked, this, [this] { ButtonTestLPTClick(); });
    connect(EditClock, &QLineEdit::editingFinished, this, [this] { EditClockChange(); });
    connect(CheckM1, &QCheckBox::clicked, this, [this] { CheckMClick(false, 1); });
    connect(CheckM2, &QCheckBox::clicked, this, [this] { CheckMClick(false, 2); });
    connect(CheckM1R, &QCheckBox::clicked, this, [this] { CheckMClick(true, 1); });
    connect(CheckM2R, &QCheckBox::clicked, this, [this] { CheckMClick(true, 2); });
    connect(CEX1, &QCheckBox::clicked, this, [this] { CEXClick(); });
    connect(CEX2, &QCheckBox::clicked, this, [this] { CEXClick(); });
    connect(ComboSBox, &QComboBox::activated, this, [this] { ComboSBoxChange(); });
    connect(ESBox, &QLineEdit::editingFinished, this, [this] { ESBoxChange(); });
    connect(ComboSNum, &QComboBox::activated, this, [this] { ComboSNumChange(); });
    connect(ComboAlt, &QComboBox::activated, this, [this] { ComboAltChange(); });
    connect(EScale, &QLineEdit::editingFinished, this, [this] { EScaleChange(); });
    connect(EOffs, &QLineEdit::editingFinished, this, [this] { EOffsChange(); });
    connect(EditMin, &QLineEdit::editingFinished, this, [this] { EditMinChange(); });
    connect(CAtt, &QComboBox::activated, this, [this] { CAttChange(); });
    connect(CheckAtt, &QCheckBox::clicked, this, [this] { CheckAttClick(); });
    // textEdited comes with each change by the user but not with setText, so code that sets the
    // name has to call EditMCChange itself.
    connect(EditMC, &QLineEdit::textEdited, this, [this] { EditMCChange(); });
    connect(ButtonMC, &QPushButton::clicked, this, [this] { ButtonMCClick(); });
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) {
        // Returning to the page shows the name in force again, in place of typed text that was not
        // accepted.
        if (page == 1) EditMC->setText(AnsiToQString(Calibration.MasterCalFileNames[1]));
    });
    Fqf6tSetUp = this;

    // The order matters: the stored bounds are applied first, then the layout's own size replaces
    // their size and is fixed. What remains of the stored bounds is the position.
    ApplyWindowBounds(this, Files.WindowBounds[wtFqf6tS]);
    adjustSize();
    setFixedSize(sizeHint());
    // The dialog is created by the setup command right before it is shown, and the show reads
    // the settings and looks for the detectors: doing both here as well would only repeat the
    // second-long detector search.
}

TFqf6tSetUp::~TFqf6tSetUp() {
    DetachControls(this);
    // Cleared only if it still points to this dialog, so that a newer one which has registered
    // itself is not lost.
    if (Fqf6tSetUp == this) Fqf6tSetUp = nullptr;
}

void TFqf6tSetUp::ShowStatus(const std::string& text) { StatusBar1->showMessage(AnsiToQString(text)); }

// Beeps and puts the cursor back into the field. The callers return with it, so the setting keeps
// its old value while the typed text stays for correction.
void TFqf6tSetUp::Refuse(QLineEdit* edit) {
    ErrorBeep();
    edit->setFocus();
}

// Fills the dialog anew at each show, so settings changed elsewhere in the meantime are picked up.
void TFqf6tSetUp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Bit 0 of the mask is detector 1, bit 1 is detector 2; a mask of 2 reports only the second as
// available.
void TFqf6tSetUp::ShowDetectors() {
    const char* available = "is available";
    const char* missing = "is not available";
    LabelDet1->setText(QString("Detector 1: ") + ((Instrument.QF6TDetectorMask & 1) ? available : missing));
    LabelDet2->setText(QString("Detector 2: ") + ((Instrument.QF6TDetectorMask & 2) ? available : missing));
}

void TFqf6tSetUp::InitADCs() {
    // A sweep in progress owns the port; its detectors are the ones it found.
    if (!Sweep.SweepIdle) return;
    // The port has to be opened before the detectors can be looked for. If that fails, the mask
    // and the labels keep their former state.
    if (!EnableDirectPortAccess(static_cast<uint16_t>(Instrument.QF6TLPTAdress))) return;
    // The first look after the selects change is not trusted, as at the start.
    DetectLPTADCs();
    // Only this second result is kept, and the labels are renewed from it, since FormActivate has
    // already shown the older mask.
    Instrument.QF6TDetectorMask = DetectLPTADCs();
    ShowDetectors();
    // The rate list offers 1..10 only; a settings file's other value would be no rate code.
    Instrument.QF6TADCRate = static_cast<uint8_t>(std::clamp<int>(Instrument.QF6TADCRate, 1, 10));
    ResetLPTADCs();
}

// Copies the settings into the controls, searching for the detectors on the way, and then runs the
// two handlers that bring dependent texts and the test box into line.
void TFqf6tSetUp::FormActivate() {
    // Tells CAttChange that the controls are being filled, so that it sends nothing to the
    // instrument.
    Filling = true;
    // A reference, not a copy: what InitADCs changes halfway through is seen by the lines after
    // it.
    const TInstrumentState& q = Instrument;
    // Shows the mask known so far. It stays on display when InitADCs is not called or gives up
    // early.
    ShowDetectors();
    EScale->setText(AnsiToQString(FloatToStr(Sweep.fScale)));
    // The offset is kept in Hz and shown in MHz: 116000000 appears as 116. EOffsChange converts it
    // back.
    EOffs->setText(AnsiToQString(FloatToStr(Sweep.fOffset / 1e6)));
    // A stored -1 leaves the list without a selection, and the box below it unticked.
    CAtt->setCurrentIndex(q.QF6TAtten);
    CheckAtt->setChecked(q.QF6TAtten >= 0);
    ComboInterface->setCurrentIndex(q.QF6TInterface == 0 ? 0 : 1);
    const bool lpt = q.QF6TInterface <= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{LabelLPT, EditLPT, ButtonTestLPT}) w->setVisible(lpt);
    // Written in hexadecimal because EditLPTChange reads it that way: address 888 is shown as
    // 0378.
    EditLPT->setText(AnsiToQString(IntToHex(uint32_t(q.QF6TLPTAdress), 4)));
    ESBox->setText(QString::number(q.QF6TSBoxDelay));
    // RF-IV is tested first because ComboSBoxChange sets the automatic flag for it too. Automatic
    // with inverted polarity gives 1 + 2 + 1 = 4, RF-IV inverted gives 5 + 1 = 6, and no box gives
    // 0.
    ComboSBox->setCurrentIndex(q.QF6TTestbox ? (q.QF6TRFIVMode ? 5 : 1 + 2 * (q.QF6TTestBoxAuto ? 1 : 0)) +
                                                   (q.QF6TSBoxPolarity ? 1 : 0)
                                             : 0);
    CheckM1->setChecked(q.QF6TThruDetector[0] == 1);
    // Anything other than 1 counts as detector 2, so exactly one box of each pair is ticked
    // whatever the settings hold.
    CheckM2->setChecked(q.QF6TThruDetector[0] != 1);
    CheckM1R->setChecked(q.QF6TThruDetector[1] == 1);
    CheckM2R->setChecked(q.QF6TThruDetector[1] != 1);
    EditClock->setText(AnsiToQString(FloatToStr(RoundToDecade(-9, q.QF6TClock))));
    // The search writes to the parallel port, so it is done only for this instrument family and
    // only with that interface.
    if (IsQF6TFamily(App.InstrumentType) && q.QF6TInterface == 0) InitADCs();
    // These are the detectors the user expects, kept apart from the mask of those found but with
    // the same bits.
    CEX1->setChecked(q.ExpADCs & 1);
    CEX2->setChecked(q.ExpADCs & 2);
    // Kept in milliseconds and shown in microseconds: 0.02 appears as 20.
    EditMin->setText(AnsiToQString(FloatToStr(q.QF6TMinTime * 1000)));
    EditMC->setText(AnsiToQString(Calibration.MasterCalFileNames[1]));
    // A stored number outside 1 and 2 is brought to the nearer one, so the list has a valid
    // selection for ComboSNumChange below.
    ComboSNum->setCurrentIndex(std::clamp(q.QF6TSwitchNum, 1, 2) - 1);
    ComboAlt->setCurrentIndex(q.QF6TAltSwitch != 0 ? 1 : 0);
    Filling = false;
    // Setting the index above did not run this handler. The call sets the check box texts and the
    // main window's title, and for this instrument family also switches the test box.
    ComboSBoxChange();
    ComboSNumChange();
}

void TFqf6tSetUp::ComboInterfaceChange() {
    const int32_t choice = ComboInterface->currentIndex();
    // Choosing the same entry again must not restart the connection; only a real change does.
    if (choice != Instrument.QF6TInterface) {
        Instrument.QF6TInterface = choice;
        // An open USB connection is closed before the new mode is started. The instance is tested
        // too, so a library without an open instrument stays loaded.
        if (UsbVnaLoaded() && Instrument.QF6TUSBInstance != 0) UnloadUsbVnaDLL();
        if (choice != 0)
            Main.StartQF6TUSBMode();
        else
            Main.StartQF6TLPTMode();
    }
    const bool lpt = Instrument.QF6TInterface <= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{LabelLPT, EditLPT, ButtonTestLPT}) w->setVisible(lpt);
    // The outcome of the start is taken from the main window's status bar, so that it can be read
    // here as well.
    StatusBar1->showMessage(Main.StatusBar1->currentMessage());
}

void TFqf6tSetUp::EditLPTChange() {
    const std::string text = QStringToAnsi(EditLPT->text());
    if (text.empty()) return Refuse(EditLPT);
    int32_t address = 0;
    // Text that is not hexadecimal, or a value above FFFF, leaves the old address in force without
    // a beep: 378 is stored as 888, 12345 is ignored.
    if (TryTextToInt(text, 16, address) && address >= 0 && address <= 0xFFFF) Instrument.QF6TLPTAdress = address;
}

void TFqf6tSetUp::ButtonTestLPTClick() {
    // The test uses the stored address, not the text in the field, which may have been turned
    // down.
    const auto port = static_cast<uint16_t>(Instrument.QF6TLPTAdress);
    if (!EnableDirectPortAccess(port)) return ShowStatus("Error: Driver problem!");
    char text[96];
    std::snprintf(text, sizeof text, "LPT Transfer speed  =  %7.2f microseconds per byte", MeasurePortSpeed(port));
    ShowStatus(text);
}

void TFqf6tSetUp::EditClockChange() {
    double mhz = 0;
    if (!ReadNumber(EditClock, mhz)) return Refuse(EditClock);
    // The clock is kept in MHz as typed; unlike the offset it needs no conversion.
    Instrument.QF6TClock = mhz;
}

// The clicked box has already changed when this runs, and its partner is set to the opposite.
// Unticking detector 1 thus ticks detector 2, and one of the two stays chosen. setChecked does not
// emit clicked, so the partner's handler does not answer back.
void TFqf6tSetUp::CheckMClick(bool reverse, int detector) {
    QCheckBox* one = reverse ? CheckM1R : CheckM1;
    QCheckBox* two = reverse ? CheckM2R : CheckM2;
    (detector == 1 ? two : one)->setChecked(!(detector == 1 ? one : two)->isChecked());
    // Element 0 is the forward direction, element 1 the reverse. The value is the detector's
    // number, 1 or 2.
    Instrument.QF6TThruDetector[reverse ? 1 : 0] = two->isChecked() ? 2 : 1;
}

void TFqf6tSetUp::CEXClick() {
    // Both boxes ticked give 1 | 2 = 3, none gives 0.
    Instrument.ExpADCs = static_cast<uint8_t>((CEX1->isChecked() ? 1 : 0) | (CEX2->isChecked() ? 2 : 0));
}

void TFqf6tSetUp::ComboSBoxChange() {
    const int k = ComboSBox->currentIndex();
    TInstrumentState& q = Instrument;
    q.QF6TTestbox = k != 0;
    const bool rfiv = k >= 5;
    CheckM1->setText(rfiv ? "measures I" : "measures Thru forward");
    CheckM2->setText(rfiv ? "measures I" : "measures Thru forward");
    CheckM1R->setText(rfiv ? "measures V" : "measures Thru reverse");
    CheckM2R->setText(rfiv ? "measures V" : "measures Thru reverse");
    const QString vna = "QX7MRL  -  Vector Network Analyzer Software - QF6T VNA Mode";
    // Without a box the modes are cleared and nothing is sent. The polarity keeps its last value.
    if (k == 0) {
        q.QF6TTestBoxAuto = false;
        q.QF6TRFIVMode = false;
        Main.setWindowTitle(vna);
        return;
    }
    // Also true for the RF-IV entries 5 and 6, so code that tests only this flag treats RF-IV as
    // automatic.
    q.QF6TTestBoxAuto = k > 2;
    q.QF6TRFIVMode = rfiv;
    Main.setWindowTitle(rfiv ? "QX7MRL  -  Vector Network Analyzer Software - QF6T RF-IV Mode" : vna);
    // Index 0 has returned above, so an even index here is 2, 4 or 6, the inverted entries.
    q.QF6TSBoxPolarity = k % 2 == 0;
    // For other instruments the choice is stored, but no hardware is touched.
    if (!IsQF6TFamily(App.InstrumentType)) return;
    // The box follows the current direction at once.
    const bool forward = Sweep.MeasDirection == 0;
    if (q.QF6TInterface == 0) {
        // The level equals the polarity flag when measuring forward and its opposite in reverse.
        // Normal polarity gives 0 forward and 1 in reverse; inverted polarity swaps them.
        const bool level = forward ? q.QF6TSBoxPolarity : !q.QF6TSBoxPolarity;
        PortWriteB(static_cast<uint16_t>(q.QF6TLPTAdress + LPTControlRegister), level ? 1 : 0);
    } else {
        // The packet's flag has the opposite sense of the port's level: normal polarity forward
        // sends true here, where the port gets 0.
        SendQF6TSwitchPacket(forward ? !q.QF6TSBoxPolarity : q.QF6TSBoxPolarity);
    }
}

void TFqf6tSetUp::ESBoxChange() {
    int32_t ms = 0;
    if (!TryTextToInt(QStringToAnsi(ESBox->text()), 10, ms)) return Refuse(ESBox);
    Instrument.QF6TSBoxDelay = ms;
}

void TFqf6tSetUp::ComboSNumChange() {
    const int index = ComboSNum->currentIndex();
    Instrument.QF6TSwitchNum = index + 1;
    // Names the switch that is not chosen: with switch 1 selected at index 0, the text is about
    // switch 2 - 0 = 2.
    LabelAlt->setText("Switch " + QString::number(2 - index) + " is");
}

void TFqf6tSetUp::ComboAltChange() {
    Instrument.QF6TAltSwitch = ComboAlt->currentIndex();
    // Over USB the new setting is sent at once; with the parallel port it is only stored here.
    if (Instrument.QF6TInterface > 0) SendQF6TDirectionPacket();
}

void TFqf6tSetUp::EScaleChange() {
    double scale = 0;
    if (!ReadNumber(EScale, scale)) return Refuse(EScale);
    // A scale of zero would map each x-axis frequency to the same transmit frequency, the offset.
    // The stored scale goes back to 1 instead.
    if (scale == 0) {
        Sweep.fScale = 1;
        ShowStatus("Error: Scale = 0 not allowed");
        return;
    }
    Sweep.fScale = scale;
    // The grid is filled again after the new scale is stored, not before, so that it can take the
    // change in.
    FillFrequencyGrid();
}

void TFqf6tSetUp::EOffsChange() {
    double mhz = 0;
    if (!ReadNumber(EOffs, mhz)) return Refuse(EOffs);
    Sweep.fOffset = mhz * 1e6;
    FillFrequencyGrid();
}

void TFqf6tSetUp::EditMinChange() {
    double us = 0;
    if (!ReadNumber(EditMin, us)) return Refuse(EditMin);
    Instrument.QF6TMinTime = us * 0.001;
}

// Takes no argument: QF6TAtten has to be set before the call, so that the labels and the packet go
// by the new value.
void TFqf6tSetUp::ApplyAttenuator() {
    UpdateTXLevelLabels();
    SendQF6TControlPacket();
}

void TFqf6tSetUp::CAttChange() {
    if (Filling) return;
    Instrument.QF6TAtten = CAtt->currentIndex();
    // Choosing a value implies that an attenuator is present. Ticking the box from here does not
    // run CheckAttClick, so the packet is sent once.
    CheckAtt->setChecked(true);
    ApplyAttenuator();
}

void TFqf6tSetUp::CheckAttClick() {
    // Ticking with nothing selected gives max(-1, 0) = 0, which is 0 dB. Unticking selects -1,
    // which is stored as the sign that no attenuator is present; the mouse wheel on the main
    // window's label respects it.
    CAtt->setCurrentIndex(CheckAtt->isChecked() ? std::max(CAtt->currentIndex(), 0) : -1);
    Instrument.QF6TAtten = CAtt->currentIndex();
    ApplyAttenuator();
}

void TFqf6tSetUp::EditMCChange() {
    const std::string name = QStringToAnsi(EditMC->text());
    // Runs with each change of the text, so the message appears as soon as the name is complete.
    // The return comes before the assignment: a reserved name is not stored, though it stays in
    // the field.
    if (IsReservedMasterCalName(name)) {
        MessageBox("Reserved filename! Select a different name!", "Error", MB_OK);
        return;
    }
    // Only a plain name of the program folder, as the settings file keeps it.
    if (IsBareFileName(name)) Calibration.MasterCalFileNames[1] = name;
}

void TFqf6tSetUp::ButtonMCClick() {
    TOpenDialog openCal;
    openCal.Filter = "Calibration files (*.cal)|*.cal";
    openCal.DefaultExt = "cal";
    openCal.InitialDir = ProgramFolder();
    if (!openCal.Execute()) return;
    // The common master calibration path refuses the program's own files, brings a file of
    // another folder into the program folder (the setting keeps a plain name), saves the current
    // calibration to the family's file and reloads with the new master.
    if (!TakeMasterCalibration(openCal.FileName, "MasterCal QF6T Setup")) return;
    EditMC->setText(AnsiToQString(ExtractFileName(openCal.FileName)));
    // setText does not emit textEdited, so the new name is passed on by hand.
    EditMCChange();
}

// EditMCChange leaves a refused name standing in the field, so it is checked again before closing.
// The page is brought to the front first, since the field cannot take the focus while hidden.
bool TFqf6tSetUp::FormCloseQuery() {
    if (!IsReservedMasterCalName(QStringToAnsi(EditMC->text()))) return true;
    MessageBox(QStringToAnsi(EditMC->text()) + " is a reserved filename! Select a different name!", "Error", MB_OK);
    Pages->setCurrentIndex(1);
    EditMC->setFocus();
    return false;
}

void TFqf6tSetUp::FormClose() {
    Files.WindowBounds[wtFqf6tS] = WindowBoundsOf(this);
    Files.InstrumentIniComplete = true;
    // The main window is disabled while the dialog is shown. Each way of closing has to come
    // through here, or the program would no longer take input.
    Main.setEnabled(true);
    UpdateTXLevelLabels();
    if (Instrument.QF6TTestBoxAuto) {
        // The choice of test box may have changed which S-parameters are swept, so the mask is
        // worked out before the direction is prepared. This covers RF-IV too, which sets the same
        // flag.
        Sweep.SweepMask = SelectSweepSParameters();
        PrepareSweepDirection();
    }
    Display.RedrawRequested = true;
}

// FormClose runs only after the check has passed. When the event is ignored the dialog stays open
// and the main window stays disabled.
void TFqf6tSetUp::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// Esc closes the dialog the way the window's close box does, so that the main window is enabled
// again and the position kept.
void TFqf6tSetUp::reject() { close(); }

}  // namespace quib
