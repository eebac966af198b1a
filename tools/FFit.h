// tools/FFit.h
#pragma once
#include <QWidget>

#include <array>

namespace quib {

class TWheelEdit;

// "Optimizer - Model Fitting Tool". Its value fields always hold the current values of the
// model's variables x1..x10, so the program's other expression evaluators read them there.
class TFFit : public QWidget {
    Q_OBJECT
public:
    explicit TFFit(QWidget* parent = nullptr);
    ~TFFit() override;

    // EV[1]..EV[10]: the value fields EV1..EV10 of the variable rows.
    std::array<TWheelEdit*, 11> EV{};

    // Fills the controls from the model settings.
    void UpdateControls();
};

// The one model-fitting window of the run, while it exists.
inline TFFit* FFit = nullptr;

}  // namespace quib
