/*
 * Plays the server's side of a command session and lets a test script it and watch it. For each
 * connection the connect handler counts it and writes the greeting, then Serve runs the optional
 * login and the command loop. Handlers and test calls share the reply queue, the records and the
 * counters under lock_. Each change to a record or counter signals changed_, on which the WaitFor
 * calls sleep.
 */
#include "CommandPortStandIn.h"

#include <chrono>
#include <stdexcept>

const char CommandPortStandIn::DefaultGreeting[] =
    "Server ready. Type \"help\" or \"?\" for help. \r\n"
    "TELNET control codes must be disabled. (Set terminal type to 'raw')\r\n";

CommandPortStandIn::CommandPortStandIn() : CommandPortStandIn(Options()) {}

CommandPortStandIn::CommandPortStandIn(Options options) : options_(std::move(options))
{
    server_.SetOnConnect([this](TTcpConnection& connection) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            ++connections_;
            changed_.notify_all();
        }
        try {
            connection.Write(options_.greeting);
        } catch (const ETcpError&) {
            // A client that left at once; the serve step notes the end.
        }
    });
    server_.SetOnExecute([this](TTcpConnection& connection) { Serve(connection); });
    // Both handlers are set before the start, so the first client already finds them. Port 0 lets
    // the system pick a free port, which is then read back from BoundPorts.
    if (!server_.Start({0}).empty() || server_.BoundPorts().empty())
        throw std::runtime_error("the command port stand-in cannot listen");
    port_ = server_.BoundPorts().front();
}

CommandPortStandIn::~CommandPortStandIn()
{
    // The members declared after server_ are destroyed before it, and the handlers use them, so
    // the server is stopped while they still exist.
    server_.Stop();
}

void CommandPortStandIn::QueueReply(const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(lock_);
    // No signal is needed here, since none of the waits looks at replies_.
    replies_.push_back(bytes);
}

std::string CommandPortStandIn::ReplyTo(const std::string& command)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Recorded before the answer is written, so WaitForCommands can return while the reply is
    // still on its way.
    commands_.push_back(command);
    changed_.notify_all();
    if (!replies_.empty()) {
        std::string reply = replies_.front();
        replies_.pop_front();
        return reply;
    }
    // The space counts: "open com1" is accepted, a bare "open" gets the error5 line.
    if (command.compare(0, 5, "open ") == 0)
        return "opened COM1,9600,8N1\r\n";
    return "error5: Unrecognized command or not enough parameters (" + command + ")\r\n";
}

bool CommandPortStandIn::LogIn(TTcpConnection& connection)
{
    if (options_.password.empty())
        return true;
    connection.Write(options_.passwordTrigger);
    const std::optional<std::string> line = connection.ReadLn(-1);
    if (!line)
        return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        passwordAttempts_.push_back(*line);
        changed_.notify_all();
    }
    if (*line == options_.password)
        return true;
    connection.Write("error Wrong password\r\n");
    return false;
}

void CommandPortStandIn::AnswerCommands(TTcpConnection& connection)
{
    for (;;) {
        if (options_.prompt) {
            connection.Write("> ");
            // The guard ends with this block, so lock_ is not held while ReadLn waits for the
            // client.
            std::lock_guard<std::mutex> guard(lock_);
            ++prompts_;
            changed_.notify_all();
        }
        const std::optional<std::string> line = connection.ReadLn(-1);
        if (!line)
            return;
        // These two never reach ReplyTo, so they use up no queued reply and don't appear in
        // Commands().
        if (*line == "exit" || *line == "quit") {
            connection.Write("Bye\r\n");
            return;
        }
        connection.Write(ReplyTo(*line));
    }
}

void CommandPortStandIn::Serve(TTcpConnection& connection)
{
    try {
        if (LogIn(connection))
            AnswerCommands(connection);
    } catch (const ETcpError&) {
        // The client has gone.
    }
    // Reached after a refused password, an exit or a lost client alike, so each of these endings
    // counts once.
    std::lock_guard<std::mutex> guard(lock_);
    ++closed_;
    changed_.notify_all();
}

std::vector<std::string> CommandPortStandIn::Commands() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return commands_;
}

std::vector<std::string> CommandPortStandIn::PasswordAttempts() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return passwordAttempts_;
}

int CommandPortStandIn::Connections() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return connections_;
}

template <typename Condition> bool CommandPortStandIn::WaitFor(int timeoutMs, Condition condition) const
{
    std::unique_lock<std::mutex> guard(lock_);
    // The condition is checked under lock_ before any sleep, so a total already reached returns at
    // once. Counts run from construction: a second connection is awaited with 2, not 1.
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), condition);
}

bool CommandPortStandIn::WaitForConnections(int count, int timeoutMs) const
{
    return WaitFor(timeoutMs, [&] { return connections_ >= count; });
}

bool CommandPortStandIn::WaitForCommands(size_t count, int timeoutMs) const
{
    return WaitFor(timeoutMs, [&] { return commands_.size() >= count; });
}

bool CommandPortStandIn::WaitForPrompts(int count, int timeoutMs) const
{
    return WaitFor(timeoutMs, [&] { return prompts_ >= count; });
}

bool CommandPortStandIn::WaitForClosedConnections(int count, int timeoutMs) const
{
    return WaitFor(timeoutMs, [&] { return closed_ >= count; });
}
