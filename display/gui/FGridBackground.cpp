// display/gui/FGridBackground.cpp
// The "Custom Background" page of the grid options: the drawing plug-in, the picture file and
// how the picture lies under or over the grids. The binding and the painting are U_SVG's; the
// page stores the settings and asks the main window to lay the picture out again.
#include "display/gui/FGrid.h"

#include "core/FileUtils.h"
#include "core/NumberFormat.h"
#include "core/ProgramFolder.h"
#include "core/TextFiles.h"
#include "core/Rounding.h"
#include "core/gui/KeyFilter.h"
#include "core/gui/WheelEdit.h"
#include "display/diagrams/GridOptions.h"
#include "display/diagrams/U_SVG.h"
#include "display/gui/DisplayWindowsView.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quib {

namespace {

TDisplayWindowsView* View() { return DisplayWindowsView(); }

std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }

}  // namespace

void TFGrid::CreatePicturePage() {
    auto* page = new QWidget;
    PageControl->addTab(page, QStringLiteral("Custom Background"));
    auto* column = new QVBoxLayout(page);

    auto* library = new QHBoxLayout;
    B_DLL = new QPushButton(QStringLiteral("Load DLL"));
    E_DLL = new QLineEdit;
    library->addWidget(B_DLL);
    library->addWidget(E_DLL, 1);
    column->addLayout(library);
    L_DLL = new QLabel(QStringLiteral("No DLL loaded."));
    column->addWidget(L_DLL);

    PanelSVG = new QWidget;
    column->addWidget(PanelSVG);
    column->addStretch();
    auto* form = new QFormLayout(PanelSVG);
    form->setContentsMargins(0, 0, 0, 0);
    auto* file = new QWidget;
    auto* fileRow = new QHBoxLayout(file);
    fileRow->setContentsMargins(0, 0, 0, 0);
    ButtonSVG = new QPushButton(QStringLiteral("Load File"));
    ButtonUnload = new QPushButton(QStringLiteral("Unload File"));
    E_SVG_Name = new QLineEdit;
    fileRow->addWidget(ButtonSVG);
    fileRow->addWidget(ButtonUnload);
    fileRow->addWidget(E_SVG_Name, 1);
    form->addRow(file);
    CheckSVG_Auto = new QCheckBox(QStringLiteral("Autoload on program start"));
    form->addRow(CheckSVG_Auto);
    Fader = new QSlider(Qt::Horizontal);
    Fader->setRange(0, 20);
    form->addRow(QStringLiteral("Opacity"), Fader);
    WE_Rot = new TWheelEdit;
    WE_Zoom = new TWheelEdit;
    WE_XZ = new TWheelEdit;
    WEX = new TWheelEdit;
    WEY = new TWheelEdit;
    form->addRow(QStringLiteral("Rotation [deg]"), WE_Rot);
    form->addRow(QStringLiteral("Zoom [%]"), WE_Zoom);
    form->addRow(QStringLiteral("X-Zoom [%]"), WE_XZ);
    form->addRow(QStringLiteral("X-Offset [%]"), WEX);
    form->addRow(QStringLiteral("Y-Offset [%]"), WEY);
    ComboBox = new QComboBox;
    for (const char* item : {"Carthesian Grid", "Smith Grid", "fixed, top left", "fixed, top right", "fixed, bottom left",
                             "fixed, bottom right"})
        ComboBox->addItem(QString::fromLatin1(item));
    form->addRow(QStringLiteral("Scale to"), ComboBox);
    ComboPos = new QComboBox;
    ComboPos->addItems({QStringLiteral("behind grids"), QStringLiteral("in front of grids")});
    form->addRow(QStringLiteral("Position"), ComboPos);
    ComboCrop = new QComboBox;
    ComboCrop->addItems({QStringLiteral("no crop"), QStringLiteral("crop outside Carthesian Grid"),
                         QStringLiteral("crop outside Smith Grid")});
    form->addRow(QStringLiteral("Crop"), ComboCrop);
    CheckTrans = new QCheckBox(QStringLiteral("Background Image Transparent"));
    form->addRow(CheckTrans);

    OpenSVG.InitialDir = ProgramFolder();

    TBackgroundPicture& b = Display.BackgroundPicture;
    connect(B_DLL, &QPushButton::clicked, this, [this] { B_DLLClick(); });
    connect(ButtonSVG, &QPushButton::clicked, this, [this] { ButtonSVGClick(); });
    connect(ButtonUnload, &QPushButton::clicked, this, [this] { ButtonUnloadClick(); });
    connect(E_DLL, &QLineEdit::textChanged, this, [this, &b] {
        if (!Loading) b.DrawletName = Text(E_DLL);
    });
    connect(E_SVG_Name, &QLineEdit::textChanged, this, [this, &b] {
        if (!Loading) b.FileName = Text(E_SVG_Name);
    });
    connect(CheckSVG_Auto, &QCheckBox::clicked, this, [this, &b] { b.Autoload = CheckSVG_Auto->isChecked(); });
    connect(Fader, &QSlider::valueChanged, this, [this] {
        if (!Loading) FaderChange();
    });
    for (TWheelEdit* edit : {WE_Rot, WE_Zoom, WE_XZ, WEX, WEY}) {
        InstallKeyFilter(edit, 3);
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { PictureEditChange(edit, false); });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { PictureEditChange(edit, true); });
        const bool stopAtZero = edit == WE_Zoom || edit == WE_XZ;
        auto wheel = [edit, stopAtZero](bool up, bool& handled) {
            double value = 0;
            if (!TryStrToFloat(Text(edit), value)) value = 0;
            // Writing the text runs the edit's change handler.
            edit->setText(AnsiToQString(FloatToStr(PictureWheelValue(value, up, stopAtZero))));
            handled = true;
        };
        edit->OnMouseWheelUp = [wheel](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) { wheel(true, handled); };
        edit->OnMouseWheelDown = [wheel](QObject*, Qt::KeyboardModifiers, QPoint, bool& handled) { wheel(false, handled); };
    }
    connect(ComboBox, &QComboBox::activated, this, [this] { ComboBoxChange(); });
    connect(ComboPos, &QComboBox::activated, this, [this] { ComboPosChange(); });
    connect(ComboCrop, &QComboBox::activated, this, [this] { ComboCropChange(); });
    connect(CheckTrans, &QCheckBox::clicked, this, [this] { CheckTransClick(); });
}

void TFGrid::ShowPicturePage() {
    const bool loading = Loading;
    Loading = true;
    const TBackgroundPicture& b = Display.BackgroundPicture;
    E_DLL->setText(AnsiToQString(b.DrawletName));
    E_SVG_Name->setText(AnsiToQString(b.FileName));
    CheckSVG_Auto->setChecked(b.Autoload);
    Fader->setValue(std::clamp(b.Opacity, 0, 20));
    WE_Rot->setText(AnsiToQString(FloatToStr(b.Angle)));
    WE_Zoom->setText(AnsiToQString(FloatToStr(b.Zoom * 100)));
    WE_XZ->setText(AnsiToQString(FloatToStr(b.XZoom * 100)));
    WEX->setText(AnsiToQString(FloatToStr(b.X * 100)));
    WEY->setText(AnsiToQString(FloatToStr(b.Y * 100)));
    // A stored mode outside 1..6 shows no mode (and paints nothing).
    ComboBox->setCurrentIndex(b.Box >= 1 && b.Box <= 6 ? b.Box - 1 : -1);
    ComboPos->setCurrentIndex(std::clamp(b.Pos, 0, 1));
    ComboCrop->setCurrentIndex(std::clamp(b.Crop, 0, 2));
    CheckTrans->setChecked(b.Transparent);
    PanelSVG->setVisible(SVGLoaded());
    L_DLL->setText(SVGLoaded() ? QStringLiteral("DLL loaded.") : QStringLiteral("No DLL loaded."));
    if (SVGLoaded()) {
        OpenSVG.Filter = SVGFilterText();
        OpenSVG.DefaultExt = DefaultExtOfFilter(SVGFilterText());
    }
    Loading = loading;
}

void TFGrid::LayoutPicture() {
    if (TDisplayWindowsView* v = View()) v->LayoutBackgroundPicture();
    Redraw();
}

void TFGrid::B_DLLClick() {
    // The plug-in goes first, and with it the drawing it held.
    if (SVGLoaded()) UnloadSVGDLL();
    TDisplayWindowsView* v = View();
    if (v) v->ShowBackgroundPicture(false);
    E_SVG_Name->setText(QString());
    Display.BackgroundPicture.FileName.clear();
    PanelSVG->setVisible(false);
    const std::string& current = Display.BackgroundPicture.DrawletName;
    OpenDLL.Filter = "plug-in libraries (*.so)|*.so";
    OpenDLL.DefaultExt = "so";
    // A bare name (as the start-up finds it) has no folder: the program folder then.
    const std::string folder = ExtractFilePath(current);
    OpenDLL.InitialDir = folder.empty() ? ProgramFolder() : folder;
    OpenDLL.FileName.clear();
    if (!OpenDLL.Execute()) {
        L_DLL->setText(QStringLiteral("No DLL loaded."));
        return;
    }
    const std::string name = OpenDLL.FileName;
    Display.BackgroundPicture.DrawletName = name;
    // Only a library inside the plug-in folders is ever loaded, whatever the dialog offered.
    const std::string library = FindPlugin(name);
    std::string filter;
    int32_t result = -1;
    if (!library.empty())
        result = LoadSVGDLL(library, filter);
    else if (CheckFileExists(name))
        result = PluginOutsideFolders;
    Display.GridOptionsPage = PageControl->currentIndex();
    FormShow();
    L_DLL->setText(AnsiToQString(PluginLoadText(result, name)));
}

void TFGrid::ButtonSVGClick() {
    if (!SVGLoaded()) return;
    TBackgroundPicture& b = Display.BackgroundPicture;
    OpenSVG.FileName.clear();
    if (!b.FileName.empty()) OpenSVG.InitialDir = ExtractFilePath(b.FileName);
    OpenSVG.Filter = SVGFilterText();
    OpenSVG.DefaultExt = DefaultExtOfFilter(SVGFilterText());
    if (!OpenSVG.Execute()) return;
    b.FileName = OpenSVG.FileName;
    Loading = true;
    E_SVG_Name->setText(AnsiToQString(b.FileName));
    Loading = false;
    const TGraphicsPluginInterface& plugin = SVGPlugin();
    plugin.UnloadGraph();
    WE_Rot->setText(QStringLiteral("0"));
    b.Angle = 0;
    const int32_t result = LoadBackgroundGraph(b.FileName);
    plugin.SetRotation(0.0f);
    ApplyPictureOpacity();
    TDisplayWindowsView* v = View();
    if (result != DrawletOk || !BackgroundGraphLoaded()) {
        // The page says so; the program goes on without a picture.
        L_DLL->setText(AnsiToQString("Error: " + b.FileName + " not loaded."));
        if (v) v->ShowBackgroundPicture(false);
        return;
    }
    if (v) {
        v->ShowBackgroundPicture(true);
        v->FormResize();
    }
    Redraw();
}

void TFGrid::ButtonUnloadClick() {
    if (SVGLoaded()) SVGPlugin().UnloadGraph();
    if (TDisplayWindowsView* v = View()) v->ShowBackgroundPicture(false);
    Redraw();
}

void TFGrid::FaderChange() {
    Display.BackgroundPicture.Opacity = Fader->value();
    ApplyPictureOpacity();
    LayoutPicture();
}

void TFGrid::ComboBoxChange() {
    const int item = ComboBox->currentIndex();
    if (item < 0) return;
    Display.BackgroundPicture.Box = item + 1;
    LayoutPicture();
}

void TFGrid::ComboPosChange() {
    Display.BackgroundPicture.Pos = std::clamp(ComboPos->currentIndex(), 0, 1);
    // The layers are stacked anew.
    if (TDisplayWindowsView* v = View()) v->FormResize();
    Redraw();
}

void TFGrid::CheckTransClick() {
    Display.BackgroundPicture.Transparent = CheckTrans->isChecked();
    LayoutPicture();
}

void TFGrid::ComboCropChange() {
    Display.BackgroundPicture.Crop = std::clamp(ComboCrop->currentIndex(), 0, 2);
    LayoutPicture();
}

void TFGrid::PictureEditChange(TWheelEdit* edit, bool exiting) {
    if (Loading) return;
    double value = 0;
    if (!TryStrToFloat(Text(edit), value)) {
        // While typing a text may pass through forms that are no number ("-", "1e"); leaving
        // the edit with one is refused.
        if (exiting) {
            edit->setFocus();
            ErrorBeep();
        }
        return;
    }
    TBackgroundPicture& b = Display.BackgroundPicture;
    if (edit == WE_Rot) {
        b.Angle = value;
        ApplyPictureRotation();
    } else if (edit == WE_Zoom) {
        b.Zoom = value / 100;
    } else if (edit == WE_XZ) {
        b.XZoom = value / 100;
    } else if (edit == WEX) {
        b.X = value / 100;
    } else if (edit == WEY) {
        b.Y = value / 100;
    }
    LayoutPicture();
}

}  // namespace quib
