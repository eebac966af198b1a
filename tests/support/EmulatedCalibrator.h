// tests/support/EmulatedCalibrator.h
#pragma once
#include "core/CalibratorLibrary.h"
#include "core/ProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef QUIB_EMULATED_ZENTRIM
#error "the test program must use quib_test_uses_emulated_calibrator"
#endif

namespace quib::test {

// The emulated electronic calibrator (emulator/plugins/EmuZentrim.cpp) in a program folder, as
// Zentrim.so beside a Zentrim.ini that attaches it or not. The test holds the library open itself,
// so the calls it received (CallLog) outlive the binding's unloading. Removed again at the end.
class TEmulatedCalibrator {
public:
    explicit TEmulatedCalibrator(bool mounted = true, const std::string& library = QUIB_EMULATED_ZENTRIM,
                                 std::string folder = ProgramFolder())
        : Folder(std::move(folder)) {
        if (!Folder.empty() && Folder.back() != '/') Folder += '/';
        Path = Folder + ZentrimLibraryName;
        // A new file, never one that a mapped copy still uses.
        std::filesystem::remove(Path);
        std::filesystem::copy_file(library, Path);
        SetMounted(mounted);
        Own = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(Own, nullptr) << dlerror();
    }
    ~TEmulatedCalibrator() {
        UnloadZentrimDLL();
        if (Own) dlclose(Own);
        for (const char* name : {"Zentrim.so", "Zentrim.ini", "Zentrim.bin"}) std::filesystem::remove(Folder + name);
    }
    TEmulatedCalibrator(const TEmulatedCalibrator&) = delete;
    TEmulatedCalibrator& operator=(const TEmulatedCalibrator&) = delete;

    // Zentrim.ini's settings: attached or not, firmware version, temperatures.
    void SetMounted(bool mounted, int firmware = 0x0301) const {
        WriteFileBytes(Folder + "Zentrim.ini", "Mounted=" + std::string(mounted ? "1" : "0") +
                                                   "\nFWVersion=" + std::to_string(firmware) +
                                                   "\nTemperature=23.46\nReferenceTemperature=25.04\n");
    }
    // The calibrator's memory image (Zentrim.bin); without one it carries its built-in model.
    void SetImage(const std::string& bytes) const { WriteFileBytes(Folder + "Zentrim.bin", bytes); }
    std::string Image() const { return ReadFileBytes(Folder + "Zentrim.bin"); }

    // The calls the library received, one per line.
    std::string CallLog() const {
        auto log = reinterpret_cast<const char* (*)()>(Own ? dlsym(Own, "EmuCallLog") : nullptr);
        return log ? log() : std::string();
    }
    int Count(const std::string& line) const {
        const std::string log = CallLog();
        int n = 0;
        for (size_t at = 0; (at = log.find(line + "\n", at)) != std::string::npos; at += line.size() + 1)
            if (at == 0 || log[at - 1] == '\n') ++n;
        return n;
    }

    std::string Folder;
    std::string Path;

private:
    void* Own = nullptr;
};

}  // namespace quib::test
