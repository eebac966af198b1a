// display/gui/UPrint.h
#pragma once
#include "display/print/PrintPage.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QAction;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QSlider;
class QSplitter;
class QToolButton;

namespace quib {

// "Print Preview": the page composed from the diagram pictures taken when the window was made,
// recomposed at every change of a setting, printed through the program's printer or saved as
// a picture. Made for one modal showing by the main window's print command.
class TFPrint : public QDialog {
    Q_OBJECT
public:
    // Pictures: the diagrams as the main window showed them; Caption: its marker caption's
    // columns; Annotation: the diagram title when one is shown (it becomes the page title).
    TFPrint(TPrintPictures pictures, const std::array<std::string, 7>& caption, const std::string& annotation,
            QWidget* parent = nullptr);
    ~TFPrint() override;

    bool PrintPreviewClosed = false;
    TPrintPictures Pictures;
    QImage PageBitmap;
    int TitleHeight = 0;
    int CommentHeight = 0;
    int HeaderHeight = 0;

    QWidget* PControls;
    QSplitter* Splitter;
    QGroupBox* GPrint;   // "Printer Setup"
    QComboBox* COrient;
    QLineEdit* ECopies;
    QToolButton* SB_Setup;
    QGroupBox* GMCA;     // "Marker Caption"
    QSlider* TH;
    QSlider* TV;
    QSlider* TS;
    QCheckBox* CTrans;
    QGroupBox* GMisc;    // "Misc Settings"
    QCheckBox* CD;
    QCheckBox* CT;
    QPushButton* BPrint;
    QPushButton* BSave;
    QPushButton* BAbort;
    QGroupBox* GPV;      // "Print Preview"
    QWidget* Image1;     // the paper outline and the page in its printable area
    QWidget* PanelTitle;
    QLabel* LT;          // "Title" and "Comment": right-click for their fonts
    QLabel* LC;
    QLineEdit* ET;
    QLineEdit* EC;
    QMenu* PopupTFont;   // the title's "font", "default font"
    QAction* font1;
    QAction* defaultfont1;
    QMenu* PopupCFont;   // the comment's
    QAction* MenuItem1;
    QAction* MenuItem2;

    void MeasureHeader();
    // The fonts of the page's title (font1, defaultfont1) and comment (MenuItem1, MenuItem2):
    // through the font prompt, or the default; the page follows.
    void font1Click();
    void defaultfont1Click();
    void MenuItem1Click();
    void MenuItem2Click();
    void ShowPrinterState();
    void LayoutPreview();
    void ComposePage();
    void SB_SetupClick();
    void COrientChange();
    void ECopiesChange();
    void CHAClick();
    void ETChange();
    void ECChange();
    void THChange();
    void TVChange();
    void TSChange();
    void CTransClick();
    void BPrintClick();
    void BSaveClick();
    void SplitterMoved();
    // A double click on the preview widens the control column.
    void GPVDblClick();
    // The page as Image1 shows it.
    QImage PreviewImage() const { return Preview; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<std::string, 7> Caption;
    TPreviewLayout PreviewRects;
    QImage Preview;
    void LayoutAndPage();
    void PageFontChanged();
    void StoreBounds();
};

}  // namespace quib
