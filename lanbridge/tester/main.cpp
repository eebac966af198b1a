// lanbridge/tester/main.cpp
// lantester: sends a script of bridge requests to a lanserver and shows the answers.
#include "lanbridge/tester/Form1.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    QApplication::setApplicationName("lantester");
    QApplication::setApplicationDisplayName(quib::TesterCaption);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/quib";
    QDir().mkpath(folder);
    quib::TForm1 form(folder + "/lantester.ini");
    form.show();
    return app.exec();
}
