// tests/support/TestFiles.h
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace quib::test {

// Whole files as bytes, for fixtures and for checking what the code under test wrote.
inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace quib::test
