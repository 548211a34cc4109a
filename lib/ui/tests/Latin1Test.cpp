/*
 * Checks the conversion between byte strings and QString in both directions, including a character
 * that has no Latin-1 byte.
 */
#include "Latin1.h"

#include "ByteValues.h"

#include <gtest/gtest.h>

namespace {

TEST(Latin1, EveryByteGoesToQtAndBackUnchanged)
{
    const std::string all = AllByteValues();
    const QString text = ToQString(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0xE5), QChar(0xE5));
    EXPECT_EQ(ToStdString(text), all);
}

TEST(Latin1, CharacterBeyondLatin1ComesBackAsQuestionMark)
{
    // The three bytes are UTF-8 for one character, U+20AC, so a single '?' comes back.
    EXPECT_EQ(ToStdString(QString::fromUtf8("5 \xE2\x82\xAC")), "5 ?");
}

} // namespace
