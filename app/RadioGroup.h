// app/RadioGroup.h
#pragma once
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace quib {

// A captioned group of radio buttons chosen by index, as the classic radio group offered. Only
// a click of the user runs OnClick; the program sets the index quietly and runs the handler
// itself where it should.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent) : QGroupBox(caption, parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(6, 2, 6, 2);
        layout->setSpacing(0);
        Group = new QButtonGroup(this);
        for (int i = 0; i < items.size(); ++i) {
            auto* button = new QRadioButton(items[i], this);
            layout->addWidget(button);
            Group->addButton(button, i);
            Buttons.push_back(button);
        }
        QObject::connect(Group, &QButtonGroup::idClicked, this, [this](int) {
            if (OnClick) OnClick();
        });
    }

    // -1 when no button is checked.
    int ItemIndex() const { return Group->checkedId(); }
    void SetItemIndex(int index) {
        if (index >= 0 && index < int(Buttons.size())) Buttons[size_t(index)]->setChecked(true);
    }

    std::function<void()> OnClick;
    std::vector<QRadioButton*> Buttons;

private:
    QButtonGroup* Group;
};

}  // namespace quib
