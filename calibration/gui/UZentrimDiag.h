// calibration/gui/UZentrimDiag.h
#pragma once
#include <QWidget>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace quib {

// "The Box Diagnosis": the electronic calibrator's four raw switch lines set by hand, four
// standards at once by their radio buttons or single lines by their boxes, each change sent to
// the calibrator at once; two banks of four circles show which internal paths are closed.
class TFZentrimDiag : public QWidget {
    Q_OBJECT
public:
    explicit TFZentrimDiag(QWidget* parent = nullptr);
    ~TFZentrimDiag() override;

    QWidget* Image;  // the unit with its two switch banks
    std::array<QLabel*, 4> Bank1{};  // S11 .. S14
    std::array<QLabel*, 4> Bank2{};  // S21 .. S24
    QLabel* Info;
    QRadioButton* RShort;  // Tag 0
    QRadioButton* ROpen;   // Tag 1
    QRadioButton* RLoad;   // Tag 2
    QRadioButton* RThru;   // Tag 3
    QRadioButton* RDummy;  // hidden: checked when single lines were set by hand
    QCheckBox* C01;
    QCheckBox* C02;
    QCheckBox* CE;
    QCheckBox* C1;

    void FormCreate();
    void FormShow();
    void FormDeactivate();
    void FormClose();
    void RadioClick(QRadioButton* sender);
    // Sender null: the boxes were set by the window itself.
    void C01Click(QObject* sender);
    void SetStandardSwitches(int32_t standard);
    void UpdateSwitchIndicators();
    // The circle's colour: true red (path closed), false white.
    static bool IndicatorOn(const QLabel* shape);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool Setting = false;  // the radio handler sets several boxes
    void StoreBounds();
};

inline TFZentrimDiag* FZentrimDiag = nullptr;

}  // namespace quib
