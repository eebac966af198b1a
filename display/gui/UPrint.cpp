// display/gui/UPrint.cpp
#include "display/gui/UPrint.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/gui/Bitmaps.h"
#include "core/gui/EditEvents.h"
#include "core/gui/FontSettings.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/WindowHelpers.h"
#include "display/print/PictureFiles.h"
#include "files/SettingsFile.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/DisplayState.h"
#include "state/FilesState.h"
#include "state/TraceState.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace quib {

namespace {

// The paper outline (white pen, diagonal cross) and the page in the printable area.
class TPreviewArea : public QWidget {
public:
    // The area keeps references to the dialog's layout and preview image, so a repaint shows
    // whatever TFPrint last assigned to them; nothing is handed over again after a recomposition.
    TPreviewArea(QWidget* parent, const TPreviewLayout& rects, const QImage& page, std::function<void()> resized)
        : QWidget(parent), Rects(rects), Page(page), Resized(std::move(resized)) {}

protected:
    // The layouts size this area after the window's own resize: the page follows its size.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Resized();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::white);
        painter.setBrush(QBrush(Qt::black, Qt::DiagCrossPattern));
        painter.drawRect(Rects.Shape1);
        // The page is drawn unscaled from the top left corner, because ComposePage has already
        // made the image exactly the size of Rects.Image. The image is null when that rectangle is
        // empty and once StoreBounds has dropped it; then just the outline is painted.
        if (!Page.isNull()) painter.drawImage(Rects.Image.topLeft(), Page);
    }

private:
    const TPreviewLayout& Rects;
    const QImage& Page;
    std::function<void()> Resized;
};

// The range must be set before the value: a new QSlider runs from 0 to 99 and clamps what it is
// given, so a stored 500 would turn into 99 if the calls were swapped.
QSlider* NewSlider(QWidget* parent, int from, int to, int value) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(from, to);
    slider->setValue(value);
    return slider;
}

// Reads the whole trimmed text as an integer: " 3 " gives 3, while an empty text, "2.5" or a
// number too large for int gives no value, and the caller decides what that means.
std::optional<int> IntOf(const QLineEdit* edit) {
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

// Builds the controls, fills them from Traces.Print, connects the handlers and then runs
// COrientChange once, so that the printer, the stored orientation and the first page agree. From
// then on a handler writes its setting to Traces.Print and, where the page depends on it, calls
// LayoutAndPage.
TFPrint::TFPrint(TPrintPictures pictures, const std::array<std::string, 7>& caption, const std::string& annotation,
                 QWidget* parent)
    : QDialog(parent), Pictures(std::move(pictures)), Caption(caption) {
    PrintPreviewClosed = false;
    setMinimumSize(380, 660);
    resize(995, 660);
    const TPrintSettings& s = Traces.Print;

    auto* outer = new QVBoxLayout(this);
    Splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(Splitter, 1);
    PControls = new QWidget(Splitter);
    PControls->setMinimumWidth(111);
    auto* controls = new QVBoxLayout(PControls);

    GPrint = new QGroupBox(QStringLiteral("Printer Setup"), PControls);
    auto* printGrid = new QVBoxLayout(GPrint);
    COrient = new QComboBox(GPrint);
    COrient->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    printGrid->addWidget(COrient);
    printGrid->addWidget(new QLabel(QStringLiteral("Copies"), GPrint));
    ECopies = new QLineEdit(QStringLiteral("1"), GPrint);
    InstallKeyFilter(ECopies, 1);
    printGrid->addWidget(ECopies);
    SB_Setup = new QToolButton(GPrint);
    SB_Setup->setText(QStringLiteral("Setup"));
    printGrid->addWidget(SB_Setup);
    controls->addWidget(GPrint);

    GMCA = new QGroupBox(QStringLiteral("Marker Caption"), PControls);
    auto* captionGrid = new QVBoxLayout(GMCA);
    captionGrid->addWidget(new QLabel(QStringLiteral("H"), GMCA));
    TH = NewSlider(GMCA, 0, 1000, s.HAlign);
    captionGrid->addWidget(TH);
    captionGrid->addWidget(new QLabel(QStringLiteral("V"), GMCA));
    TV = NewSlider(GMCA, 0, 1000, s.VAlign);
    captionGrid->addWidget(TV);
    captionGrid->addWidget(new QLabel(QStringLiteral("Size:"), GMCA));
    TS = NewSlider(GMCA, 2, 30, s.MarkerSize);
    captionGrid->addWidget(TS);
    CTrans = new QCheckBox(QStringLiteral("Transparent"), GMCA);
    captionGrid->addWidget(CTrans);
    controls->addWidget(GMCA);

    GMisc = new QGroupBox(QStringLiteral("Misc Settings"), PControls);
    auto* miscGrid = new QVBoxLayout(GMisc);
    CD = new QCheckBox(QStringLiteral("Show Date"), GMisc);
    CT = new QCheckBox(QStringLiteral("Show Time"), GMisc);
    miscGrid->addWidget(CD);
    miscGrid->addWidget(CT);
    controls->addWidget(GMisc);
    controls->addStretch(1);
    BPrint = new QPushButton(QStringLiteral("Print"), PControls);
    BSave = new QPushButton(QStringLiteral("Save to File"), PControls);
    BAbort = new QPushButton(QStringLiteral("Abort"), PControls);
    for (QPushButton* b : {BPrint, BSave, BAbort}) {
        // A QDialog turns push buttons into auto-default ones, so Enter in the title, comment or
        // copies edit could press Print. Clearing the flag on all three prevents that.
        b->setAutoDefault(false);
        controls->addWidget(b);
    }

    GPV = new QGroupBox(QStringLiteral("Print Preview"), Splitter);
    auto* previewLayout = new QVBoxLayout(GPV);
    // The callback tests PrintPreviewClosed because the area can still be resized while the window
    // is closing, after StoreBounds has set the flag.
    Image1 = new TPreviewArea(GPV, PreviewRects, Preview, [this] {
        if (!PrintPreviewClosed) LayoutAndPage();
    });
    previewLayout->addWidget(Image1);
    // Index 1 is the preview: it takes the extra width when the window grows, and the control
    // column keeps its own.
    Splitter->setStretchFactor(1, 1);

    PanelTitle = new QWidget(this);
    auto* titleGrid = new QGridLayout(PanelTitle);
    LT = new QLabel(QStringLiteral("Title"), PanelTitle);
    LC = new QLabel(QStringLiteral("Comment"), PanelTitle);
    ET = new QLineEdit(PanelTitle);
    EC = new QLineEdit(PanelTitle);
    titleGrid->addWidget(LT, 0, 0);
    titleGrid->addWidget(ET, 0, 1);
    titleGrid->addWidget(LC, 1, 0);
    titleGrid->addWidget(EC, 1, 1);
    outer->addWidget(PanelTitle);

    // The labels' right-click menus change the fonts of the title and the comment on the page.
    PopupTFont = new QMenu(this);
    font1 = PopupTFont->addAction(QStringLiteral("font"), this, [this] { font1Click(); });
    defaultfont1 = PopupTFont->addAction(QStringLiteral("default font"), this, [this] { defaultfont1Click(); });
    PopupCFont = new QMenu(this);
    MenuItem1 = PopupCFont->addAction(QStringLiteral("font"), this, [this] { MenuItem1Click(); });
    MenuItem2 = PopupCFont->addAction(QStringLiteral("default font"), this, [this] { MenuItem2Click(); });
    // The lambda copies label and menu into l and m because structured bindings cannot be captured
    // by name in C++17. The signal's position is relative to the label, hence mapToGlobal before
    // the popup.
    for (auto [label, menu] : {std::pair{LT, PopupTFont}, std::pair{LC, PopupCFont}}) {
        label->setToolTip(QStringLiteral("right-click to change font and size"));
        label->setCursor(Qt::PointingHandCursor);
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QLabel::customContextMenuRequested, this,
                [l = label, m = menu](const QPoint& at) { m->popup(l->mapToGlobal(at)); });
    }

    // The settings into the controls before any handler is connected.
    ECopies->setText(QString::number(s.Copies));
    CD->setChecked(s.ShowDate);
    CT->setChecked(s.ShowTime);
    const bool annotated = Display.Annotations[0].Shown && !annotation.empty();
    ET->setText(AnsiToQString(annotated ? annotation : s.Title));
    // Setting the edit's text from code stores nothing by itself, so the annotation is also
    // written to the settings here, replacing the title stored before. Without a shown, non-empty
    // annotation the stored title stays.
    if (annotated) Traces.Print.Title = annotation;
    EC->setText(AnsiToQString(s.Comment));
    // Every non-zero stored orientation selects Landscape; COrientChange below then writes the
    // plain index 0 or 1 back.
    COrient->setCurrentIndex(s.Orientation != 0 ? 1 : 0);
    CTrans->setChecked(s.Transparent == 1);
    ApplyWindowBounds(this, Files.WindowBounds[wtFPR]);
    // The maximized state comes after the normal bounds have been applied, the counterpart of
    // StoreBounds, which saves the two separately.
    if (Files.PrintWasMaximized == 1) setWindowState(Qt::WindowMaximized);

    // The signals activated, textEdited and clicked come from the user's actions and not from
    // setters, so ShowPrinterState can set the combo without running COrientChange again. The
    // sliders' valueChanged differs: a setValue from code would run their handlers too.
    connect(COrient, &QComboBox::activated, this, [this] { COrientChange(); });
    connect(ECopies, &QLineEdit::textEdited, this, [this] { ECopiesChange(); });
    SetOnExit(ECopies, [this] { ECopiesChange(); });
    connect(SB_Setup, &QToolButton::clicked, this, [this] { SB_SetupClick(); });
    connect(CD, &QCheckBox::clicked, this, [this] { CHAClick(); });
    connect(CT, &QCheckBox::clicked, this, [this] { CHAClick(); });
    connect(ET, &QLineEdit::textEdited, this, [this] { ETChange(); });
    connect(EC, &QLineEdit::textEdited, this, [this] { ECChange(); });
    connect(TH, &QSlider::valueChanged, this, [this] { THChange(); });
    connect(TV, &QSlider::valueChanged, this, [this] { TVChange(); });
    connect(TS, &QSlider::valueChanged, this, [this] { TSChange(); });
    connect(CTrans, &QCheckBox::clicked, this, [this] { CTransClick(); });
    connect(BPrint, &QPushButton::clicked, this, [this] { BPrintClick(); });
    connect(BSave, &QPushButton::clicked, this, [this] { BSaveClick(); });
    connect(BAbort, &QPushButton::clicked, this, [this] { reject(); });
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { SplitterMoved(); });
    // The filter sits on both widgets so that a double click on the group box's frame and one on
    // the picture area reach the same handler.
    GPV->installEventFilter(this);
    Image1->installEventFilter(this);
    COrientChange();
    MeasureHeader();
    // Runs last, so that the combo shows the orientation the printer really has after
    // COrientChange asked for one.
    ShowPrinterState();
}

TFPrint::~TFPrint() = default;

void TFPrint::MeasureHeader() { HeaderHeight = PrintHeaderHeight(TitleHeight, CommentHeight); }

namespace {

// The font prompt over a page font: on OK the font takes face, style, character set, size and
// colour. False when the prompt was cancelled. A font without a face of its own shows the
// window's face.
bool ChangePrintFont(TFontSetting& setting, const QFont& shown) {
    // The prompt works on a copy. On cancel the setting keeps its old content, including an empty
    // face name, although the prompt was given the window's face in its place.
    TFontSetting chosen = setting;
    if (chosen.Name.empty()) chosen.Name = QStringToAnsi(shown.family());
    if (!PromptFont(chosen)) return false;
    setting = chosen;
    return true;
}

// Black "MS Sans Serif" 8 in the ANSI character set; bold for the title.
TFontSetting DefaultPrintFont(bool bold) {
    TFontSetting font;
    font.Name = "MS Sans Serif";
    font.Size = 8;
    font.Style = bold ? 1 : 0;
    font.Charset = 0;
    font.Color = clBlack;
    return font;
}

}  // namespace

// The common end of the four font handlers: the header is measured with the new font, and the page
// is composed again unless the window has already given up its pictures.
void TFPrint::PageFontChanged() {
    MeasureHeader();
    if (!PrintPreviewClosed) LayoutAndPage();
}

void TFPrint::font1Click() {
    if (ChangePrintFont(Traces.Print.PrintTitleFont, font())) PageFontChanged();
}

void TFPrint::defaultfont1Click() {
    Traces.Print.PrintTitleFont = DefaultPrintFont(true);
    PageFontChanged();
}

void TFPrint::MenuItem1Click() {
    if (ChangePrintFont(Traces.Print.PrintCommentFont, font())) PageFontChanged();
}

void TFPrint::MenuItem2Click() {
    Traces.Print.PrintCommentFont = DefaultPrintFont(false);
    PageFontChanged();
}

// Takes the title and the orientation from the printer instead of from the settings, since the
// setup prompt may have changed both. With no printer name the window keeps a general title.
void TFPrint::ShowPrinterState() {
    QPrinter& printer = Printer();
    setWindowTitle(printer.printerName().isEmpty() ? QStringLiteral("Print Preview") : printer.printerName());
    COrient->setCurrentIndex(printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
}

// Paper and printable area are both taken in printer pixels at the same resolution, so their
// proportions hold whatever the resolution is; A4 at 300 dpi is about 2480 by 3508. PreviewLayout
// fits them into the current size of Image1.
void TFPrint::LayoutPreview() {
    QPrinter& printer = Printer();
    const int resolution = printer.resolution();
    const QRect paper = printer.pageLayout().fullRectPixels(resolution);
    const QRect printable = printer.pageLayout().paintRectPixels(resolution);
    PreviewRects = quib::PreviewLayout(Image1->width(), Image1->height(), paper.width(), paper.height(), printable.left(),
                                       printable.top(), printable.width(), printable.height());
}

// Composes PageBitmap, which is what gets printed and saved, and then derives Preview from it as a
// scaled copy for the screen. PreviewRects must be current, because its image rectangle sets the
// size of that copy.
void TFPrint::ComposePage() {
    MeasureHeader();
    TPrintPageInput input;
    input.BaseFont = font();
    input.BaseFont.setPointSize(8);
    input.XYDiagramShown = Display.RectShown;
    input.SmithDiagramShown = Display.SmithShown;
    input.PolarDiagramShown = Display.PolarShown;
    // The clock is read at each composition, so the date and time on the page are those of the
    // last change or button press, not of the opening of the window.
    input.DateTime = PrintDateTimeText(QDateTime::currentDateTime(), Traces.Print.ShowDate, Traces.Print.ShowTime);
    input.Caption = Caption;
    PageBitmap = ComposePrintPage(Pictures, input);
    const QSize size = PreviewRects.Image.size();
    // The size is empty when either side is below one pixel, as in a very small preview area. A
    // null image then tells paintEvent to skip the page, while PageBitmap stays usable.
    if (size.isEmpty()) {
        Preview = QImage();
    } else {
        Preview = QImage(size, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before the page is stretched into it.
        Preview.fill(Qt::white);
        StretchBitmapInto(PageBitmap, Preview);
    }
    Image1->update();
}

// The order matters: LayoutPreview sets the rectangles from which ComposePage takes the size of
// the preview image. In the other order the picture would have the size of the previous layout.
void TFPrint::LayoutAndPage() {
    LayoutPreview();
    ComposePage();
}

// The printer's state is read again and the page laid out whatever the prompt ended with, because
// another printer can mean another paper size and other margins.
void TFPrint::SB_SetupClick() {
    ChoosePrinter("QUIB print");
    ShowPrinterState();
    LayoutAndPage();
}

void TFPrint::COrientChange() {
    Traces.Print.Orientation = COrient->currentIndex();
    // The printer must have the new orientation before LayoutAndPage, since LayoutPreview asks the
    // printer for the paper's width and height.
    Printer().setPageOrientation(COrient->currentIndex() != 0 ? QPageLayout::Landscape : QPageLayout::Portrait);
    LayoutAndPage();
}

// An unreadable text leaves the last stored number alone: replacing 1 by 12 through an empty edit
// keeps 1, stores 1 again, then 12. The page does not show the copies, so nothing is composed.
void TFPrint::ECopiesChange() {
    if (const std::optional<int> v = IntOf(ECopies)) Traces.Print.Copies = *v;
}

// Both check boxes share this handler, and it stores both states whichever was clicked.
void TFPrint::CHAClick() {
    Traces.Print.ShowDate = CD->isChecked();
    Traces.Print.ShowTime = CT->isChecked();
    LayoutAndPage();
}

void TFPrint::ETChange() {
    Traces.Print.Title = QStringToAnsi(ET->text());
    LayoutAndPage();
}

void TFPrint::ECChange() {
    Traces.Print.Comment = QStringToAnsi(EC->text());
    LayoutAndPage();
}

void TFPrint::THChange() {
    Traces.Print.HAlign = TH->value();
    LayoutAndPage();
}

void TFPrint::TVChange() {
    Traces.Print.VAlign = TV->value();
    LayoutAndPage();
}

void TFPrint::TSChange() {
    Traces.Print.MarkerSize = TS->value();
    LayoutAndPage();
}

void TFPrint::CTransClick() {
    // The setting is a number, and the constructor ticks the box just for the value 1.
    Traces.Print.Transparent = CTrans->isChecked() ? 1 : 0;
    LayoutAndPage();
}

// Composes once more so that the printed page carries the current time, prints, and then closes
// the window, also after a failure once the message has been answered. accept must stay last:
// through done it reaches StoreBounds, which empties PageBitmap.
void TFPrint::BPrintClick() {
    LayoutAndPage();
    QPrinter& printer = Printer();
    // An unreadable number prints one copy here, even if Traces.Print.Copies still holds an
    // earlier number.
    printer.setCopyCount(IntOf(ECopies).value_or(1));
    const std::string title = ET->text().isEmpty() ? "QUIB print" : QStringToAnsi(ET->text());
    if (!PrintBitmap(PageBitmap, title)) MessageDlg("The page could not be printed.", mtError, {mbOK});
    accept();
}

// Saves the full-size page, not the scaled preview. Unlike printing, this leaves the window open,
// so several pictures can be saved in a row.
void TFPrint::BSaveClick() {
    LayoutAndPage();
    TSaveDialog SaveBMP;
    SaveBMP.Filter = PictureFilter;
    SaveBMP.FilterIndex = 3;
    SaveBMP.DefaultExt = "*.png";
    SaveBMP.FileName = Files.BMPDir;
    if (!SaveBMP.Execute()) return;
    // Stored as soon as the file prompt is accepted, so the next prompt starts from it even if the
    // overwrite is then declined or the saving fails.
    Files.BMPDir = MakeFileMask(SaveBMP.FileName);
    if (!ConfirmOverwrite(SaveBMP.FileName)) return;
    std::string error;
    if (!SavePicture(PageBitmap, SaveBMP.FileName, PictureKindForFile(SaveBMP.FileName, SaveBMP.FilterIndex), &error))
        MessageDlg("The picture could not be saved to " + SaveBMP.FileName + ": " + error, mtError, {mbOK});
}

void TFPrint::SplitterMoved() {
    if (!PrintPreviewClosed) LayoutAndPage();
}

void TFPrint::GPVDblClick() {
    // Gives the control column 137 pixels and the preview the rest: a splitter 977 wide with a
    // handle of 5 leaves 835. The max keeps the second size from going negative. QSplitter does
    // not signal setSizes, so SplitterMoved is called directly.
    Splitter->setSizes({137, std::max(Splitter->width() - 137 - Splitter->handleWidth(), 0)});
    SplitterMoved();
}

bool TFPrint::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == GPV || watched == Image1) && event->type() == QEvent::MouseButtonDblClick) GPVDblClick();
    // The double click is observed and not consumed; the base class still decides what happens to
    // the event.
    return QDialog::eventFilter(watched, event);
}

void TFPrint::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (PrintPreviewClosed) return;
    LayoutAndPage();
}

// Reached from both closeEvent and done, and closing by the title bar passes through both, since
// QDialog's closeEvent rejects a visible dialog. The flag lets just the first call work: a second
// would find the window already restored and store it as not maximized.
void TFPrint::StoreBounds() {
    if (PrintPreviewClosed) return;
    // Set before showNormal, whose resize events would otherwise lay out and compose the page
    // again in the middle of closing.
    PrintPreviewClosed = true;
    Files.PrintWasMaximized = isMaximized() ? 1 : 0;
    // The window leaves the maximized state first, so that the bounds stored next are those of the
    // normal window.
    if (isMaximized()) showNormal();
    Files.WindowBounds[wtFPR] = WindowBoundsOf(this);
    Pictures = {};
    PageBitmap = QImage();
    Preview = QImage();
}

void TFPrint::closeEvent(QCloseEvent* event) {
    StoreBounds();
    QDialog::closeEvent(event);
}

// Accept and reject both end here without a close event, so the bounds have to be stored on this
// path as well.
void TFPrint::done(int result) {
    StoreBounds();
    QDialog::done(result);
}

}  // namespace quib
