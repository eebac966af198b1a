// scripting/ExpressionViews.cpp
#include "scripting/ExpressionViews.h"

namespace quib {

static TExpressionEditorView* EditorView = nullptr;
static TRealtimeLabelView* LabelView = nullptr;

void SetExpressionEditorView(TExpressionEditorView* view) { EditorView = view; }
TExpressionEditorView* ExpressionEditorView() { return EditorView; }
void SetRealtimeLabelView(TRealtimeLabelView* view) { LabelView = view; }
TRealtimeLabelView* RealtimeLabelView() { return LabelView; }

}  // namespace quib
