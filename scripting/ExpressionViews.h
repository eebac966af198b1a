// scripting/ExpressionViews.h
#pragma once
#include <cstdint>
#include <string>

namespace quib {

// What the expression windows change on the main window, which lies above them. The main window
// registers an implementation when it is created and withdraws it when it goes; without one the
// windows only update the program state.

// The expression editor's effects.
class TExpressionEditorView {
public:
    virtual ~TExpressionEditorView() = default;
    virtual void ShowEditorStatus(const std::string& text) = 0;
    // The caption label of display trace n (1..6) shows Text as it is (not cut to 8).
    virtual void SetTraceSourceCaption(int32_t trace, const std::string& text) = 0;
    // Every label of the main window again from the settings.
    virtual void RefreshMainLabels() = 0;
    // Enables the main window and brings it to the front.
    virtual void ActivateMainWindow() = 0;
};
void SetExpressionEditorView(TExpressionEditorView* view);
TExpressionEditorView* ExpressionEditorView();

// The realtime expression label.
class TRealtimeLabelView {
public:
    virtual ~TRealtimeLabelView() = default;
    virtual void ShowRealtimeText(const std::string& text) = 0;
    // Its colour from Scripting.LParserColor (with the other labels of the window).
    virtual void RefreshMainLabels() = 0;
};
void SetRealtimeLabelView(TRealtimeLabelView* view);
TRealtimeLabelView* RealtimeLabelView();

}  // namespace quib
