// core/gui/KeyFilter.cpp
#include "core/gui/KeyFilter.h"

#include "core/StringUtils.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace quib {

namespace {

class TKeyFilter : public QObject {
public:
    TKeyFilter(QLineEdit* edit, int kind) : QObject(edit), Kind(kind) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() != 1) return false;
        const char16_t c = text.at(0).unicode();
        // Control characters (CR, backspace) are the edit's own business.
        if (c < 32 || c == 127) return false;
        char key = c < 127 ? static_cast<char>(c) : '\x7F';
        FilterKey(watched, key, Kind);
        return key == '\0';
    }

private:
    int Kind;
};

}  // namespace

void InstallKeyFilter(QLineEdit* edit, int kind) { edit->installEventFilter(new TKeyFilter(edit, kind)); }

}  // namespace quib
