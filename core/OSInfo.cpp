// core/OSInfo.cpp
#include "core/OSInfo.h"

#include "state/AppState.h"
#include "state/CoreState.h"
#include "core/DebugLog.h"
#include "core/NumberFormat.h"
#include "platform/AnsiText.h"

#include <QSysInfo>
#include <QtGlobal>

#include <sys/utsname.h>

#include <vector>

namespace quib {

namespace {

std::string ToText(const QString& s) { return QStringToAnsi(s); }

std::string BoolText(bool b) { return b ? "True" : "False"; }

const char* ProductTypeName(int type) {
    static const char* const Names[] = {"ptNA", "ptUnknown", "ptNTWorkstation", "ptNTServer", "ptNTDomainController",
                                        "ptNTAdvancedServer"};
    return type >= 0 && type <= 5 ? Names[type] : "ptUnknown";
}

struct TUname {
    std::string SysName, Release, Version, Machine;
};

TUname ReadUname() {
    struct utsname u{};
    if (::uname(&u) != 0) return {};
    return {u.sysname, u.release, u.version, u.machine};
}

void AddTitle(std::vector<std::string>& lines, const std::string& title) {
    lines.push_back(title);
    lines.push_back(std::string(title.size(), '-'));
}

void AddValue(std::vector<std::string>& lines, const char* name, const std::string& value) {
    lines.push_back(Format("%-22s : %s", {name, value}));
}

}  // namespace

bool TOSInfo::IsWOW64() {
    return QSysInfo::WordSize == 32 && QSysInfo::currentCpuArchitecture() != QSysInfo::buildCpuArchitecture();
}

int TOSInfo::BuildNumber() {
    const std::string release = ReadUname().Release;
    // "6.1.0-18-amd64": the third number.
    int part = 0;
    size_t i = 0;
    for (int field = 0; field < 3 && i < release.size(); ++field) {
        part = 0;
        bool digits = false;
        while (i < release.size() && release[i] >= '0' && release[i] <= '9' && part < 100000000) {
            part = part * 10 + (release[i] - '0');
            digits = true;
            ++i;
        }
        if (!digits) return 0;
        if (field < 2) {
            if (i >= release.size() || release[i] != '.') return 0;
            ++i;
        }
    }
    return part;
}

std::string SystemInformationText() {
    std::vector<std::string> lines;
    AddTitle(lines, "System Information:");
    AddValue(lines, "IsWin9x", BoolText(TOSInfo::IsWin9x()));
    AddValue(lines, "IsWinNT", BoolText(TOSInfo::IsWinNT()));
    AddValue(lines, "IsServer", BoolText(TOSInfo::IsServer()));
    AddValue(lines, "IsTablet", BoolText(TOSInfo::IsTablet()));
    AddValue(lines, "IsMediaCenter", BoolText(TOSInfo::IsMediaCenter()));
    AddValue(lines, "IsWOW64", BoolText(TOSInfo::IsWOW64()));
    AddValue(lines, "Product", ToText(QSysInfo::prettyProductName()));
    AddValue(lines, "BuildNumber", IntToStr(TOSInfo::BuildNumber()));
    AddValue(lines, "ServicePack", TOSInfo::ServicePack());
    AddValue(lines, "ServicePackMajor", IntToStr(TOSInfo::ServicePackMajor()));
    AddValue(lines, "ServicePackMinor", IntToStr(TOSInfo::ServicePackMinor()));
    AddValue(lines, "ProductType", ProductTypeName(TOSInfo::ProductType()));
    AddValue(lines, "Edition", TOSInfo::Edition());
    lines.emplace_back();

    const TUname u = ReadUname();
    AddTitle(lines, "Kernel (uname):");
    AddValue(lines, "SysName", u.SysName);
    AddValue(lines, "Release", u.Release);
    AddValue(lines, "Version", u.Version);
    AddValue(lines, "Machine", u.Machine);
    lines.emplace_back();

    AddTitle(lines, "Qt Runtime:");
    AddValue(lines, "QtVersion", qVersion());
    AddValue(lines, "BuildAbi", ToText(QSysInfo::buildAbi()));
    AddValue(lines, "ProductType", ToText(QSysInfo::productType()));
    AddValue(lines, "ProductVersion", ToText(QSysInfo::productVersion()));
    AddValue(lines, "CpuArchitecture", ToText(QSysInfo::currentCpuArchitecture()));
    AddValue(lines, "BuildCpuArchitecture", ToText(QSysInfo::buildCpuArchitecture()));

    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

uint8_t LogSystemInformation() {
    const uint8_t code = TOSInfo::Product();
    Core.IsWin9xFlag = TOSInfo::IsWin9x();
    if (Core.DebugLogOn && Core.DebugLevel >= 0) {
        const std::string text = SystemInformationText();
        size_t start = 0;
        for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
            WriteDebugLogRaw(text.substr(start, end - start));
            start = end + 1;
        }
    }
    return code;
}

bool IsVistaOrLater() { return Core.OSCode >= 7; }

bool IsPreVista() { return Core.OSCode <= 5; }

bool IsMixerInactive() {
    const uint8_t code = Core.OSCode;
    return code == 7 || code == 8 || code == 9 || code == 11 || App.MixerOn == 0;
}

bool IsMixerBypassed() { return IsVistaOrLater() || App.MixerOn == 0; }

uint32_t GetCodePageInfo() {
    Core.AnsiCodePage = 1252;
    Core.IsCodePage1252 = true;
    return Core.AnsiCodePage;
}

}  // namespace quib
