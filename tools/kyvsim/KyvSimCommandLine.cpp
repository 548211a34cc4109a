/*
 * Turns the program's arguments into a ready network in two steps. ParseKyvSimCommandLine walks
 * them through an ArgumentReader and collects settings, checking numbers and words but leaving the
 * fault texts unread. KyvSimNetworkFor then loads or makes the network, lays the settings over it
 * and hands the fault texts to ApplyKyvSimFault. The delay and the unknown-address answer are
 * optionals, so that an option not given leaves the network's own value alone. An argument,
 * address or fault that cannot be used ends the step with an Exception.
 */
#include "KyvSimCommandLine.h"

#include "Exception.h"
#include "SysUtils.h"

namespace {

// One hour, 3,600,000 ms, well inside the int32_t that NumberArgument returns.
constexpr int32_t kMaxDelayMs = 3600 * 1000;

// Both bounds are inclusive and checked before the return, so callers may narrow the result: with
// a highest of 0xFFFF the cast to uint16_t loses nothing. The option serves the message alone.
int32_t NumberArgument(const std::string& option, const std::string& text, int32_t lowest, int32_t highest)
{
    int32_t value = 0;
    if (!TryStrToInt(text, value) || value < lowest || value > highest)
        throw Exception(option + " needs a number from " + IntToStr(lowest) + " to " + IntToStr(highest) + ", not \"" + text + "\"");
    return value;
}

// "TEXT" or "TEXT@ADDRESS".
TKyvSimFaultOption FaultOption(const std::string& text)
{
    TKyvSimFaultOption fault;
    // The last "@" splits the text: "late=5000@2" gives the text "late=5000" and address 2.
    // Without an "@", at is npos and substr keeps the whole text.
    const size_t at = text.rfind('@');
    fault.Text = text.substr(0, at);
    // The lower bound of 1 refuses "@0", so the attached modem has to be named by its own address
    // here.
    if (at != std::string::npos)
        fault.Address = static_cast<uint16_t>(NumberArgument("--fault ...@", text.substr(at + 1), 1, 0xFFFE));
    return fault;
}

// Call Next first, then at most one of Value and NoValue for the option it found; a second Value
// could swallow a further argument. The reader keeps a reference to the argument list, which must
// outlive it.
class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& arguments) : Arguments(arguments) {}

    bool Next()
    {
        if (Index >= Arguments.size())
            return false;
        const std::string& argument = Arguments[Index++];
        const size_t equals = argument.find('=');
        // The first "=" splits, so "--fault=late=5000@2" becomes "--fault" with the value
        // "late=5000@2". An argument without the leading "--", such as "-h=1", stays whole.
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            Option = argument.substr(0, equals);
            Inline = argument.substr(equals + 1);
        } else {
            Option = argument;
            // Drops the value of the option before; otherwise "--network=a.xml --pty" would make
            // NoValue refuse --pty.
            Inline.reset();
        }
        return true;
    }

    const std::string& Name() const { return Option; }

    // A value after "=" wins, even an empty one. Otherwise the next argument is consumed whatever
    // it looks like: in "--log --quiet" the log file is named "--quiet", and Next goes on behind
    // it.
    std::string Value()
    {
        if (Inline)
            return *Inline;
        if (Index >= Arguments.size())
            throw Exception(Option + " needs a value");
        return Arguments[Index++];
    }

    // Refuses "--quiet=1". With "--quiet 1" this passes, and the 1 then fails as an unknown
    // argument of its own.
    void NoValue() const
    {
        if (Inline)
            throw Exception(Option + " takes no value");
    }

private:
    const std::vector<std::string>& Arguments;
    size_t Index = 0;
    std::string Option;
    std::optional<std::string> Inline;
};

} // namespace

TKyvSimSettings ParseKyvSimCommandLine(const std::vector<std::string>& arguments)
{
    TKyvSimSettings settings;
    ArgumentReader reader(arguments);
    // A repeated option replaces its earlier value, while --fault adds to a list. Reading goes on
    // after --help, so a bad argument behind it still raises.
    while (reader.Next()) {
        const std::string& name = reader.Name();
        if (name == "--help" || name == "-h") {
            reader.NoValue();
            settings.Help = true;
        } else if (name == "--pty") {
            reader.NoValue();
            settings.Pty = true;
        } else if (name == "--tcp") {
            settings.TcpPort = static_cast<uint16_t>(NumberArgument(name, reader.Value(), 0, 0xFFFF));
        } else if (name == "--network") {
            settings.NetworkFile = reader.Value();
        } else if (name == "--delay") {
            settings.RadioDelayMs = NumberArgument(name, reader.Value(), 0, kMaxDelayMs);
        } else if (name == "--unknown") {
            const std::string value = reader.Value();
            if (value != "error" && value != "silent")
                throw Exception("--unknown is \"error\" or \"silent\", not \"" + value + "\"");
            // "error" stores false rather than nothing, so it overrides a network that would stay
            // silent.
            settings.UnknownAddressSilent = value == "silent";
        } else if (name == "--same-frequency") {
            reader.NoValue();
            settings.SameFrequencyOnly = true;
        } else if (name == "--fault") {
            settings.Faults.push_back(FaultOption(reader.Value()));
        } else if (name == "--log") {
            settings.LogFile = reader.Value();
        } else if (name == "--quiet") {
            reader.NoValue();
            settings.Quiet = true;
        } else {
            throw Exception("Unknown argument \"" + name + "\" (see --help)");
        }
    }
    // Asks whether a port was given, not whether it is zero: "--tcp 0" alone does not bring in the
    // pseudo-terminal.
    if (!settings.TcpPort)
        settings.Pty = true;
    return settings;
}

TKyvSimNetwork KyvSimNetworkFor(const TKyvSimSettings& settings)
{
    TKyvSimNetwork network;
    if (settings.NetworkFile.empty())
        network = TKyvSimNetwork::MakeDefault();
    else
        network.LoadFromFile(settings.NetworkFile);
    // Presence counts here too, so "--delay 0" replaces the network's delay with none.
    if (settings.RadioDelayMs)
        network.RadioDelayMs = *settings.RadioDelayMs;
    if (settings.UnknownAddressSilent)
        network.UnknownAddressSilent = *settings.UnknownAddressSilent;
    // The option can switch this on but not off: a network that already has it set keeps it.
    network.SameFrequencyOnly = network.SameFrequencyOnly || settings.SameFrequencyOnly;
    // Goes in command-line order, because a later text can change what an earlier one set and
    // "none" clears its target's faults.
    for (const TKyvSimFaultOption& fault : settings.Faults) {
        if (!fault.Address) {
            ApplyKyvSimFault(fault.Text, network.Faults);
            continue;
        }
        TKyvSimModem* modem = network.FindModem(*fault.Address);
        if (modem == nullptr)
            throw Exception("--fault " + fault.Text + "@" + IntToStr(*fault.Address) + ": no modem has that address");
        // A modem's own set starts with no faults, not with a copy of the network's. With "--fault
        // garbage --fault late=5000@2", modem 2 answers late but without garbage. A set the modem
        // already has is changed in place.
        if (!modem->Faults)
            modem->Faults = TKyvSimFaults();
        ApplyKyvSimFault(fault.Text, *modem->Faults);
    }
    return network;
}

// KyvSimFaultHelp returns a std::string, which is what lets + join the literals around it. The
// option names are plain text here, so a change in ParseKyvSimCommandLine needs one here as well.
std::string KyvSimHelpText()
{
    return "kyvsim - simulated modems that answer Kyv frames behind one serial line\n"
           "\n"
           "Usage: kyvsim [options]\n"
           "\n"
           "Where to serve (both may be given; without either it serves a pseudo-terminal):\n"
           "  --pty                open a pseudo-terminal; its device path is the first line printed\n"
           "  --tcp PORT           serve frames on a raw TCP port (0 takes a free one); prints\n"
           "                       \"TCP port N\"\n"
           "\n"
           "The network:\n"
           "  --network FILE       a line XML network description (see kyvsim-network.xml in the\n"
           "                       data folder); without one: modem 1 attached to the line and\n"
           "                       modem 2 behind the radio\n"
           "  --delay MS           radio delay of the modems behind the radio (default 200)\n"
           "  --unknown error|silent\n"
           "                       a frame to an address no modem has gets \"No route to\n"
           "                       destination\" (default) or no answer\n"
           "  --same-frequency     modems behind the radio hear the line only while tuned to the\n"
           "                       attached modem's frequency (1.256, which a SETVAL changes at the\n"
           "                       next Initialize Radio 1.3089 = Yes)\n"
           "\n"
           "The attached modem answers address 0 and its own address at once, the others after the\n"
           "radio delay. Answers carry the request's ReqID + 1. GETVAL gives the VALUE, SETVAL\n"
           "stores the value and gives it back; SETVAL 1.3091 starts a read-all (VALUE 1.3091\n"
           "True, one VALUE per readable parameter, VALUE 0.4095) and GETVAL 0.1 tells how many\n"
           "values a read-all sends. Parameters and value types come from VarovUZA.ID beside the\n"
           "program.\n"
           "\n"
           "Faults:\n"
           "  --fault FAULT[@ADDRESS]\n"
           "                       for every modem, or only for the modem at ADDRESS; repeatable.\n"
           "                       A modem with faults of its own ignores those of the network.\n"
           + KyvSimFaultHelp()
           + "\n"
             "Output:\n"
             "  --log FILE           append the request log to FILE\n"
             "  --quiet              do not print the request log (give it when nobody reads the\n"
             "                       output past the first line: a full pipe would hold the simulator)\n"
             "  --help               this text\n"
             "\n"
             "Each log line tells the time, the line (0 the pseudo-terminal, 1, 2, ... the TCP\n"
             "connections), what reached the line or left it, the frame's dump and its bytes.\n"
             "\n"
             "Examples:\n"
             "  A demonstration: start  kyvsim --delay 500  and map a port of the serial server to\n"
             "  the printed device (for example COM1=/dev/pts/7 under [Devices]), or start\n"
             "  kyvsim --tcp 4001  and connect directly to port 4001.\n"
             "  A test: start  kyvsim --quiet --network net.xml --fault late=5000@2 , read the\n"
             "  device from the first line, run the test against it, and stop it with SIGTERM\n"
             "  (SIGINT or Ctrl+C works as well). Tests in C++ use the kyvsim_lib library instead.\n";
}
