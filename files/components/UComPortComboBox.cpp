// files/components/UComPortComboBox.cpp
#include "files/components/UComPortComboBox.h"

#include "platform/AnsiText.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

namespace quib {

// Fills an editable combo box with the serial ports a scan finds and keeps the chosen one's name
// in FPort. RescanPorts fills AllPorts, then BuildItems filters that into ShownPorts and adds the
// items in the same order, so an item index is also an index into ShownPorts. The menu's check
// marks and the two filter bytes mirror each other, bit 0 being the first item of its group.
// Picking or typing a port emits Changed, while the setters and the menu rescan without it.
TComPortComboBox::TComPortComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    PopupMenu = new QMenu(this);
    QMenu* show = PopupMenu->addMenu(QStringLiteral("&Display Properties"));
    const char* const columns[] = {"&Port", "Port &Type", "&Friendly Port Name", "&Bluetooth Name"};
    for (int i = 0; i < 4; ++i) MenuItems[size_t(10 + i)] = show->addAction(QString::fromLatin1(columns[i]));
    show->addSeparator();
    MenuItems[15] = show->addAction(QStringLiteral("&ALL"));
    MenuItems[16] = show->addAction(QStringLiteral("&NONE"));
    QMenu* filter = PopupMenu->addMenu(QStringLiteral("&Filter Ports"));
    const char* const kinds[] = {"&Generic", "&USB", "&Bluetooth", "Bluetooth-&In", "&Com0Com"};
    for (int i = 0; i < 5; ++i) MenuItems[size_t(20 + i)] = filter->addAction(QString::fromLatin1(kinds[i]));
    filter->addSeparator();
    MenuItems[26] = filter->addAction(QStringLiteral("A&LL"));
    MenuItems[27] = filter->addAction(QStringLiteral("N&ONE"));
    PopupMenu->addSeparator();
    MenuItems[3] = PopupMenu->addAction(QStringLiteral("&Refresh"));
    // A checkable action flips its mark before triggered arrives, so MenuItemClick already reads
    // the new state.
    for (int tag : {10, 11, 12, 13, 20, 21, 22, 23, 24}) MenuItems[size_t(tag)]->setCheckable(true);
    for (size_t tag = 0; tag < MenuItems.size(); ++tag)
        if (QAction* item = MenuItems[tag])
            connect(item, &QAction::triggered, this, [this, tag] { MenuItemClick(int(tag)); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(mapToGlobal(at)); });
    connect(this, &QComboBox::activated, this, [this] { PortSelected(); });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { TakeTypedPort(); });
    // The setters tick menu items, so they have to come after the menu is built.
    SetFilterShow(255);
    SetFilterType(255);
}

TComPortComboBox::~TComPortComboBox() = default;

// The rescan may replace the name: when ports are listed, BuildItems sets FPort to the entry it
// selects.
void TComPortComboBox::SetPort(const std::string& port) {
    FPort = port;
    RescanPorts();
}

void TComPortComboBox::SetFilterShow(uint8_t bits) {
    FFilterShow = bits;
    // setChecked emits toggled but not triggered, so this does not run MenuItemClick.
    for (int i = 0; i < 4; ++i) MenuItems[size_t(10 + i)]->setChecked((bits >> i) & 1);
    RescanPorts();
}

void TComPortComboBox::SetFilterType(uint8_t bits) {
    FFilterType = bits;
    for (int i = 0; i < 5; ++i) MenuItems[size_t(20 + i)]->setChecked((bits >> i) & 1);
    RescanPorts();
}

void TComPortComboBox::RescanPorts() {
    AllPorts = ScanPorts();
    // A device the system does not list (a pseudo-terminal) stays choosable once it was chosen.
    if (!FPort.empty() && QFileInfo::exists(AnsiToQString(FPort))) {
        bool listed = false;
        for (const TCOM& port : AllPorts) listed = listed || port.PortName == FPort;
        if (!listed) {
            TCOMS own{{FPort, 0, FPort, {}}};
            ClassifyPorts(own);
            AllPorts.push_back(own.front());
            SortPorts(AllPorts);
        }
    }
    BuildItems();
}

void TComPortComboBox::BuildItems() {
    // Clearing and filling move the current index and text; the flag makes PortSelected and
    // TakeTypedPort return meanwhile.
    Building = true;
    clear();
    ShownPorts = FilterPorts(AllPorts, FFilterType);
    for (const TCOM& port : ShownPorts) addItem(AnsiToQString(ComPortItemText(port, FFilterShow)));
    if (ShownPorts.empty()) {
        setToolTip(QString());
    } else {
        const int selected = SelectedPortIndex(ShownPorts, FPort);
        setCurrentIndex(selected);
        // With an empty list this is skipped and FPort keeps its name, so a later rescan can find
        // that port again.
        FPort = ShownPorts[size_t(selected)].PortName;
        setToolTip(AnsiToQString(ShownPorts[size_t(selected)].FriendlyName));
    }
    Building = false;
}

void TComPortComboBox::PortSelected() {
    const int index = currentIndex();
    if (Building || index < 0 || size_t(index) >= ShownPorts.size()) return;
    FPort = ShownPorts[size_t(index)].PortName;
    setToolTip(AnsiToQString(ShownPorts[size_t(index)].FriendlyName));
    emit Changed();
}

void TComPortComboBox::TakeTypedPort() {
    const QString typed = currentText().trimmed();
    if (Building || typed.isEmpty()) return;
    // Leaving the box without typing ends editing too; the text is then the item's own and not a
    // device name.
    if (currentIndex() >= 0 && typed == itemText(currentIndex())) return;
    if (!QFileInfo::exists(typed)) {
        BuildItems();  // back to the port chosen before
        return;
    }
    SetPort(QStringToAnsi(typed));
    emit Changed();
}

void TComPortComboBox::MenuItemClick(int tag) {
    if (tag == 15 || tag == 16)
        for (int i = 10; i <= 13; ++i) MenuItems[size_t(i)]->setChecked(tag == 15);
    if (tag == 26 || tag == 27)
        for (int i = 20; i <= 24; ++i) MenuItems[size_t(i)]->setChecked(tag == 26);
    ReadMenuFilters();
    RescanPorts();
}

// Builds both bytes from the marks: items 20 and 22 ticked give 1 | 4 = 5. Bits without an item
// drop out, so with everything ticked 255 becomes 15 for the columns and 31 for the kinds.
void TComPortComboBox::ReadMenuFilters() {
    uint8_t show = 0, type = 0;
    for (int i = 0; i < 4; ++i)
        if (MenuItems[size_t(10 + i)]->isChecked()) show |= uint8_t(1u << i);
    for (int i = 0; i < 5; ++i)
        if (MenuItems[size_t(20 + i)]->isChecked()) type |= uint8_t(1u << i);
    FFilterShow = show;
    FFilterType = type;
}

}  // namespace quib
