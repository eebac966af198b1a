// zoca/ZOCA.h
#pragma once
#include <QString>
#include <QStringList>

namespace quib {

// The command line: parameters given with "/" or "-" are flags; "Quiet" in any case sets the
// quiet flag. Other parameters are accepted and ignored.
class CCustomCommandLineInfo {
public:
    bool Quiet = false;
    void ParseParam(const QString& param, bool flag, bool last);
};

class CZOCAApp {
public:
    // The parameters after the program name, each handed to info.ParseParam.
    static void ParseCommandLine(const QStringList& parameters, CCustomCommandLineInfo& info);
    // Runs the program: parses the command line and runs the dialog. Returns the exit code:
    // 0, or 1 when the certificate could not be loaded.
    int InitInstance(const QStringList& parameters);
};

}  // namespace quib
