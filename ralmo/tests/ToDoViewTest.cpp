// The to-do list below the tree: numbering and hints, what a click runs, stale clicks, a hidden
// list, and an item whose run opens a dialog while the lists are rebuilt.
#include "FormSetupMain.h"
#include "FrameToDoView.h"
#include "FrameTreeSystemView.h"
#include "Latin1.h"
#include "MNetwork.h"
#include "MNetworkTopology.h"
#include "MSystem.h"
#include "support/RalmoFixture.h"
#include "support/ShowPage.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <mutex>

namespace {

// An item that logs its runs; Execute may do more before it logs.
class RecordingItem : public TMTodoItem {
public:
    RecordingItem(std::string text, std::vector<std::string>& log)
        : TMTodoItem(""), Text(std::move(text)), Log(log) {}
    void Execute() override
    {
        if (During)
            During();
        Log.push_back("ran " + Text); // after During: the item must still be alive here
    }
    std::string GetText() override { return Text; }

    std::string Text;
    std::vector<std::string>& Log;
    std::function<void()> During;
};

class ToDoViewTest : public RalmoTest {
protected:
    void SetUp() override
    {
        RalmoTest::SetUp();
        network = &AddNetwork("North", 1);
        ShowPage(Main(), network->GetID(), "");
        for (const char* action : {"SystemName", "FileSaveSystem"})
            Main().ActionList1->Add({action, "Test", action, "", "", true, nullptr,
                                     [this, action] { log.push_back(std::string("action ") + action); }});
        System().SetSettingsShown(true);
        System().SetModified(true); // the system's items: "Name the system", "Save the system"
    }
    TMToDoView& View() const { return *Main().MToDoView1; }
    // The network's list replaced by items of those texts (the check would rebuild it).
    std::vector<std::shared_ptr<RecordingItem>> SetNetworkItems(const std::vector<std::string>& texts)
    {
        TMNetworkTopology& topology = *network->GetTopology();
        std::lock_guard<TCriticalSection> lock(topology.Lock);
        topology.TodoList.Clear();
        std::vector<std::shared_ptr<RecordingItem>> items;
        for (const std::string& text : texts) {
            items.push_back(std::make_shared<RecordingItem>(text, log));
            topology.TodoList.Add(items.back());
        }
        return items;
    }
    std::string Captions() const
    {
        std::string captions;
        for (QPushButton* button : View().Buttons())
            captions += (captions.empty() ? "" : "|") + ToStdString(button->text()) +
                        (button->toolTip().isEmpty() ? "" : " {" + ToStdString(button->toolTip()) + "}");
        return captions;
    }

    TMNetwork* network = nullptr;
    std::vector<std::string> log;
};

TEST_F(ToDoViewTest, NetworkItemsWithHintsThenTheSystemsNumberedOn)
{
    Main().SelectSubject(network->GetID(), "");
    SetNetworkItems({"First", "Second", "Third"});
    View().ViewUpdate();
    EXPECT_EQ(ToStdString(View().Label1->text()), "TODO - North");
    EXPECT_EQ(Captions(), "1 First {First}|2 Second {Second}|3 Third {Third}|4 Name the system|5 Save the system");
    SaveWidgetPicture(&View(), "ralmo-todo-view");

    View().Buttons()[3]->click();
    EXPECT_EQ(log, std::vector<std::string>{"action SystemName"});
    log.clear();
    SetNetworkItems({"First", "Second", "Third"});
    View().ViewUpdate();
    View().Buttons()[1]->click();
    EXPECT_EQ(log, std::vector<std::string>{"ran Second"});

    // The "Monitoring" node: the system's items only, the label as it was.
    Main().SelectSubject(System().GetID(), "");
    View().ViewUpdate();
    EXPECT_EQ(Captions(), "1 Name the system|2 Save the system");
    EXPECT_EQ(ToStdString(View().Label1->text()), "TODO - North");
    EXPECT_EQ(View().GetSelectedID(), "");
}

TEST_F(ToDoViewTest, StaleClicksAndAHiddenListRunNothing)
{
    Main().SelectSubject(network->GetID(), "");
    SetNetworkItems({"First", "Second", "Third"});
    View().ViewUpdate();
    ASSERT_EQ(View().Buttons().size(), 5u);
    QPushButton* last = View().Buttons()[4];
    SetNetworkItems({}); // the lists shrank since the refresh: 2 items now
    last->click();
    View().ButtonGroup1Click(-1);
    EXPECT_TRUE(log.empty());

    View().hide();
    SetNetworkItems({"Only"});
    View().ViewUpdate();
    EXPECT_EQ(View().Buttons().size(), 5u) << "a hidden list keeps its buttons";
    View().show();
    View().ViewUpdate();
    EXPECT_EQ(Captions(), "1 Only {Only}|2 Name the system|3 Save the system");
}

TEST_F(ToDoViewTest, AnItemThatOpensADialogSurvivesARebuildMeanwhile)
{
    Main().SelectSubject(network->GetID(), "");
    std::vector<std::shared_ptr<RecordingItem>> items = SetNetworkItems({"Dialog"});
    std::weak_ptr<RecordingItem> watched = items[0];
    items[0]->During = [this] {
        QDialog dialog(&Main());
        dialog.setWindowTitle("Step");
        ModalDriver driver;
        driver.Then([this](QWidget* window) {
            System().vCheckNetworks(); // rebuilds every list and notifies: the view rebuilds too
            QCoreApplication::processEvents();
            static_cast<QDialog*>(window)->accept();
        });
        dialog.exec();
    };
    View().ViewUpdate();
    QPushButton* button = View().Buttons()[0];
    items.clear(); // only the network's list holds the item now
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(log, std::vector<std::string>{"ran Dialog"});
    EXPECT_TRUE(watched.expired()) << "let go once the run ended";
    QCoreApplication::processEvents();
    EXPECT_FALSE(View().Buttons().empty());
    for (QPushButton* shown : View().Buttons())
        EXPECT_NE(ToStdString(shown->text()), "1 Dialog");
}

} // namespace
