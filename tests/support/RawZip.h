// tests/support/RawZip.h
// Archives built entry by entry, with names, links and contents no well-behaved packer would
// write: the hostile inputs of the archive readers' tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace quib::test {

struct TRawEntry {
    std::string Name;
    std::string Content;
    bool Symlink = false;
};

// Call under ASSERT_NO_FATAL_FAILURE: a failed step ends the test.
inline void WriteRawZip(const std::string& path, const std::vector<TRawEntry>& entries) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& e : entries) {
        zip_source_t* src = zip_source_buffer(z, e.Content.data(), e.Content.size(), 0);
        const zip_int64_t index = zip_file_add(z, e.Name.c_str(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << e.Name;
        if (e.Symlink)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

}  // namespace quib::test
