// core/Links.cpp
#include "core/Links.h"

#include "state/CoreState.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"


namespace quib {

void LoadLinks(const std::string& fileName) {
    TTextFile f;
    if (!OpenTextFile(f, fileName)) {
        Core.LinkList = Core.DefaultLinks;
        return;
    }
    Core.LinkList.clear();
    while (!f.Eof()) {
        const std::string line = f.ReadLine();
        const std::string lower = LowerCaseAscii(line);
        size_t p = lower.find("http");
        if (p == std::string::npos) p = lower.find("ftp");
        if (p == std::string::npos) continue;
        // p counts from 0 here: the caption is the p - 1 characters before the one just ahead
        // of the address, the address ends one character before the line does.
        const std::string caption = p >= 1 ? line.substr(0, p - 1) : std::string();
        const std::string url = line.substr(p, line.size() - p - 1);
        if (!caption.empty() && !url.empty()) Core.LinkList.push_back({caption, url});
    }
}

}  // namespace quib
