// tests/support/ScriptingViews.h
//
// Recording stand-ins for the windows above the expression editors, the calculator and the
// remote control. Each one with a registration registers itself for its lifetime.
#pragma once
#include "scripting/ExpressionViews.h"
#include "scripting/calc/CalcWorkspace.h"
#include "scripting/remote/RemoteMainView.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quib::test {

// The main window's realtime expression label.
class TRecordingRealtimeLabelView : public TRealtimeLabelView {
public:
    TRecordingRealtimeLabelView() { SetRealtimeLabelView(this); }
    ~TRecordingRealtimeLabelView() override {
        if (RealtimeLabelView() == this) SetRealtimeLabelView(nullptr);
    }
    void ShowRealtimeText(const std::string& text) override { Text = text; }
    void RefreshMainLabels() override { ++Refreshes; }
    std::string Text;
    int Refreshes = 0;
};

// What the expression editor does to the main window.
class TRecordingExpressionEditorView : public TExpressionEditorView {
public:
    TRecordingExpressionEditorView() { SetExpressionEditorView(this); }
    ~TRecordingExpressionEditorView() override {
        if (ExpressionEditorView() == this) SetExpressionEditorView(nullptr);
    }
    void ShowEditorStatus(const std::string& text) override { Status = text; }
    void SetTraceSourceCaption(int32_t trace, const std::string& text) override {
        CaptionTrace = trace;
        Caption = text;
    }
    void RefreshMainLabels() override { ++Refreshes; }
    void ActivateMainWindow() override { ++Activations; }
    std::string Status;
    int32_t CaptionTrace = 0;
    std::string Caption;
    int Refreshes = 0, Activations = 0;
};

// The calculator's workspace list (handed to the session, not registered): its rows as
// (name, value) the way the window would show them.
class TRecordingWorkspaceListView : public TWorkspaceListView {
public:
    void AppendRow(const std::string& name, const std::string& value) override {
        Rows.push_back({name, value});
    }
    void SetRowValue(int32_t row, const std::string& value) override { Rows.at(size_t(row)).second = value; }
    void DeleteRow(int32_t row) override { Rows.erase(Rows.begin() + row); }
    void ClearRows() override { Rows.clear(); }
    std::vector<std::pair<std::string, std::string>> Rows;
};

// The main window as the remote commands see it: visible, refusing every signal generator
// argument, recording the state file it was asked to load and its closes (OnClose stands for
// what closing the window does).
class TRecordingRemoteMainView : public TRemoteMainView {
public:
    TRecordingRemoteMainView() { SetRemoteMainView(this); }
    ~TRecordingRemoteMainView() override {
        if (RemoteMainView() == this) SetRemoteMainView(nullptr);
    }
    void ShowSweepTraces(bool, bool, bool, bool) override {}
    void ShowTraceBoxes() override {}
    bool MainWindowVisible() const override { return true; }
    int32_t SignalGeneratorCommand(const std::string&, const std::string&) override { return 4; }
    void CloseMainWindow() override {
        ++Closes;
        if (OnClose) OnClose();
    }
    int32_t ApplySetupFromScript(int32_t) override { return 0; }
    bool LoadInstrumentState(const std::string& fileName, bool full) override {
        Loaded = fileName;
        Full = full;
        return true;
    }
    bool SaveInstrumentState(const std::string&) override { return false; }

    std::string Loaded;  // the state file last loaded
    bool Full = false;
    int Closes = 0;
    std::function<void()> OnClose;
};

}  // namespace quib::test
