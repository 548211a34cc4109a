/*
 * Keeps the user interaction hooks of the process and hands out one permanent forwarder that
 * passes each call to whichever hooks are installed at that moment. The installed pointer is read
 * and swapped under one mutex, while the hook itself runs after that mutex is released. The base
 * class answers for the optional questions are here too, and all of them decline.
 */
#include "UserInteraction.h"

#include "ConsoleUserInteraction.h"

#include <mutex>

namespace {

std::mutex hooksLock;

std::shared_ptr<UserInteraction>& InstalledHooks()
{
    // Returns the slot itself, not a copy, so a caller must hold hooksLock for as long as it uses
    // the reference.
    static std::shared_ptr<UserInteraction> hooks = std::make_shared<ConsoleUserInteraction>();
    return hooks;
}

std::shared_ptr<UserInteraction> CurrentHooks()
{
    std::lock_guard<std::mutex> guard(hooksLock);
    return InstalledHooks();
}

// What GetUserInteraction hands out: each call goes to the hooks installed at that moment and
// keeps them alive until it returns, so replacing the hooks never pulls them from under a caller.
class CurrentHooksForwarder : public UserInteraction {
public:
    // The temporary shared_ptr lives to the end of the full expression, past the hook's return. No
    // lock is held meanwhile, so a hook may ask another question or replace the hooks without a
    // deadlock.
    void ShowMessage(MessageKind kind, const std::string& text) override { CurrentHooks()->ShowMessage(kind, text); }
    bool AskYesNo(MessageKind kind, const std::string& text) override { return CurrentHooks()->AskYesNo(kind, text); }
    bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override
    {
        return CurrentHooks()->InputText(caption, prompt, value);
    }
    int AskCustomButton(const std::string& caption, const std::string& text, const std::string& customCaption) override
    {
        return CurrentHooks()->AskCustomButton(caption, text, customCaption);
    }
    int AskYesNoCancel(MessageKind kind, const std::string& text) override
    {
        return CurrentHooks()->AskYesNoCancel(kind, text);
    }
    bool AskOkCancel(MessageKind kind, const std::string& text) override
    {
        return CurrentHooks()->AskOkCancel(kind, text);
    }
    bool InputPassword(const std::string& caption, const std::string& prompt, std::string& value) override
    {
        return CurrentHooks()->InputPassword(caption, prompt, value);
    }
    bool ChooseFile(TFileChoice& choice) override { return CurrentHooks()->ChooseFile(choice); }
    void EndApplication() override { CurrentHooks()->EndApplication(); }
};

} // namespace

int UserInteraction::AskCustomButton(const std::string&, const std::string&, const std::string&)
{
    return mrCancel;
}

int UserInteraction::AskYesNoCancel(MessageKind, const std::string&)
{
    return mrCancel;
}

bool UserInteraction::AskOkCancel(MessageKind, const std::string&)
{
    return false;
}

bool UserInteraction::InputPassword(const std::string&, const std::string&, std::string&)
{
    return false;
}

bool UserInteraction::ChooseFile(TFileChoice&)
{
    return false;
}

UserInteraction& GetUserInteraction()
{
    // Holds no hooks of its own, so a reference to it stays usable across later calls of
    // SetUserInteraction.
    static CurrentHooksForwarder forwarder;
    return forwarder;
}

std::shared_ptr<UserInteraction> SetUserInteraction(std::shared_ptr<UserInteraction> hooks)
{
    if (!hooks)
        hooks = std::make_shared<ConsoleUserInteraction>();
    std::lock_guard<std::mutex> guard(hooksLock);
    // After the swap hooks holds the previous ones. They leave with the return value, so dropping
    // that value destroys them only after the lock is released.
    std::swap(InstalledHooks(), hooks);
    return hooks;
}
