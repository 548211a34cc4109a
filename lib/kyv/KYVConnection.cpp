/*
 * Turns a connection's settings into one escaped text of "key=value" lines and back, with the
 * password sealed. StoredSettings keeps the text last loaded or stored, and IsModified compares
 * the present fields with it line by line. SetSettingsText and StoreSettings renew that baseline.
 * The address functions handle the short "host:port:serial port" form.
 */
#include "KYVConnection.h"

#include "SecretSeal.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TiraxBase.h"

namespace {

constexpr char kPasswordKey[] = "Password";

std::string BoolText(bool value)
{
    return value ? "1" : "0";
}

std::string EscapeEveryByte(const std::string& text)
{
    return TiraxBase::EncodeEscapedText(text, TiraxBase::EscapeEveryByte, "");
}

TStringList DecodedLines(const std::string& settingsText)
{
    TStringList lines;
    lines.SetText(TiraxBase::DecodeEscapedText(settingsText));
    return lines;
}

bool IsPasswordLine(const std::string& line)
{
    // The "=" belongs to the prefix; without it "PasswordEnabled=1" would pass as the password
    // line.
    const std::string prefix = std::string(kPasswordKey) + "=";
    return line.starts_with(prefix);
}

// The lines in their fixed order, with the password line's value as given.
TStringList SettingsLines(const TKYVConnection& c, const std::string& passwordValue)
{
    // IsModified compares by position, so the order matters. A new setting must also be read in
    // SetSettingsText, and texts saved without it will then count as modified.
    TStringList lines;
    lines.Add("ConnectionStyle=" + IntToStr(c.ConnectionStyle));
    lines.Add("Address=" + c.Address);
    lines.Add("IPPort=" + IntToStr(c.IPPort));
    lines.Add("SerialPort=" + c.SerialPort);
    lines.Add("SerialBPS=" + c.SerialBPS);
    lines.Add("SerialSettings=" + c.SerialSettings);
    lines.Add(std::string(kPasswordKey) + "=" + passwordValue);
    lines.Add("PasswordEnabled=" + BoolText(c.PasswordEnabled));
    lines.Add("Online=" + BoolText(c.Online));
    lines.Add("ConnectionMode=" + IntToStr(c.ConnectionMode));
    lines.Add("Timeout=" + IntToStr(c.Timeout));
    lines.Add("OnlineTimeout=" + IntToStr(c.OnlineTimeout));
    return lines;
}

} // namespace

TKYVConnection::TKYVConnection()
{
    // Every new connection holds the same defaults: their text is made once, not once per modem.
    static const std::string defaults = GetSettingsText();
    // Makes the defaults the baseline for IsModified until settings are loaded or stored.
    StoredSettings = defaults;
}

std::string TKYVConnection::GetSettingsText() const
{
    // An empty password needs no key file and gives nothing away.
    const std::string sealed = Password.empty() ? std::string() : SealSecret(Password);
    return EscapeEveryByte(SettingsLines(*this, sealed).Text());
}

void TKYVConnection::SetSettingsText(const std::string& text)
{
    const TStringList lines = DecodedLines(text);
    // A missing or unreadable number gives 0, and only the low byte is kept: 257 becomes 1. The
    // other numbers below fall back to their own defaults in the same way.
    ConnectionStyle = static_cast<TKYVConnectionStyle>(StrToIntDef(lines.Values("ConnectionStyle"), 0) & 0xFF);
    Address = lines.Values("Address");
    IPPort = StrToIntDef(lines.Values("IPPort"), 55555);
    SerialPort = lines.Values("SerialPort");
    SerialBPS = lines.Values("SerialBPS");
    SerialSettings = lines.Values("SerialSettings");
    // A sealed password that does not open is no password.
    Password = OpenSecret(lines.Values(kPasswordKey)).value_or(std::string());
    // Only the number 1 switches it on; "2" or "true" reads as off.
    PasswordEnabled = StrToIntDef(lines.Values("PasswordEnabled"), 0) == 1;
    Online = StrToIntDef(lines.Values("Online"), 0) == 1;
    ConnectionMode = static_cast<TKYVConnectionMode>(StrToIntDef(lines.Values("ConnectionMode"), 0) & 0xFF);
    Timeout = StrToIntDef(lines.Values("Timeout"), 3500);
    OnlineTimeout = StrToIntDef(lines.Values("OnlineTimeout"), 11000);
    // Keeps the lines as they were read, so no new seal is made. A text that lacks some of the
    // twelve lines still loads, but IsModified then reports true.
    StoredSettings = EscapeEveryByte(lines.Text());
}

std::string TKYVConnection::StoreSettings()
{
    StoredSettings = GetSettingsText();
    return StoredSettings;
}

bool TKYVConnection::IsModified() const
{
    // Compared with the password in the clear, so that no seal is made just to compare.
    const TStringList current = SettingsLines(*this, Password);
    const TStringList stored = DecodedLines(StoredSettings);
    if (current.Count() != stored.Count())
        return true;
    for (int i = 0; i < current.Count(); ++i) {
        if (IsPasswordLine(current[i]) && IsPasswordLine(stored[i])) {
            // A seal that does not open yields no value, which is unequal to every password, even
            // an empty one. Such a connection loads without a password and counts as modified.
            if (OpenSecret(stored.ValueFromIndex(i)) != Password)
                return true;
        } else if (current[i] != stored[i]) {
            return true;
        }
    }
    return false;
}

bool TKYVConnection::IsValid() const
{
    // A direct port needs no serial port name. The port number is only checked for not being 0.
    return !Address.empty() && IPPort != 0 && (!SerialPort.empty() || ConnectionStyle == csDirectPort);
}

std::string TKYVConnection::GetAddressText() const
{
    std::string text = Address + ":" + IntToStr(IPPort);
    // Gives "host:55555:COM3" through a serial server and "host:55555" on a direct port.
    if (ConnectionStyle != csDirectPort && !SerialPort.empty())
        text += ":" + SerialPort;
    return text;
}

void TKYVConnection::SetFromAddressText(const std::string& text)
{
    TStringList parts;
    TiraxBase::SplitString(':', text, parts);
    // Without a colon there is no port, and the connection stays as it was.
    if (parts.Count() < 2)
        return;
    Address = parts[0];
    // An unreadable port becomes 0, which IsValid rejects.
    IPPort = StrToIntDef(parts[1], 0);
    // Only exactly three parts set the serial port; "host:5000" keeps the earlier one. The
    // connection style is not changed either way.
    if (parts.Count() == 3)
        SerialPort = parts[2];
}
