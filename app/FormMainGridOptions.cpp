// app/FormMainGridOptions.cpp
// What the grid options and the display menu change on the main window itself: the transparent
// screen, the diagrams' background colour on the labels and the window, the background
// picture's layer, and the default places and fonts of the cursor and realtime labels.
#include "app/FormMain.h"

#include "core/gui/FontSettings.h"
#include "core/gui/WindowHelpers.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/diagrams/TransparentScreen.h"
#include "display/diagrams/U_SVG.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "state/DisplayState.h"
#include "state/ScriptingState.h"
#include "state/TraceState.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStyle>

namespace quib {

void TFormMain::CreateGridOptionsCommands() {
    // The display settings' menu may already be there; the item joins it.
    for (QAction* item : Diagrams1->actions())
        if (item->menu() && item->text() == QStringLiteral("&Display")) Display2 = item->menu();
    if (!Display2) Display2 = Diagrams1->addMenu(QStringLiteral("&Display"));
    Trans = Display2->addAction(QStringLiteral("Transparent Screen"));
    Trans->setCheckable(true);
    Trans->setChecked(Display.TransScr);
    connect(Trans, &QAction::triggered, this, [this] { TransClick(); });

    PopupCur->addAction(QStringLiteral("default position"), this, [this] { defaultposition2Click(); });
    if (PopupLParser) {
        PopupLParser->addAction(QStringLiteral("Restore Default Position"), this, [this] { RestoreDefaultPosition3Click(); });
        QMenu* font = PopupLParser->addMenu(QStringLiteral("Font"));
        font->addAction(QStringLiteral("Default Font"), this, [this] { DefaultFont1Click(); });
        font->addAction(QStringLiteral("Use Marker Caption Font"), this, [this] { UseMarkerCaptionFont1Click(); });
        font->addAction(QStringLiteral("Change Font"), this, [this] { ChangeFont1Click(); });
        PopupLParser->addAction(QStringLiteral("Trace Options"), this, [this] { raceOptions1Click(); });
    }
}

// ---- Transparent screen -------------------------------------------------------------------------

void TFormMain::ApplyTransparentScreen() {
    const bool on = Display.TransScr;
    if (Trans) Trans->setChecked(on);
    if (testAttribute(Qt::WA_TranslucentBackground) == on) return;
    // A window with an alpha channel needs a native window made for one: a window that exists
    // already is made again, where it was.
    const bool created = internalWinId() != 0;
    const bool shown = isVisible();
    const QRect bounds = geometry();
    setAttribute(Qt::WA_TranslucentBackground, on);
    if (!created) return;
    setWindowFlags(windowFlags());
    setGeometry(bounds);
    if (shown) show();
}

void TFormMain::TransClick() {
    SetTransparentScreen(!Display.TransScr);
    ApplyTransparentScreen();
    DiagramBackColorChanged();
}

void TFormMain::DiagramBackColorChanged() {
    // The readout labels take the background colour when they are filled.
    UpdateMarkerReadouts();
    QPalette own = palette();
    const TColor window = MainWindowColor();
    own.setColor(QPalette::Window, window == clBtnFace ? style()->standardPalette().color(QPalette::Window)
                                                       : QColorOf(window));
    setPalette(own);
    PictureLayer.BackColorChanged();
    BackgroundKey.clear();
    FormResize();
}

void TFormMain::SetProgressHeight(int32_t height) { ShapeProgress->resize(ShapeProgress->width(), height); }

void TFormMain::ShowBackgroundPicture(bool visible) {
    PictureLayer.Visible = visible;
    if (visible) LayoutBackgroundPicture();
    Display.RedrawRequested = true;
}

// ---- Label positions and fonts ------------------------------------------------------------------

void TFormMain::defaultposition2Click() {
    const QRect pb = PaintBox1->geometry();
    Traces.CursorLabelLeft = pb.left();
    Traces.CursorLabelTop = pb.top() - LCursor->height();
    LCursor->move(Traces.CursorLabelLeft, Traces.CursorLabelTop);
}

void TFormMain::RestoreDefaultPosition3Click() {
    const QRect pb = PaintBox1->geometry();
    Scripting.RealtimePar.Left = pb.left();
    Scripting.RealtimePar.Top = pb.top() - LParser->height() - 1;
    LParser->move(Scripting.RealtimePar.Left, Scripting.RealtimePar.Top);
}

void TFormMain::raceOptions1Click() { Display1Click(); }

// The realtime label's font is kept in the settings: every change goes there first.
void TFormMain::DefaultFont1Click() {
    TFontSetting& f = Scripting.LParserFont;
    f.Name = "MS Sans Serif";
    f.Size = 8;
    f.Style = 0;
    f.Charset = 0;
    ApplyRealtimeLabelFont();
    Display.RedrawRequested = true;
}

void TFormMain::UseMarkerCaptionFont1Click() {
    TFontSetting& f = Scripting.LParserFont;
    const QFont caption = CaptionLabels[0]->font();
    f.Name = QStringToAnsi(caption.family());
    f.Size = caption.pointSize();
    f.Style = FontStyleOf(caption);
    f.Charset = Traces.MarkerCaptionFont.Charset;
    ApplyRealtimeLabelFont();
    Display.RedrawRequested = true;
}

void TFormMain::ChangeFont1Click() {
    TFontSetting chosen = Scripting.LParserFont;
    const QFont shown = LParser->font();
    chosen.Name = QStringToAnsi(shown.family());
    chosen.Size = shown.pointSize();
    chosen.Style = FontStyleOf(shown);
    if (!PromptFont(chosen)) return;
    chosen.Color = Scripting.LParserFont.Color;
    Scripting.LParserFont = chosen;
    ApplyRealtimeLabelFont();
    Display.RedrawRequested = true;
}

}  // namespace quib
