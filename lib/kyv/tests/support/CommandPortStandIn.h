#pragma once
// A scripted stand-in of the serial server's command port on a free local port: it greets each
// connection, writes the prompt "> " before every command, and answers each command line with
// the next queued reply; without one, "open" gets "opened COM1,9600,8N1" and anything else the
// server's error5 line. "exit" and "quit" get "Bye" and the connection is closed. In login mode
// it asks for a password after the greeting, as a server with a password set does: a wrong one
// gets "error Wrong password" and the connection is closed.
#include "TcpServer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CommandPortStandIn {
public:
    static const char DefaultGreeting[];

    struct Options {
        std::string greeting = DefaultGreeting;
        bool prompt = true;                         // false: a server that never shows its prompt
        std::string password;                       // not empty: login mode
        std::string passwordTrigger = "password: "; // written, without a line end, to ask for it
    };

    CommandPortStandIn();
    explicit CommandPortStandIn(Options options);
    ~CommandPortStandIn();

    uint16_t Port() const { return port_; }
    // Bytes written in answer to the next command line that has no reply yet (lines end in CR LF).
    void QueueReply(const std::string& bytes);

    // The command lines received, without their line end, in order.
    std::vector<std::string> Commands() const;
    // The password lines received in login mode, in order.
    std::vector<std::string> PasswordAttempts() const;
    int Connections() const;
    // Each waits up to timeoutMs; false when the count was not reached.
    bool WaitForConnections(int count, int timeoutMs) const;
    bool WaitForCommands(size_t count, int timeoutMs) const;
    bool WaitForPrompts(int count, int timeoutMs) const;
    bool WaitForClosedConnections(int count, int timeoutMs) const;

private:
    void Serve(TTcpConnection& connection);
    // False when the client did not give the password.
    bool LogIn(TTcpConnection& connection);
    void AnswerCommands(TTcpConnection& connection);
    std::string ReplyTo(const std::string& command);
    template <typename Condition> bool WaitFor(int timeoutMs, Condition condition) const;

    Options options_;
    TTcpServer server_;
    uint16_t port_ = 0;
    mutable std::mutex lock_; // everything below
    mutable std::condition_variable changed_;
    std::deque<std::string> replies_;
    std::vector<std::string> commands_;
    std::vector<std::string> passwordAttempts_;
    int connections_ = 0;
    int closed_ = 0;
    int prompts_ = 0;
};
