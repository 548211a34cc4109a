// The modem view's figures: rebuilding the grid's rows for a modem holding every parameter of
// the identifier file (rows, sort, repaint of the visible cells), and reading 100 parameters of
// the attached modem through the view's read routine, against simulated modems on a TCP frame
// port. Prints the median and worst of several runs. Needs no display (offscreen).
//
//   modem-view [runs]
#include "Application.h"
#include "FrameModemView.h"
#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "KYVValue.h"
#include "KyvSimulator.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "MSystem.h"
#include "ProgramFolder.h"
#include "ScriptedUserInteraction.h"

#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReadCount = 100;

// Runs the work once on the calling thread and returns its wall time. The clock is steady, so a
// change of the system time during a run cannot distort the figure.
double Milliseconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the times by value, so sorting leaves the caller's list in run order. The list must not be
// empty. The median is the element at size / 2: index 4 of 9 runs, and the upper of the two middle
// ones for an even count. The target is only printed beside the figures, never compared with them.
void Report(const char* what, std::vector<double> times, double target)
{
    std::sort(times.begin(), times.end());
    std::printf("%-52s median %8.2f ms  worst %8.2f ms  (target < %.0f ms)\n", what, times[times.size() / 2],
                times.back(), target);
}

} // namespace

int main(int argc, char** argv)
{
    // At least one run, because Report indexes into the times: "0" or a word that is no number
    // gives 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // Set before the application object is built, since Qt chooses its platform plugin at that
    // point.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication application(argc, argv);
    TKYVIdentifiers::SetFilePathForTesting(std::string(TIRAX_BENCH_DATA_DIR) + "/VarovUZA.ID");
    auto hooks = std::make_shared<ScriptedUserInteraction>();
    SetUserInteraction(hooks);

    TMSystem system;
    RegisterSystem(&system);
    TMNetwork* network = system.AddNetwork(false);
    TMModem* modem = network->NewModem(false);
    // The simulator is given this same serial further down; change the two together.
    modem->SetSerial("SN-ATTACHED");
    modem->SetAddress(1);
    const int32_t count = TKYVIdentifiers::GetIdCount();
    for (int32_t index = 0; index < count; ++index)
        modem->GetProperty(TKYVIdentifiers::GetIdInfoByIndex(index).id);
    // Every route row listed too.
    modem->GetPropertyByName("Route Count")->LoadValue("100");

    {
        TMModemView view;
        view.resize(900, 700);
        view.PageControl1->setCurrentIndex(2);
        view.show();
        view.SetSubject(modem->GetID());
        view.MenuMaintenance->setChecked(true);
        view.MenuFactory->setChecked(true);
        std::vector<double> rebuild;
        for (int run = 0; run < runs; ++run)
            rebuild.push_back(Milliseconds([&view] {
                view.MakePropertyList();
                view.ViewUpdate();
                // repaint() paints at once, where update() would only queue the painting and leave
                // it outside the measured time.
                view.DrawGrid1->viewport()->repaint();
            }));
        std::printf("grid rows for %d parameters: %zu\n", count, view.GetRows().size());
        Report("rebuild the grid (every parameter of the file)", rebuild, 50);

        TKyvSimulator modems;
        modems.SetValueText(1, KyvSimSerialNumber, "SN-ATTACHED");
        TKYVConnection& connection = network->GetCommModule()->Connection;
        connection.ConnectionStyle = csDirectPort;
        connection.Address = "127.0.0.1";
        connection.IPPort = modems.StartTcp(0);
        connection.Timeout = 1000;
        TdKYVValues wanted;
        // Stops at kReadCount or at the end of the identifiers, so a short file gives fewer; the
        // size printed below is the real number.
        for (int32_t index = 0; index < count && static_cast<int>(wanted.size()) < kReadCount; ++index) {
            const _KyvParameterInfo info = TKYVIdentifiers::GetIdInfoByIndex(index);
            // Keeps ids from 4096 to 8191: 8191 >> 12 is 1, 8192 >> 12 is 2.
            if (info.readable && (info.id >> 12) == 1)
                wanted.emplace_back(info.id, std::string());
        }
        std::vector<double> reads;
        for (int run = 0; run < runs; ++run)
            reads.push_back(Milliseconds([&] { view.ReadValues(wanted, "Getting Values"); }));
        std::printf("parameters read per run: %zu\n", wanted.size());
        Report("read 100 parameters of the attached modem", reads, 2000);
    }
    // The system is a local of main, so its registered pointer is cleared before it is destroyed,
    // and after the view has gone with the block above.
    RegisterSystem(nullptr);
    return 0;
}
