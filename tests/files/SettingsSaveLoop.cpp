// tests/files/SettingsSaveLoop.cpp
// Saves the settings files into $QUIB_HOME for the test that kills a save half-way:
//   settings_save_loop once a|b   one save of the settings of version a or b
//   settings_save_loop loop       versions a and b in turn until killed; "saved" on its output
//                                 once the first save is complete
#include "core/MultiplierFiles.h"
#include "files/AllSettings.h"
#include "files/PathsIni.h"
#include "state/FilesState.h"
#include "state/InstrumentState.h"
#include "state/SweepState.h"
#include "state/TraceState.h"
#include "tests/support/ProgramState.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace {

// Two sets of settings that differ in every file.
void SetVersion(bool b) {
    quib::test::ResetProgramState();
    quib::Sweep.FStart = b ? 2e6 : 1e6;
    quib::Traces.TraceColor[2] = b ? 0x00FF00 : 0x0000FF;
    quib::Instrument.SoundDevice = b ? "Codec B" : "Codec A";
    quib::Files.DefaultStates[1] = b ? "/states/b.zis" : "/states/a.zis";
    quib::Files.S2PDir = b ? "/data/b/*.s2p" : "/data/a/*.s2p";
    for (int k = 0; k < 4; ++k) {
        quib::Core.StoredMultipliers[k] = quib::BuiltInMultipliers(k);
        quib::Core.StoredMultipliers[k][1].LOMult += b ? 1 : 0;
    }
}

bool Save() { return quib::SaveAllSettings() && quib::WritePathsIni(); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "once" && argc > 2) {
        SetVersion(std::string(argv[2]) == "b");
        return Save() ? 0 : 1;
    }
    if (mode != "loop") return 2;
    for (unsigned i = 0;; ++i) {
        SetVersion(i % 2 == 1);
        if (!Save()) return 1;
        if (i == 1) {
            std::printf("saved\n");
            std::fflush(stdout);
        }
    }
}
