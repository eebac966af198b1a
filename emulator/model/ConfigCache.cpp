// emulator/model/ConfigCache.cpp
#include "emulator/model/ConfigCache.h"

#include <sys/stat.h>

#include <ctime>

namespace quib {

namespace {

constexpr int64_t LookIntervalNs = 50'000'000;

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t FileStamp() {
    struct stat info {};
    if (stat(EmulatorConfigFileName().c_str(), &info) != 0) return 0;
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec + info.st_size;
}

}  // namespace

TConfigCache::TConfigCache()
    : Source([] { return ReadEmulatorConfig(EmulatorConfigFileName()); }), Stamp(FileStamp) {}

bool TConfigCache::Refresh(bool force) {
    const int64_t now = MonotonicNs();
    if (Read && !force && now - LastLookNs < LookIntervalNs) return false;
    LastLookNs = now;
    const int64_t stamp = Stamp();
    if (Read && !force && stamp == LastStamp) return false;
    LastStamp = stamp;
    Current = Source();
    CurrentDut = TDeviceUnderTest::FromConfig(Current);
    Read = true;
    return true;
}

}  // namespace quib
