// files/SweepLogWriter.cpp
#include "files/SweepLogWriter.h"

#include "files/TouchstoneWriter.h"
#include "files/UBinDiskWriteThread.h"
#include "files/UDiskWriteThread.h"

namespace quib {

bool TBackgroundLogWriter::WriteTouchstoneLog(const std::string& fileName, int32_t selector) {
    return TDiskWriteThread::Create(fileName, selector, tpIdle) == TWriteJobStart::Started;
}

bool TBackgroundLogWriter::WriteBinaryLog(const std::string& fileName, int32_t selector, double timeStamp,
                                          double temperature) {
    return TBinDiskWriteThread::Create(fileName, selector, timeStamp, temperature, tpIdle) ==
           TWriteJobStart::Started;
}

bool TBackgroundLogWriter::WriteS2PToFolder(const std::string& folder, const std::string& fileName) {
    return quib::WriteS2PToFolder(folder, fileName);
}

void InstallBackgroundLogWriter() {
    static TBackgroundLogWriter writer;
    SetSweepLogWriter(&writer);
}

}  // namespace quib
