// calibration/gui/UPort.h
#pragma once
#include "calibration/PortNetworks.h"
#include "calibration/UDeembed.h"

#include <QWidget>

#include <array>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QTabWidget;
class QWidget;

namespace quib {

class TWheelEdit;

// "Port Extensions": every setting of the de-embedding engine (calibration/UDeembed.h): the mode,
// embed or de-embed, on or off, the two ideal delays, the transmission lines with their
// catalogue, the impedance transformers and the S-parameter networks typed as expressions. It
// lives for the whole run and owns the networks' parser, so it registers itself as the engine's
// network view: mode 3 evaluates its expressions. Every change ends in UpdateDeembedding.
class TFormPort : public QWidget, public TPortNetworkView {
    Q_OBJECT
public:
    explicit TFormPort(QWidget* parent = nullptr);
    ~TFormPort() override;

    // Menu.
    QMenuBar* MMenu;
    QAction* MClose;
    QAction* MMP;  // "Ideal Port Extensions", mode 0
    QAction* MMC;  // "Transmission Lines", 1
    QAction* MMT;  // "Impedance Transformers", 2
    QAction* MMS;  // "S-Parameters", 3
    QAction* MEmbed;
    QAction* Mactive;

    QStackedWidget* PC1;  // one page per mode, without tabs

    // Ideal port extensions.
    QWidget* TabPortExt;
    TWheelEdit* Edit1;  // port 1 delay in the time unit
    TWheelEdit* Edit2;
    QComboBox* ComboBox1;  // time unit
    QLabel* Label4;        // its name
    QLabel* LP1;           // the delays as lengths
    QLabel* LP2;
    QLineEdit* EVF;
    QCheckBox* CheckPort;  // "Port Ext. ON"
    QMenu* Popup;
    QAction* Display;  // "Display delays on main window"

    // Transmission lines.
    QWidget* TabCoax;
    QTabWidget* PCLine;
    QWidget* TabLineMain;
    QWidget* TabLineModel;
    QLabel* IE_TL;
    QLabel* ID_TL;
    QLabel* LTL;
    TWheelEdit* ETL1;
    TWheelEdit* ETL2;
    QComboBox* CTU;  // length unit
    QLabel* LTU;
    QComboBox* CTL;  // catalogue
    QWidget* PTL;    // the line model, editable for "User specified"
    QLineEdit* EZ03;
    QLineEdit* EVF3;
    QLineEdit* ERdc3;
    QLineEdit* ESkin3;
    QLineEdit* EG03;
    QLineEdit* EGp3;
    QLineEdit* Ek0;
    QLineEdit* Ek1;
    QLineEdit* Ek2;
    QMenu* PopupWheel;
    QAction* MLock;  // "Lock Z2 to Z1"

    // Impedance transformers.
    QWidget* TabTrafo;
    QLabel* IE_Tr;
    QLabel* ID_Tr;
    TWheelEdit* EZ1;
    TWheelEdit* EZ2;

    // S-parameter networks.
    QWidget* TabSPar;
    QTabWidget* PS;
    QWidget* TabSgen;
    QWidget* TabNets;
    QLabel* ID_S;
    QLabel* IE_S;
    QTabWidget* PN;
    QWidget* TabA;
    QWidget* TabB;
    QWidget* PSub;
    QWidget* PErr;
    QLabel* LErr1;
    QLabel* LErr2;
    QLineEdit* EA21;
    QLineEdit* EA11;
    QLineEdit* EA12;
    QLineEdit* EA22;
    QLineEdit* EB21;
    QLineEdit* EB11;
    QLineEdit* EB12;
    QLineEdit* EB22;
    std::array<QLineEdit*, 11> ESub{};  // [1..10]
    std::array<QLineEdit*, 11> ESA{};   // [1..10] the aliases
    std::array<QLabel*, 11> S{};        // [1..10] "Sub1 =" ...; their menu works on the row
    // 1..8 EA21 .. EB22, 9..18 ESub1..ESub10, 19..28 ESA1..ESA10.
    std::array<QLineEdit*, 29> NetworkExprEdits{};
    QMenu* PopupExpr;
    QMenu* PopupSub;

    // The parser of the networks and its argument vector.
    TPortNetworks Networks;
    double PortWheelStep = 1;
    TSubClipboard SubClip;    // "cut..." .. "...paste"
    bool InputError = false;  // an invalid delay or alias: the window does not close

    // For the main window and the calibration file.
    void GetPortExtLabel(std::string& text) const;
    void GetNetworkExpr(int32_t index, std::string& text) const;
    void SetNetworkExpr(int32_t index, const std::string& text);
    void SetNetworkSubExpr(int32_t index, const std::string& alias);
    bool CompileNetworkExpressions();
    void EvaluateNetworks() override;

    void FormCreate();
    void FormDestroy();
    void FormShow();
    void FormActivate();
    bool FormCloseQuery();
    void FormClose();
    void FormResize();
    // Sizes a page's pair of pictures (one shown at a time) to fill the page below Top with the
    // drawing's proportions Aspect (width : height).
    void FitImagePair(QLabel* first, QLabel* second, QWidget* page, int top, double aspect);
    void UpdateForm();
    // Sizes the window to the page of the current mode.
    void FitToMode();
    void ShowEmbedState();
    void CreateNetworkParser();

    void Edit1Change();
    void Edit2Change();
    void DelayEditWheelUp(QObject* sender, bool& handled);
    void DelayEditWheelDown(QObject* sender, bool& handled);
    void ComboBox1Change();
    void EVFChange();
    void CTLChange();
    void Ek0Change();
    void EZ03Change();
    void ETL1Change();
    void CTUChange();
    void EZ1Change();
    void MLockClick();
    void PopupWheelPopup();
    void MMPClick(int32_t mode);
    void MEmbedClick();
    void MactiveClick();
    void CheckPortClick();
    void DisplayClick();
    void SetWheelStep(double step);

    TNetworkCompileResult CompileExpressions();
    bool CheckAliases();
    void EA11KeyPress(char& key);
    void ESA1Change();
    void ApplyTemplate(int32_t which);  // the items of the networks' menu, in menu order
    void clearall1Click();
    void SubRowCommand(int32_t command, int32_t row);  // "insert" .. "...swap"

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Activated = false;  // shown since it was last closed (the saved position was applied)
    int32_t PopupRow = 0;    // the sub-expression row whose menu is open
    std::array<QAction*, 5> WheelSteps{};
    std::array<QAction*, 5> WheelSteps2{};

    QWidget* CreateDelayPage();
    QWidget* CreateLinePage();
    QWidget* CreateTransformerPage();
    QWidget* CreateNetworkPage();
    void CreateMenu();
    void DelayChange(QLineEdit* edit, double& delay);
    void LineEditWheel(QObject* sender, bool up);
    void ShowDelays();
    void ShowNetworkTexts();
    void ShowCompileResult(const TNetworkCompileResult& result);
    void AfterNetworkCommand();
    void SetEditText(QLineEdit* edit, const std::string& text);
    // The error beep and the focus back into Edit; the edit the focus leaves then does not
    // judge its own text.
    void Refuse(QWidget* edit);
    bool Refusing = false;
};

// The window of the run, while it exists.
inline TFormPort* FormPort = nullptr;

// A drawing of the two networks Left and Right between the instrument's ports and the device,
// added (Embed) or removed, for the pages of the modes.
QLabel* NetworkPictureLabel(const char* left, const char* right, bool embed);

}  // namespace quib
