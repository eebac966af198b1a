// fuzz/FuzzFolder.h: what every fuzz target that writes files shares.
#pragma once
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace quib::fuzz {

// A broken expectation is a finding: abort, so that libFuzzer keeps the input.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

// A fresh folder of the target's own under /tmp ("/tmp/quib-<name>-fuzz-XXXXXX/"), never the
// user's program folder. With asHome the program folder is moved there too.
inline std::string MakeFuzzFolder(const std::string& name, bool asHome) {
    std::string pattern = "/tmp/quib-" + name + "-fuzz-XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr);
    if (asHome) setenv("QUIB_HOME", pattern.c_str(), 1);
    return pattern + "/";
}

}  // namespace quib::fuzz
