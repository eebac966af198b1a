// app/FormMainAnnotations.cpp
// The annotation labels over the diagrams: the title (0), one per trace (1..6) and the
// specification tester's result (7). A double click or "Edit" opens their text in the display
// settings (the tester's on its annotation page), "OFF" hides one, and "Style" > "Font" changes or
// resets their fonts.
#include "app/FormMain.h"

#include "core/gui/FontSettings.h"
#include "display/diagrams/DiagramCanvas.h"
#include "display/gui/FormMeas.h"
#include "platform/AnsiText.h"
#include "state/DisplayState.h"
#include "tools/FormSpec.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace quib {

namespace {

constexpr int32_t LimitTesterLabel = 7;
constexpr const char* HookedProperty = "quibAnnotationCommands";

// A double click on an annotation label edits it; a right click remembers the label for the
// commands of the menu it opens.
class TAnnotationLabelHook : public QObject {
public:
    TAnnotationLabelHook(QLabel* label, TFormMain* form) : QObject(label), Label(label), Form(form) {
        label->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu) Form->PopupAnnoLabel = Label;
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        Form->LAnnoTitleDblClick(Label);
        return true;
    }

private:
    QLabel* Label;
    TFormMain* Form;
};

// The settings' form of a label's font, for the font prompt of a label without a setting.
TFontSetting FontSettingOf(const QLabel* label) {
    const QFont font = label->font();
    TFontSetting setting;
    setting.Name = QStringToAnsi(font.family());
    setting.Size = font.pointSize() > 0 ? font.pointSize() : setting.Size;
    setting.Style = FontStyleOf(font);
    const QColor color = label->palette().color(QPalette::WindowText);
    setting.Color = TColor(uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16);
    return setting;
}

void ApplyFont(QLabel* label, const TFontSetting& setting, bool withColor) {
    if (!label) return;
    label->setFont(QFontOfSetting(setting, label->font()));
    if (withColor) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColorOf(setting.Color));
        label->setPalette(palette);
    }
    label->adjustSize();
}

// The plain font every annotation returns to; the stored family name stays as it is, and the
// desktop draws the nearest font it has.
TFontSetting PlainFont(const char* name, TColor color) {
    TFontSetting setting;
    setting.Name = name;
    setting.Size = 8;
    setting.Style = 0;
    setting.Charset = 0;
    setting.Color = color;
    return setting;
}

}  // namespace

void TFormMain::CreateAnnotationCommands() {
    if (!PopupAnno) return;
    QAction* style = PopupAnno->actions().value(0);
    Edit3 = new QAction(QStringLiteral("Edit"), PopupAnno);
    OFF7 = new QAction(QStringLiteral("OFF"), PopupAnno);
    PopupAnno->insertActions(style, {Edit3, OFF7});
    connect(Edit3, &QAction::triggered, this, [this] { Edit3Click(); });
    connect(OFF7, &QAction::triggered, this, [this] { OFF7Click(); });
    if (QMenu* styleMenu = style ? style->menu() : nullptr) {
        AnnoFont = styleMenu->addMenu(QStringLiteral("Font"));
        change2 = AnnoFont->addAction(QStringLiteral("change"), this, [this] { change2Click(); });
        default3 = AnnoFont->addAction(QStringLiteral("default"), this, [this] { default3Click(); });
    }
    // The specification tester's label shares the annotations' menu.
    SpecLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SpecLabel, &QLabel::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupAnno->popup(SpecLabel->mapToGlobal(at)); });
    AttachAnnotationCommands();
}

void TFormMain::AttachAnnotationCommands() {
    std::vector<QLabel*> labels(AnnotationLabels.begin(), AnnotationLabels.end());
    labels.push_back(SpecLabel);
    for (QLabel* label : labels) {
        if (!label || label->property(HookedProperty).toBool()) continue;
        label->setProperty(HookedProperty, true);
        new TAnnotationLabelHook(label, this);
    }
    ApplyAnnotationFonts();
}

int32_t TFormMain::AnnotationIndex(const QObject* sender) const {
    for (const QObject* candidate : {sender, static_cast<const QObject*>(PopupAnnoLabel.data())}) {
        if (!candidate) continue;
        if (candidate == SpecLabel) return LimitTesterLabel;
        const auto i = std::find(AnnotationLabels.begin(), AnnotationLabels.end(), candidate);
        if (i != AnnotationLabels.end()) return int32_t(i - AnnotationLabels.begin());
    }
    return -1;
}

void TFormMain::LAnnoTitleDblClick(const QObject* sender) {
    const int32_t i = AnnotationIndex(sender);
    if (i < 0) return;
    // The specification tester keeps its own label's texts: its annotation page edits them.
    if (i == LimitTesterLabel) {
        SpecificationTester1Click();
        if (FormSpec) FormSpec->ShowAnnotationPage();
        return;
    }
    TFormMeas* meas = FormMeasWindow();
    meas->show();
    meas->raise();
    meas->activateWindow();
    meas->ShowAnnotationPage(i);
}

void TFormMain::Edit3Click() { LAnnoTitleDblClick(nullptr); }

void TFormMain::OFF7Click() {
    const int32_t i = AnnotationIndex(nullptr);
    if (i < 0) return;
    if (i == LimitTesterLabel) {
        if (FormSpec) FormSpec->ClearAnnotation();
        return;
    }
    FormMeasWindow()->HideAnnotation(i);
}

void TFormMain::change2Click() {
    const int32_t i = AnnotationIndex(nullptr);
    if (i < 0) return;
    if (i == LimitTesterLabel) {
        TFontSetting font = FontSettingOf(SpecLabel);
        if (!PromptFont(font)) return;
        ApplyFont(SpecLabel, font, true);
    } else if (i == 0) {
        if (!PromptFont(Display.AnnotationTitleFont)) return;
    } else {
        // The six trace annotations share one font; each keeps its trace's colour.
        const TColor color = Display.AnnotationFont.Color;
        if (!PromptFont(Display.AnnotationFont)) return;
        Display.AnnotationFont.Color = color;
    }
    ApplyAnnotationFonts();
    Display.RedrawRequested = true;
}

void TFormMain::default3Click() {
    const int32_t i = AnnotationIndex(nullptr);
    if (i < 0) return;
    if (i == LimitTesterLabel)
        ApplyFont(SpecLabel, PlainFont("Courier", Display.TextColor), true);
    else if (i == 0)
        Display.AnnotationTitleFont = PlainFont("MS Sans Serif", Display.TextColor);
    else
        Display.AnnotationFont = PlainFont("MS Sans Serif", Display.AnnotationFont.Color);
    ApplyAnnotationFonts();
    Display.RedrawRequested = true;
}

void TFormMain::ApplyAnnotationFonts() {
    ApplyFont(AnnotationLabels[0], Display.AnnotationTitleFont, true);
    for (size_t i = 1; i <= 6; ++i) ApplyFont(AnnotationLabels[i], Display.AnnotationFont, false);
}

}  // namespace quib
