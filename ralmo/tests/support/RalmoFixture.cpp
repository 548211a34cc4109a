/*
 * Builds and tears down the surroundings of one window test, and gives tests short ways to reach
 * the main window and its model. SetUp goes from settings and program folder through the scripted
 * hooks to the forms, so the forms start with everything in place; TearDown takes it apart in
 * reverse. Main and System work only while the forms exist. CallsOf and Said search what the hooks
 * have recorded since SetUp.
 */
#include "RalmoFixture.h"

#include "FormSetupMain.h"
#include "FrameTreeSystemView.h"
#include "MNetwork.h"
#include "MModem.h"
#include "MSystem.h"
#include "ProgramFolder.h"
#include "RalmoForms.h"

void RalmoTest::SetUp()
{
    UiTest::SetUp();
    config = std::make_unique<TTestConfigHome>();
    programFolder = std::make_unique<TTempFolder>();
    SetProgramFolderForTests(programFolder->Path());
    hooks = std::make_shared<ScriptedUserInteraction>();
    hooksScope = std::make_unique<ScopedUserInteraction>(hooks);
    CreateForms("");
}

void RalmoTest::TearDown()
{
    DestroyForms();
    hooksScope.reset();
    SetProgramFolderForTests("");
    programFolder.reset();
    config.reset();
    UiTest::TearDown();
}

void RalmoTest::CreateForms(const std::string& commandLineText)
{
    DestroyForms();
    CreateRalmoForms(commandLineText);
    formsCreated = true;
}

void RalmoTest::DestroyForms()
{
    // The flag lets a second call do nothing: a derived TearDown may destroy the forms early, and
    // the base TearDown then calls this again.
    if (!formsCreated)
        return;
    DestroyRalmoForms();
    formsCreated = false;
}

TSetupMainForm& RalmoTest::Main() const
{
    return *SetupMainForm;
}

TMSystem& RalmoTest::System() const
{
    return *SetupMainForm->System();
}

TMNetwork& RalmoTest::AddNetwork(const std::string& name, int modems)
{
    TMNetwork* network = System().AddNetwork(true);
    network->SetName(name);
    // Counting from 1 makes names and indexes differ by one: GetModem(0) is M1.
    for (int i = 1; i <= modems; ++i)
        network->NewModem(true)->SetName("M" + std::to_string(i));
    return *network;
}

void RalmoTest::RunAction(const std::string& name) const
{
    Main().ActionList1->Execute(name);
}

void RalmoTest::SelectInTree(const std::string& id) const
{
    // The first refresh adds a new network's node, the second its modems, and the selection needs
    // both.
    Main().MTreeSystemView1->Refresh();
    Main().MTreeSystemView1->Refresh();
    Main().SelectSubject(id, "");
}

std::string RalmoTest::SamplePath(const std::string& name)
{
    return std::string(TIRAX_TEST_DATA_DIR) + "/" + name;
}

std::vector<ScriptedUserInteraction::Call> RalmoTest::CallsOf(ScriptedUserInteraction::CallKind kind) const
{
    std::vector<ScriptedUserInteraction::Call> found;
    for (const auto& call : hooks->Calls())
        if (call.kind == kind)
            found.push_back(call);
    return found;
}

bool RalmoTest::Said(const std::string& text) const
{
    for (const std::string& said : hooks->Texts())
        if (said == text)
            return true;
    return false;
}
