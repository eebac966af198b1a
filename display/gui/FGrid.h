// display/gui/FGrid.h
#pragma once
#include "platform/Dialogs.h"
#include "state/Colors.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QSlider;
class QStatusBar;
class QTableWidget;
class QTabWidget;

namespace quib {

class TWheelEdit;

// "Grid Options": everything the diagrams draw besides the traces — the rectangular grid and its
// scale texts and bands, the Smith grids and the circle table, the polar grid, colours and line
// widths, the trace colours, the marker symbols' size and colour, the zoom blending, the storage
// screen and the default window size. It stores settings and asks for a redraw.
class TFGrid : public QWidget {
    Q_OBJECT
public:
    explicit TFGrid(QWidget* parent = nullptr);

    QTabWidget* PageControl;
    // "Carthesian Grid".
    QCheckBox* C_H_Grid;
    QCheckBox* C_V_Grid;
    QLineEdit* Edit4;      // "# Y-Divisions"
    QLineEdit* EditDivs;   // "# X fixed Grid Divisions ="
    QComboBox* ComboTicks;
    QComboBox* CXOpts;
    QCheckBox* CFMarks;
    QFrame* Shape5;        // "XY-Grid Color"
    QCheckBox* CheckGrid;  // "none"
    QComboBox* CYMarking;
    QComboBox* CYMarking2;
    QComboBox* CTop;
    QComboBox* CMColor;
    QCheckBox* CBands;
    QLabel* LBands;
    QPushButton* BBd;
    QFrame* ShapeP;
    QFrame* ShapeS;
    // "Smith Grid".
    QCheckBox* C_Z_Grid;
    QFrame* ShapeSm;
    QCheckBox* CheckSmith;
    QCheckBox* C_Y_Grid;
    QFrame* ShapeYSm;
    QCheckBox* CheckYSmith;
    QCheckBox* C_VSWR;
    QFrame* ShapeRSm;
    QCheckBox* CheckRSmith;
    QCheckBox* C_cQ;
    QFrame* ShapecQ;
    QCheckBox* CheckcQ;
    QCheckBox* CSMarkings;
    QComboBox* CSMarType;
    QTableWidget* SG;      // the circle table: 100 rows, columns "Line #", "Real", "Imaginary", column 3, "const Q"
    QStatusBar* SB;
    QMenu* PopupVSWR;
    QAction* S7;           // "|S|"
    QAction* VSWR1;        // "VSWR"
    QAction* dB;           // "Return Loss [dB]"
    // "Polar Grid".
    QFrame* ShapePol;
    QCheckBox* CPol;
    QLineEdit* EPhiN;
    QLineEdit* ERN;
    QComboBox* CPhiMarking;
    QCheckBox* CRGrid;
    QCheckBox* CPhiGrid;
    // "Custom Background": the drawing plug-in and the picture it paints under or over the grids.
    QPushButton* B_DLL;       // "Load DLL"
    QLineEdit* E_DLL;         // "drawletname="
    QLabel* L_DLL;            // the result of "Load DLL"
    QWidget* PanelSVG;        // the picture controls, shown while a plug-in is bound
    QPushButton* ButtonSVG;   // "Load File"
    QPushButton* ButtonUnload;  // "Unload File"
    QLineEdit* E_SVG_Name;    // "svg_filename="
    QCheckBox* CheckSVG_Auto; // "Autoload on program start"
    QSlider* Fader;           // opacity 0..20
    TWheelEdit* WE_Rot;       // degrees
    TWheelEdit* WE_Zoom;      // %
    TWheelEdit* WE_XZ;        // %
    TWheelEdit* WEX;          // %
    TWheelEdit* WEY;          // %
    QComboBox* ComboBox;      // "Scale to": placement mode 1..6
    QComboBox* ComboPos;      // behind or in front of the grids
    QCheckBox* CheckTrans;    // "Background Image Transparent"
    QComboBox* ComboCrop;
    TOpenDialog OpenSVG;
    TOpenDialog OpenDLL;
    // "Traces and Background".
    QFrame* ShapeRC;
    QCheckBox* CheckRef;
    QFrame* ShapeBC;
    QCheckBox* CheckBack;
    QCheckBox* CheckFrame;
    QFrame* ShapeTC;
    QComboBox* ComboTraceWidth;
    QComboBox* ComboGridwidth;
    QFrame* ShapeRCC;
    QFrame* Shape3;        // the reference circle's colour again, on the Smith page
    QFrame* Shape4;        // and on the polar page
    QCheckBox* CheckCirc;
    QLineEdit* ERCirc;
    std::array<QFrame*, 7> S{};  // trace colours 1..6
    // "Misc.".
    QSlider* ScrollMarker;
    QPushButton* BApply;
    QPushButton* BDefault;
    QCheckBox* CColor;
    QFrame* PColor;
    QFrame* PanelMarker;   // the marker symbol at the slider's size
    QLabel* Image;         // its picture
    QSlider* ScrollShade;
    QCheckBox* CStore;
    QLineEdit* EW;
    QLineEdit* EH;
    QPushButton* BDS;      // "Apply Size"
    QPushButton* PDS;      // "current size to default"

    void FormShow();
    // The integer edits: beep and focus back on a text outside 1..100.
    void Edit4Change();
    void EditDivsChange();
    void EPhiNChange();
    void ERNChange();
    void ERCircChange();
    // A colour shape pressed: the colour dialog, and on OK the colour taken.
    void ShapeMouseDown(QFrame* shape);
    void NoneClick(QCheckBox* box);
    void CheckBackClick();
    void CheckFrameClick();
    void CYMarkingChange();
    void CommitCircleTable();
    void SetCircType(int32_t circType);
    void ShowCircleTable();
    void BApplyClick();
    void BDefaultClick();
    void CStoreClick();
    void SizeEditChange();
    void BDSClick();
    void PDSClick();
    void BBdClick();
    void DrawMarkerPreview();
    // The picture page.
    void B_DLLClick();
    void ButtonSVGClick();
    void ButtonUnloadClick();
    void FaderChange();
    void ComboBoxChange();
    void ComboPosChange();
    void CheckTransClick();
    void ComboCropChange();
    // A number edit of the picture page changed (Exiting: the user left it, so a text that does
    // not convert beeps and takes the focus back).
    void PictureEditChange(TWheelEdit* edit, bool exiting);
    TColorDialog ColorDialog;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct TColorSlot {
        QFrame* Shape;
        TColor* Color;
        QCheckBox* None;  // the grid colour's "none" box, or null
    };
    std::vector<TColorSlot> ColorSlots;
    void ShowColors();
    void Redraw();
    void CreatePicturePage();
    void ShowPicturePage();
    void LayoutPicture();
    void BackgroundChanged(bool fromShape);
    bool Loading = false;
};

TFGrid* FGridWindow();
TFGrid* FGridIfCreated();
void DestroyFGrid();

}  // namespace quib
