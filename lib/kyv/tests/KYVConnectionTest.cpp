#include "KYVConnection.h"

#include "SecretSeal.h"
#include "StringList.h"
#include "TestFolders.h"
#include "TiraxBase.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

class ConnectionTest : public testing::Test {
protected:
    bool KeyFileExists() const { return std::filesystem::exists(settings.TiraxFolder() + "/secret.key"); }

    TTestConfigHome settings;
};

std::string Decoded(const std::string& settingsText)
{
    return TiraxBase::DecodeEscapedText(settingsText);
}

TKYVConnection EveryFieldChanged()
{
    TKYVConnection c;
    c.ConnectionStyle = csRemoteServer;
    c.Address = "radio-host";
    c.IPPort = 4001;
    c.SerialPort = "COM7";
    c.SerialBPS = "19200";
    c.SerialSettings = "8E2";
    c.Password = "s3cr=t \"pw\"";
    c.PasswordEnabled = true;
    c.Online = true;
    c.ConnectionMode = cmOwn;
    c.Timeout = 1234;
    c.OnlineTimeout = 23456;
    return c;
}

TEST_F(ConnectionTest, NewRecordIsUnmodifiedValidAndNamesLocalPort)
{
    const TKYVConnection c;
    EXPECT_FALSE(c.IsModified());
    EXPECT_TRUE(c.IsValid());
    EXPECT_EQ(c.GetAddressText(), "localhost:55555:COM1");
    EXPECT_TRUE(c.LinkOnly);
    EXPECT_EQ(c.MasterAddress, 1);
    // Nothing secret to seal: no key file is made for a record without password.
    EXPECT_FALSE(KeyFileExists());
}

TEST_F(ConnectionTest, SettingsTextHasTwelveKeysInOrderEveryByteEscaped)
{
    TKYVConnection c;
    const std::string text = c.GetSettingsText();
    EXPECT_EQ(text.find_first_not_of("\\0123456789ABCDEF"), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, 9), "\\43\\6F\\6E"); // "Con"
    EXPECT_EQ(Decoded(text),
              "ConnectionStyle=0\r\nAddress=localhost\r\nIPPort=55555\r\nSerialPort=COM1\r\nSerialBPS=9600\r\n"
              "SerialSettings=8N1\r\nPassword=\r\nPasswordEnabled=0\r\nOnline=0\r\nConnectionMode=0\r\n"
              "Timeout=3000\r\nOnlineTimeout=10000\r\n");
}

TEST_F(ConnectionTest, RoundTripKeepsEveryFieldAndNeverShowsThePassword)
{
    TKYVConnection original = EveryFieldChanged();
    const std::string text = original.StoreSettings();
    EXPECT_FALSE(original.IsModified());

    TStringList lines;
    lines.SetText(Decoded(text));
    ASSERT_EQ(lines.Count(), 12);
    const char* keys[] = {"ConnectionStyle", "Address", "IPPort", "SerialPort", "SerialBPS", "SerialSettings",
                          "Password", "PasswordEnabled", "Online", "ConnectionMode", "Timeout", "OnlineTimeout"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(lines.Names(i), keys[i]);
    }
    EXPECT_TRUE(IsSealedSecret(lines.Values("Password")));
    EXPECT_EQ(Decoded(text).find("s3cr"), std::string::npos);
    EXPECT_EQ(text.find(TiraxBase::EncodeEscapedText("s3cr", 4, "")), std::string::npos);

    TKYVConnection read;
    read.SetSettingsText(text);
    EXPECT_FALSE(read.IsModified());
    EXPECT_EQ(read.ConnectionStyle, csRemoteServer);
    EXPECT_EQ(read.Address, "radio-host");
    EXPECT_EQ(read.IPPort, 4001);
    EXPECT_EQ(read.SerialPort, "COM7");
    EXPECT_EQ(read.SerialBPS, "19200");
    EXPECT_EQ(read.SerialSettings, "8E2");
    EXPECT_EQ(read.Password, "s3cr=t \"pw\"");
    EXPECT_TRUE(read.PasswordEnabled);
    EXPECT_TRUE(read.Online);
    EXPECT_EQ(read.ConnectionMode, cmOwn);
    EXPECT_EQ(read.Timeout, 1234);
    EXPECT_EQ(read.OnlineTimeout, 23456);
    // Not part of the text: the trigger and master address keep their defaults.
    EXPECT_EQ(read.PasswordTrigger, "");
    EXPECT_EQ(read.MasterAddress, 1);
}

TEST_F(ConnectionTest, PasswordChangesShowAsModifiedThoughEverySealDiffers)
{
    TKYVConnection c = EveryFieldChanged();
    c.StoreSettings();
    EXPECT_NE(Decoded(c.GetSettingsText()), Decoded(c.GetSettingsText())); // fresh nonce each time
    EXPECT_FALSE(c.IsModified());
    c.Password = "other";
    EXPECT_TRUE(c.IsModified());
    c.Password = "s3cr=t \"pw\"";
    EXPECT_FALSE(c.IsModified());
    c.Timeout = 1;
    EXPECT_TRUE(c.IsModified());
}

TEST_F(ConnectionTest, PlainPasswordIsReadAndSealedAtTheNextStore)
{
    TKYVConnection c;
    c.SetSettingsText("ConnectionStyle=0\r\nAddress=h\r\nIPPort=1\r\nSerialPort=COM1\r\nSerialBPS=9600\r\n"
                      "SerialSettings=8N1\r\nPassword=plainpw\r\nPasswordEnabled=1\r\nOnline=0\r\n"
                      "ConnectionMode=0\r\nTimeout=3000\r\nOnlineTimeout=10000\r\n");
    EXPECT_EQ(c.Password, "plainpw");
    EXPECT_FALSE(c.IsModified());
    const std::string stored = Decoded(c.StoreSettings());
    EXPECT_EQ(stored.find("plainpw"), std::string::npos);
    EXPECT_NE(stored.find("Password=sealed:"), std::string::npos);
}

TEST_F(ConnectionTest, SealedPasswordOfAnotherKeyIsNoPassword)
{
    std::string text;
    {
        const TTestConfigHome otherUser; // the test's own settings folder again when it ends
        text = EveryFieldChanged().GetSettingsText();
    }
    TKYVConnection c;
    c.SetSettingsText(text);
    EXPECT_EQ(c.Password, "");
    EXPECT_EQ(c.Address, "radio-host");
    EXPECT_TRUE(c.IsModified()); // the next save writes the empty password
}

TEST_F(ConnectionTest, PartialOrPlainTextsFallBackPerKey)
{
    const struct {
        const char* text;
        std::function<void(const TKYVConnection&)> check;
    } cases[] = {
        {"Address=host1\r\nIPPort=abc",
         [](const TKYVConnection& c) {
             EXPECT_EQ(c.Address, "host1");
             EXPECT_EQ(c.IPPort, 55555);
             EXPECT_EQ(c.Timeout, 3500);
             EXPECT_EQ(c.OnlineTimeout, 11000);
             EXPECT_EQ(c.SerialPort, "");
             EXPECT_EQ(c.ConnectionStyle, csLocalServer);
             EXPECT_FALSE(c.IsValid());
         }},
        {"ipport=4001", [](const TKYVConnection& c) { EXPECT_EQ(c.IPPort, 4001); }},
        {"PasswordEnabled=2\nOnline=1",
         [](const TKYVConnection& c) {
             EXPECT_FALSE(c.PasswordEnabled);
             EXPECT_TRUE(c.Online);
         }},
        {"ConnectionStyle=258\rConnectionMode=x", // low 8 bits; not a number gives 0
         [](const TKYVConnection& c) {
             EXPECT_EQ(c.ConnectionStyle, csDirectPort);
             EXPECT_EQ(c.ConnectionMode, cmNetwork);
         }},
        {"Address=first\r\nADDRESS=second", [](const TKYVConnection& c) { EXPECT_EQ(c.Address, "first"); }},
        {"\\41\\64\\64\\72\\65\\73\\73\\3D\\78", [](const TKYVConnection& c) { EXPECT_EQ(c.Address, "x"); }},
        {"Address=x", [](const TKYVConnection& c) { EXPECT_EQ(c.Address, "x"); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        TKYVConnection c;
        c.SetSettingsText(test.text);
        test.check(c);
        EXPECT_TRUE(c.IsModified());
    }
}

TEST_F(ConnectionTest, ValidityAndAddressTextByStyle)
{
    TKYVConnection direct;
    direct.ConnectionStyle = csDirectPort;
    direct.SerialPort = "";
    EXPECT_TRUE(direct.IsValid());
    EXPECT_EQ(direct.GetAddressText(), "localhost:55555");
    direct.SerialPort = "COM2";
    EXPECT_EQ(direct.GetAddressText(), "localhost:55555");

    TKYVConnection server;
    server.Address = "";
    EXPECT_FALSE(server.IsValid());
    EXPECT_EQ(server.GetAddressText(), ":55555:COM1");
    server.Address = "h";
    server.IPPort = 0;
    EXPECT_FALSE(server.IsValid());
    server.IPPort = 1;
    server.SerialPort = "";
    EXPECT_FALSE(server.IsValid());
    EXPECT_EQ(server.GetAddressText(), "h:1");
}

TEST_F(ConnectionTest, CopiesCarryTheStoredReference)
{
    TKYVConnection c = EveryFieldChanged();
    c.StoreSettings();
    TKYVConnection copy = c;
    EXPECT_FALSE(copy.IsModified());
    copy.SerialPort = "COM9";
    EXPECT_TRUE(copy.IsModified());
    EXPECT_FALSE(c.IsModified());
}

TEST(ConnectionAddressText, SetsHostPortAndSerialPortOnly)
{
    const struct {
        const char* text;
        const char* address;
        int port;
        const char* serialPort;
    } cases[] = {{"radio:4001", "radio", 4001, "COM7"},
                 {"localhost:55555:COM3", "localhost", 55555, "COM3"},
                 {"host:x:COM2", "host", 0, "COM2"},
                 {"a:1:COM2:extra", "a", 1, "COM7"},
                 {"lonely", "radio-host", 4001, "COM7"},
                 {"", "radio-host", 4001, "COM7"}};
    for (const auto& c : cases) {
        TKYVConnection connection = EveryFieldChanged();
        connection.SetFromAddressText(c.text);
        EXPECT_EQ(connection.Address, c.address) << c.text;
        EXPECT_EQ(connection.IPPort, c.port) << c.text;
        EXPECT_EQ(connection.SerialPort, c.serialPort) << c.text;
        EXPECT_EQ(connection.SerialBPS, "19200") << c.text;
        EXPECT_EQ(connection.SerialSettings, "8E2") << c.text;
        EXPECT_EQ(connection.ConnectionStyle, csRemoteServer) << c.text;
        EXPECT_TRUE(connection.PasswordEnabled) << c.text;
    }
}

} // namespace
