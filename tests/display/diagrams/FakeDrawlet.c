/* A stand-in drawing plug-in for the host's binding: it paints its "drawing" as one solid
 * colour over the rectangle it is given, and tells the test what the host passed. Built twice:
 * complete (with the optional SetTransparent), and without DoPaint, which a host must refuse. */
#include "drawlet/drawlet.h"

#include <stdint.h>

static int Loaded = 0;
static float Opacity = 1, Rotation = 0;
static float LastPaint[4] = {-1, -1, -1, -1};
static int Transparent = -1;
static int Paints = 0;

DRAWLET_API const char* GInit(void) {
    Loaded = 0;
    return "fake pictures (*.fake)|*.fake";
}
DRAWLET_API void GClose(void) { Loaded = 0; }
DRAWLET_API int LoadGraph(const char* FileName) {
    if (!FileName || !FileName[0]) return DrawletFileNotOpened;
    Loaded = 1;
    return DrawletOk;
}
DRAWLET_API void UnloadGraph(void) { Loaded = 0; }
DRAWLET_API unsigned char GraphLoaded(void) { return (unsigned char)Loaded; }
#ifndef FAKE_DRAWLET_WITHOUT_DOPAINT
/* Opaque green at full opacity, scaled premultiplied otherwise, clipped to the canvas. */
DRAWLET_API void DoPaint(TDrawletCanvas* Canvas, float X, float Y, float Width, float Height) {
    LastPaint[0] = X, LastPaint[1] = Y, LastPaint[2] = Width, LastPaint[3] = Height;
    ++Paints;
    if (!Loaded || !Canvas || !Canvas->Bits) return;
    const uint32_t a = (uint32_t)(Opacity * 255 + 0.5f);
    const uint32_t pixel = a << 24 | (a * 200 / 255) << 8;
    for (int y = (int)Y; y < (int)(Y + Height); ++y) {
        if (y < 0 || y >= Canvas->Height) continue;
        uint32_t* row = (uint32_t*)(Canvas->Bits + (long)y * Canvas->BytesPerLine);
        for (int x = (int)X; x < (int)(X + Width); ++x)
            if (x >= 0 && x < Canvas->Width) row[x] = pixel;
    }
}
#endif
DRAWLET_API void SetOpacity(float Value) { Opacity = Value; }
DRAWLET_API void SetRotation(float Angle) { Rotation = Angle; }
DRAWLET_API void SetTransparent(unsigned char Value) { Transparent = Value; }

/* What the host passed last. */
DRAWLET_API float FakeOpacity(void) { return Opacity; }
DRAWLET_API float FakeRotation(void) { return Rotation; }
DRAWLET_API int FakeTransparent(void) { return Transparent; }
DRAWLET_API int FakePaints(void) { return Paints; }
DRAWLET_API const float* FakeLastPaint(void) { return LastPaint; }
