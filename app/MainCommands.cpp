// app/MainCommands.cpp
#include "app/MainCommands.h"

#include "core/FileUtils.h"
#include "files/TouchstoneWriter.h"
#include "measure/DataSpaces.h"
#include "platform/Desktop.h"
#include "state/SweepState.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace quib {

namespace {

// The items' bits in the order "S21", "S11", "S12", "S22" (items 1..4).
constexpr int32_t EnforceBits[5] = {0, 2, 1, 8, 4};

QString NativePath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

int32_t EnforceSweepMaskAfter(int32_t item, int32_t mask) {
    if (item == 0) return 0;
    if (item >= 1 && item <= 4) return mask | EnforceBits[item];
    if (item == 5) return 15;
    return mask;
}

bool EnforceItemChecked(int32_t item, int32_t mask) {
    if (item == 0) return mask == 0;
    if (item >= 1 && item <= 4) return (mask & EnforceBits[item]) != 0;
    return item == 5 && mask == 15;
}

void CopyDisplayDataToS2PBuffer() {
    const size_t n = size_t(std::max(0, Sweep.NumPoints));
    Sweep.S2PForward.assign(2 * n, TComplex{});
    Sweep.S2PReverse.assign(2 * n, TComplex{});
    const TComplex* s21 = DataSpaceBlock(0);
    const TComplex* s11 = DataSpaceBlock(1);
    const TComplex* s12 = DataSpaceBlock(2);
    const TComplex* s22 = DataSpaceBlock(3);
    if (s21 && s11 && s12 && s22) {
        std::copy(s21, s21 + n, Sweep.S2PForward.begin());
        std::copy(s11, s11 + n, Sweep.S2PForward.begin() + ptrdiff_t(n));
        std::copy(s12, s12 + n, Sweep.S2PReverse.begin());
        std::copy(s22, s22 + n, Sweep.S2PReverse.begin() + ptrdiff_t(n));
    }
    Sweep.S2PBufferValid = true;
}

TRestoreUnmatched RestoreUnmatched() {
    if (!Sweep.S2PBufferValid) return TRestoreUnmatched::NothingValid;
    const size_t n = size_t(std::max(0, Sweep.NumPoints));
    TComplex* s21 = DataSpaceBlock(0);
    TComplex* s11 = DataSpaceBlock(1);
    TComplex* s12 = DataSpaceBlock(2);
    TComplex* s22 = DataSpaceBlock(3);
    if (Sweep.S2PForward.size() != 2 * n || Sweep.S2PReverse.size() != 2 * n || !s21 || !s11 || !s12 || !s22)
        return TRestoreUnmatched::PointCountChanged;
    std::copy_n(Sweep.S2PForward.begin(), n, s21);
    std::copy_n(Sweep.S2PForward.begin() + ptrdiff_t(n), n, s11);
    std::copy_n(Sweep.S2PReverse.begin(), n, s12);
    std::copy_n(Sweep.S2PReverse.begin() + ptrdiff_t(n), n, s22);
    return TRestoreUnmatched::Restored;
}

bool RunExternalTool(const TToolsState::TExternalTool& tool, std::string& error) {
    if (tool.AutoSave) {
        const std::string folder = ExtractFilePath(tool.Path);
        if (!FolderExists(folder)) {
            error = "Error: Folder " + folder + " does not exist!";
            return false;
        }
        WriteS2PToFolder(tool.Path, "default.s2p");
    }
    const QString path = NativePath(tool.Path);
    bool started = false;
    if (IsRunnableProgram(tool.Path)) {
        started = QProcess::startDetached(path, QProcess::splitCommand(NativePath(tool.Argument)),
                                          QFileInfo(path).absolutePath());
    } else if (QFileInfo(path).isFile()) {
        started = OpenWithDesktop(tool.Path);
    }
    if (!started) error = "Error: Application " + tool.Path + " does not exist!";
    return started;
}

}  // namespace quib
