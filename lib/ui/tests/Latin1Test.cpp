#include "Latin1.h"

#include <gtest/gtest.h>

namespace {

TEST(Latin1, EveryByteGoesToQtAndBackUnchanged)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const QString text = ToQString(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0xE5), QChar(0xE5));
    EXPECT_EQ(ToStdString(text), all);
}

TEST(Latin1, CharacterBeyondLatin1ComesBackAsQuestionMark)
{
    EXPECT_EQ(ToStdString(QString::fromUtf8("5 \xE2\x82\xAC")), "5 ?");
}

} // namespace
