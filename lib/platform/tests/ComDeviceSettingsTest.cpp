/*
 * Tests how COM port names are mapped to Linux serial devices, using made-up device folders and a
 * settings file in a test home. A test fills the folders before it loads the map, because a
 * proposal is made from the devices found at that moment. The installed map is shared by the whole
 * process, so the test that installs one also removes it.
 */
#include "ComDeviceSettings.h"

#include "IniFile.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

// A device folder and a tty class folder of a made-up machine.
class FakeMachine : public testing::Test {
protected:
    void AddDevices(const std::vector<std::string>& names) const
    {
        for (const std::string& name : names)
            WriteTextFile(Folders.DeviceFolder + "/" + name, "");
    }
    void SetUartType(const std::string& name, const std::string& type) const
    {
        WriteTextFile(Folders.TtyClassFolder + "/" + name + "/type", type + "\n");
    }
    std::string Device(const std::string& name) const { return Folders.DeviceFolder + "/" + name; }
    std::string SavedDevice(const std::string& portName) const
    {
        // Reads the file afresh instead of asking Store, so it shows what really reached the disk.
        // The default tells a missing entry from an empty one.
        return TMemIniFile(Home.TiraxFolder() + "/Portova/1.0.ini").ReadString("Devices", portName, "<none>");
    }

    TTestConfigHome Home;
    TTempFolder Machine;
    // Its initializer uses Machine, so it must stay declared after it.
    TDeviceFolders Folders{Machine.File("dev"), Machine.File("sys/class/tty")};
    TSettingsStore Store{PortovaSettingsKey};
};

TEST_F(FakeMachine, ProposesUsbThenAcmThenUartsEachByNumber)
{
    // Number order puts ttyUSB2 before ttyUSB10, where text order would swap them. ttyUSBx and
    // ttyS lack a number, and tty0 and console are of no serial kind.
    AddDevices({"ttyS0", "ttyS1", "ttyS3", "ttyS12", "ttyACM0", "ttyUSB10", "ttyUSB2", "ttyUSBx", "ttyS", "tty0",
                "console"});
    SetUartType("ttyS0", "4");
    // Type 0 stands for an unknown UART, a port with no hardware behind it, so ttyS1 is not
    // proposed.
    SetUartType("ttyS1", "0");
    SetUartType("ttyS12", "16");
    // ttyS3 has no type at all: no UART.
    EXPECT_EQ(ProposeComDevices(Folders), (std::vector<std::string>{Device("ttyUSB2"), Device("ttyUSB10"),
                                                                    Device("ttyACM0"), Device("ttyS0"),
                                                                    Device("ttyS12")}));
}

TEST_F(FakeMachine, AMissingSectionIsProposedAndSavedAndThenKept)
{
    AddDevices({"ttyUSB0", "ttyACM3"});
    const auto map = TComDeviceSettings::Load(Store, Folders);
    EXPECT_EQ(map->DevicePath("COM1"), Device("ttyUSB0"));
    EXPECT_EQ(map->DevicePath("COM2"), Device("ttyACM3"));
    EXPECT_EQ(map->DevicePath("COM3"), "");
    EXPECT_EQ(SavedDevice("COM1"), Device("ttyUSB0"));
    EXPECT_EQ(SavedDevice("COM2"), Device("ttyACM3"));

    // A device that appears later takes no name from one already given.
    AddDevices({"ttyUSB1"});
    // The section exists now, so it is read and nothing is proposed. A new proposal would give
    // COM2 to ttyUSB1, since USB devices come before ACM ones.
    const auto again = TComDeviceSettings::Load(Store, Folders);
    EXPECT_EQ(again->DevicePath("COM2"), Device("ttyACM3"));
    EXPECT_EQ(again->DevicePath("COM3"), "");
}

TEST_F(FakeMachine, NothingToProposeSavesNothing)
{
    const auto map = TComDeviceSettings::Load(Store, Folders);
    EXPECT_EQ(map->PresentPorts().Count(), 0);
    // As the section is still missing, a later load can make a proposal once there are devices.
    EXPECT_FALSE(Store.SectionExists("Devices"));
}

TEST_F(FakeMachine, ReadsTheSectionAndListsThePortsWhoseDeviceExists)
{
    AddDevices({"ttyUSB0", "ttyUSB1", "ttyS0"});
    // The entries cover a lower case name, which is accepted, a device that does not exist (COM1),
    // a name that is no port, a leading zero and an empty path.
    WriteTextFile(Home.TiraxFolder() + "/Portova/1.0.ini",
                  "[Devices]\nCOM2=" + Device("ttyUSB0") + "\ncom10=" + Device("ttyUSB1") + "\nCOM1=" +
                      Device("ttyUSB7") + "\nXYZ=" + Device("ttyS0") + "\nCOM03=" + Device("ttyS0") + "\nCOM4=\n");
    const auto map = TComDeviceSettings::Load(Store, Folders);
    EXPECT_EQ(map->DevicePath("COM2"), Device("ttyUSB0"));
    EXPECT_EQ(map->DevicePath("COM10"), Device("ttyUSB1"));
    EXPECT_EQ(map->DevicePath("COM1"), Device("ttyUSB7"));
    EXPECT_EQ(map->DevicePath("XYZ"), "");
    EXPECT_EQ(map->DevicePath("COM3"), "");
    // COM1 keeps its path above but is not listed here, as ttyUSB7 does not exist. The list is in
    // text order, so COM10 comes before COM2.
    EXPECT_EQ(map->PresentPorts().CommaText(), "COM10,COM2");
    // The section stays as the user wrote it.
    EXPECT_EQ(SavedDevice("COM3"), "<none>");
}

TEST_F(FakeMachine, TheInstalledMapIsInForceElseTheSectionAsTheServerLoadsIt)
{
    AddDevices({"ttyACM0"});
    ASSERT_EQ(InstalledComDeviceMap(), nullptr);
    EXPECT_EQ(ComDeviceMapInForce(Folders)->DevicePath("COM1"), Device("ttyACM0"));
    EXPECT_EQ(SavedDevice("COM1"), Device("ttyACM0"));
    // ComDeviceMapInForce loaded the section without installing it, so ComDevicePath, which goes
    // by the installed map, still finds nothing.
    EXPECT_EQ(ComDevicePath(1), "");

    InstallComDeviceMap(std::make_shared<TComDeviceSettings>(std::map<std::string, std::string>{{"COM7", "/dev/x"}}));
    // The installed map replaces the section as a whole: COM1 is still saved but no longer found.
    EXPECT_EQ(ComDeviceMapInForce(Folders)->DevicePath("COM1"), "");
    EXPECT_EQ(ComDevicePath(7), "/dev/x");
    InstallComDeviceMap(nullptr);
}

TEST(PortNames, OnlyComOneTo255WithoutLeadingZeros)
{
    // 0 means that the name is no port. Lower case is refused here, although a lower case key in
    // the section is accepted.
    const std::pair<const char*, int> cases[] = {{"COM1", 1}, {"COM255", 255}, {"COM12", 12}, {"XYZ", 0},
                                                 {"com3", 0}, {"COM", 0},      {"COM0", 0},   {"COM03", 0},
                                                 {"COM256", 0}, {"COM3 ", 0},  {"COM-3", 0},  {"COM1x", 0}};
    for (const auto& [name, number] : cases)
        EXPECT_EQ(PortNumberFromName(name), number) << name;
    EXPECT_EQ(PortNameFromNumber(12), "COM12");
}

} // namespace
