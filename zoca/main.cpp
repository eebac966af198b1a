// zoca/main.cpp
#include "zoca/ZOCA.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("zoca");
    QApplication::setApplicationVersion("2.0.1.0");
    QApplication::setStyle("Fusion");
    QStringList parameters = QApplication::arguments();
    parameters.removeFirst();
    return quib::CZOCAApp().InitInstance(parameters);
}
