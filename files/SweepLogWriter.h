// files/SweepLogWriter.h
#pragma once
#include "measure/SweepView.h"

namespace quib {

// The background writers as the measurement engine's data logging and the external tools'
// autosave reach them: logged files are written by jobs at idle priority, so the next sweep
// starts without waiting for the disk.
class TBackgroundLogWriter : public TSweepLogWriter {
public:
    bool WriteTouchstoneLog(const std::string& fileName, int32_t selector) override;
    bool WriteBinaryLog(const std::string& fileName, int32_t selector, double timeStamp,
                        double temperature) override;
    bool WriteS2PToFolder(const std::string& folder, const std::string& fileName) override;
};

// Registers the background writers with the sweep's logging; the program calls it at its start.
void InstallBackgroundLogWriter();

}  // namespace quib
