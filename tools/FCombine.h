// tools/FCombine.h
#pragma once
#include <QWidget>

#include <array>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quib {

// "Combine 2-Port Measurements to 3-Port ": the three-port matrix (data spaces 14..22) put
// together from three two-port Touchstone files, each measured from one device node to another.
// The three-port analyzer then works on the result. It lives for the whole run.
class TFCombine : public QWidget {
    Q_OBJECT
public:
    explicit TFCombine(QWidget* parent = nullptr);
    ~TFCombine() override;

    // [1..3] per measurement: the file, its input and output node ("1".."3"), "Browse".
    std::array<QLineEdit*, 4> E{};
    std::array<QComboBox*, 4> I{};
    std::array<QComboBox*, 4> O{};
    std::array<QPushButton*, 4> B{};
    QPushButton* Button4;  // "Load"
    QLabel* StatusBar1;

    // "Browse" of row N: the chosen file's name without its folder into the row's edit; the
    // folder is remembered for the names without one.
    void B1Click(int n);
    // "Load": the three files in turn into the three-port matrix; the first that does not load
    // stops it, as the status bar says.
    void Button4Click();
    // Where a row's name leads: a name without a folder lies in the folder the last browse
    // chose, or, before any, in the current folder.
    std::string RowFileName(int n) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string BrowseFolder;
};

inline TFCombine* FCombine = nullptr;

}  // namespace quib
