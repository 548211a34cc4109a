/*
 * Puts messages and questions to the user over standard error and reads the answers as lines from
 * standard input. The question methods share one pattern: take consoleLock, write the prompt, read
 * a line if there is a terminal, and otherwise write out the refusing answer and return it. The
 * lock is held while waiting for the answer, so a message from another thread appears after the
 * question is settled.
 */
#include "ConsoleUserInteraction.h"

#include "SysUtils.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace {

// Keeps a question and its answer together when several threads ask at once.
std::mutex consoleLock;

const char* KindText(UserInteraction::MessageKind kind)
{
    switch (kind) {
    case UserInteraction::MessageKind::Error: return "Error";
    case UserInteraction::MessageKind::Warning: return "Warning";
    case UserInteraction::MessageKind::Confirmation: return "Confirmation";
    case UserInteraction::MessageKind::Information: break;
    }
    return "Information";
}

void Write(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

bool CanAsk() { return isatty(STDIN_FILENO) == 1; }

bool ReadAnswer(std::string& line)
{
    return static_cast<bool>(std::getline(std::cin, line));
}

} // namespace

void ConsoleUserInteraction::ShowMessage(MessageKind kind, const std::string& text)
{
    std::lock_guard<std::mutex> guard(consoleLock);
    Write(std::string(KindText(kind)) + ": " + text + "\n");
}

bool ConsoleUserInteraction::AskYesNo(MessageKind kind, const std::string& text)
{
    std::lock_guard<std::mutex> guard(consoleLock);
    Write(std::string(KindText(kind)) + ": " + text + " [y/N] ");
    std::string answer;
    // CanAsk comes first so that input from a pipe or file is not consumed. The written "No"
    // finishes the prompt line and shows in a log which answer was taken.
    if (!CanAsk() || !ReadAnswer(answer)) {
        Write("No\n");
        return false;
    }
    const std::string word = Trim(answer);
    return SameText(word, "y") || SameText(word, "yes");
}

bool ConsoleUserInteraction::InputText(const std::string& caption, const std::string& prompt, std::string& value)
{
    std::lock_guard<std::mutex> guard(consoleLock);
    Write(caption + ": " + prompt + " [" + value + "] ");
    std::string answer;
    // On cancelling, value keeps what the caller put in.
    if (!CanAsk() || !ReadAnswer(answer)) {
        Write("(cancelled)\n");
        return false;
    }
    if (!answer.empty() && answer.back() == '\r')
        answer.pop_back();
    // Unlike the other answers this one is not trimmed, so blanks typed by the user become part of
    // the value.
    if (!answer.empty())
        value = answer;
    return true;
}

int ConsoleUserInteraction::AskCustomButton(const std::string& caption, const std::string& text,
                                            const std::string& customCaption)
{
    // The '&' marks a shortcut letter in a button caption and would be awkward to type: "&Retry"
    // is shown and compared as "Retry".
    std::string custom;
    for (char c : customCaption)
        if (c != '&')
            custom += c;
    std::lock_guard<std::mutex> guard(consoleLock);
    Write(caption + ": " + text + " [OK/" + custom + "/Cancel] ");
    std::string answer;
    if (!CanAsk() || !ReadAnswer(answer)) {
        Write("Cancel\n");
        return mrCancel;
    }
    const std::string word = Trim(answer);
    // Tested before the custom caption, so a custom button that is itself called "OK" gives mrOk.
    if (SameText(word, "ok"))
        return mrOk;
    // Without the check for an empty caption, just pressing Enter would match it and count as
    // mrYes.
    if (!custom.empty() && SameText(word, custom))
        return mrYes;
    return mrCancel;
}

int ConsoleUserInteraction::AskYesNoCancel(MessageKind kind, const std::string& text)
{
    std::lock_guard<std::mutex> guard(consoleLock);
    Write(std::string(KindText(kind)) + ": " + text + " [yes/no/Cancel] ");
    std::string answer;
    if (!CanAsk() || !ReadAnswer(answer)) {
        Write("Cancel\n");
        return mrCancel;
    }
    const std::string word = Trim(answer);
    if (SameText(word, "y") || SameText(word, "yes"))
        return mrYes;
    if (SameText(word, "n") || SameText(word, "no"))
        return mrNo;
    return mrCancel;
}

bool ConsoleUserInteraction::AskOkCancel(MessageKind kind, const std::string& text)
{
    std::lock_guard<std::mutex> guard(consoleLock);
    Write(std::string(KindText(kind)) + ": " + text + " [ok/Cancel] ");
    std::string answer;
    if (!CanAsk() || !ReadAnswer(answer)) {
        Write("Cancel\n");
        return false;
    }
    return SameText(Trim(answer), "ok");
}

void ConsoleUserInteraction::EndApplication()
{
    // _Exit does not flush the C and C++ streams, so this must happen before it. consoleLock is
    // not taken, because a thread waiting for an answer holds it until a line arrives.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(1);
}
