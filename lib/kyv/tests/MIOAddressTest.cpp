/*
 * Checks the five-character text form of a TMIOAddress in both directions: one hex digit for Kind,
 * then four for Number. SetText changes the record in place and in steps, so the tests also check
 * what is left in it after a text of the wrong length or with bad digits.
 */
#include "MIOAddress.h"

#include "Exception.h"

#include <gtest/gtest.h>

namespace {

TMIOAddress Address(int8_t kind, int32_t number)
{
    TMIOAddress address;
    address.Kind = kind;
    address.Number = number;
    return address;
}

TEST(MIOAddress, TextHasKindDigitAndFourNumberDigits)
{
    struct Case {
        int8_t kind;
        int32_t number;
        const char* text;
    };
    // 165 is 0xA5, padded to 00A5 behind the kind 3. For 0x12345 the digits 1234 stay and the
    // final 5 is lost.
    const Case cases[] = {
        {3, 165, "300A5"},
        {0, 0xFFFF, "0FFFF"},
        {10, 0, "A0000"},       // a letter that SetText cannot read back
        {-1, 1, "F0001"},       // sign-extended, leading digit kept
        {1, 0x12345, "11234"},  // too wide: the leading digits stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(Address(c.kind, c.number).GetText(), c.text) << c.text;
    EXPECT_EQ(TMIOAddress().GetText(), "10000");
}

TEST(MIOAddress, ReadsBackFiveCharacterTexts)
{
    TMIOAddress address;
    address.SetText("300A5");
    EXPECT_EQ(address.Kind, 3);
    EXPECT_EQ(address.Number, 165);
    address.SetText("9abcd");
    EXPECT_EQ(address.Kind, 9);
    EXPECT_EQ(address.Number, 0xABCD);
}

TEST(MIOAddress, OtherLengthsLeaveRecordUnchanged)
{
    for (const char* text : {"", "300A", "300A51"}) {
        TMIOAddress address = Address(2, 7);
        address.SetText(text);
        EXPECT_EQ(address.GetText(), "20007") << text;
    }
}

// Kind is read first. The A fails before anything is stored, whereas 312G4 stores Kind 3 and then
// fails on 12G4, so a caller who catches the exception can hold a mix of new Kind and old Number.
TEST(MIOAddress, BadTextRaisesAndKeepsWhatWasAlreadySet)
{
    TMIOAddress address = Address(2, 7);
    EXPECT_THROW(address.SetText("A0000"), EConvertError);
    EXPECT_EQ(address.GetText(), "20007");

    try {
        address.SetText("312G4");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Exception Error => Invalid HexString '12G4' => [TiraxBase::StringHexToInt]");
    }
    EXPECT_EQ(address.Kind, 3);  // set before the number was read
    EXPECT_EQ(address.Number, 7);
}

} // namespace
