#pragma once
// One connection to the command port, served on its own thread: the login while a password is
// set, then the command loop, which lists the serial ports, opens one and runs kyv commands on
// it. The connection holds at most one use of a serial port at a time; everything here is
// touched by its own thread only.
#include "CommPortMuxer.h"
#include "TcpClientConnection.h"
#include "TcpConnection.h"
#include "TextCommandParser.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class TServerCore;

// The peer's address and port as log lines show them ("127.0.0.1:40312").
std::string PeerText(const TTcpConnection& connection);

class TCommandConnection {
public:
    // Command lines longer than this (line end not counted) are refused whole.
    static constexpr size_t MaxLineLength = 4096;

    TCommandConnection(TServerCore& server, TTcpConnection& connection);
    // Releases a port use still held, without a word to the log: see StopUsingPort.
    ~TCommandConnection();
    TCommandConnection(const TCommandConnection&) = delete;
    TCommandConnection& operator=(const TCommandConnection&) = delete;

    // True at once while no password is set. Else asks "password: " and reads one line: true
    // when it holds the password; for any other line answers "error Wrong password", logs the
    // refusal (never the line) and gives false: the connection must then be closed. A client
    // that gives no line within the server's login time is logged and gets false as well.
    bool LogIn();
    // Serves commands until "exit" or "quit". Failures of the connection pass to the caller.
    void RunCommandLoop();
    // At the end of the connection, however it ended: a port still in use is logged as no
    // longer used by this connection, released and its row of the port list refreshed.
    void StopUsingPort();

    // One command line with its line end; "" when there is no connection. The client's
    // backspace is echoed as blank and backspace and removes the last character; the arrow
    // keys' "[A" and "[B" are dropped.
    std::string ReadCommandLine();
    // The "open" command; true when the port is open for this connection. An earlier port use
    // is released first. quiet leaves out the "opened" line.
    bool OpenPortCommand(const std::vector<TCommandWord>& words, bool quiet);

private:
    void RunCommand(const std::string& line, const std::vector<TCommandWord>& words);
    void HelpCommand(const std::vector<TCommandWord>& words);
    void PortListCommand();
    void PortStatusCommand(const std::vector<TCommandWord>& words);
    void KyvCommand(const std::vector<TCommandWord>& words);
    void DumpCommand();
    void CloseCommand();
    // Releases the port use, logs it as closed and has its row refreshed; with reply, tells the
    // client "closed" and what was closed.
    void ClosePortUse(bool reply);
    // Without a port use: answers "error4: Port not open" and gives false.
    bool HasPortUse();
    // Reads up to LF without any editing, for the password; the line end is not kept. nullopt
    // when no whole line came by the deadline.
    std::optional<std::string> ReadRawLine(std::chrono::steady_clock::time_point deadline);
    char ReadByte();
    // Appends while the line is not longer than MaxLineLength, else marks it too long.
    void AppendToLine(std::string& line, char byte);
    // The line with LF appended; marks it too long when it is so without its line end.
    std::string EndLine(const std::string& line);
    void RefreshPortRow(const std::string& openedText);
    void WriteLine(const std::string& text);

    TServerCore& FServer;
    TTcpConnection& FConnection;
    TTcpClientConnection FClient;
    const std::string FPeer;
    // The first word of the last line that held one, in lower case.
    std::string FCommandWord;
    bool FLineTooLong = false;
    // Points at FClient, so it goes first.
    std::unique_ptr<TCommPortMuxer> FPortUse;
};
