/* A host in plain C with no Qt of its own: loads the plug-in by absolute path, paints a picture
 * with text into a buffer of its own, closes the plug-in and starts it again. Exits 0 when all
 * went as it should. */
#define _GNU_SOURCE
#include "drawlet/drawlet.h"

#include <dlfcn.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int Failures = 0;

#define CHECK(condition)                                                        \
    do {                                                                        \
        if (!(condition)) {                                                     \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++Failures;                                                         \
        }                                                                       \
    } while (0)

static const char Picture[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
    "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"#ff0000\"/>"
    "<text x=\"110\" y=\"70\" font-family=\"DejaVu Sans\" font-size=\"60\" fill=\"#0000ff\">A</text>"
    "</svg>";

enum { Width = 200, Height = 100 };

static void* Take(void* library, const char* name) {
    void* function = dlsym(library, name);
    if (!function) {
        fprintf(stderr, "missing export %s\n", name);
        exit(1);
    }
    return function;
}

/* One session of the host: init, load, paint, close. */
static void Session(void* library, const char* fileName) {
    TDrawletGInit gInit = (TDrawletGInit)Take(library, "GInit");
    TDrawletGClose gClose = (TDrawletGClose)Take(library, "GClose");
    TDrawletLoadGraph loadGraph = (TDrawletLoadGraph)Take(library, "LoadGraph");
    TDrawletGraphLoaded graphLoaded = (TDrawletGraphLoaded)Take(library, "GraphLoaded");
    TDrawletDoPaint doPaint = (TDrawletDoPaint)Take(library, "DoPaint");
    TDrawletSetOpacity setOpacity = (TDrawletSetOpacity)Take(library, "SetOpacity");

    const char* filter = gInit();
    CHECK(filter && strcmp(filter, "scalable vector graphic files (*.svg)|*.svg") == 0);
    /* The plug-in's start must not switch the host's C locale to the user's. */
    CHECK(strcmp(setlocale(LC_ALL, NULL), "C") == 0);
    CHECK(graphLoaded() == 0);
    CHECK(loadGraph(fileName) == DrawletOk);
    CHECK(graphLoaded() == 1);

    uint32_t* pixels = calloc((size_t)Width * Height, sizeof(uint32_t));
    TDrawletCanvas canvas = {(unsigned char*)pixels, Width, Height, Width * 4};
    doPaint(&canvas, 0, 0, Width, Height);
    CHECK(pixels[50 * Width + 50] == 0xffff0000u);
    int inked = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 100; x < Width; ++x) inked += (pixels[y * Width + x] & 0xff) != 0;
    CHECK(inked > 300); /* the letter */

    setOpacity(0.5f);
    memset(pixels, 0, (size_t)Width * Height * sizeof(uint32_t));
    doPaint(&canvas, 0, 0, Width, Height);
    CHECK(abs((int)(pixels[50 * Width + 50] >> 24) - 128) <= 1);

    gClose();
    CHECK(graphLoaded() == 0);
    memset(pixels, 0, (size_t)Width * Height * sizeof(uint32_t));
    doPaint(&canvas, 0, 0, Width, Height);
    CHECK(pixels[50 * Width + 50] == 0);
    free(pixels);
}

int main(void) {
    /* Neither the user's locale nor a platform that needs a display may reach the plug-in. */
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    const char* tmp = getenv("TMPDIR");
    char folder[4096];
    snprintf(folder, sizeof folder, "%s/drawlet-c-host-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 1;
    }
    char fileName[4200];
    snprintf(fileName, sizeof fileName, "%s/picture.svg", folder);
    FILE* file = fopen(fileName, "w");
    if (!file) {
        perror(fileName);
        return 1;
    }
    fputs(Picture, file);
    fclose(file);

    /* Never closed again: a plug-in that started threads must not be unmapped under them. */
    void* library = dlopen(DRAWLET_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }

    /* Calls before GInit are harmless. */
    TDrawletGraphLoaded graphLoaded = (TDrawletGraphLoaded)Take(library, "GraphLoaded");
    TDrawletDoPaint doPaint = (TDrawletDoPaint)Take(library, "DoPaint");
    CHECK(graphLoaded() == 0);
    uint32_t pixel = 0;
    TDrawletCanvas one = {(unsigned char*)&pixel, 1, 1, 4};
    doPaint(&one, 0, 0, 1, 1);
    CHECK(pixel == 0);

    Session(library, fileName);
    Session(library, fileName); /* GInit again after GClose */

    /* LoadGraph without GInit starts what it needs as well. */
    TDrawletLoadGraph loadGraph = (TDrawletLoadGraph)Take(library, "LoadGraph");
    TDrawletGClose gClose = (TDrawletGClose)Take(library, "GClose");
    CHECK(loadGraph(fileName) == DrawletOk);
    CHECK(graphLoaded() == 1);
    doPaint(&one, 0, 0, 2, 1); /* the red left half covers the one pixel */
    CHECK(pixel == 0xffff0000u);
    gClose();
    CHECK(strcmp(setlocale(LC_ALL, NULL), "C") == 0);

    unlink(fileName);
    rmdir(folder);
    if (Failures) fprintf(stderr, "%d check(s) failed\n", Failures);
    return Failures ? 1 : 0;
}
