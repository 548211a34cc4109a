#pragma once
// Settings, line events and packet modes of the package's serial-port components, with their
// conversions to the numbers that settings files, the setup form and the device use. The serial
// server has enumerations of the same names; this unit's live in its own namespace.
#include "SerialDevice.h"
#include "TiraxBase.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace Commporttools {

enum TdBaudRate : uint8_t {
    br1200, br2400, br4800, br9600, br14400, br19200, br38400, br56000, br57600, br115200, br128000, br256000,
    brLAST // end of the list; no rate
};
enum TdStopBits : uint8_t { sbOne, sbOnePointFive, sbTwo };
enum TdByteSize : uint8_t { bs4, bs5, bs6, bs7, bs8 };
enum TdParityBits : uint8_t { pbNoParity, pbOdd, pbEven, pbMark, pbSpace };
enum TdFlowControl : uint8_t { fcNone, fcHardware, fcSoftware };
enum TdDTRControl : uint8_t { dtrDisable, dtrEnable, dtrHandshake };
enum TdRTSControl : uint8_t { rtsDisable, rtsEnable, rtsHandshake, rtsToggle };
enum TdCommEvent : uint8_t { ceRxChar, ceRxFlag, ceTxEmpty, ceRx80Full, ceCTS, ceDSR, ceRLSD, ceBreak, ceERR, ceRing };
// sdiALL stands for the six items before it.
enum TdSetupDialogItem : uint8_t { sdiCOMPORT, sdiBAUDRATE, sdiBYTESIZE, sdiSTOPBITS, sdiPARITYBITS, sdiFLOWCONTROL, sdiALL };
enum TdPacketModeType : uint8_t { pmtNORMAL, pmtLENGTH, pmtEND, pmtTIRAX_KYV };
enum TdComPort : uint8_t {
    cpCOM01, cpCOM02, cpCOM03, cpCOM04, cpCOM05, cpCOM06, cpCOM07, cpCOM08,
    cpCOM09, cpCOM10, cpCOM11, cpCOM12, cpCOM13, cpCOM14, cpCOM15, cpCOM16,
    cpCOM17, cpCOM18, cpCOM19, cpCOM20, cpCOM21, cpCOM22, cpCOM23, cpCOM24,
    cpCOM25, cpCOM26, cpCOM27, cpCOM28, cpCOM29, cpCOM30, cpCOM31, cpCOM32
};

// The class library's small set: bit n stands for the enumerator of value n, kept in the fewest
// whole bytes. Values outside the enumeration are never members.
template <typename E, unsigned Count>
class TEnumSet {
public:
    static_assert(Count > 0 && Count <= 32);
    using Storage = std::conditional_t<(Count <= 8), uint8_t, std::conditional_t<(Count <= 16), uint16_t, uint32_t>>;

    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> members)
    {
        for (E member : members)
            Include(member);
    }
    static constexpr TEnumSet All()
    {
        TEnumSet set;
        set.FBits = static_cast<Storage>(Count == 32 ? 0xFFFFFFFFu : (1u << Count) - 1u);
        return set;
    }
    static constexpr TEnumSet FromBits(uint32_t bits)
    {
        TEnumSet set;
        set.FBits = static_cast<Storage>(bits & All().FBits);
        return set;
    }

    static constexpr bool InRange(E member) { return static_cast<unsigned>(member) < Count; }
    constexpr bool Contains(E member) const { return InRange(member) && (FBits & Bit(member)) != 0; }
    constexpr void Include(E member)
    {
        if (InRange(member))
            FBits = static_cast<Storage>(FBits | Bit(member));
    }
    constexpr void Exclude(E member)
    {
        if (InRange(member))
            FBits = static_cast<Storage>(FBits & ~Bit(member));
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr Storage Bits() const { return FBits; }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    static constexpr Storage Bit(E member) { return static_cast<Storage>(1u << static_cast<unsigned>(member)); }
    Storage FBits = 0;
};

// The six main settings of a port, as the setup dialog edits them.
struct TCommPortSetupSettings {
    TdParityBits ParityBits = pbNoParity;
    TdStopBits StopBits = sbOne;
    TdBaudRate BaudRate = br9600;
    TdFlowControl FlowControl = fcNone;
    TdByteSize ByteSize = bs8;
    TdComPort ComPort = cpCOM01;
    bool operator==(const TCommPortSetupSettings&) const = default;
};

using TdCommEvents = TEnumSet<TdCommEvent, 10>;
using TdSetupDialogItems = TEnumSet<TdSetupDialogItem, 7>;
using TdBaudRates = TEnumSet<TdBaudRate, 13>;
using TdComPorts = TEnumSet<TdComPort, 32>;

// One-character texts the package's units share: the base library's.
using TiraxBase::STX;
using TiraxBase::ETX;
using TiraxBase::CR;
using TiraxBase::LF;

int BaudRateToBps(TdBaudRate rate);
TdBaudRate BpsToBaudRate(int bps);
int ByteSizeToBits(TdByteSize size);
TdByteSize BitsToByteSize(int bits);
int StopBitsToValue(TdStopBits stopBits);
TdStopBits ValueToStopBits(int value);
int FlowControlToValue(TdFlowControl flowControl);
TdFlowControl ValueToFlowControl(int value);
int ParityBitsToValue(TdParityBits parity);
TdParityBits ValueToParityBits(int value);
int RTSControlToValue(TdRTSControl control);
TdRTSControl ValueToRTSControl(int value);
int DTRControlToValue(TdDTRControl control);
TdDTRControl ValueToDTRControl(int value);
int ComPortToNumber(TdComPort port);
TdComPort NumberToComPort(int number);
std::string ComPortToName(TdComPort port);
// How port lists show a port number: "COM01" to "COM09", then "COM10" and on.
std::string ListedPortName(int number);
// "COM12" gives 11; raises EConvertError when the rest after three characters is no number.
int ComPortNameToIndex(const std::string& name);

// The device's event mask bits, as the Windows comm interface numbers them.
constexpr uint32_t EV_RXCHAR = 0x0001;
constexpr uint32_t EV_RXFLAG = 0x0002;
constexpr uint32_t EV_TXEMPTY = 0x0004;
constexpr uint32_t EV_CTS = 0x0008;
constexpr uint32_t EV_DSR = 0x0010;
constexpr uint32_t EV_RLSD = 0x0020;
constexpr uint32_t EV_BREAK = 0x0040;
constexpr uint32_t EV_ERR = 0x0080;
constexpr uint32_t EV_RING = 0x0100;
constexpr uint32_t EV_RX80FULL = 0x0400;
// Not the set's own bit pattern: ceRx80Full is 0x0400.
uint32_t CommEventsToMask(const TdCommEvents& events);

// The device's forms of the settings (SerialDevice).
SerialParity DeviceParity(TdParityBits parity);
SerialStopBits DeviceStopBits(TdStopBits stopBits);
SerialLineControl DeviceDtr(TdDTRControl control);
SerialLineControl DeviceRts(TdRTSControl control);

// The system's message text for the calling thread's last error code (errno).
std::string LastErrorMessage();

} // namespace Commporttools
