// files/FileBytes.h
#pragma once
#include <cstddef>
#include <string>

namespace quib {

// Reads at most MaxBytes bytes from the start of a regular file (a pipe or device of that name
// is not opened, so it cannot stall the caller). False when the file cannot be opened or read.
bool ReadFileHead(const std::string& fileName, size_t maxBytes, std::string& bytes);

}  // namespace quib
