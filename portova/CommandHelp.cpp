/*
 * Builds the help answers of the command port from literal text, without touching a port or a
 * session. Both public functions return finished text by value, line ends included, so it can be
 * sent as it stands. The topic texts are put together at the first topic request and kept for the
 * rest of the run, while the general text is assembled anew at each call. The two are written
 * separately, so a new command needs an entry in each to show up in both.
 */
#include "CommandHelp.h"

#include "SysUtils.h"

#include <initializer_list>
#include <map>

namespace {

// Joins the lines in the order given and ends each with CR LF, the last one too. An empty literal
// becomes a blank line: {"a", ""} gives "a", CR LF, CR LF. An empty list gives an empty text. The
// literals must not carry line ends of their own, which would double them, and a null pointer is
// not allowed, since a std::string is made from each entry.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    // The pointer is wrapped in a std::string first because two char pointers cannot be added with
    // +.
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// Maps a topic to its finished text. The keys must be in lower case, because GetCommandHelp lowers
// the topic and then looks for an exact match: a key "Open" would not be found. The map is const
// once built, so connections on different threads can read it at the same time without a lock, and
// the reference stays valid between calls.
const std::map<std::string, std::string>& TopicTexts()
{
    // A local static is built by the first caller, and the language makes other threads that
    // arrive meanwhile wait for it. Each key should occur once: the map keeps one entry per key,
    // so one of two texts under the same key would vanish without an error.
    static const std::map<std::string, std::string> texts{
        {"portlist", Lines({
                         "Get a list of serial ports:",
                         "  > portlist",
                         "  portlist <portlist>",
                         "",
                         "    Example: ",
                         "    > portlist",
                         "    portlist COM1,COM2",
                     })},
        {"portstatus", Lines({
                           "Get the list and status of all serial ports:",
                           "  > portstatus [-q]",
                           "    This command takes slightly longer than portlist to execute, because all",
                           "    ports are tested to see if they are already in use.",
                           "    Also shows the port speed and settings which are in use or will be used by",
                           "    default when the port is opened, and which IP port has been mapped to the ",
                           "    serial port ( '0' if no port has been mapped )",
                           "    If a description for the port has been entered, it is shown last.",
                           "    Use the switch '-q' to skip the testing and run quicker.",
                           "    The second word on each line tells the status of the port:",
                           "        Available - The port is free and can be opened by any program",
                           "        InUse - The port has been opened by another program",
                           "        unknown - the '-q' switch was used, can be either of the above",
                           "        Open - port has been opened by TIRAX Serial Server",
                           "        Open_x2 - Multiple clients have opened the port. (also Open_x3, x4 etc.)",
                           "    Examples:",
                           "    > portstatus",
                           "    COM1,Available,9600,8N1,55556,\"\"",
                           "    COM2,InUse,19200,8N1,0,\"Reserved to SCADA\"",
                           "    > portstatus -q",
                           "    COM1,unknown,9600,8N1,55556,\"\"",
                           "    COM2,unknown,19200,8N1,0,\"Reserved to SCADA\"",
                       })},
        {"open", Lines({
                     "Open a serial port:",
                     "  > open <portname> [<bps> [<databits><parity><stopbits>] ]",
                     "  opened <portname>,<bps>,<databits><parity><stopbits>,<ip-port>",
                     "    The response will confirm actual values used for opening.",
                     "    The <ip-port> returned is 0 if no ip port has been defined. The IP-port",
                     "    definition has no purpose if a port is opened with the open command.",
                     "    Default values for bps and settings may be defined using the TIRAX Serial",
                     "    Server's Graphical User Interface, otherwise they are 9600 and 8N1.",
                     "    You can open a port only once per session and only one port may be open in",
                     "    each session at a time. However, the same port can be opened from multiple",
                     "    sessions. In this case TIRAX Serial Server multiplexes the KYV packets ",
                     "    automatically and transparently. ",
                     "    The multiplexing works even if direct ip-port connections are used in any of",
                     "    the sessions",
                     "    Examples : ",
                     "    > open COM1",
                     "    opened COM1,9600,8N1,0",
                     "    > open COM12 19200",
                     "    opened COM12,19200,8N1,0",
                     "    > open COM7 9600 8E2",
                     "    opened COM7,9600,8E2",
                     "After a serial port is open, KYV commands are available",
                 })},
        {"kyv", Lines({
                    "The KYV commands are translated to raw KYV packets by the server and sent to",
                    "the modem. Resposes from the modem are translated into text.",
                    "  LIST all kyv identifiers and names supported by modem:",
                    "    > kyv list [-d<daddr>]",
                    "  GET ALL kyv values from modem: (-p works as in kyv list)",
                    "    > kyv getall [-d<daddr>]",
                    "  GET or SET a value: ",
                    "    > kyv get [-d<daddr>] [-s<saddr>] [-a] <id_or_name> ",
                    "    > kyv set [-d<daddr>] [-s<saddr>] [-a] <id_or_name> <value> ",
                    "  Get detailed INFOrmation about a value or values. Will return multiple lines",
                    "  of information, if the given name matches several parameters:",
                    "    > kyv info [-d<daddr>] [-s<saddr>] [-a] <id_or_name> ",
                    "  Parameters:",
                    "    -d<daddr> destination address (default 0, ie. the local modem)",
                    "    -s<saddr> sender's address (should be 0, which is the default)",
                    "    -a show also response ACK packets",
                    "    <value>  This is a normal string value. If the value contains spaces, it ",
                    "             must be enclosed in quotes. (eg. Substation, \"Repeater Station\")",
                    "    Examples: ",
                    "    > kyv get 1.650",
                    "    > kyv info rssi",
                    "    > kyv get \"Modem Name\" ",
                    "    > kyv set \"Modem Name\" \"New modem 5\"",
                })},
        {"mode", Lines({
                     "Raw data mode: (Once open, raw mode cannot be exited, exit by closing client)",
                     "  > mode raw",
                     "",
                     "Terminal setup mode: (As raw mode, but port must be the KYV port of the modem)",
                     "MODEM MUST SUPPORT WRITABLE PROG MODE KYV PARAMETER (NOT in current version)",
                     "  > mode setup",
                 })},
    };
    return texts;
}

} // namespace

// Matches the whole topic, not a part of it: "PORTLIST" finds the text of "portlist", but "port"
// finds nothing. A command without an entry, such as "close", gets the fallback line, and so does
// an empty topic, with nothing after "for". An unknown topic is thus an ordinary answer and not a
// failure the caller has to handle.
std::string GetCommandHelp(const std::string& topic)
{
    // The lowered form serves the lookup and the fallback line alike, so a client asking for
    // "Close" reads "No extended help available for close".
    const std::string lowered = LowerCase(topic);
    const auto found = TopicTexts().find(lowered);
    // This test has to come before found->second is read, as the end iterator has no element.
    // Comparing iterators from two calls works because TopicTexts returns a reference to the same
    // map each time; returning a copy would break it.
    if (found == TopicTexts().end())
        return "No extended help available for " + lowered + "\r\n";
    // The text is copied out, so a caller may append to its result without changing the shared
    // map.
    return found->second;
}

// The command list here is written by hand and not derived from the topic map. The text starts at
// "GENERAL": the program's name and version are not in it and have to be written before it.
std::string GetGeneralHelp()
{
    // The comma after each literal matters: without it the compiler joins two neighbouring
    // literals, and two help lines would run together without any error.
    return Lines({
        "GENERAL",
        "This server allows you to run simple TIRAX KYV commands through a TCP/IP ",
        "connection. KYV Packets are multiplexed, so that multiple clients can access the",
        "same COM-port simultaneously. There is a command-line interface, which you are",
        "currently using, as well as a direct ip-port connection for programs.",
        "",
        "COMMANDS",
        "Commands are case-insensitive and must end with CR+LF. Spaces are significant.",
        "  > help <cmd> -- Get extended help for <cmd>",
        "  > portlist -- Get a list of serial ports",
        "  > portstatus -- Get the serial port list and status of each port",
        "  > open <portname> [<bps> [<databits><parity><stopbits>]] -- Open a serial port",
        "  After a serial port is open, KYV commands and MODE commands are available :",
        "  > kyv list [-p] -- List all kyv identifiers and names supported by modem",
        "  > kyv getall [-p] -- Get all kyv values from modem",
        "  > kyv get [-d<daddr>] [-s<saddr>] [-a] <id_or_name> -- Get a value",
        "  > kyv set [-d<daddr>] [-s<saddr>] [-a] <id_or_name> <value> -- Set a value",
        "  > kyv info [-d<daddr>] [-s<saddr>] [-a] <id_or_name> -- Info about values",
        "  > close <portname> -- Close a port",
        "  > exit or quit -- Exit and close connection to TIRAX Serial Server",
        "  In case of error, the server will respond with an error message:",
        "  error <error_msg>",
    });
}
