#pragma once
// Hooks for tests: every call is recorded in order, questions take their answers from queues,
// nothing ever blocks, and EndApplication is only counted. Safe to call from any thread.
#include "UserInteraction.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ScriptedUserInteraction : public UserInteraction {
public:
    enum class CallKind {
        ShowMessage,
        AskYesNo,
        InputText,
        AskCustomButton,
        EndApplication,
        AskYesNoCancel,
        AskOkCancel,
        InputPassword,
        ChooseFile
    };
    struct Call {
        CallKind kind;
        MessageKind messageKind; // Information for InputText and EndApplication
        std::string text;        // message, question or prompt
        std::string caption;     // InputText and AskCustomButton
        std::string customCaption; // AskCustomButton only
        TFileChoice fileChoice = {}; // ChooseFile only: the request as it came
    };

    void ShowMessage(MessageKind kind, const std::string& text) override;
    // The next queued answer; No when the queue is empty.
    bool AskYesNo(MessageKind kind, const std::string& text) override;
    // The next queued answer: a text confirms and replaces the value, nullopt cancels. Cancels
    // when the queue is empty.
    bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override;
    // The next queued answer; mrCancel when the queue is empty.
    int AskCustomButton(const std::string& caption, const std::string& text, const std::string& customCaption) override;
    // The next queued answer; mrCancel when the queue is empty.
    int AskYesNoCancel(MessageKind kind, const std::string& text) override;
    // The next queued answer; Cancel when the queue is empty.
    bool AskOkCancel(MessageKind kind, const std::string& text) override;
    // Takes its answer from the same queue as InputText.
    bool InputPassword(const std::string& caption, const std::string& prompt, std::string& value) override;
    // The next queued path, nullopt cancels; cancels when the queue is empty.
    bool ChooseFile(TFileChoice& choice) override;
    void EndApplication() override;

    void QueueYesNoCancel(int modalResult);
    void QueueOkCancel(bool ok);
    void QueueFile(std::optional<std::string> path);
    void QueueYesNo(bool answer);
    void QueueCustomButton(int modalResult);
    void QueueInput(std::optional<std::string> answer);

    std::vector<Call> Calls() const;
    // The texts of the recorded calls, for quick comparisons.
    std::vector<std::string> Texts() const;
    int EndApplicationCount() const;

private:
    void Record(Call call);
    bool TakeInput(std::string& value);

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::deque<bool> yesNoAnswers_;
    std::deque<std::optional<std::string>> inputAnswers_;
    std::deque<int> customButtonAnswers_;
    std::deque<int> yesNoCancelAnswers_;
    std::deque<bool> okCancelAnswers_;
    std::deque<std::optional<std::string>> fileAnswers_;
    int endApplicationCount_ = 0;
};

// Installs hooks for the scope of a test and puts the previous ones back at its end.
class ScopedUserInteraction {
public:
    explicit ScopedUserInteraction(std::shared_ptr<UserInteraction> hooks);
    ~ScopedUserInteraction();
    ScopedUserInteraction(const ScopedUserInteraction&) = delete;
    ScopedUserInteraction& operator=(const ScopedUserInteraction&) = delete;

private:
    std::shared_ptr<UserInteraction> previous_;
};
