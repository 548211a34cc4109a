#pragma once
// The monitoring window under test, offscreen: its own settings folder, the sample identifier
// file, no serial server to find, scripted answers, and the window shown at a given size.
#include "FormMain.h"

#include "IdentifierFixture.h"
#include "NoSerialServer.h"
#include "ScriptedUserInteraction.h"
#include "TestFolders.h"
#include "UiTestSupport.h"

#include <memory>

class FormMainTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Hooks = std::make_shared<ScriptedUserInteraction>();
        Scope = std::make_unique<ScopedUserInteraction>(Hooks);
    }
    void TearDown() override
    {
        Form.reset();
        Scope.reset();
        UiTest::TearDown();
    }

    void ShowForm(int width, int height)
    {
        Form = std::make_unique<TFormMain>();
        Form->resize(width, height);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    TMonitoringCore& Core() { return Form->Core(); }
    template <class T>
    T* Child(const char* name) const
    {
        T* child = Form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    TTestConfigHome Home;
    ScopedIdentifierFile Identifiers;
    ScopedNoSerialServer NoServer;
    TTempFolder Folder;
    std::shared_ptr<ScriptedUserInteraction> Hooks;
    std::unique_ptr<ScopedUserInteraction> Scope;
    std::unique_ptr<TFormMain> Form;
};
