/*
 * Checks the conversions between serial port settings and plain numbers or names, and the small
 * set types built on the same enumerators. Most conversions answer a value outside their range
 * with a default instead of raising; the port name parser is the exception and raises
 * EConvertError. The tables and loops therefore cover the valid codes together with neighbours
 * just outside them. Event sets have two numeric forms, the set's own bits and the device mask,
 * which are tested separately because they differ.
 */
#include "Commporttools.h"
#include "Exception.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace Commporttools;

namespace {

TEST(Commporttools, BaudRatesConvertBothWays)
{
    const struct {
        TdBaudRate Rate;
        int Bps;
    } rates[] = {
        {br1200, 1200},   {br2400, 2400},   {br4800, 4800},     {br9600, 9600},
        {br14400, 14400}, {br19200, 19200}, {br38400, 38400},   {br56000, 56000},
        {br57600, 57600}, {br115200, 115200}, {br128000, 128000}, {br256000, 256000},
    };
    for (const auto& r : rates) {
        EXPECT_EQ(BaudRateToBps(r.Rate), r.Bps);
        EXPECT_EQ(BpsToBaudRate(r.Bps), r.Rate) << r.Bps;
    }
    // 9600 is the answer for a code that stands for no rate, be it the end marker brLAST or a cast
    // number.
    EXPECT_EQ(BaudRateToBps(brLAST), 9600);
    EXPECT_EQ(BaudRateToBps(static_cast<TdBaudRate>(200)), 9600);
    // Small numbers are taken as ordinals, so 12 (brLAST) and 300 are no rate.
    EXPECT_EQ(BpsToBaudRate(0), br1200);
    // The twelve rates have the ordinals 0 to 11, so 11 is the last number taken as an ordinal.
    EXPECT_EQ(BpsToBaudRate(11), br256000);
    EXPECT_EQ(BpsToBaudRate(12), br9600);
    EXPECT_EQ(BpsToBaudRate(300), br9600);
    EXPECT_EQ(BpsToBaudRate(-1), br9600);
}

TEST(Commporttools, CodesOutsideTheirRangeFallBackToTheFirstEnumerator)
{
    EXPECT_EQ(ByteSizeToBits(bs4), 4);
    EXPECT_EQ(ByteSizeToBits(bs7), 7);
    EXPECT_EQ(ByteSizeToBits(bs8), 8);
    EXPECT_EQ(ByteSizeToBits(static_cast<TdByteSize>(9)), 8);
    EXPECT_EQ(BitsToByteSize(5), bs5);
    // Bit counts outside the known sizes give bs8, both below (3) and above (9).
    EXPECT_EQ(BitsToByteSize(3), bs8);
    EXPECT_EQ(BitsToByteSize(9), bs8);

    // The loop runs from one below the codes to one above the largest, parity code 4. The expected
    // value is worked out per number: 3 is a valid parity and RTS code, but falls back for stop
    // bits, DTR and flow control, which share the flag `stop` because their codes end at 2.
    for (int value = -1; value <= 5; ++value) {
        const bool stop = value == 1 || value == 2;
        EXPECT_EQ(ValueToStopBits(value), stop ? static_cast<TdStopBits>(value) : sbOne) << value;
        const bool parity = value >= 1 && value <= 4;
        EXPECT_EQ(ValueToParityBits(value), parity ? static_cast<TdParityBits>(value) : pbNoParity) << value;
        const bool rts = value >= 1 && value <= 3;
        EXPECT_EQ(ValueToRTSControl(value), rts ? static_cast<TdRTSControl>(value) : rtsDisable) << value;
        EXPECT_EQ(ValueToDTRControl(value), stop ? static_cast<TdDTRControl>(value) : dtrDisable) << value;
        EXPECT_EQ(ValueToFlowControl(value), stop ? static_cast<TdFlowControl>(value) : fcNone) << value;
    }
    EXPECT_EQ(StopBitsToValue(sbOne), 0);
    EXPECT_EQ(StopBitsToValue(sbTwo), 2);
    EXPECT_EQ(StopBitsToValue(static_cast<TdStopBits>(7)), 0);
    EXPECT_EQ(ParityBitsToValue(pbSpace), 4);
    EXPECT_EQ(ParityBitsToValue(static_cast<TdParityBits>(5)), 0);
    EXPECT_EQ(RTSControlToValue(rtsToggle), 3);
    EXPECT_EQ(DTRControlToValue(dtrHandshake), 2);
    EXPECT_EQ(DTRControlToValue(static_cast<TdDTRControl>(3)), 0);
    EXPECT_EQ(FlowControlToValue(fcSoftware), 2);
}

TEST(Commporttools, ComPortNamesAndNumbers)
{
    EXPECT_EQ(NumberToComPort(1), cpCOM01);
    EXPECT_EQ(NumberToComPort(0), cpCOM01);
    // The numbers run from 1 to 32; 0 and 33 lie just outside and both give the first port.
    EXPECT_EQ(NumberToComPort(33), cpCOM01);
    EXPECT_EQ(NumberToComPort(2), cpCOM02);
    EXPECT_EQ(NumberToComPort(32), cpCOM32);
    EXPECT_EQ(ComPortToNumber(cpCOM32), 32);
    EXPECT_EQ(ComPortToNumber(static_cast<TdComPort>(40)), 1);
    EXPECT_EQ(ComPortToName(cpCOM01), "COM1");
    EXPECT_EQ(ComPortToName(cpCOM10), "COM10");
    // The index counts from 0 while the name counts from 1, so "COM10" has index 9.
    EXPECT_EQ(ComPortNameToIndex(ComPortToName(cpCOM10)), 9);
    // The digits must be read as decimal despite the leading zero: 09 is not a valid octal number.
    EXPECT_EQ(ComPortNameToIndex("COM09"), 8);
    EXPECT_EQ(ComPortNameToIndex("COM05"), 4);
    for (const char* bad : {"", "COM", "COMx", "COM1a"}) {
        EXPECT_THROW(ComPortNameToIndex(bad), EConvertError) << bad;
    }
}

TEST(Commporttools, EventMaskUsesTheDeviceBitsNotTheSetBits)
{
    EXPECT_EQ(CommEventsToMask({}), 0u);
    // 0x05FF is 0x01FF plus 0x0400: no event maps to the device bit 0x0200, so the mask has a gap
    // there.
    EXPECT_EQ(CommEventsToMask(TdCommEvents::All()), 0x05FFu);
    EXPECT_EQ(CommEventsToMask({ceRx80Full}), 0x0400u);
    EXPECT_EQ(CommEventsToMask({ceCTS}), 0x0008u);
    // As a set the same two events have the bits 0x0201, because ceRing has ordinal 9; its device
    // bit is 0x0100. Passing the set's own bits to the device would select the wrong events.
    EXPECT_EQ(CommEventsToMask({ceRxChar, ceRing}), 0x0101u);
}

TEST(Commporttools, SmallSetsKeepOnlyTheirEnumerators)
{
    EXPECT_EQ(sizeof(TdCommEvents), 2u);
    EXPECT_EQ(sizeof(TdSetupDialogItems), 1u);
    EXPECT_EQ(sizeof(TdBaudRates), 2u);
    EXPECT_EQ(sizeof(TdComPorts), 4u);
    TdCommEvents events {ceRxChar, ceRing};
    EXPECT_EQ(events.Bits(), 0x0201);
    // A value outside the enumerators is ignored, so no stray bit can get into the set.
    events.Include(static_cast<TdCommEvent>(12));
    EXPECT_EQ(events.Bits(), 0x0201);
    events.Exclude(ceRxChar);
    EXPECT_FALSE(events.Contains(ceRxChar));
    EXPECT_TRUE(events.Contains(ceRing));
    EXPECT_EQ(TdComPorts::All().Bits(), 0xFFFFFFFFu);
    // Bits without an enumerator are masked off: 0x1FFF keeps ordinals 0 to 12, and 12 is brLAST.
    EXPECT_EQ(TdBaudRates::FromBits(0xFFFF).Bits(), 0x1FFF);
}

TEST(Commporttools, SharedTextsAndErrorMessage)
{
    EXPECT_EQ(STX + ETX + CR + LF, std::string("\x02\x03\r\n"));
    // The message is made from errno, so it is set directly before the call; a library call in
    // between could change it.
    errno = ENOENT;
    EXPECT_EQ(LastErrorMessage(), "No such file or directory");
}

} // namespace
