// Any byte stream from the TCP command client into the script window's receiving handler: the
// bytes are split into packets at every 0xFF byte, each packet is taken as one read event, and
// the posted acknowledgements and script lines run after each. Whatever the client sends, the
// handler must take it without a crash and keep the line buffer bounded.
//
// Slashes and backslashes become "_", so that every file name a command invents stays in this
// process's own folder (the current folder) instead of landing anywhere on the machine.
#include "fuzz/DataFileFuzzSupport.h"
#include "scripting/remote/FormRC.h"
#include "state/AppState.h"
#include "state/ScriptingState.h"

#include <QApplication>

#include <cstdint>
#include <string>

using namespace quib;

namespace {

TFormRC& Window() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QUIB_HOME", QByteArray::fromStdString(fuzz::FuzzFolder()));
        if (chdir(fuzz::FuzzFolder().c_str()) != 0) std::abort();
        return new QApplication(argc, argv);
    }();
    (void)app;
    static fuzz::TAnswerAll answers;
    static TPromptResponder* previous = SetPromptResponder(&answers);
    (void)previous;
    static TFormRC* form = new TFormRC;
    return *form;
}

}  // namespace

// The window's fonts come from fontconfig, which keeps a few blocks for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFormRC& form = Window();
    fuzz::StartProgram();
    App.SwitchDelayMs = 0;  // the direction commands wait this long
    std::string packet;
    auto deliver = [&] {
        form.ServerClientRead(packet, "fuzz", nullptr);
        QCoreApplication::processEvents();
        packet.clear();
    };
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (uint8_t(c) == 0xFF)
            deliver();
        else
            packet += (c == '/' || c == '\\') ? '_' : c;
    }
    deliver();
    return 0;
}
