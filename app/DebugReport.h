// app/DebugReport.h
#pragma once
#include <string>

namespace quib {

// The debug report of the About window: a complete instrument state, the run's statistics, the
// audio auto-detection files and a debug log (system, firmware and memory dumps) collected in
// the folder "tmp/debug" of the program folder and packed into "tmp/debug.zip".

// The report's folder and archive.
std::string DebugReportFolder();
std::string DebugReportArchive();

// Collects the report and packs it; the archive's name, empty when it could not be written. A
// copy or move that fails leaves that file out and the rest goes on. The program's own debug log
// goes on as it was.
std::string BuildDebugReport();

// Collects the report and hands it to the mail program, addressed to the maker; without a mail
// program the error box says where the archive lies, and the desktop shows that folder.
void SendDebugReport();

}  // namespace quib
