// tests/files/FilesFixtures.h
#pragma once
#include "measure/DataSpaces.h"
#include "platform/Dialogs.h"
#include "state/CalibrationState.h"
#include "state/SweepState.h"
#include "tests/support/FileViews.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace quib::test {

// A sweep of N points over the data spaces, every block filled with values that tell the block
// and the point apart: block b, point i holds (b + i / 100, -(b + 1) / 10 - i / 1000).
inline void MakeSweep(int32_t n, std::vector<double> frequencies) {
    Sweep.NumPoints = n;
    Sweep.DataSpaces.assign(size_t(DataSpaceCount) * size_t(n), TComplex{});
    Sweep.Frequencies = std::move(frequencies);
    for (int32_t b = 0; b < DataSpaceCount; ++b)
        for (int32_t i = 0; i < n; ++i)
            Sweep.DataSpaces[size_t(b * n + i)] = {b + i / 100.0, -(b + 1) / 10.0 - i / 1000.0};
}

// The values a block holds in MakeSweep.
inline TComplex SweepValue(int32_t block, int32_t i) {
    return {block + i / 100.0, -(block + 1) / 10.0 - i / 1000.0};
}

// A folder nobody may create files in, not even root: read-only mode, and for root the
// immutable attribute as well. Usable() is false where the file system cannot refuse.
class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const std::string& path) : Path(path) {
        ::chmod(Path.c_str(), 0555);
        if (geteuid() == 0) SetImmutable(true);
        const std::string probe = Path + "/probe";
        const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
        Refuses = fd < 0;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
        }
    }
    ~TReadOnlyFolder() {
        if (Immutable) SetImmutable(false);
        ::chmod(Path.c_str(), 0755);
    }
    bool Usable() const { return Refuses; }

private:
    void SetImmutable(bool on) {
        const int fd = ::open(Path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) Immutable = on;
        }
        ::close(fd);
    }
    std::string Path;
    bool Immutable = false;
    bool Refuses = false;
};

// The names in a folder, for checking that no temporary file was left behind.
inline std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden))
        names.push_back(name.toStdString());
    return names;
}

}  // namespace quib::test
