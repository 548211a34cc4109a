// How long a large system takes to save and to load, next to pugixml's parse of the very same
// file, and how one network check and the poll list grow with the system.
//
//   system-file [networks [modems per network [properties per modem]]]   (100 100 300)
#include "KYVIdentifiers.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "MainThread.h"
#include "SysUtils.h"
#include "XMLFile.h"

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What a modem of the bench holds: an identifier and the value text it gets ("" keeps it empty).
struct Parameter {
    uint16_t id;
    TKYVValueType type;
};

// Every parameter of the identifier file but the group 0 ones, then identifiers the file does not
// know (a modem may report those too), as many as asked for.
std::vector<Parameter> Parameters(int count)
{
    std::vector<Parameter> parameters;
    for (int32_t i = 0; i < TKYVIdentifiers::GetIdCount() && static_cast<int>(parameters.size()) < count; ++i) {
        const _KyvParameterInfo info = TKYVIdentifiers::IdInfoByIndex(i);
        if (info.id >= 0x1000)
            parameters.push_back({info.id, info.type});
    }
    for (uint16_t unknown = 0x5800; static_cast<int>(parameters.size()) < count; ++unknown)
        parameters.push_back({unknown, vtNONE});
    return parameters;
}

std::string ValueText(const Parameter& parameter, int modem)
{
    switch (parameter.type) {
    case vtUINT8:
    case vtUINT16:
    case vtUINT32: return std::to_string((parameter.id + modem) % 200);
    case vtSTRING: return "Text " + std::to_string(modem);
    case vtSOURCE_ROUTE: return "0002,0003:0000012D";
    default: return "";
    }
}

void Fill(TMSystem& system, int networks, int modems, const std::vector<Parameter>& parameters)
{
    for (int n = 0; n < networks; ++n) {
        TMNetwork* network = system.AddNetwork(false);
        network->SetName("Network " + std::to_string(n));
        TMModem* previous = nullptr;
        for (int m = 0; m < modems; ++m) {
            TMModem* modem = network->CreateModem();
            for (const Parameter& parameter : parameters) {
                modem->GetProperty(parameter.id);
                modem->LoadPropertyValue(parameter.id, ValueText(parameter, m));
            }
            modem->LoadPropertyValue(0x1301, "Modem " + std::to_string(m));
            modem->LoadPropertyValue(0x118E, std::to_string(m + 1));
            if (previous == nullptr)
                network->SetFirstMaster(modem);
            else
                network->AddLink(previous, modem, nullptr);
            previous = modem;
        }
    }
}

struct Figures {
    double save = 0;
    double saveTree = 0;  // the model into the element tree
    double saveWrite = 0; // the tree into text and the file
    double load = 0;
    double loadParse = 0; // the file into the element tree
    double pugixml = 0;
    double check = 0;
    double pollList = 0;
    size_t bytes = 0;
};

Figures Measure(int networks, int modems, int properties, bool files)
{
    Figures figures;
    const std::vector<Parameter> parameters = Parameters(properties);
    TMSystem system;
    Fill(system, networks, modems, parameters);
    system.GetMonitoringSettings().PolledIDs = {0x1050, 0x1037, 0x106F};

    auto start = Clock::now();
    system.vCheckNetworks();
    figures.check = SecondsSince(start);
    start = Clock::now();
    system.BuildPollList();
    figures.pollList = SecondsSince(start);
    if (!files)
        return figures;

    const std::string path = (std::filesystem::temp_directory_path() / "tirax-system-file-bench.vrx").string();
    start = Clock::now();
    {
        auto phase = Clock::now();
        TXMLFile document;
        system.SaveToXML(document);
        figures.saveTree = SecondsSince(phase);
        phase = Clock::now();
        document.SaveToFile(path);
        figures.saveWrite = SecondsSince(phase);
    }
    system.MarkSaved();
    figures.save = SecondsSince(start);
    figures.bytes = std::filesystem::file_size(path);

    start = Clock::now();
    {
        pugi::xml_document document;
        // The file holds several top-level elements: pugixml reads it as a fragment.
        document.load_file(path.c_str(), pugi::parse_default | pugi::parse_fragment);
    }
    figures.pugixml = SecondsSince(start);

    start = Clock::now();
    {
        TXMLFile document;
        document.LoadFromFile(path);
        figures.loadParse = SecondsSince(start);
        TMSystem loaded;
        loaded.LoadFromXML(document);
        figures.load = SecondsSince(start);
        if (loaded.GetModemCount() != networks * modems)
            std::fprintf(stderr, "loaded %d modems, expected %d\n", loaded.GetModemCount(), networks * modems);
    }
    std::filesystem::remove(path);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    const int networks = argc > 1 ? StrToIntDef(argv[1], 100) : 100;
    const int modems = argc > 2 ? StrToIntDef(argv[2], 100) : 100;
    const int properties = argc > 3 ? StrToIntDef(argv[3], 300) : 300;
    TKYVIdentifiers::SetFilePathForTesting(TIRAX_BENCH_DATA_DIR "/VarovUZA.ID");
    RegisterMainThread({});

    const Figures full = Measure(networks, modems, properties, true);
    std::printf("system of %d networks x %d modems x %d properties: %.1f MB\n", networks, modems, properties,
                static_cast<double>(full.bytes) / 1e6);
    std::printf("  save            %8.3f s  (%.2f x pugixml's parse): tree %.3f s, text and file %.3f s\n", full.save,
                full.save / full.pugixml, full.saveTree, full.saveWrite);
    std::printf("  load            %8.3f s  (%.2f x pugixml's parse): file and tree %.3f s, model %.3f s\n",
                full.load, full.load / full.pugixml, full.loadParse, full.load - full.loadParse);
    std::printf("  pugixml parse   %8.3f s\n", full.pugixml);

    // Linear time: a quarter of the networks should take about a quarter of the time.
    const Figures quarter = Measure(networks / 4 > 0 ? networks / 4 : 1, modems, properties, false);
    std::printf("  one check cycle %8.3f s  (a quarter of the networks: %.3f s, ratio %.2f)\n", full.check,
                quarter.check, full.check / quarter.check);
    std::printf("  BuildPollList   %8.3f s  (a quarter of the networks: %.3f s, ratio %.2f)\n", full.pollList,
                quarter.pollList, full.pollList / quarter.pollList);
    UnregisterMainThread();
    return 0;
}
