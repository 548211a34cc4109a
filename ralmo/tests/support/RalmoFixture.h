#pragma once
// The configuration program's forms for a window test: an application object, settings of their
// own, the sample identifier file, scripted user-interaction hooks that answer every question, the program's folder in a
// temporary folder, and the forms created in their order and destroyed at the end.
#include "IdentifierFixture.h"
#include "ScriptedUserInteraction.h"
#include "TestFolders.h"
#include "UiTestSupport.h"

#include <memory>
#include <string>
#include <vector>

class TMNetwork;
class TMSystem;
class TSetupMainForm;

class RalmoTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the forms with that command-line text (after TearDown of the previous ones).
    void CreateForms(const std::string& commandLineText);
    void DestroyForms();

    TSetupMainForm& Main() const;
    TMSystem& System() const;
    // A network of that name with modems "M1".."Mn" (the first the master), through the model.
    TMNetwork& AddNetwork(const std::string& name, int modems);
    // The calls of that kind that the hooks saw, in order.
    std::vector<ScriptedUserInteraction::Call> CallsOf(ScriptedUserInteraction::CallKind kind) const;
    // Runs the main window's action of that name as its menu entry would.
    void RunAction(const std::string& name) const;
    // Selects the subject in the tree once the tree shows the model's latest state.
    void SelectInTree(const std::string& id) const;
    // Whether a message, question or prompt had exactly that text.
    bool Said(const std::string& text) const;
    // The sample system file of the data folder.
    static std::string SamplePath(const std::string& name);

    ScopedIdentifierFile identifiers;
    std::unique_ptr<TTestConfigHome> config;
    std::unique_ptr<TTempFolder> programFolder;
    std::shared_ptr<ScriptedUserInteraction> hooks;

private:
    std::unique_ptr<ScopedUserInteraction> hooksScope;
    bool formsCreated = false;
};
