/*
 * Serves one text command client from the password prompt to the end of its connection. The login
 * gives its verdict to the caller, and the command loop itself checks no password. The loop reads
 * a line, splits it into words and passes them to a dispatcher, whose handlers answer through the
 * client connection. At most one port use is held between commands: opening replaces it, and
 * closing, a failed opening or a lost device drops it. The line readers also report through a flag
 * whether the line outgrew the limit, which must be looked at before the line is used.
 */
#include "CommandConnection.h"

#include "CommandHelp.h"
#include "KyvTools.h"
#include "ServerCore.h"
#include "StringList.h"
#include "SysUtils.h"

#include <chrono>
#include <optional>

namespace {

constexpr char kBackspace = '\b';

// The LF goes first because it hides the CR before it: "open\r\n" becomes "open". One of each at
// most is removed, so "a\r\r\n" keeps a CR.
std::string StripLineEnd(std::string line)
{
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The words joined by blanks, a word with a blank, a control character or a double quote in
// double quotes.
std::string WordsText(const std::vector<TCommandWord>& words)
{
    TStringList list;
    list.Delimiter = ' ';
    for (const TCommandWord& word : words)
        list.Add(word.Text);
    return list.DelimitedText();
}

std::string UnrecognisedLine(const std::string& line)
{
    return "error5: Unrecognized command or not enough parameters (" + line + ")";
}

// Expects the word in lower case, as the command loop stores it.
bool EndsConnection(const std::string& commandWord) { return commandWord == "exit" || commandWord == "quit"; }

// "COM7,9600,8E2" gives "COM7"; a text without a comma is returned whole.
std::string PortNameOf(const std::string& openedText) { return openedText.substr(0, openedText.find(',')); }

} // namespace

std::string PeerText(const TTcpConnection& connection)
{
    return connection.PeerAddress() + ":" + IntToStr(connection.PeerPort());
}

TCommandConnection::TCommandConnection(TServerCore& server, TTcpConnection& connection)
    : FServer(server), FConnection(connection), FClient(connection, server.GetTimeout()), FPeer(PeerText(connection))
{
}

TCommandConnection::~TCommandConnection() = default;

// Returns true without a prompt when no password is set. One deadline covers the whole line, so
// bytes that trickle in do not extend it.
bool TCommandConnection::LogIn()
{
    if (!FServer.IsPasswordSet())
        return true;
    FClient.Write("password: ");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FServer.LoginTimeoutMs);
    const std::optional<std::string> given = ReadRawLine(deadline);
    if (!given) {
        // The time is rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2 s.
        FServer.LogLine("Connection from " + FPeer + " closed: no password within " +
                        IntToStr((FServer.LoginTimeoutMs + 999) / 1000) + " s");
        return false;
    }
    // An overlong line is refused before the password check is even called.
    if (!FLineTooLong && FServer.CheckPassword(FConnection.PeerAddress(), *given))
        return true;
    // A refusal while the server stops is not told to the client as a wrong password.
    if (FServer.IsStopping()) {
        FServer.LogLine("Connection from " + FPeer + " closed: the server stops");
        return false;
    }
    WriteLine("error Wrong password");
    FServer.LogLine("Connection from " + FPeer + " closed: wrong password");
    return false;
}

void TCommandConnection::RunCommandLoop()
{
    while (!EndsConnection(FCommandWord)) {
        FClient.Write("> ");
        const std::string line = ReadCommandLine();
        // A blank line still carries its LF, so it does not count as empty here.
        if (line.empty())
            throw ETcpConnectionClosed("Connection closed");
        // A line cut at the limit is no command: none of it is carried out.
        if (FLineTooLong) {
            // An overlong line can hold one byte more than the limit, hence the cut after its line
            // end is gone.
            WriteLine(UnrecognisedLine(StripLineEnd(line).substr(0, MaxLineLength)));
            continue;
        }
        const std::vector<TCommandWord> words = SplitCommandWords(line);
        if (words.empty())
            continue;
        // Just the command word is lowered; the parameters keep their case.
        FCommandWord = LowerCase(words[0].Text);
        RunCommand(StripLineEnd(line), words);
    }
}

// Needs at least one word. A "kyv" without parameters falls through to the unrecognized reply,
// while "exit" and "quit" get no reply and end the loop by the stored word.
void TCommandConnection::RunCommand(const std::string& line, const std::vector<TCommandWord>& words)
{
    if (FCommandWord == "help" || FCommandWord == "?")
        HelpCommand(words);
    else if (FCommandWord == "portlist")
        PortListCommand();
    else if (FCommandWord == "portstatus")
        PortStatusCommand(words);
    else if (FCommandWord == "open")
        OpenPortCommand(words, false);
    else if (FCommandWord == "kyv" && words.size() >= 2)
        KyvCommand(words);
    else if (FCommandWord == "dump")
        DumpCommand();
    else if (FCommandWord == "close")
        CloseCommand();
    else if (!EndsConnection(FCommandWord))
        WriteLine(UnrecognisedLine(line));
}

void TCommandConnection::HelpCommand(const std::vector<TCommandWord>& words)
{
    if (words.size() == 1)
        FClient.Write("TIRAX Serial Server " + GetProgramVersionText() + "\r\n" + GetGeneralHelp());
    else
        FClient.Write(GetCommandHelp(words[1].Text));
}

void TCommandConnection::PortListCommand()
{
    std::string reply;
    // A failure becomes the reply, so that the command loop goes on.
    try {
        reply = "portlist " + FServer.GetSerialPortList();
    } catch (const std::exception& failure) {
        reply = "error1: Failed to get port list (" + std::string(failure.what()) + ")";
    }
    WriteLine(reply);
}

void TCommandConnection::PortStatusCommand(const std::vector<TCommandWord>& words)
{
    bool quick = false;
    for (const TCommandWord& word : words)
        quick = quick || SameText(word.Text, "-q");
    std::string reply;
    try {
        reply = FServer.GetPortStatusLines(quick);
    } catch (const std::exception& failure) {
        reply = "error2: Failed to get port status (" + std::string(failure.what()) + ")";
    }
    WriteLine(reply);
}

// Returns whether the port is open. Quiet leaves out the "opened" line, but errors are still
// written. A former port use is gone even when the new opening fails.
bool TCommandConnection::OpenPortCommand(const std::vector<TCommandWord>& words, bool quiet)
{
    if (words.size() < 2) {
        WriteLine("error7: Missing port in open command (" + WordsText(words) + ")");
        return false;
    }
    // One port use at a time: one left held here would keep its port's client count up for good.
    if (FPortUse)
        ClosePortUse(false);
    // The table's cells are taken one by one, so that a blank or comma in one stays in it.
    const std::string portName = UpperCase(words[1].Text);
    TStringList settings;
    settings.Add(portName);
    // Words given by the client win over the table: "open com7 19200" takes 19200 from the line
    // and the settings from the table.
    settings.Add(words.size() > 2 ? words[2].Text : FServer.GetPortSetting(portName, pcSpeed));
    settings.Add(words.size() > 3 ? words[3].Text : FServer.GetPortSetting(portName, pcSettings));
    // This fourth item appears in the log lines; the port use reads the first three.
    settings.Add(FServer.GetPortSetting(portName, pcIPPort));
    const std::string commaText = settings.CommaText();

    // The port use keeps a plain pointer to the client connection, so it must be gone before that
    // is.
    FPortUse = std::make_unique<TCommPortMuxer>(portName, &FClient, FServer.GetTimeout(), FServer.GetKeepOpenTime());
    FPortUse->ApplySettings(commaText);
    FServer.LogLine("Opening COM port " + commaText);
    const bool opened = FPortUse->OpenShared();
    // Read after the opening, which replaces the texts with the port's own values when it sets up
    // a closed port, and before a failure destroys the port use.
    const std::string openedText = FPortUse->GetOpenedText();
    if (!opened) {
        WriteLine("error6: Cannot open port (" + WordsText(words) + ")");
        FServer.LogLine("Port opening failed" + commaText);
        // Leaves the port's holder, so that later commands find no port open.
        FPortUse.reset();
    } else if (!quiet) {
        WriteLine("opened " + openedText);
    }
    RefreshPortRow(openedText);
    return opened;
}

void TCommandConnection::KyvCommand(const std::vector<TCommandWord>& words)
{
    if (HasPortUse())
        FPortUse->RunKyvTextCommand(words);
}

// The dump lasts until the client leaves; the loop then ends at its next read.
void TCommandConnection::DumpCommand()
{
    if (HasPortUse())
        FPortUse->DumpPortTraffic();
}

void TCommandConnection::CloseCommand()
{
    if (HasPortUse())
        ClosePortUse(true);
}

// The caller makes sure that a port use exists.
void TCommandConnection::ClosePortUse(bool reply)
{
    // Copied first, since the reply, the log and the row need it after the port use is gone.
    const std::string openedText = FPortUse->GetOpenedText();
    FPortUse.reset();
    if (reply)
        WriteLine("closed " + openedText);
    FServer.LogLine("The command connection " + FPeer + " closed serial port " + openedText);
    RefreshPortRow(openedText);
}

// A port use whose device was lost has ended with the port: the client must open it again.
bool TCommandConnection::HasPortUse()
{
    // A lost use is dropped first, so the client gets the same error as if it had opened nothing.
    if (FPortUse && FPortUse->IsPortLost())
        StopUsingPort();
    if (FPortUse)
        return true;
    WriteLine("error4: Port not open");
    return false;
}

// Does nothing without a port use, and sends the client no reply.
void TCommandConnection::StopUsingPort()
{
    if (!FPortUse)
        return;
    const std::string openedText = FPortUse->GetOpenedText();
    FServer.LogLine("The command connection " + FPeer + " stopped using Port " + openedText);
    FPortUse.reset();
    RefreshPortRow(openedText);
}

// Returns the edited line with its LF, also when it was cut.
std::string TCommandConnection::ReadCommandLine()
{
    FLineTooLong = false;
    std::string line;
    // The read itself finds a closed connection.
    for (;;) {
        const char byte = ReadByte();
        if (byte == '\n')
            return EndLine(line);
        if (byte == kBackspace) {
            // The blank overwrites the character at the cursor, and the backspace returns to its
            // place.
            FClient.Write(std::string(" ") + kBackspace);
            // Shortening the line does not clear the too-long mark, as the dropped bytes are lost.
            if (!line.empty())
                line.pop_back();
            continue;
        }
        if (byte != '[') {
            AppendToLine(line, byte);
            continue;
        }
        // The arrow keys send ESC [ A and ESC [ B; the ESC stays and separates words.
        const char next = ReadByte();
        if (next == 'A' || next == 'B')
            continue;
        // The bracket was held back until the next byte showed that it starts no arrow key.
        AppendToLine(line, byte);
        // An LF right after a bracket must still end the line.
        if (next == '\n')
            return EndLine(line);
        AppendToLine(line, next);
    }
}

// Takes the bytes as they come, without editing, so a backspace stays part of the password. Gives
// nothing when the deadline passes first.
std::optional<std::string> TCommandConnection::ReadRawLine(std::chrono::steady_clock::time_point deadline)
{
    FLineTooLong = false;
    std::string line;
    for (;;) {
        // Rounded up, so that a remaining 0.4 ms still waits 1 ms. A negative rest must not reach
        // the read, where -1 means no limit.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        const std::optional<char> byte = FConnection.ReadByte(static_cast<int>(left.count()));
        if (!byte)
            return std::nullopt;
        if (*byte == '\n')
            return StripLineEnd(EndLine(line));
        AppendToLine(line, *byte);
    }
}

char TCommandConnection::ReadByte()
{
    // Waits without limit; a closed connection raises.
    const std::optional<char> byte = FConnection.ReadByte(-1);
    if (!byte)
        throw ETcpConnectionClosed("Connection closed");
    return *byte;
}

// Room is kept for one byte more than the limit: the CR of the line end.
void TCommandConnection::AppendToLine(std::string& line, char byte)
{
    if (line.size() <= MaxLineLength)
        line += byte;
    else
        FLineTooLong = true;
}

std::string TCommandConnection::EndLine(const std::string& line)
{
    // With a limit of 4, "abcd\r" has five bytes and passes, while "abcde" has five too and is
    // marked too long.
    if (line.size() > MaxLineLength && line.back() != '\r')
        FLineTooLong = true;
    return line + '\n';
}

// From "COM7,9600,8E2" the server gets "COM7,".
void TCommandConnection::RefreshPortRow(const std::string& openedText)
{
    FServer.FillPortGrid(PortNameOf(openedText) + ",");
}

void TCommandConnection::WriteLine(const std::string& text) { FClient.WriteLine(text); }
