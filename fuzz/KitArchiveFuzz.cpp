// Any bytes as a downloaded kit archive: whatever the archive holds, nothing of it lands outside
// the kit folder, what lands there is a plain ".ckf" or ".jpg" file directly in it, the list of
// kits is what arrived, and the private download folder is empty afterwards.
#include "calibration/KitDownload.h"
#include "fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace quib;
using quib::fuzz::Check;
namespace fs = std::filesystem;

namespace {

std::string Base;

bool EndsWith(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    std::string end = s.substr(s.size() - tail.size());
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return end == tail;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Base = fuzz::MakeFuzzFolder("kitarchive", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string work = Base + "work/", kits = Base + "kits/";
    fs::remove_all(work);
    fs::remove_all(kits);
    fs::create_directories(work);
    std::ofstream(work + KitArchiveName, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    const TKitDownloadResult result = FinishKitDownload(work, kits);

    Check(fs::is_empty(work));
    // Only the two folders of the download exist beside each other: no entry climbed out.
    for (const fs::directory_entry& entry : fs::directory_iterator(Base))
        Check(entry.path().filename() == "work" || entry.path().filename() == "kits");
    std::vector<std::string> arrived;
    if (fs::exists(kits)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(kits)) {
            const std::string name = entry.path().filename().string();
            Check(entry.is_regular_file() && !entry.is_symlink());
            Check(EndsWith(name, ".ckf") || EndsWith(name, ".jpg"));
            if (EndsWith(name, ".ckf")) arrived.push_back(name);
        }
    }
    std::sort(arrived.begin(), arrived.end());
    if (result.Success) Check(result.Kits == arrived);
    else Check(!result.Status.empty());
    return 0;
}
