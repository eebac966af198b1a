// display/gui/FTMarker.h
#pragma once
#include <QWidget>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace quib {

// The small window that shows one time marker's value on one trace and takes its time typed in
// a time unit. It lives for the whole run; closing only hides it, and it hides itself when its
// marker is cleared or its trace hidden.
class TFTMarker : public QWidget {
    Q_OBJECT
public:
    explicit TFTMarker(QWidget* parent = nullptr);
    ~TFTMarker() override;

    int32_t Trace = 1;
    int32_t Marker = 1;
    double LastTime = 0;
    bool Updating = false;

    QLineEdit* EditT;
    QComboBox* ComboTU;
    QLabel* Label1;
    QTimer* Timer;

    // Shows marker Marker of trace Trace; its time may be typed only for a normal time marker.
    void Open(int32_t trace, int32_t marker);
    void Refresh(bool refreshEdit);
    void EditTChange();
    void ComboTUChange();
    void TimerTimer();
    void FormShow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

extern TFTMarker* FTMarker;

}  // namespace quib
