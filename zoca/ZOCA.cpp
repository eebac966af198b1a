// zoca/ZOCA.cpp
#include "zoca/ZOCA.h"

#include "zoca/ZOCADlg.h"

namespace quib {

void CCustomCommandLineInfo::ParseParam(const QString& param, bool flag, bool /*last*/) {
    if (flag && param.compare(QLatin1String("Quiet"), Qt::CaseInsensitive) == 0) Quiet = true;
}

void CZOCAApp::ParseCommandLine(const QStringList& parameters, CCustomCommandLineInfo& info) {
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        QString param = parameters[i];
        bool flag = param.startsWith(QLatin1Char('/')) || param.startsWith(QLatin1Char('-'));
        if (flag) param.remove(0, 1);
        info.ParseParam(param, flag, i == parameters.size() - 1);
    }
}

int CZOCAApp::InitInstance(const QStringList& parameters) {
    CCustomCommandLineInfo info;
    ParseCommandLine(parameters, info);
    CZOCADlg dialog;
    dialog.Quiet = info.Quiet;
    dialog.DoModal();
    return dialog.LoadFailed ? 1 : 0;
}

}  // namespace quib
