/*
 * Stands in for a user: each request is recorded and then answered from a queue filled beforehand.
 * Answers are taken first in, first out, with separate queues per kind of question, and an
 * exhausted queue gives a refusal or cancel instead of waiting. One mutex covers the record, the
 * queues and the counter, so requests may come from several threads while a test queues or reads.
 * The scoped helper installs such an object and puts the previous one back when it ends.
 */
#include "ScriptedUserInteraction.h"

namespace {

// The first queued answer, taken from the queue; the fallback when none is queued.
template <class T>
T TakeFront(std::deque<T>& answers, T fallback)
{
    // An unexpected question therefore never blocks; it still shows up in the recorded calls.
    if (answers.empty())
        return fallback;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

// Takes no lock itself: the caller must already hold mutex_, which keeps recording a call and
// taking its answer one step. Locking here again would deadlock.
void ScriptedUserInteraction::Record(Call call)
{
    calls_.push_back(std::move(call));
}

void ScriptedUserInteraction::ShowMessage(MessageKind kind, const std::string& text)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Record({CallKind::ShowMessage, kind, text, "", ""});
}

bool ScriptedUserInteraction::AskYesNo(MessageKind kind, const std::string& text)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Record({CallKind::AskYesNo, kind, text, "", ""});
    return TakeFront(yesNoAnswers_, false);
}

bool ScriptedUserInteraction::InputText(const std::string& caption, const std::string& prompt, std::string& value)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // The prompt is stored as the call's text, so Texts lists it and not the caption.
    Record({CallKind::InputText, MessageKind::Information, prompt, caption, ""});
    return TakeInput(value);
}

// Shared by InputText and InputPassword, which draw on one queue: answers must be queued in the
// order of the calls, whichever of the two makes them. The caller must hold mutex_.
bool ScriptedUserInteraction::TakeInput(std::string& value)
{
    // A queued nullopt and an empty queue both end as a cancel that leaves value untouched; a
    // queued empty string is a real answer and overwrites it.
    const std::optional<std::string> answer = TakeFront(inputAnswers_, std::optional<std::string>());
    if (!answer)
        return false;
    value = *answer;
    return true;
}

int ScriptedUserInteraction::AskCustomButton(const std::string& caption, const std::string& text,
                                             const std::string& customCaption)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Record({CallKind::AskCustomButton, MessageKind::Confirmation, text, caption, customCaption});
    // The queued number is returned as it is, without a check that it is a known modal result.
    return TakeFront(customButtonAnswers_, static_cast<int>(mrCancel));
}

int ScriptedUserInteraction::AskYesNoCancel(MessageKind kind, const std::string& text)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Record({CallKind::AskYesNoCancel, kind, text, "", ""});
    return TakeFront(yesNoCancelAnswers_, static_cast<int>(mrCancel));
}

bool ScriptedUserInteraction::AskOkCancel(MessageKind kind, const std::string& text)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Record({CallKind::AskOkCancel, kind, text, "", ""});
    return TakeFront(okCancelAnswers_, false);
}

bool ScriptedUserInteraction::InputPassword(const std::string& caption, const std::string& prompt, std::string& value)
{
    std::lock_guard<std::mutex> guard(mutex_);
    Record({CallKind::InputPassword, MessageKind::Information, prompt, caption, ""});
    return TakeInput(value);
}

bool ScriptedUserInteraction::ChooseFile(TFileChoice& choice)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Recorded before the answer overwrites fileName, so the text shows the name the caller
    // proposed.
    Record({CallKind::ChooseFile, MessageKind::Information, choice.fileName, choice.caption, "", choice});
    const std::optional<std::string> answer = TakeFront(fileAnswers_, std::optional<std::string>());
    if (!answer)
        return false;
    choice.fileName = *answer;
    return true;
}

void ScriptedUserInteraction::QueueYesNoCancel(int modalResult)
{
    std::lock_guard<std::mutex> guard(mutex_);
    yesNoCancelAnswers_.push_back(modalResult);
}

void ScriptedUserInteraction::QueueOkCancel(bool ok)
{
    std::lock_guard<std::mutex> guard(mutex_);
    okCancelAnswers_.push_back(ok);
}

void ScriptedUserInteraction::QueueFile(std::optional<std::string> path)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // A nullopt takes its turn in the queue like a path, so a cancel can be scripted between two
    // chosen files.
    fileAnswers_.push_back(std::move(path));
}

void ScriptedUserInteraction::EndApplication()
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Adds an empty entry to Texts, which keeps its positions in step with Calls.
    Record({CallKind::EndApplication, MessageKind::Information, "", "", ""});
    ++endApplicationCount_;
}

void ScriptedUserInteraction::QueueYesNo(bool answer)
{
    std::lock_guard<std::mutex> guard(mutex_);
    yesNoAnswers_.push_back(answer);
}

void ScriptedUserInteraction::QueueCustomButton(int modalResult)
{
    std::lock_guard<std::mutex> guard(mutex_);
    customButtonAnswers_.push_back(modalResult);
}

void ScriptedUserInteraction::QueueInput(std::optional<std::string> answer)
{
    std::lock_guard<std::mutex> guard(mutex_);
    inputAnswers_.push_back(std::move(answer));
}

std::vector<ScriptedUserInteraction::Call> ScriptedUserInteraction::Calls() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    // A copy made under the lock, so the test can go through it while other threads go on
    // recording.
    return calls_;
}

std::vector<std::string> ScriptedUserInteraction::Texts() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::string> texts;
    texts.reserve(calls_.size());
    for (const Call& call : calls_)
        texts.push_back(call.text);
    return texts;
}

int ScriptedUserInteraction::EndApplicationCount() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return endApplicationCount_;
}

ScopedUserInteraction::ScopedUserInteraction(std::shared_ptr<UserInteraction> hooks)
    : previous_(SetUserInteraction(std::move(hooks)))
{
}

ScopedUserInteraction::~ScopedUserInteraction()
{
    // Nested scopes must end in reverse order, or an outer object's restore would be undone by the
    // inner one.
    SetUserInteraction(std::move(previous_));
}
