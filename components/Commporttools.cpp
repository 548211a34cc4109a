/*
 * Converts port settings between enumerators, plain numbers, texts and the serial device's own
 * types. The functions hold no state, so they can be called in any order. A number or enumerator
 * outside the known range gives a fallback value instead of an error. Several conversions rely on
 * enumerator order, so the tables and bounds here must change together with the enumerations.
 */
#include "Commporttools.h"

#include "SerialDevice.h"
#include "SysUtils.h"

#include <cerrno>
#include <iterator>

namespace Commporttools {

namespace {

// Indexed by TdBaudRate, so the order must match the enumeration; brLAST has the value 12, one
// past the last rate.
constexpr int RATE_BPS[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
constexpr int RATE_COUNT = static_cast<int>(std::size(RATE_BPS));

struct EventBit {
    TdCommEvent Event;
    uint32_t Mask;
};

// The mask cannot be had by shifting with the enumerator's value: ceCTS is 4, but its bit is
// 0x0008.
constexpr EventBit EVENT_BITS[] = {
    {ceRxChar, EV_RXCHAR}, {ceRxFlag, EV_RXFLAG}, {ceTxEmpty, EV_TXEMPTY}, {ceRx80Full, EV_RX80FULL},
    {ceCTS, EV_CTS},       {ceDSR, EV_DSR},       {ceRLSD, EV_RLSD},       {ceBreak, EV_BREAK},
    {ceERR, EV_ERR},       {ceRing, EV_RING},
};

// Codes 1..last map to the enumerator of that value; anything else to the first.
template <typename E>
E ValueOrFirst(int value, E last)
{
    // With pbSpace (4) as last, 4 gives pbSpace, while 5 and -1 give pbNoParity.
    return (value >= 1 && value <= static_cast<int>(last)) ? static_cast<E>(value) : static_cast<E>(0);
}

template <typename E>
int ValueOrZero(E value, E last)
{
    return static_cast<int>(value) <= static_cast<int>(last) ? static_cast<int>(value) : 0;
}

} // namespace

int BaudRateToBps(TdBaudRate rate)
{
    return static_cast<int>(rate) < RATE_COUNT ? RATE_BPS[rate] : 9600;
}

TdBaudRate BpsToBaudRate(int bps)
{
    // A small number counts as the enumerator's own value, so 3 gives br9600 just as 9600 does. No
    // listed rate is below 1200, so the two readings cannot clash.
    if (bps >= 0 && bps < RATE_COUNT)
        return static_cast<TdBaudRate>(bps);
    for (int i = 0; i < RATE_COUNT; ++i) {
        if (RATE_BPS[i] == bps)
            return static_cast<TdBaudRate>(i);
    }
    return br9600;
}

int ByteSizeToBits(TdByteSize size)
{
    // bs4 has the value 0, so adding 4 gives the bit count: bs7 is 3 and gives 7.
    return static_cast<int>(size) < static_cast<int>(bs8) ? static_cast<int>(size) + 4 : 8;
}

TdByteSize BitsToByteSize(int bits)
{
    return (bits >= 4 && bits <= 7) ? static_cast<TdByteSize>(bits - 4) : bs8;
}

// Each pair below names the last enumerator as its bound; one added after it would be turned into
// the first until the bound is moved here.
int StopBitsToValue(TdStopBits stopBits) { return ValueOrZero(stopBits, sbTwo); }
TdStopBits ValueToStopBits(int value) { return ValueOrFirst(value, sbTwo); }
int FlowControlToValue(TdFlowControl flowControl) { return ValueOrZero(flowControl, fcSoftware); }
TdFlowControl ValueToFlowControl(int value) { return ValueOrFirst(value, fcSoftware); }
int ParityBitsToValue(TdParityBits parity) { return ValueOrZero(parity, pbSpace); }
TdParityBits ValueToParityBits(int value) { return ValueOrFirst(value, pbSpace); }
int RTSControlToValue(TdRTSControl control) { return ValueOrZero(control, rtsToggle); }
TdRTSControl ValueToRTSControl(int value) { return ValueOrFirst(value, rtsToggle); }
int DTRControlToValue(TdDTRControl control) { return ValueOrZero(control, dtrHandshake); }
TdDTRControl ValueToDTRControl(int value) { return ValueOrFirst(value, dtrHandshake); }

int ComPortToNumber(TdComPort port)
{
    return static_cast<int>(port) <= static_cast<int>(cpCOM32) ? static_cast<int>(port) + 1 : 1;
}

TdComPort NumberToComPort(int number)
{
    return (number >= 2 && number <= 32) ? static_cast<TdComPort>(number - 1) : cpCOM01;
}

std::string ListedPortName(int number)
{
    return (number < 10 ? "COM0" : "COM") + IntToStr(number);
}

std::string ComPortToName(TdComPort port)
{
    return "COM" + IntToStr(ComPortToNumber(port));
}

int ComPortNameToIndex(const std::string& name)
{
    // The first three characters are skipped unchecked, so "XYZ7" gives 6 just as "COM7" does, and
    // the result is not held to the 32 ports.
    return StrToInt(name.size() > 3 ? name.substr(3) : std::string()) - 1;
}

uint32_t CommEventsToMask(const TdCommEvents& events)
{
    uint32_t mask = 0;
    // ceRxChar with ceRx80Full gives 0x0001 | 0x0400 = 0x0401.
    for (const auto& bit : EVENT_BITS) {
        if (events.Contains(bit.Event))
            mask |= bit.Mask;
    }
    return mask;
}

std::string LastErrorMessage()
{
    // Call this right after the failing call, since a later library call may change errno.
    return SystemErrorText(errno);
}

SerialParity DeviceParity(TdParityBits parity)
{
    switch (parity) {
    case pbOdd: return SerialParity::Odd;
    case pbEven: return SerialParity::Even;
    case pbMark: return SerialParity::Mark;
    case pbSpace: return SerialParity::Space;
    default: return SerialParity::None;
    }
}

SerialStopBits DeviceStopBits(TdStopBits stopBits)
{
    switch (stopBits) {
    case sbOnePointFive: return SerialStopBits::OnePointFive;
    case sbTwo: return SerialStopBits::Two;
    default: return SerialStopBits::One;
    }
}

SerialLineControl DeviceDtr(TdDTRControl control)
{
    switch (control) {
    case dtrEnable: return SerialLineControl::High;
    case dtrHandshake: return SerialLineControl::Handshake;
    default: return SerialLineControl::Low;
    }
}

SerialLineControl DeviceRts(TdRTSControl control)
{
    switch (control) {
    case rtsEnable: return SerialLineControl::High;
    case rtsHandshake: return SerialLineControl::Handshake;
    case rtsToggle: return SerialLineControl::Toggle;
    default: return SerialLineControl::Low;
    }
}

} // namespace Commporttools
