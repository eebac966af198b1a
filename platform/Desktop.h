// platform/Desktop.h
#pragma once
#include <functional>
#include <string>

namespace quib {

// Hands a document or an address to the user's desktop, which opens it with the application
// the user chose for it (a PDF viewer, a browser). Target is a native file path or an address
// with its scheme ("https://...", "mailto:..."). True when the desktop took it; the opened
// application is not waited for.
//
// Tests replace the opener, so no test ever starts a real viewer or browser; in a headless run
// without a replacement nothing is opened and the answer is False.
bool OpenWithDesktop(const std::string& target);

using TDesktopOpener = std::function<bool(const std::string& target)>;
// Installs an opener (an empty one restores the desktop's) and returns the one before.
TDesktopOpener SetDesktopOpener(TDesktopOpener opener);

}  // namespace quib
