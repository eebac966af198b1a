// app/FormSetUpCreate.cpp
// The hardware setup dialog's controls: created once, laid out per tab, wired to the handlers.
#include "app/FormSetUp.h"

#include "app/DDSClockRules.h"
#include "core/gui/EditEvents.h"
#include "core/StringUtils.h"
#include "measure/DataSpaces.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quib {

namespace {

QComboBox* Combo(QWidget* parent, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    return combo;
}

QToolButton* ToggleButton(const QString& caption, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setCheckable(true);
    return button;
}

// A numeric edit: its keys pass the shared filter of the given kind (1 digits, 2 numbers with
// exponent, 3 the same with a sign), carriage return always.
QLineEdit* NumericEdit(QWidget* parent, int kind) {
    auto* edit = new QLineEdit(parent);
    SetOnKeyPress(edit, [edit, kind](char& key) {
        if (key != '\r') FilterKey(edit, key, kind);
    });
    return edit;
}

QSlider* Slider(int low, int high, QWidget* parent, Qt::Orientation orientation = Qt::Vertical) {
    auto* slider = new QSlider(orientation, parent);
    slider->setRange(low, high);
    return slider;
}

}  // namespace

void TFormSetUp::CreateInterfaceTab() {
    auto* grid = new QGridLayout(TabInterface);
    R0 = new QRadioButton(TabInterface);
    R1 = new QRadioButton(TabInterface);
    R2 = new QRadioButton(TabInterface);
    L0 = new QLabel(
        "LPT Mode 0:\nRelies on a constant audio driver response time.\nRequires calibration of system timing!  "
        "(see \"Calibrate System Timing\" tab)\nWorks fine with PCI sound cards.\nDOES NOT WORK WITH USB SOUND CARDS!!!",
        TabInterface);
    L1 = new QLabel(
        "LPT Mode 1:\nUses sync bursts in the audio stream to determine the timing at each measurement.\nWorks fine "
        "with USB sound cards and others.",
        TabInterface);
    L2 = new QLabel("USB Mode:\nRequires an USB controller interface!\nWorks fine with any sound card.", TabInterface);
    const std::array<QRadioButton*, 3> radios{R0, R1, R2};
    const std::array<QLabel*, 3> labels{L0, L1, L2};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(radios[size_t(i)], i, 0, Qt::AlignTop);
        grid->addWidget(labels[size_t(i)], i, 1);
        labels[size_t(i)]->installEventFilter(this);
    }
    PanelLPT1 = new QFrame(TabInterface);
    PanelLPT1->setFrameShape(QFrame::StyledPanel);
    auto* lpt = new QHBoxLayout(PanelLPT1);
    LabelAdr = new QLabel("LPT IO Address =", PanelLPT1);
    EditLPT = NumericEdit(PanelLPT1, 0);
    LabelHex = new QLabel("Hex", PanelLPT1);
    BLPT = new QPushButton("Test Speed", PanelLPT1);
    lpt->addWidget(LabelAdr);
    lpt->addWidget(EditLPT);
    lpt->addWidget(LabelHex);
    lpt->addWidget(BLPT);
    PanelLPT2 = new QFrame(TabInterface);
    PanelLPT2->setFrameShape(QFrame::StyledPanel);
    auto* pins = new QGridLayout(PanelLPT2);
    cbStrobe = new QCheckBox("1 -Strobe", PanelLPT2);
    pins->addWidget(cbStrobe, 0, 0);
    for (int i = 0; i < 8; ++i) {
        cbData[size_t(i)] = new QCheckBox(QString("%1 Data%2").arg(i + 2).arg(i), PanelLPT2);
        pins->addWidget(cbData[size_t(i)], i + 1, 0);
    }
    cbAutoFeed = new QCheckBox("14 -AutoFeed", PanelLPT2);
    cbInit = new QCheckBox("16 Init", PanelLPT2);
    cbSelIn = new QCheckBox("17 -SelIn", PanelLPT2);
    pins->addWidget(cbAutoFeed, 0, 2);
    pins->addWidget(cbInit, 1, 2);
    pins->addWidget(cbSelIn, 2, 2);
    const auto shape = [this, pins](const char* caption, int row) {
        auto* light = new QLabel(PanelLPT2);
        light->setFixedSize(12, 12);
        light->setFrameShape(QFrame::Box);
        light->setAutoFillBackground(true);
        pins->addWidget(light, row, 1, Qt::AlignRight);
        pins->addWidget(new QLabel(caption, PanelLPT2), row, 2 + 1);
        return light;
    };
    shAck = shape("10 Ack", 4);
    shBusy = shape("11 -Busy", 5);
    shPE = shape("12 PE", 6);
    shSelect = shape("13 Select", 7);
    shError = shape("15 Error", 8);
    pins->addWidget(new QLabel("18 Gnd .. 25 Gnd", PanelLPT2), 9, 2);
    grid->addWidget(PanelLPT1, 3, 0, 1, 2);
    grid->addWidget(PanelLPT2, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
}

void TFormSetUp::CreateUSBTab() {
    auto* layout = new QVBoxLayout(TabUSB);
    auto* buttons = new QHBoxLayout;
    ButtonScan = new QPushButton("Rescan USB Bus", TabUSB);
    ButtonTest = new QPushButton("Test USB Interface", TabUSB);
    ButtonVerify = new QPushButton("Verify Firmware", TabUSB);
    ButtonFlash = new QPushButton("Flash Firmware", TabUSB);
    Button11 = new QPushButton("Power On", TabUSB);
    ButtonVerify->hide();
    ButtonFlash->hide();
    Button11->hide();
    for (QPushButton* b : {ButtonScan, ButtonTest, ButtonVerify, ButtonFlash, Button11}) buttons->addWidget(b);
    ComboDevs = new QComboBox(TabUSB);
    ComboDevs->hide();
    ListBox1 = new QListWidget(TabUSB);
    ListBox1->setStyleSheet("color: blue");
    Gauge1 = new QProgressBar(TabUSB);
    Gauge1->setRange(0, 100);
    Gauge1->hide();
    auto* energy = new QGridLayout;
    Label20 = new QLabel("QUIB Energy Settings:", TabUSB);
    Label2 = new QLabel("Firmware Energy Settings", TabUSB);
    ComboPowerUp = Combo(TabUSB, {"OFF on power up", "ON on power up"});
    Label21 = new QLabel("Software Energy Settings", TabUSB);
    ComboEnergy = Combo(TabUSB, {"QUIB always OFF", "QUIB always ON", "ON if software started"});
    energy->addWidget(Label20, 0, 0, 1, 2);
    energy->addWidget(Label2, 1, 0);
    energy->addWidget(ComboPowerUp, 1, 1);
    energy->addWidget(Label21, 2, 0);
    energy->addWidget(ComboEnergy, 2, 1);
    ButtonSerial = new QPushButton("Change QUIB USB Identifier", TabUSB);
    ButtonSerial->hide();
    auto* serial = new QGridLayout;
    LSerial = new QLabel(TabUSB);
    Label35 = new QLabel("New Serial Number (digits only!)", TabUSB);
    MaskESerial = new QLineEdit(TabUSB);
    MaskESerial->setInputMask("0000;_");
    ButtonSerialChange = new QPushButton("Change Now!", TabUSB);
    ButtonSerialChange->setStyleSheet("color: red");
    ButtonAbortSerial = new QPushButton("Abort", TabUSB);
    serial->addWidget(LSerial, 0, 0, 1, 4);
    serial->addWidget(Label35, 1, 0);
    serial->addWidget(MaskESerial, 1, 1);
    serial->addWidget(ButtonSerialChange, 1, 2);
    serial->addWidget(ButtonAbortSerial, 1, 3);
    for (QWidget* w : std::initializer_list<QWidget*>{LSerial, Label35, MaskESerial, ButtonSerialChange,
                                                      ButtonAbortSerial})
        w->hide();
    layout->addLayout(buttons);
    layout->addWidget(ComboDevs);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(Gauge1);
    layout->addLayout(serial);
    layout->addLayout(energy);
    layout->addWidget(ButtonSerial);
}

void TFormSetUp::CreateAudioTab() {
    auto* tab = new QGridLayout(TabAudioSource);

    GroupBoxAudio = new QGroupBox("Audio Capture Device", TabAudioSource);
    auto* audio = new QGridLayout(GroupBoxAudio);
    ComboAudioDevice = new QComboBox(GroupBoxAudio);
    ComboDest = new QComboBox(GroupBoxAudio);
    ComboRecCon = new QComboBox(GroupBoxAudio);
    RadioGroup1 = new TRadioGroup("ADC Resolution", {"8 Bit", "16 Bit", "24 Bit"}, GroupBoxAudio);
    ComboSamplerate = new QComboBox(GroupBoxAudio);
    for (int32_t rate : SampleRates) ComboSamplerate->addItem(QString::number(rate) + " Hz");
    RecordSpeedButton = ToggleButton("Test Audio", GroupBoxAudio);
    LabelMin = new QLabel("Min=", GroupBoxAudio);
    LabelMax = new QLabel("Max=", GroupBoxAudio);
    CheckAuxDevice = new QCheckBox("Auxiliary Audio Capture Device available", GroupBoxAudio);
    audio->addWidget(ComboAudioDevice, 0, 0, 1, 3);
    audio->addWidget(ComboDest, 1, 0, 1, 3);
    audio->addWidget(ComboRecCon, 2, 0, 1, 3);
    audio->addWidget(RadioGroup1, 3, 0, 3, 1);
    audio->addWidget(ComboSamplerate, 3, 1, 1, 2);
    audio->addWidget(RecordSpeedButton, 4, 1);
    audio->addWidget(LabelMin, 4, 2);
    audio->addWidget(LabelMax, 5, 2);
    audio->addWidget(CheckAuxDevice, 6, 0, 1, 3);

    GroupBoxBufs = new QGroupBox("Misc Audio Settings", TabAudioSource);
    auto* bufs = new QGridLayout(GroupBoxBufs);
    EditBufSz = NumericEdit(GroupBoxBufs, 1);
    EditSamples = NumericEdit(GroupBoxBufs, 1);
    LabelIFCaption = new QLabel("=> IF =", GroupBoxBufs);
    LabelIF = new QLabel(GroupBoxBufs);
    EditOverhead = NumericEdit(GroupBoxBufs, 1);
    EditPost = NumericEdit(GroupBoxBufs, 1);
    LabelSampleTime = new QLabel(GroupBoxBufs);
    Button7 = new QPushButton("Calibrate Sample Rate", GroupBoxBufs);
    LRSRate = new QLabel("Sample Rate = uncal.", GroupBoxBufs);
    CW = Combo(GroupBoxBufs, {"none", "<40kHz", "always"});
    CWT = Combo(GroupBoxBufs, {"Rect.", "Blackman", "Blackman2", "Hanning", "Hamming"});
    ComboRef = Combo(GroupBoxBufs, {"Reference = Right Channel", "Reference = Left Channel"});
    ComboOver = Combo(GroupBoxBufs, {"ignore overload", "stop after sweep on overload", "immediately stop on overload"});
    ComboNoSync = Combo(GroupBoxBufs, {"stop on no sync", "restart on no sync", "continue on no sync",
                                       "silent restart on nosync"});
    int row = 0;
    bufs->addWidget(new QLabel("Audio Buffer Length in Samples", GroupBoxBufs), row, 0);
    bufs->addWidget(EditBufSz, row++, 1, 1, 2);
    bufs->addWidget(new QLabel("Samples / IF Period", GroupBoxBufs), row, 0);
    bufs->addWidget(EditSamples, row, 1);
    bufs->addWidget(new QLabel("x4", GroupBoxBufs), row++, 2);
    bufs->addWidget(LabelIFCaption, row, 0);
    bufs->addWidget(LabelIF, row++, 1, 1, 2);
    bufs->addWidget(new QLabel("# Presamples", GroupBoxBufs), row, 0);
    bufs->addWidget(EditOverhead, row++, 1, 1, 2);
    bufs->addWidget(new QLabel("# Postsamples", GroupBoxBufs), row, 0);
    bufs->addWidget(EditPost, row++, 1, 1, 2);
    bufs->addWidget(new QLabel("=> Minimum Sampling Time =", GroupBoxBufs), row, 0);
    bufs->addWidget(LabelSampleTime, row++, 1, 1, 2);
    bufs->addWidget(Button7, row, 0);
    bufs->addWidget(LRSRate, row++, 1, 1, 2);
    bufs->addWidget(new QLabel("Analysis Windowing", GroupBoxBufs), row, 0);
    bufs->addWidget(CW, row, 1);
    bufs->addWidget(CWT, row++, 2);
    bufs->addWidget(ComboRef, row++, 0, 1, 3);
    bufs->addWidget(ComboOver, row++, 0, 1, 3);
    bufs->addWidget(ComboNoSync, row++, 0, 1, 3);

    GroupBoxAuxAudio = new QGroupBox("Auxiliary Audio Capture Device", TabAudioSource);
    auto* auxAudio = new QGridLayout(GroupBoxAuxAudio);
    ComboAuxAudioDevice = new QComboBox(GroupBoxAuxAudio);
    ComboAuxDest = new QComboBox(GroupBoxAuxAudio);
    ComboAuxRecCon = new QComboBox(GroupBoxAuxAudio);
    RadioGroup2 = new TRadioGroup("ADC Resolution", {"8 Bit", "16 Bit", "24 Bit"}, GroupBoxAuxAudio);
    LabelAuxMin = new QLabel("Min=", GroupBoxAuxAudio);
    LabelAuxMax = new QLabel("Max=", GroupBoxAuxAudio);
    auxAudio->addWidget(ComboAuxAudioDevice, 0, 0, 1, 2);
    auxAudio->addWidget(ComboAuxDest, 1, 0, 1, 2);
    auxAudio->addWidget(ComboAuxRecCon, 2, 0, 1, 2);
    auxAudio->addWidget(RadioGroup2, 3, 0, 2, 1);
    auxAudio->addWidget(LabelAuxMin, 3, 1);
    auxAudio->addWidget(LabelAuxMax, 4, 1);

    GroupBoxAux = new QGroupBox("Auxiliary Audio Settings", TabAudioSource);
    auto* aux = new QVBoxLayout(GroupBoxAux);
    aux->addWidget(new QLabel("Aux. Audio Channels measure THRU", GroupBoxAux));
    aux->addWidget(new QLabel("Main Audio Channels measure REFLECT", GroupBoxAux));
    LAuxRSRate = new QLabel("Sample Rate = uncal.", GroupBoxAux);
    ComboAuxRef = Combo(GroupBoxAux, {"Aux. Reference = Right Channel", "Aux. Reference = Left Channel"});
    aux->addWidget(LAuxRSRate);
    aux->addWidget(ComboAuxRef);

    BAutoAudio = new QPushButton("Auto-Setup Audio Devices", TabAudioSource);
    CAutoAudio = Combo(TabAudioSource, {"check USB codecs only", "check all codecs"});
    ProgressBar1 = new QProgressBar(TabAudioSource);
    ProgressBar1->hide();

    tab->addWidget(GroupBoxAudio, 0, 0);
    tab->addWidget(GroupBoxBufs, 0, 1, 2, 1);
    tab->addWidget(GroupBoxAuxAudio, 1, 0);
    tab->addWidget(GroupBoxAux, 2, 1);
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(BAutoAudio);
    autoRow->addWidget(CAutoAudio);
    tab->addLayout(autoRow, 2, 0);
    tab->addWidget(ProgressBar1, 3, 0, 1, 2);
    tab->setRowStretch(4, 1);
}

void TFormSetUp::CreateLevelTabs() {
    // The main input's tab: the two channels' boxes in a panel laid out by hand (FormResize),
    // the volume controls beside it.
    auto* mainTab = new QHBoxLayout(TabAudioLevel);
    PAudioLevel = new QFrame(TabAudioLevel);
    PaintBox1 = new TPaintBox(PAudioLevel);
    PaintBox2 = new TPaintBox(PAudioLevel);
    LLeft = new QLabel("Left", PAudioLevel);
    LRight = new QLabel("Right", PAudioLevel);
    for (QLabel* label : {LLeft, LRight}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    SpeedButton1 = ToggleButton("Thru", PAudioLevel);
    SpeedButtonAudio2 = ToggleButton("Test Audio", PAudioLevel);
    ButtonPP = new QPushButton("++", PAudioLevel);
    ButtonP = new QPushButton("+", PAudioLevel);
    ButtonMM = new QPushButton("--", PAudioLevel);
    ButtonM = new QPushButton("-", PAudioLevel);
    Button1 = new QPushButton("Reset", PAudioLevel);
    for (QPushButton* b : {ButtonPP, ButtonP, ButtonMM, ButtonM, Button1}) {
        b->setFixedWidth(40);
        b->hide();
    }
    GroupVol = new QGroupBox("Level", TabAudioLevel);
    TrackVol = Slider(1, 100, GroupVol);
    (new QVBoxLayout(GroupVol))->addWidget(TrackVol);
    GroupBoxLeft = new QGroupBox("Volume L", TabAudioLevel);
    TrackBarLeft = Slider(1, 65535, GroupBoxLeft);
    TrackBarLeft->setSingleStep(512);
    (new QVBoxLayout(GroupBoxLeft))->addWidget(TrackBarLeft);
    GroupBoxRight = new QGroupBox("Volume R", TabAudioLevel);
    TrackBarRight = Slider(1, 65535, GroupBoxRight);
    TrackBarRight->setSingleStep(512);
    (new QVBoxLayout(GroupBoxRight))->addWidget(TrackBarRight);
    mainTab->addWidget(PAudioLevel, 1);
    mainTab->addWidget(GroupVol);
    mainTab->addWidget(GroupBoxLeft);
    mainTab->addWidget(GroupBoxRight);

    auto* auxTab = new QHBoxLayout(TabAuxAudioLevel);
    PAuxAudioLevel = new QFrame(TabAuxAudioLevel);
    PaintBox3 = new TPaintBox(PAuxAudioLevel);
    PaintBox4 = new TPaintBox(PAuxAudioLevel);
    LAuxLeft = new QLabel("Left", PAuxAudioLevel);
    LAuxRight = new QLabel("Right", PAuxAudioLevel);
    for (QLabel* label : {LAuxLeft, LAuxRight}) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    GroupAuxVol = new QGroupBox("Level", TabAuxAudioLevel);
    TrackAuxVol = Slider(1, 100, GroupAuxVol);
    (new QVBoxLayout(GroupAuxVol))->addWidget(TrackAuxVol);
    AuxGroupBoxLeft = new QGroupBox("Aux Volume L", TabAuxAudioLevel);
    AuxTrackBarLeft = Slider(1, 65535, AuxGroupBoxLeft);
    AuxTrackBarLeft->setSingleStep(512);
    (new QVBoxLayout(AuxGroupBoxLeft))->addWidget(AuxTrackBarLeft);
    AuxGroupBoxRight = new QGroupBox("Aux Volume R", TabAuxAudioLevel);
    AuxTrackBarRight = Slider(1, 65535, AuxGroupBoxRight);
    AuxTrackBarRight->setSingleStep(512);
    (new QVBoxLayout(AuxGroupBoxRight))->addWidget(AuxTrackBarRight);
    auxTab->addWidget(PAuxAudioLevel, 1);
    auxTab->addWidget(GroupAuxVol);
    auxTab->addWidget(AuxGroupBoxLeft);
    auxTab->addWidget(AuxGroupBoxRight);

    const std::array<TPaintBox*, 4> boxes{PaintBox1, PaintBox2, PaintBox3, PaintBox4};
    for (int i = 0; i < 4; ++i) {
        boxes[size_t(i)]->setAttribute(Qt::WA_OpaquePaintEvent);
        boxes[size_t(i)]->OnPaint = [this, i](QPaintEvent*) { PaintLevelBox(i); };
    }
}

void TFormSetUp::CreateInstrumentTab() {
    auto* tab = new QGridLayout(TabInstrument);
    QStringList multipliers;
    for (int m = 1; m <= 20; ++m) multipliers << QString::number(m);
    QStringList types;
    for (const char* type : DDSTypeItems) types << type;

    GroupBoxDDS1 = new QGroupBox("LO DDS", TabInstrument);
    auto* lo = new QGridLayout(GroupBoxDDS1);
    ComboBox1 = Combo(GroupBoxDDS1, types);
    Edit1 = NumericEdit(GroupBoxDDS1, 2);
    ComboBox5 = Combo(GroupBoxDDS1, multipliers);
    CLOXout = new QCheckBox("enable crystal out pin", GroupBoxDDS1);
    LClockLO = new QLabel(GroupBoxDDS1);
    lo->addWidget(ComboBox1, 0, 0, 1, 3);
    lo->addWidget(new QLabel("Clock", GroupBoxDDS1), 1, 0);
    lo->addWidget(Edit1, 1, 1);
    lo->addWidget(new QLabel("MHz", GroupBoxDDS1), 1, 2);
    lo->addWidget(new QLabel("Multiplier", GroupBoxDDS1), 2, 0);
    lo->addWidget(ComboBox5, 2, 1, 1, 2);
    lo->addWidget(LClockLO, 3, 0, 1, 3);
    lo->addWidget(CLOXout, 4, 0, 1, 3);

    GroupBoxDDS2 = new QGroupBox("RF DDS", TabInstrument);
    auto* rf = new QGridLayout(GroupBoxDDS2);
    ComboBox3 = Combo(GroupBoxDDS2, types);
    Edit3 = NumericEdit(GroupBoxDDS2, 2);
    ComboBox6 = Combo(GroupBoxDDS2, multipliers);
    CRFXout = new QCheckBox("enable crystal out pin", GroupBoxDDS2);
    LClockRF = new QLabel(GroupBoxDDS2);
    Label15 = new QLabel("x", GroupBoxDDS2);
    ComboPre = new QComboBox(GroupBoxDDS2);
    Label26 = new QLabel(GroupBoxDDS2);
    SpeedLevel = ToggleButton("low RF level", GroupBoxDDS2);
    rf->addWidget(ComboBox3, 0, 0, 1, 4);
    rf->addWidget(new QLabel("Clock", GroupBoxDDS2), 1, 0);
    rf->addWidget(Edit3, 1, 1);
    rf->addWidget(new QLabel("MHz", GroupBoxDDS2), 1, 2);
    rf->addWidget(Label15, 2, 0);
    rf->addWidget(ComboPre, 2, 1);
    rf->addWidget(Label26, 2, 2, 1, 2);
    rf->addWidget(new QLabel("Multiplier", GroupBoxDDS2), 3, 0);
    rf->addWidget(ComboBox6, 3, 1, 1, 3);
    rf->addWidget(LClockRF, 4, 0, 1, 4);
    rf->addWidget(CRFXout, 5, 0, 1, 4);
    rf->addWidget(SpeedLevel, 6, 0, 1, 4);

    auto* model = new QGridLayout;
    ComboInjection = Combo(TabInstrument, {"high side injection", "low side injection"});
    LVType = new QLabel("QUIB Type:", TabInstrument);
    ComboQUIB_ = Combo(TabInstrument, {"QUIB 1.0", "QUIB 2.0", "QUIB 2+", "QUIB 3"});
    ComboControlS11 = Combo(TabInstrument, {"S11 = low", "S11 = high"});
    Label16 = new QLabel("S-Parameter Test Set:", TabInstrument);
    ComboTestBox = Combo(TabInstrument, {"none", "manual control", "auto control"});
    ComboControlTestBox = Combo(TabInstrument, {"forward = high", "forward = low"});
    Label18 = new QLabel("Switch Delay:", TabInstrument);
    EditDelay = NumericEdit(TabInstrument, 1);
    Label17 = new QLabel("ms", TabInstrument);
    BSave = new QPushButton("save profile", TabInstrument);
    BLoad = new QPushButton("load profile", TabInstrument);
    model->addWidget(LVType, 0, 0);
    model->addWidget(ComboQUIB_, 0, 1, 1, 2);
    model->addWidget(ComboInjection, 1, 0, 1, 3);
    model->addWidget(ComboControlS11, 2, 0, 1, 3);
    model->addWidget(Label16, 3, 0, 1, 3);
    model->addWidget(ComboTestBox, 4, 0, 1, 3);
    model->addWidget(ComboControlTestBox, 5, 0, 1, 3);
    model->addWidget(Label18, 6, 0);
    model->addWidget(EditDelay, 6, 1);
    model->addWidget(Label17, 6, 2);
    model->addWidget(BSave, 7, 0);
    model->addWidget(BLoad, 7, 1, 1, 2);

    GroupCSweep = new QGroupBox("Custom Sweep Scheme", TabInstrument);
    auto* scheme = new QGridLayout(GroupCSweep);
    ERA = NumericEdit(GroupCSweep, 3);
    ERB = NumericEdit(GroupCSweep, 3);
    ERC = NumericEdit(GroupCSweep, 3);
    ELA = NumericEdit(GroupCSweep, 3);
    ELB = NumericEdit(GroupCSweep, 3);
    ELC = NumericEdit(GroupCSweep, 3);
    const std::array<std::array<QLineEdit*, 3>, 2> rows{{{ERA, ERB, ERC}, {ELA, ELB, ELC}}};
    for (int r = 0; r < 2; ++r) {
        scheme->addWidget(new QLabel(r == 0 ? "RF = " : "LO = ", GroupCSweep), r, 0);
        scheme->addWidget(rows[size_t(r)][0], r, 1);
        scheme->addWidget(new QLabel("* F  +  ", GroupCSweep), r, 2);
        scheme->addWidget(rows[size_t(r)][1], r, 3);
        scheme->addWidget(new QLabel("MHz  + ", GroupCSweep), r, 4);
        scheme->addWidget(rows[size_t(r)][2], r, 5);
        scheme->addWidget(new QLabel("*  IF ", GroupCSweep), r, 6);
    }
    scheme->addWidget(new QLabel("F = nominal frequency as displayed in main graph", GroupCSweep), 2, 0, 1, 7);

    GroupCalF = new QGroupBox("Calibrate Clock Frequency", TabInstrument);
    auto* cal = new QGridLayout(GroupCalF);
    BCalF = new QPushButton("Calibrate DDS Clock Frequency", GroupCalF);
    LFCal1 = new QLabel("Enter measured frequency:", GroupCalF);
    EFCal = NumericEdit(GroupCalF, 2);
    EFCal->setText("10");
    LFCal2 = new QLabel("MHz", GroupCalF);
    BFDone = new QPushButton("Done", GroupCalF);
    BFCancel = new QPushButton("Cancel", GroupCalF);
    auto* hint = new QLabel(
        "To calibrate the DDS clock frequency, you need to measure the output frequency at the TX port with a "
        "frequency counter.",
        GroupCalF);
    hint->setWordWrap(true);
    cal->addWidget(BCalF, 0, 0, 1, 3);
    cal->addWidget(hint, 1, 0, 1, 3);
    cal->addWidget(LFCal1, 2, 0);
    cal->addWidget(EFCal, 2, 1);
    cal->addWidget(LFCal2, 2, 2);
    cal->addWidget(BFDone, 3, 0);
    cal->addWidget(BFCancel, 3, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{LFCal1, EFCal, LFCal2, BFDone, BFCancel}) w->hide();

    tab->addWidget(GroupBoxDDS1, 0, 0);
    tab->addWidget(GroupBoxDDS2, 0, 1);
    tab->addLayout(model, 0, 2);
    tab->addWidget(GroupCSweep, 1, 0, 1, 3);
    tab->addWidget(GroupCalF, 2, 0, 1, 2);
    tab->setRowStretch(3, 1);
}

void TFormSetUp::CreateMiscTab() {
    auto* tab = new QGridLayout(TabMisc);

    GroupBox4 = new QGroupBox(TabMisc);
    auto* files = new QGridLayout(GroupBox4);
    EditMC = new QLineEdit(GroupBox4);
    Button2 = new QPushButton("Browse and Load Master Cal.", GroupBox4);
    ComboLog = Combo(GroupBox4, {"data logging OFF", "save S21 to", "save S11 to", "save S12 to", "save S22 to",
                                 "save Sij to"});
    ComboDataLoggingMode = Combo(GroupBox4, {"s*p", "binary"});
    EditLogDir = new QLineEdit(GroupBox4);
    Button10 = new QPushButton("Browse", GroupBox4);
    ComboPost = Combo(GroupBox4, {"postprocessing OFF", "pass S21 to  ...", "pass S11  to  ...", "pass S12  to  ...",
                                  "pass S22  to  ...", "pass Sij  to  ..."});
    EditDLL = new QLineEdit(GroupBox4);
    ButtonDLL = new QPushButton("Browse", GroupBox4);
    files->addWidget(new QLabel("Default Master Calibration (will be loaded on next program start):", GroupBox4), 0,
                     0, 1, 3);
    files->addWidget(EditMC, 1, 0, 1, 2);
    files->addWidget(Button2, 1, 2);
    files->addWidget(ComboLog, 2, 0);
    files->addWidget(ComboDataLoggingMode, 2, 1);
    files->addWidget(EditLogDir, 3, 0, 1, 2);
    files->addWidget(Button10, 3, 2);
    files->addWidget(ComboPost, 4, 0);
    files->addWidget(EditDLL, 4, 1);
    files->addWidget(ButtonDLL, 4, 2);

    GroupBox3 = new QGroupBox(TabMisc);
    auto* options = new QVBoxLayout(GroupBox3);
    CheckAutoSave = new QCheckBox("don't autosave instrument state on entering setup", GroupBox3);
    CheckGraph = new QCheckBox("update traces at end of sweep only      (save CPU time)", GroupBox3);
    CheckSync = new QCheckBox("F_Sync = F_Start   (does not work when using aliases)", GroupBox3);
    ComboSync = Combo(GroupBox3, {"0 secs (default)", "5 secs", "25 secs", "125 secs"});
    BSweep = new QPushButton("Sweep Statistics", GroupBox3);
    CheckFile = new QCheckBox("write audio data to file", GroupBox3);
    CheckNoNorm = new QCheckBox("do not normalize to reference channel", GroupBox3);
    CheckRFOff = new QCheckBox("deactivate RF DDS ", GroupBox3);
    CheckLOOff = new QCheckBox("deactivate LO DDS ", GroupBox3);
    CheckBox3 = new QCheckBox("slow down LPT (LPT mode only!)", GroupBox3);
    auto* sync = new QHBoxLayout;
    sync->addWidget(new QLabel("Extend synchronization period by", GroupBox3));
    sync->addWidget(ComboSync);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckAutoSave, CheckGraph, CheckSync}) options->addWidget(w);
    options->addLayout(sync);
    for (QWidget* w : std::initializer_list<QWidget*>{BSweep, CheckFile, CheckNoNorm, CheckRFOff, CheckLOOff, CheckBox3})
        options->addWidget(w);

    GroupBoxSG = new QGroupBox("Signal Generator", TabMisc);
    auto* sg = new QGridLayout(GroupBoxSG);
    Edit2 = new TWheelEdit(GroupBoxSG);
    QFont bold = Edit2->font();
    bold.setBold(true);
    Edit2->setFont(bold);
    SetOnKeyPress(Edit2, [this](char& key) {
        if (key != '\r') FilterKey(Edit2, key, 2);
    });
    ComboBox2 = Combo(GroupBoxSG, {"Hz", "kHz", "MHz"});
    ComboBox2->setCurrentIndex(2);
    Edit6 = NumericEdit(GroupBoxSG, 3);
    Edit6->setFont(bold);
    ComboBox4 = Combo(GroupBoxSG, {"Hz", "kHz", "MHz"});
    ComboBox4->setCurrentIndex(2);
    Button3 = new QPushButton("+M", GroupBoxSG);
    Button4 = new QPushButton("+k", GroupBoxSG);
    Button5 = new QPushButton("+", GroupBoxSG);
    Button6 = new QPushButton("-M", GroupBoxSG);
    Button8 = new QPushButton("-k", GroupBoxSG);
    Button9 = new QPushButton("-", GroupBoxSG);
    sg->addWidget(Edit2, 0, 0, 1, 2);
    sg->addWidget(ComboBox2, 0, 2);
    int col = 0;
    for (QPushButton* b : {Button3, Button4, Button5}) sg->addWidget(b, 1, col++);
    col = 0;
    for (QPushButton* b : {Button6, Button8, Button9}) sg->addWidget(b, 2, col++);
    sg->addWidget(new QLabel("Frequency Offset LO - RF", GroupBoxSG), 3, 0, 1, 3);
    sg->addWidget(Edit6, 4, 0, 1, 2);
    sg->addWidget(ComboBox4, 4, 2);
    PopupRFGen = new QMenu(this);
    const char* steps[] = {"\xC2\xB1 1Hz",   "\xC2\xB1 10 Hz",  "\xC2\xB1 100 Hz", "\xC2\xB1 1 kHz",  "\xC2\xB1 10 kHz",
                           "\xC2\xB1 100 kHz", "\xC2\xB1 1 MHz", "\xC2\xB1 10 MHz", "\xC2\xB1 100 MHz"};
    for (int i = 0; i < 9; ++i) {
        WheelStepItems[size_t(i)] = PopupRFGen->addAction(QString::fromUtf8(steps[i]));
        connect(WheelStepItems[size_t(i)], &QAction::triggered, this, [this, i] { WheelStepClick(i); });
    }
    Edit2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Edit2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupRFGen->popup(Edit2->mapToGlobal(p)); });

    GroupBoxTemp = new QGroupBox("Instrument Monitoring", TabMisc);
    auto* temp = new QGridLayout(GroupBoxTemp);
    LabelTemp = new QLabel("-", GroupBoxTemp);
    EditTOffs = NumericEdit(GroupBoxTemp, 3);
    EditTOffs->setText("0.0");
    temp->addWidget(new QLabel("Instrument Temperature = ", GroupBoxTemp), 0, 0);
    temp->addWidget(LabelTemp, 0, 1);
    temp->addWidget(new QLabel("deg. Celsius", GroupBoxTemp), 0, 2);
    temp->addWidget(new QLabel("Temperature offset correction value =", GroupBoxTemp), 1, 0);
    temp->addWidget(EditTOffs, 1, 1);
    temp->addWidget(new QLabel("deg. Celsius", GroupBoxTemp), 1, 2);
    PopupTemp = new QMenu(this);
    ResetTemperatureCalibration1 = PopupTemp->addAction("Reset Temperature Calibration");
    STemp = PopupTemp->addAction("Show Temperature on Main Screen");
    STemp->setCheckable(true);
    GroupBoxTemp->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GroupBoxTemp, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupTemp->popup(GroupBoxTemp->mapToGlobal(p)); });

    tab->addWidget(GroupBox4, 0, 0, 1, 2);
    tab->addWidget(GroupBox3, 1, 0);
    tab->addWidget(GroupBoxSG, 1, 1);
    tab->addWidget(GroupBoxTemp, 2, 0, 1, 2);
    tab->setRowStretch(3, 1);
}

void TFormSetUp::ConnectHandlers() {
    const auto click = [this](QAbstractButton* b, void (TFormSetUp::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    const auto choose = [this](QComboBox* c, void (TFormSetUp::*handler)()) {
        connect(c, &QComboBox::activated, this, [this, handler] { (this->*handler)(); });
    };
    const auto edited = [this](QLineEdit* e, void (TFormSetUp::*handler)()) {
        connect(e, &QLineEdit::textEdited, this, [this, handler] { (this->*handler)(); });
    };
    const auto moved = [this](QSlider* s, void (TFormSetUp::*handler)()) {
        connect(s, &QSlider::valueChanged, this, [this, handler] { (this->*handler)(); });
    };

    // Interface and USB tabs.
    for (QRadioButton* r : {R0, R1, R2}) click(r, &TFormSetUp::R0Click);
    edited(EditLPT, &TFormSetUp::EditLPTExit);
    SetOnExit(EditLPT, [this] { EditLPTExit(); });
    choose(ComboDevs, &TFormSetUp::ComboDevsChange);
    choose(ComboEnergy, &TFormSetUp::ComboEnergyChange);
    choose(ComboPowerUp, &TFormSetUp::ComboPowerUpChange);
    click(ButtonScan, &TFormSetUp::ButtonScanClick);
    click(ButtonTest, &TFormSetUp::ButtonTestClick);
    click(ButtonFlash, &TFormSetUp::ButtonFlashClick);
    click(ButtonVerify, &TFormSetUp::ButtonVerifyClick);
    click(ButtonSerial, &TFormSetUp::ButtonSerialClick);
    click(ButtonSerialChange, &TFormSetUp::ButtonSerialChangeClick);
    click(ButtonAbortSerial, &TFormSetUp::ButtonAbortSerialClick);
    click(Button11, &TFormSetUp::Button11Click);
    click(BLPT, &TFormSetUp::BLPTClick);
    for (QCheckBox* box : {cbStrobe, cbAutoFeed, cbInit, cbSelIn}) connect(box, &QCheckBox::clicked, this, [this, box] { PinClick(box); });
    for (QCheckBox* box : cbData) connect(box, &QCheckBox::clicked, this, [this, box] { PinClick(box); });

    // Audio tab.
    choose(ComboAudioDevice, &TFormSetUp::ComboAudioDeviceChange);
    choose(ComboDest, &TFormSetUp::ComboDestChange);
    choose(ComboRecCon, &TFormSetUp::ComboRecConChange);
    choose(ComboSamplerate, &TFormSetUp::ComboSamplerateChange);
    RadioGroup1->OnClick = [this] { RadioGroup1Click(); };
    click(RecordSpeedButton, &TFormSetUp::RecordSpeedButtonClick);
    click(CheckAuxDevice, &TFormSetUp::CheckAuxDeviceClick);
    edited(EditBufSz, &TFormSetUp::EditBufSzChange);
    edited(EditSamples, &TFormSetUp::EditSamplesExit);
    SetOnExit(EditSamples, [this] { EditSamplesExit(); });
    edited(EditOverhead, &TFormSetUp::EditOverheadChange);
    edited(EditPost, &TFormSetUp::EditPostChange);
    click(Button7, &TFormSetUp::Button7Click);
    choose(CW, &TFormSetUp::CWChange);
    choose(CWT, &TFormSetUp::CWChange);
    choose(ComboRef, &TFormSetUp::ComboRefChange);
    choose(ComboOver, &TFormSetUp::ComboOverChange);
    choose(ComboNoSync, &TFormSetUp::ComboNoSyncChange);
    choose(ComboAuxAudioDevice, &TFormSetUp::ComboAuxAudioDeviceChange);
    choose(ComboAuxDest, &TFormSetUp::ComboAuxDestChange);
    choose(ComboAuxRecCon, &TFormSetUp::ComboAuxRecConChange);
    RadioGroup2->OnClick = [this] { RadioGroup2Click(); };
    choose(ComboAuxRef, &TFormSetUp::ComboAuxRefChange);
    click(BAutoAudio, &TFormSetUp::BAutoAudioClick);
    choose(CAutoAudio, &TFormSetUp::CAutoAudioChange);
    for (QComboBox* c : {ComboAudioDevice, ComboAuxAudioDevice}) c->installEventFilter(this);

    // Level tabs.
    moved(TrackBarLeft, &TFormSetUp::TrackBarLeftChange);
    moved(TrackBarRight, &TFormSetUp::TrackBarLeftChange);
    moved(AuxTrackBarLeft, &TFormSetUp::AuxTrackBarLeftChange);
    moved(AuxTrackBarRight, &TFormSetUp::AuxTrackBarLeftChange);
    moved(TrackVol, &TFormSetUp::TrackVolChange);
    moved(TrackAuxVol, &TFormSetUp::TrackAuxVolChange);
    click(SpeedButton1, &TFormSetUp::SpeedButton1Click);
    click(SpeedButtonAudio2, &TFormSetUp::SpeedButtonAudio2Click);
    click(ButtonPP, &TFormSetUp::ButtonPPClick);
    click(ButtonP, &TFormSetUp::ButtonPClick);
    click(ButtonMM, &TFormSetUp::ButtonMMClick);
    click(ButtonM, &TFormSetUp::ButtonMClick);
    click(Button1, &TFormSetUp::Button1Click);
    connect(TimerTestAudio, &QTimer::timeout, this, [this] { TimerTestAudioTimer(); });

    // Instrument tab.
    choose(ComboQUIB_, &TFormSetUp::ComboQUIB_Change);
    click(SpeedLevel, &TFormSetUp::SpeedLevelClick);
    choose(ComboInjection, &TFormSetUp::ComboInjectionChange);
    choose(ComboControlS11, &TFormSetUp::ComboControlS11Change);
    choose(ComboTestBox, &TFormSetUp::ComboTestBoxChange);
    choose(ComboControlTestBox, &TFormSetUp::ComboControlTestBoxChange);
    edited(EditDelay, &TFormSetUp::EditDelayChange);
    edited(ERA, &TFormSetUp::ERAChange);
    edited(ERB, &TFormSetUp::ERBChange);
    edited(ERC, &TFormSetUp::ERCChange);
    edited(ELA, &TFormSetUp::ELAChange);
    edited(ELB, &TFormSetUp::ELBChange);
    edited(ELC, &TFormSetUp::ELCChange);
    choose(ComboBox1, &TFormSetUp::ComboBox1Change);
    choose(ComboBox3, &TFormSetUp::ComboBox3Change);
    choose(ComboBox5, &TFormSetUp::ComboBox5Change);
    choose(ComboBox6, &TFormSetUp::ComboBox6Change);
    edited(Edit1, &TFormSetUp::Edit1Exit);
    SetOnExit(Edit1, [this] { Edit1Exit(); });
    edited(Edit3, &TFormSetUp::Edit3Change);
    SetOnExit(Edit3, [this] { Edit3Change(); });
    choose(ComboPre, &TFormSetUp::ComboPreChange);
    click(CRFXout, &TFormSetUp::CRFXoutClick);
    click(CLOXout, &TFormSetUp::CLOXoutClick);
    click(BCalF, &TFormSetUp::BCalFClick);
    edited(EFCal, &TFormSetUp::EFCalChange);
    click(BFDone, &TFormSetUp::BFDoneClick);
    click(BFCancel, &TFormSetUp::BFCancelClick);
    click(BSave, &TFormSetUp::BSaveClick);
    click(BLoad, &TFormSetUp::BLoadClick);

    // Misc tab.
    edited(EditMC, &TFormSetUp::EditMCChange);
    click(Button2, &TFormSetUp::Button2Click);
    click(Button10, &TFormSetUp::Button10Click);
    choose(ComboLog, &TFormSetUp::ComboLogChange);
    edited(EditLogDir, &TFormSetUp::EditLogDirChange);
    SetOnExit(EditLogDir, [this] { EditLogDirExit(); });
    choose(ComboDataLoggingMode, &TFormSetUp::ComboDataLoggingModeChange);
    choose(ComboPost, &TFormSetUp::ComboPostChange);
    edited(EditDLL, &TFormSetUp::EditDLLChange);
    SetOnExit(EditDLL, [this] { EditDLLChange(); });
    click(ButtonDLL, &TFormSetUp::ButtonDLLClick);
    click(CheckAutoSave, &TFormSetUp::CheckAutoSaveClick);
    click(CheckGraph, &TFormSetUp::CheckGraphClick);
    click(CheckSync, &TFormSetUp::CheckSyncClick);
    choose(ComboSync, &TFormSetUp::ComboSyncChange);
    click(BSweep, &TFormSetUp::BSweepClick);
    click(CheckFile, &TFormSetUp::CheckFileClick);
    click(CheckNoNorm, &TFormSetUp::CheckNoNormClick);
    click(CheckRFOff, &TFormSetUp::CheckRFOffClick);
    click(CheckLOOff, &TFormSetUp::CheckLOOffClick);
    click(CheckBox3, &TFormSetUp::CheckBox3Click);
    edited(Edit2, &TFormSetUp::Edit2Change);
    SetOnExit(Edit2, [this] { Edit2Change(); });
    SetOnClick(Edit2, [this] { Edit2Change(); });
    edited(Edit6, &TFormSetUp::Edit6Change);
    SetOnExit(Edit6, [this] { Edit6Change(); });
    SetOnClick(Edit6, [this] { Edit6Change(); });
    choose(ComboBox2, &TFormSetUp::ComboBox2Change);
    choose(ComboBox4, &TFormSetUp::ComboBox4Change);
    connect(Button3, &QPushButton::clicked, this, [this] { StepSigGen(1e6); });
    connect(Button4, &QPushButton::clicked, this, [this] { StepSigGen(1e3); });
    connect(Button5, &QPushButton::clicked, this, [this] { StepSigGen(1); });
    connect(Button6, &QPushButton::clicked, this, [this] { StepSigGen(-1e6); });
    connect(Button8, &QPushButton::clicked, this, [this] { StepSigGen(-1e3); });
    connect(Button9, &QPushButton::clicked, this, [this] { StepSigGen(-1); });
    Edit2->OnMouseWheelUp = [this](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
        Edit2MouseWheel(true);
        handled = true;
    };
    Edit2->OnMouseWheelDown = [this](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) {
        Edit2MouseWheel(false);
        handled = true;
    };
    edited(EditTOffs, &TFormSetUp::EditTOffsChange);
    connect(ResetTemperatureCalibration1, &QAction::triggered, this, [this] { ResetTemperatureCalibration1Click(); });
    connect(STemp, &QAction::triggered, this, [this] { STempClick(); });
    connect(TimerTemp, &QTimer::timeout, this, [this] { TimerTempTimer(); });
    connect(TimerUSBStartSweep, &QTimer::timeout, this, [this] { TimerUSBStartSweepTimer(); });
}

}  // namespace quib
