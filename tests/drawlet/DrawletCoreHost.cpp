// A Qt console host: it has an application object, but not the GUI one that Qt needs to lay out
// text. The plug-in cannot draw here; it must say so through LoadGraph instead of aborting.
#include "drawlet/drawlet.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QFile file(folder.filePath("text.svg"));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
               R"(<rect width="100" height="100" fill="#ff0000"/><text x="10" y="60">Ab</text></svg>)");
    file.close();

    void* library = dlopen(DRAWLET_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto gInit = reinterpret_cast<TDrawletGInit>(dlsym(library, "GInit"));
    auto gClose = reinterpret_cast<TDrawletGClose>(dlsym(library, "GClose"));
    auto loadGraph = reinterpret_cast<TDrawletLoadGraph>(dlsym(library, "LoadGraph"));
    auto graphLoaded = reinterpret_cast<TDrawletGraphLoaded>(dlsym(library, "GraphLoaded"));
    auto doPaint = reinterpret_cast<TDrawletDoPaint>(dlsym(library, "DoPaint"));
    if (!gInit || !gClose || !loadGraph || !graphLoaded || !doPaint) return 1;

    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            ++failures;
        }
    };
    check(std::strcmp(gInit(), "scalable vector graphic files (*.svg)|*.svg") == 0, "filter");
    check(loadGraph(QFile::encodeName(file.fileName()).constData()) == DrawletNoGraphics, "refused");
    check(graphLoaded() == 0, "not loaded");
    uint32_t pixels[4] = {};
    TDrawletCanvas canvas{reinterpret_cast<unsigned char*>(pixels), 2, 2, 8};
    doPaint(&canvas, 0, 0, 2, 2);
    check(pixels[0] == 0, "nothing painted");
    gClose();
    check(QCoreApplication::instance() == &app, "the host's application object survives");
    return failures ? 1 : 0;
}
