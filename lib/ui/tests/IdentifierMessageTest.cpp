// The identifier table's missing-file message under hooks that show it on the main thread.
#include "KYVIdentifiers.h"
#include "TestFolders.h"
#include "support/MainThreadHooks.h"
#include "support/UiTestSupport.h"

#include <future>

namespace {

class IdentifierMessageTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        TKYVIdentifiers::ResetForTesting();
        TKYVIdentifiers::SetFilePathForTesting(folder.File("missing.ID"));
    }
    void TearDown() override
    {
        TKYVIdentifiers::SetFilePathForTesting("");
        TKYVIdentifiers::ResetForTesting();
        UiTest::TearDown();
    }

    TTempFolder folder;
};

// The worker's first lookup finds no file and waits for the main thread to show the message; a
// lookup on the main thread meanwhile must not wait for the worker's load lock.
TEST_F(IdentifierMessageTest, MainThreadLookupWhileAWorkerShowsTheMissingFileMessage)
{
    auto hooks = std::make_shared<MainThreadHooks>();
    ScopedUserInteraction scoped(hooks);
    auto worker = std::async(std::launch::async, [] { return TKYVIdentifiers::GetIdInfo(0x1190).id; });
    hooks->WaitForMessageCall();
    {
        DeadlockGuard guard("a lookup on the main thread");
        EXPECT_EQ(TKYVIdentifiers::GetIdName(0x1190), "");
    }
    EXPECT_EQ(WaitWithEventLoop(worker), 0xFFFF);
    EXPECT_EQ(TKYVIdentifiers::GetIdCount(), 0);

    const auto calls = hooks->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, ScriptedUserInteraction::CallKind::ShowMessage);
    EXPECT_EQ(calls[0].text, "The file VarovUZA.ID was not found in the program directory.\r\n"
                             "Please re-install the software.");
    EXPECT_EQ(calls[1].kind, ScriptedUserInteraction::CallKind::EndApplication);
}

} // namespace
