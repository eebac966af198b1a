// measure/SweepView.cpp
#include "measure/RemoteSweepView.h"
#include "measure/SweepView.h"

namespace quib {

namespace {

TSweepView* RegisteredSweepView = nullptr;
TCalibrationSweepView* RegisteredCalibrationView = nullptr;
TToolSweepView* RegisteredToolView = nullptr;
TSweepLogWriter* RegisteredLogWriter = nullptr;
TPostProcessor* RegisteredPostProcessor = nullptr;
TRemoteSweepView* RegisteredRemoteView = nullptr;

}  // namespace

void SetSweepView(TSweepView* view) { RegisteredSweepView = view; }
TSweepView* SweepView() { return RegisteredSweepView; }

void SetCalibrationSweepView(TCalibrationSweepView* view) { RegisteredCalibrationView = view; }
TCalibrationSweepView* CalibrationSweepView() { return RegisteredCalibrationView; }


void SetToolSweepView(TToolSweepView* view) { RegisteredToolView = view; }
TToolSweepView* ToolSweepView() { return RegisteredToolView; }

void SetSweepLogWriter(TSweepLogWriter* writer) { RegisteredLogWriter = writer; }
TSweepLogWriter* SweepLogWriter() { return RegisteredLogWriter; }

void SetPostProcessor(TPostProcessor* processor) { RegisteredPostProcessor = processor; }
TPostProcessor* PostProcessor() { return RegisteredPostProcessor; }

void SetRemoteSweepView(TRemoteSweepView* view) { RegisteredRemoteView = view; }
TRemoteSweepView* RemoteSweepView() { return RegisteredRemoteView; }

}  // namespace quib
