// The main window's controls around the diagrams, at the size the window first opens at and at
// the smallest size it allows: no control runs into another, whatever the traces show.
#include "app/FormMain.h"
#include "tests/app/OffscreenMainWindow.h"

#include "state/AppState.h"
#include "state/DisplayState.h"
#include "state/TraceState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRubberBand>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quib;

namespace {

// What lies over other controls on purpose: the diagram, the lines and panels drawn over it, and
// the labels the user drags about on it.
std::vector<const QWidget*> Overlays(const TFormMain& f) {
    std::vector<const QWidget*> overlays{f.PaintBox1, f.RefLine, f.RefLine_, f.GateL, f.GateR, f.LGL, f.LGR,
                                         f.ShapeProgress, f.L_LCR, f.L12term, f.GroupSigGen, f.GroupFMeter,
                                         f.LParser, f.LCursor, f.SpecLabel, f.ZoomBox};
    for (const auto* labels : {&f.CaptionLabels, &f.AnnotationLabels})
        for (const QLabel* label : *labels) overlays.push_back(label);
    return overlays;
}

std::string Describe(const QWidget* w) {
    std::string text;
    if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text().toStdString();
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) text = combo->currentText().toStdString();
    const QRect g = w->geometry();
    return std::string(w->metaObject()->className()) + " \"" + text + "\" at " + std::to_string(g.x()) + "," +
           std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" + std::to_string(g.height());
}

// Every pair of visible controls of the client area that overlap, described.
std::vector<std::string> Collisions(const TFormMain& f) {
    const std::vector<const QWidget*> overlays = Overlays(f);
    std::vector<const QWidget*> controls;
    for (const QObject* child : f.Client->children()) {
        if (!child->isWidgetType()) continue;
        const auto* w = static_cast<const QWidget*>(child);
        if (w->isWindow() || !w->isVisible() || w->geometry().isEmpty()) continue;
        if (std::find(overlays.begin(), overlays.end(), w) == overlays.end()) controls.push_back(w);
    }
    std::vector<std::string> collisions;
    for (size_t i = 0; i < controls.size(); ++i) {
        // Nothing reaches out of the client area either.
        if (!f.Client->rect().contains(controls[i]->geometry())) collisions.push_back(Describe(controls[i]) + " outside");
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                collisions.push_back(Describe(controls[i]) + " x " + Describe(controls[j]));
    }
    return collisions;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

class FormMainLayout : public TOffscreenMainWindow {
protected:
    void Show(QSize size) {
        Form->resize(size);
        QApplication::processEvents();
        Form->FormResize();
        Form->RedrawDiagrams();
        QApplication::processEvents();
    }
    // Every indicator of the left column and the level label shown, as a busy session has them.
    void ShowIndicators() {
        const std::pair<QLabel*, const char*> indicators[] = {{Form->LabelTr, "Tr"}, {Form->LabelAv, "Av 16"},
                                                              {Form->LabelCal, "Cal"}, {Form->LabelDel, "Del"},
                                                              {Form->LabelZoom, "Zoom"}, {Form->LabelDir, "=>"}};
        for (auto [label, text] : indicators) {
            label->setText(QString::fromLatin1(text));
            label->adjustSize();
            label->show();
        }
        Form->LPower->setText(QStringLiteral("TX Att.  = 6 dB"));
        Form->LPower->adjustSize();
        Form->LPower->show();
    }
};

TEST_F(FormMainLayout, ControlsStayApartAtTheFirstAndTheSmallestSize) {
    ASSERT_NO_FATAL_FAILURE(UseFakeUSBWithoutSound());
    struct Case {
        const char* what;
        std::array<bool, 7> enabled;
        std::array<int32_t, 7> format;  // DisplayType of traces 1..6
        std::array<double, 7> refPos;
    } cases[] = {
        // What the program shows at its first start.
        {"defaults", Traces.TraceEnabled, Traces.DisplayType, Traces.YRefPos},
        // Six rectangular traces, all with their reference at the top and at the bottom edge.
        {"six at the top", {false, true, true, true, true, true, true}, {0, 0, 0, 15, 3, 0, 4}, {0, 10, 10, 10, 10, 10, 10}},
        {"six at the bottom", {false, true, true, true, true, true, true}, {0, 0, 3, 0, 18, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        // The renormalised Smith chart with its impedance labels under the diagram.
        {"Smith ren.", {false, true, true, false, false, false, false}, {0, 0, 23, 0, 0, 0, 0}, {0, 10, 10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Traces.TraceEnabled = c.enabled;
        Traces.DisplayType = c.format;
        Traces.YRefPos = c.refPos;
        Form.reset();
        CreateForm(TFormMain::FirstStartSize.width(), TFormMain::FirstStartSize.height());
        Form->InitLibUSBAndDataSpaces();
        SetSweep(201, 1e6, 61e6);
        Form->UpdateLabels();
        ShowIndicators();
        Show(TFormMain::FirstStartSize);
        EXPECT_EQ(Form->size(), TFormMain::FirstStartSize) << "the first size leaves room for everything";
        EXPECT_EQ(Collisions(*Form), std::vector<std::string>{}) << Join(Collisions(*Form));
        // The overlay of the two-port correction stands inside the diagram's corner.
        EXPECT_TRUE(Form->PaintBox1->geometry().contains(Form->L12term->geometry()));

        // As small as the window lets itself be made.
        Show(QSize(200, 150));
        const QSize smallest = Form->size();
        EXPECT_LT(smallest.width(), TFormMain::FirstStartSize.width());
        EXPECT_LT(smallest.height(), TFormMain::FirstStartSize.height());
        EXPECT_EQ(Collisions(*Form), std::vector<std::string>{}) << smallest.width() << "x" << smallest.height()
                                                                  << Join(Collisions(*Form));
    }
}

}  // namespace
