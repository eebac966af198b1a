// files/components/UComPortComboBox.h
#pragma once
#include "files/ComPorts.h"

#include <QComboBox>

#include <array>
#include <cstdint>
#include <string>

class QAction;
class QMenu;

namespace quib {

// A drop-down list of the serial ports present, each shown with its kind, its device name and,
// for Bluetooth, the remote device, sorted naturally. Its own context menu chooses the columns
// ("Display Properties") and the kinds listed ("Filter Ports") and rescans ("Refresh"). The
// chosen port is Port(). A port name typed into the box (a device the system does not list, a
// pseudo-terminal) becomes the port when the device exists.
class TComPortComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComPortComboBox(QWidget* parent = nullptr);
    ~TComPortComboBox() override;

    const std::string& Port() const { return FPort; }
    // Writing a property rescans.
    void SetPort(const std::string& port);
    uint8_t FilterShow() const { return FFilterShow; }
    void SetFilterShow(uint8_t bits);
    uint8_t FilterType() const { return FFilterType; }
    void SetFilterType(uint8_t bits);

    TCOMS AllPorts;    // every port found
    TCOMS ShownPorts;  // the ports listed, in item order
    QMenu* PopupMenu;
    // The menu's items by tag: 10..13 the columns, 15 "ALL", 16 "NONE"; 20..24 the kinds,
    // 26 "ALL", 27 "NONE"; 3 "Refresh".
    std::array<QAction*, 28> MenuItems{};

    void RescanPorts();
    // The selected entry becomes the port (its friendly name the hint), then Changed.
    void PortSelected();
    void MenuItemClick(int tag);

signals:
    // The port was chosen.
    void Changed();

private:
    void ReadMenuFilters();
    void BuildItems();
    void TakeTypedPort();
    std::string FPort;
    uint8_t FFilterShow = 255;
    uint8_t FFilterType = 255;
    bool Building = false;
};

}  // namespace quib
