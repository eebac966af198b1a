/* drawlet: paints one SVG picture, stretched, rotated and with a chosen opacity, into a rectangle
 * of a host's pixel buffer. The host loads the library at run time (dlopen by absolute path, never
 * dlclose) and takes the eight functions below by name; every one is a plain C function that never
 * lets an exception out.
 *
 * Usable from C and C++. */
#ifndef DRAWLET_DRAWLET_H
#define DRAWLET_DRAWLET_H

#if defined(__GNUC__)
#define DRAWLET_API __attribute__((visibility("default")))
#else
#define DRAWLET_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The canvas crosses the library boundary as a pixel buffer: 32-bit premultiplied ARGB pixels in
 * native byte order (the layout of QImage::Format_ARGB32_Premultiplied and of cairo's ARGB32).
 * Bits must be 4-byte aligned and BytesPerLine a multiple of 4, at least 4 * Width; a canvas that
 * breaks this is left untouched. */
typedef struct {
    unsigned char* Bits; /* first byte of the top row */
    int Width, Height;   /* pixels */
    int BytesPerLine;    /* stride */
} TDrawletCanvas;

/* Results of LoadGraph. */
enum {
    DrawletOk = 0,
    DrawletFileNotOpened = 1,  /* missing, unreadable, a folder, or no file name at all */
    DrawletNotSvg = 2,         /* read, but not a drawing the renderer understands */
    DrawletNoGraphics = 3      /* the host is a Qt program without a GUI application object */
};

/* Starts the drawing engine when needed, makes sure a document exists, clears the loaded flag and
 * returns the open-dialog filter "scalable vector graphic files (*.svg)|*.svg" (constant text). */
DRAWLET_API const char* GInit(void);
/* Frees the document, clears the loaded flag and shuts down the engine that GInit started; the
 * host may call GInit again afterwards. */
DRAWLET_API void GClose(void);
/* Reads and parses the SVG file (name in the file-system encoding, UTF-8). DrawletOk sets the
 * loaded flag; on any failure the document and the flag stay as they were. */
DRAWLET_API int LoadGraph(const char* FileName);
/* Clears the loaded flag and replaces the document by an empty one (opacity 1, angle 0). */
DRAWLET_API void UnloadGraph(void);
/* The loaded flag: 1 after a successful LoadGraph, else 0. */
DRAWLET_API unsigned char GraphLoaded(void);
/* When loaded, paints the drawing anti-aliased, stretched into the rectangle (pixels, may be
 * fractional), with the current opacity and rotation; otherwise nothing. */
DRAWLET_API void DoPaint(TDrawletCanvas* Canvas, float X, float Y, float Width, float Height);
/* When loaded, sets the opacity of the whole drawing (0 transparent .. 1 opaque; values outside
 * are clamped, a non-number is ignored). */
DRAWLET_API void SetOpacity(float Opacity);
/* When loaded, rotates the drawing by Angle radians (clockwise on screen) about the centre of the
 * document; the current angle again changes nothing, a non-number is ignored. */
DRAWLET_API void SetRotation(float Angle);

/* The same functions as the host takes them by name. */
typedef const char* (*TDrawletGInit)(void);
typedef void (*TDrawletGClose)(void);
typedef int (*TDrawletLoadGraph)(const char* FileName);
typedef void (*TDrawletUnloadGraph)(void);
typedef unsigned char (*TDrawletGraphLoaded)(void);
typedef void (*TDrawletDoPaint)(TDrawletCanvas* Canvas, float X, float Y, float Width, float Height);
typedef void (*TDrawletSetOpacity)(float Opacity);
typedef void (*TDrawletSetRotation)(float Angle);

#ifdef __cplusplus
}
#endif

#endif /* DRAWLET_DRAWLET_H */
