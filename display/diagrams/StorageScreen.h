// display/diagrams/StorageScreen.h
#pragma once
#include "display/diagrams/DiagramData.h"
#include "display/diagrams/DiagramRender.h"

#include <QImage>
#include <QPainter>
#include <QSize>

#include <cstdint>
#include <string>

namespace quib {

// The storage screen: two pictures laid over the diagrams that keep a faded copy of the traces
// of every finished sweep, so that earlier sweeps stay visible beside the current one. White is
// their transparent colour: a cleared picture shows nothing.
struct TStorageScreen {
    QImage Store;   // over the rectangular diagram, PaintBox1's size
    QImage SStore;  // over the Smith / polar diagram, PaintBox2's size
    // Each picture with white left out, as painted last: made again only when the picture
    // changed (its cache key), since every redraw paints them.
    struct TOverlay {
        QImage Image;
        qint64 Key = 0;
    };
    mutable TOverlay StoreOverlay;
    mutable TOverlay SStoreOverlay;
};

// Their files in the program folder.
inline constexpr const char* StoreFileName = "s.bmp";
inline constexpr const char* SStoreFileName = "ss.bmp";

// Both pictures white over their whole size.
void ClearStorageImages(TStorageScreen& screen);

// The layout's rule: unless the storage screen is active and Store already has the rectangular
// diagram's size, both pictures take the diagrams' sizes and are cleared. So a picture loaded
// for a window of the same size survives the relayout that loading causes.
void SizeStorageImages(TStorageScreen& screen, QSize rectSize, QSize chartSize);

// The copy of one finished sweep: every trace colour faded towards the diagram background by
// Display.ZoomShading percent, the rectangular traces drawn into Store when that diagram is
// shown, the Smith or polar traces into SStore when that diagram is. The trace colours are as
// before afterwards, whatever happens in between. No marker is moved.
void StoreScreenTraces(TStorageScreen& screen, TDiagramData& data, const TPlotOptions& options = {});

// The pictures over the diagrams, stretched to their boxes with white left out, each only
// while the storage screen is active and its diagram is shown.
void PaintStorageScreen(QPainter& painter, const TStorageScreen& screen, const TDiagramBoxes& boxes);

// Writes Store to s.bmp and SStore to ss.bmp in Folder, each through a temporary file. False,
// with Error naming the file and the reason, when one could not be written.
bool SaveStorageScreen(const TStorageScreen& screen, const std::string& folder, std::string* error = nullptr);

// The size s.bmp in Folder says it has, from its headers. False when there is no such file or
// its size is no picture size of a screen (at most MaxStorageSide per side).
inline constexpr int32_t MaxStorageSide = 16384;
bool StorageFileSize(const std::string& folder, int32_t& width, int32_t& height);

// Store takes the picture of s.bmp; then, when ss.bmp exists, the part of it that covers SStore
// is copied onto SStore, which keeps its size. A file that cannot be read leaves its picture as
// it was. False when s.bmp could not be loaded.
bool LoadStorageScreen(TStorageScreen& screen, const std::string& folder);

// Deletes both files.
void DeleteStorageFiles(const std::string& folder);

}  // namespace quib
