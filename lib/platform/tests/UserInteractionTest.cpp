/*
 * Checks the exchangeable hooks through which the program talks to its user: a console version, a
 * scripted one that answers from queues and records its calls, and small subclasses defined here.
 * Callers reach the installed hooks through GetUserInteraction. ScopedUserInteraction installs
 * others for one scope, while SetUserInteraction swaps them by hand and returns the previous ones.
 * The installed hooks are shared between threads and tests, so a test that replaces them must put
 * the old ones back. A question nobody can answer counts as No or Cancel and leaves the caller's
 * value alone.
 */
#include "ConsoleUserInteraction.h"
#include "ScriptedUserInteraction.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <unistd.h>

namespace {

using Kind = UserInteraction::MessageKind;
using Call = ScriptedUserInteraction::CallKind;

// Standard input from /dev/null for the scope: no terminal, so nobody can answer.
class NoTerminalInput {
public:
    // The duplicate keeps the original input open, since dup2 in the body closes descriptor 0
    // before reusing it.
    NoTerminalInput() : saved_(dup(STDIN_FILENO))
    {
        const int null = open("/dev/null", O_RDONLY);
        // From here on descriptor 0 refers to /dev/null, where a read meets the end of file at
        // once. The descriptor from open is then no longer needed.
        dup2(null, STDIN_FILENO);
        close(null);
    }
    ~NoTerminalInput()
    {
        // The original input must be put back before its saved copy is closed; in the other order
        // it would be lost.
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

TEST(UserInteraction, ConsoleWritesMessagesAndAnswersNoWithoutATerminal)
{
    NoTerminalInput input;
    // The console version writes its messages and questions to stderr, so the capture must begin
    // before the first call. All answers are collected first and checked after the capture has
    // ended.
    testing::internal::CaptureStderr();
    GetUserInteraction().ShowMessage(Kind::Error, "Disk full");
    const bool yes = GetUserInteraction().AskYesNo(Kind::Confirmation, "Continue?");
    std::string value = "old";
    const bool confirmed = GetUserInteraction().InputText("Address", "Input", value);
    // The & marks a shortcut letter for a graphical button. The console drops it, so the choice is
    // expected as "Save As" in the output.
    const int button = GetUserInteraction().AskCustomButton("Save", "Save changes?", "Save &As");
    const int saveFirst = GetUserInteraction().AskYesNoCancel(Kind::Confirmation, "Save first?");
    const bool overwrite = GetUserInteraction().AskOkCancel(Kind::Confirmation, "Overwrite?");
    std::string password;
    const bool typed = GetUserInteraction().InputPassword("Password", "Input", password);
    TFileChoice choice;
    const bool chosen = GetUserInteraction().ChooseFile(choice);
    const std::string output = testing::internal::GetCapturedStderr();

    EXPECT_EQ(saveFirst, mrCancel);
    EXPECT_FALSE(overwrite);
    EXPECT_FALSE(typed);
    EXPECT_FALSE(chosen);
    // The choice with the capital letter is the default, and the console prints the answer it
    // assumed after the brackets.
    EXPECT_NE(output.find("Confirmation: Save first? [yes/no/Cancel] Cancel"), std::string::npos) << output;
    EXPECT_NE(output.find("Confirmation: Overwrite? [ok/Cancel] Cancel"), std::string::npos) << output;

    EXPECT_FALSE(yes);
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(value, "old");
    EXPECT_NE(output.find("Error: Disk full\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Continue?"), std::string::npos) << output;
    EXPECT_EQ(button, mrCancel);
    EXPECT_NE(output.find("Save: Save changes? [OK/Save As/Cancel] Cancel"), std::string::npos) << output;
}

TEST(UserInteraction, ConsoleEndApplicationFlushesAndExitsWithOne)
{
    const TTempFolder folder;
    const std::string path = folder.File("end");
    // EXPECT_EXIT runs the block in a child process, so the exit does not end the test run. The
    // text is still in the stdio buffer when EndApplication is called; it reaches the file only if
    // the process ends in a way that flushes open streams, as exit does and _exit does not.
    EXPECT_EXIT(
        {
            FILE* file = std::fopen(path.c_str(), "w");
            std::fputs("unflushed", file);
            ConsoleUserInteraction().EndApplication();
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(folder.ReadFile("end"), "unflushed");
}

TEST(UserInteraction, ScriptedHooksRecordCallsAndAnswerFromTheirQueues)
{
    auto scripted = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction installed(scripted);
    scripted->QueueYesNo(true);
    scripted->QueueInput("42");
    // An empty optional is a queued cancel. The caller must see the same result as from an empty
    // queue, which the third input question meets.
    scripted->QueueInput(std::nullopt);

    UserInteraction& hooks = GetUserInteraction();
    hooks.ShowMessage(Kind::Warning, "careful");
    EXPECT_TRUE(hooks.AskYesNo(Kind::Confirmation, "first?"));
    EXPECT_FALSE(hooks.AskYesNo(Kind::Confirmation, "second?")); // queue empty: No
    std::string value = "7";
    EXPECT_TRUE(hooks.InputText("Address", "Input", value));
    EXPECT_EQ(value, "42");
    EXPECT_FALSE(hooks.InputText("Address", "Input", value)); // queued cancel
    EXPECT_FALSE(hooks.InputText("Address", "Input", value)); // queue empty: cancel
    EXPECT_EQ(value, "42");
    // The scripted version records the request and returns, so a test can go on after it.
    hooks.EndApplication();
    hooks.EndApplication();

    const auto calls = scripted->Calls();
    // Questions that met an empty queue are recorded too: index 0 is the message, 1 and 2 the
    // yes/no questions, 3 to 5 the inputs, 6 and 7 the two ends.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].kind, Call::ShowMessage);
    EXPECT_EQ(calls[0].messageKind, Kind::Warning);
    EXPECT_EQ(calls[0].text, "careful");
    EXPECT_EQ(calls[2].text, "second?");
    EXPECT_EQ(calls[3].kind, Call::InputText);
    EXPECT_EQ(calls[3].caption, "Address");
    EXPECT_EQ(calls[3].text, "Input");
    EXPECT_EQ(calls[7].kind, Call::EndApplication);
    EXPECT_EQ(scripted->EndApplicationCount(), 2);
}

TEST(UserInteraction, ScriptedCustomButtonAnswersReachTheCallerInOrder)
{
    auto scripted = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction installed(scripted);
    // Two different results are queued so that a wrong order would show.
    scripted->QueueCustomButton(mrYes);
    scripted->QueueCustomButton(mrOk);

    UserInteraction& hooks = GetUserInteraction();
    EXPECT_EQ(hooks.AskCustomButton("Save", "first", "Save &As"), mrYes);
    EXPECT_EQ(hooks.AskCustomButton("Save", "second", "Save &As"), mrOk);
    EXPECT_EQ(hooks.AskCustomButton("Save", "third", "Save &As"), mrCancel); // queue empty

    const auto calls = scripted->Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, Call::AskCustomButton);
    EXPECT_EQ(calls[0].caption, "Save");
    EXPECT_EQ(calls[0].text, "first");
    // The record keeps the caption as the caller passed it, with the & that the console leaves
    // out.
    EXPECT_EQ(calls[0].customCaption, "Save &As");
}

// Hooks that only implement the four old questions answer every later one as cancelled.
TEST(UserInteraction, HooksWithoutTheCustomButtonQuestionAnswerCancel)
{
    // The old questions answer true on purpose: if AskOkCancel were passed on to AskYesNo, or
    // InputPassword to InputText, the checks below would see true instead of a cancel.
    class OldHooks : public UserInteraction {
    public:
        void ShowMessage(MessageKind, const std::string&) override {}
        bool AskYesNo(MessageKind, const std::string&) override { return true; }
        bool InputText(const std::string&, const std::string&, std::string&) override { return true; }
        void EndApplication() override {}
    };
    ScopedUserInteraction installed(std::make_shared<OldHooks>());
    EXPECT_EQ(GetUserInteraction().AskCustomButton("c", "t", "b"), mrCancel);
    EXPECT_EQ(GetUserInteraction().AskYesNoCancel(Kind::Confirmation, "t"), mrCancel);
    EXPECT_FALSE(GetUserInteraction().AskOkCancel(Kind::Confirmation, "t"));
    std::string value = "kept";
    EXPECT_FALSE(GetUserInteraction().InputPassword("c", "p", value));
    EXPECT_EQ(value, "kept");
    TFileChoice choice;
    EXPECT_FALSE(GetUserInteraction().ChooseFile(choice));
}

TEST(UserInteraction, ScopeRestoresThePreviousHooks)
{
    auto outer = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction outerScope(outer);
    {
        auto inner = std::make_shared<ScriptedUserInteraction>();
        // When this scope ends, it must bring back the outer hooks, not the ones that were
        // installed at the start of the test.
        ScopedUserInteraction innerScope(inner);
        GetUserInteraction().ShowMessage(Kind::Information, "to inner");
        EXPECT_EQ(inner->Texts(), std::vector<std::string>{"to inner"});
    }
    GetUserInteraction().ShowMessage(Kind::Information, "to outer");
    EXPECT_EQ(outer->Texts(), std::vector<std::string>{"to outer"});
}

// Hooks whose question waits until the test lets it answer.
class BlockingHooks : public ScriptedUserInteraction {
public:
    // Runs on the asking thread. It reports through asking_ that the call has begun, then sleeps
    // until Release. The wait gives up the mutex meanwhile, so the test thread can take it.
    bool AskYesNo(MessageKind, const std::string&) override
    {
        std::unique_lock<std::mutex> guard(mutex_);
        asking_ = true;
        changed_.notify_all();
        changed_.wait(guard, [this] { return released_; });
        return true;
    }
    // Returns once the question is in progress, even if AskYesNo sent its notification before this
    // wait began, because the flag is checked first.
    void WaitUntilAsking()
    {
        std::unique_lock<std::mutex> guard(mutex_);
        changed_.wait(guard, [this] { return asking_; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        released_ = true;
        // Notified while the mutex is still held: after unlocking, the asking thread could finish
        // and the object with its condition variable could already be gone.
        changed_.notify_all();
    }

private:
    // Guards both flags below. One condition variable serves both, hence notify_all and a
    // condition in each wait.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asking_ = false;
    bool released_ = false;
};

TEST(UserInteraction, ReplacedHooksLiveUntilTheirCallEnds)
{
    auto blocking = std::make_shared<BlockingHooks>();
    // A weak pointer, so that watching the object does not keep it alive.
    std::weak_ptr<BlockingHooks> watch = blocking;
    auto previous = SetUserInteraction(blocking);
    auto answer = std::async(std::launch::async, [] { return GetUserInteraction().AskYesNo(Kind::Confirmation, "?"); });
    // Without this wait the hooks could be swapped before the other thread has fetched them, and
    // its question would go to the previous ones.
    blocking->WaitUntilAsking();

    SetUserInteraction(previous);
    // With the old hooks back and the test's own pointer reset, the running call alone keeps the
    // object alive. The raw pointer is therefore good up to Release and must not be used after it.
    BlockingHooks* raw = blocking.get();
    blocking.reset();
    EXPECT_FALSE(watch.expired());
    raw->Release();
    EXPECT_TRUE(answer.get());
    // The result is in, so the call has ended, and the last share in the replaced hooks must have
    // gone with it.
    EXPECT_TRUE(watch.expired());
}

} // namespace
