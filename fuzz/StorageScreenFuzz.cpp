// Any bytes as the storage screen's "s.bmp" (and the same bytes as "ss.bmp"): a picture the
// loader takes is of a screen's size at most and SStore keeps its own size; a refused one
// changes nothing.
#include "display/diagrams/StorageScreen.h"
#include "fuzz/FuzzFolder.h"

#include <QImage>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace quib;

namespace {

std::string Folder;

using fuzz::Check;

void Write(const std::string& name, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen((Folder + name).c_str(), "wb");
    Check(f != nullptr);
    if (size > 0) Check(std::fwrite(data, 1, size, f) == size);
    Check(std::fclose(f) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder = fuzz::MakeFuzzFolder("storage-screen", false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Write(StoreFileName, data, size);
    Write(SStoreFileName, data, size);
    int32_t width = -1, height = -1;
    if (StorageFileSize(Folder, width, height))
        Check(width >= 1 && height >= 1 && width <= MaxStorageSide && height <= MaxStorageSide);

    TStorageScreen screen;
    screen.Store = QImage(8, 6, QImage::Format_RGB32);
    screen.Store.fill(Qt::white);
    screen.SStore = QImage(5, 5, QImage::Format_RGB32);
    screen.SStore.fill(Qt::white);
    const QImage before = screen.Store;
    if (LoadStorageScreen(screen, Folder)) {
        Check(!screen.Store.isNull() && screen.Store.width() <= MaxStorageSide &&
              screen.Store.height() <= MaxStorageSide);
        Check(screen.SStore.size() == QSize(5, 5));
    } else {
        Check(screen.Store == before);
    }
    return 0;
}
