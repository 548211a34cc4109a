// New filter files: the template, the first free name, exclusive creation and its failures.
#include "Exception.h"
#include "KYVFilterFile.h"
#include "NewFilterFile.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

// Checks both ends of the text and two places where a line's own trailing blank or tab stands
// before the CR LF, which is easily lost when the table is edited.
TEST(NewFilterFile, TemplateIsTheDeclarationAndAnEmptyRoot)
{
    const std::string text = NewFilterFileTemplate();
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n\r\n<!-- TIRAX KYV PACKET FILTER FILE -->\r\n\r\n"
                         "<!DOCTYPE PacketFilterFile [\r\n\r\n<!ELEMENT PacketFilterFile (Comment, PacketFilterSet*) > \r\n",
                         0),
              0u);
    EXPECT_NE(text.find("\r\n\tentry ( decimal | hexadecimal | text ) #REQUIRED>\r\n\t\r\n"), std::string::npos);
    EXPECT_NE(text.find("<!ELEMENT attributes ( filter_on?, rx?, tx?, fast_rx?, fast_tx?, offset_on?, \r\n"
                        "sendto_on?, continue_on?, maxlen_on? ) >\r\n"),
              std::string::npos);
    const std::string end = "<!ELEMENT value (#PCDATA) >\r\n]>\r\n<PacketFilterFile>\n</PacketFilterFile>";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    size_t lines = 0;
    // Moves on by 2 to step over the pair just found. The 57 matches are the declaration lines;
    // the bare LF in the root element does not count.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 57u);
}

TEST(NewFilterFile, TakesTheFirstFreeNameAndLoads)
{
    TTempFolder folder;
    // Numbers 1 and 3 are taken, so the first call must fill the gap at 2 and the second must pass
    // over 2 and 3 to reach 4.
    folder.WriteFile("NewFilterFile1.xml", "keep");
    folder.WriteFile("NewFilterFile3.xml", "keep");
    const std::string path = CreateNewFilterFile(folder.Path() + "/");
    EXPECT_EQ(path, folder.File("NewFilterFile2.xml"));
    EXPECT_EQ(folder.ReadFile("NewFilterFile2.xml"), NewFilterFileTemplate());
    EXPECT_EQ(folder.ReadFile("NewFilterFile1.xml"), "keep");
    EXPECT_EQ(CreateNewFilterFile(folder.Path() + "/"), folder.File("NewFilterFile4.xml"));
    TKYVFilterFile file;
    // The loader must accept the template: an empty root gives no sets and leaves the file
    // unmodified.
    ASSERT_TRUE(file.LoadFromFile(path));
    EXPECT_EQ(file.GetSetCount(), 0);
    EXPECT_FALSE(file.IsModified());
}

// A missing folder is not a taken name, so the search stops at number 1, and the message carries
// the system's text for the error.
TEST(NewFilterFile, FailureNamesTheFileAndTheReason)
{
    TTempFolder folder;
    const std::string missing = folder.File("missing") + "/";
    try {
        CreateNewFilterFile(missing);
        FAIL() << "a file was created in a missing folder";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message, "Cannot create the file " + missing + "NewFilterFile1.xml: No such file or directory");
    }
}

} // namespace
