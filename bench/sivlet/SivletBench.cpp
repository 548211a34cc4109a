// How long the filter editor takes to show a large folder: 100 filter files of 20 filters each
// (two sets of ten), loaded and shown as the tree when the window is first shown, and loaded
// again by "Open dir". Prints the median and worst of several runs.
//
//   sivlet [runs]
#include "BenchTiming.h"
#include "FilterFileFixture.h"
#include "FormMain.h"
#include "ProgramFolder.h"

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kFiles = 100;
constexpr int kSetsPerFile = 2;
constexpr int kFiltersPerSet = 10;

int CountNodes(const QTreeWidget* tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        ++count;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "sivlet-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "Filters" + std::to_string(1000 + i) + ".xml";
        WriteGeneratedFilterFile((folder / name).string(), kSetsPerFile, kFiltersPerSet);
    }
    SetProgramFolderForTests(folder.string());

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int nodes = 0;
    Report("first show: load 100 files x 20 filters, build the tree", runs, [&] {
        TMainForm form;
        const double ms = Milliseconds([&] {
            form.show();
            QApplication::processEvents();
        });
        nodes = CountNodes(form.findChild<QTreeWidget*>("TreeView1"));
        return ms;
    });
    TMainForm form;
    form.show();
    form.ChooseFolder = [&folder](const std::string&) { return folder.string(); };
    Report("Open dir: load the folder again, build the tree", runs, [&] {
        return Milliseconds([&] {
            form.ToolButton1Click();
            QApplication::processEvents();
        });
    });
    std::printf("tree nodes: %d\n", nodes);
    std::filesystem::remove_all(folder);
    return 0;
}
