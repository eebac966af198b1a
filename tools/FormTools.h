// tools/FormTools.h
#pragma once
#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quib {

// "Configure Tools": which integrated tools the main window's Tools menu offers, and up to four
// external tools, each a program (or a document) the menu starts with its argument. The enable
// boxes take effect at once; names, paths, arguments and the autowrite boxes when the window
// closes. Modal; the main window rebuilds its Tools menu afterwards.
class TFormTools : public QDialog {
    Q_OBJECT
public:
    explicit TFormTools(QWidget* parent = nullptr);
    ~TFormTools() override;

    QCheckBox* CMatch;  // "Matching Tool"
    QCheckBox* CCalc;   // "Complex Calculator"
    // [1..4] per external tool: enable box, "Name:", the "Path:" button and the path, "Argument:",
    // the autowrite box.
    std::array<QCheckBox*, 5> C{};
    std::array<QLineEdit*, 5> EN{};
    std::array<QPushButton*, 5> B{};
    std::array<QLineEdit*, 5> EP{};
    std::array<QLineEdit*, 5> EA{};
    std::array<QCheckBox*, 5> CF{};

    void FormCreate();
    // Every control from the settings.
    void FillControls();
    // Enable box N: the tool's Enabled at once.
    void C1Click(int n);
    // "Path:" of tool N: the chosen file's full name into its path edit (cancel leaves it).
    void B1Click(int n);
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
};

inline TFormTools* FormTools = nullptr;

}  // namespace quib
