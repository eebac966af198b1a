// app/FormAbout.h
#pragma once
#include <QDialog>

#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace quib {

// "About QX7MRL QUIB Software": the version, the system and the credits of the outside
// components, and the debug report, which collects what the maker needs to look into a problem
// and hands it to the mail program.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
    ~TFormAbout() override;

    QTabWidget* PageControl1;
    QLabel* Label1;  // "QX7MRL Vector Network Analyzer Software"
    QLabel* Image2;
    QLabel* Label4;  // "for the QX7MRL QUIB"
    QLabel* Label5;  // "  featured by  ", shown with the vendor's logo
    QLabel* Image1;  // the vendor's logo ("logo.bmp" in the program folder)
    QLabel* LVersion;
    QLabel* Label2;  // version and system
    QGroupBox* GroupEmail;
    QLabel* Label6;
    QLabel* Label7;
    QPushButton* BEmail;
    QLabel* Label3;  // the credits

    void BEmailClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
};

// The system as the About window names it: "<system> /  64 bit detected." (or 32 bit).
std::string OperatingSystemText();
// The build's date and time, "year.month.day hours:minutes:seconds".
std::string BuildDateTimeText();

}  // namespace quib
