/*
 * Drives the packet editor window of a TGenericProtocol with simulated clicks and menu actions,
 * and compares the packets behind it with the list, the block rows and the settings groups on
 * screen. A test hands its script to Edit, which opens the editor, runs the script on the live
 * window and clicks the close button. The packets belong to the fixture's protocol, so they can be
 * made before Edit and checked after it. Creating a packet disables the packet list until its
 * settings are confirmed, so scripts click the packet's OK button before going on. Messages to the
 * user are collected in hooks.
 */
#include "GenericProtocol.h"
#include "GenericProtocolEditor.h"
#include "Latin1.h"
#include "ScriptedUserInteraction.h"
#include "UiTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class GenericProtocolEditor : public UiTest {
protected:
    // Opens the component's editor, runs script on it, then leaves with "Exit".
    void Edit(const std::function<void(TGenericProtocolEditorForm*)>& script)
    {
        // The step must be queued before ShowPacketEditor, because the checks straight after that
        // call expect the window to have been seen and dealt with.
        ModalDriver driver;
        driver.Then([&script](QWidget* window) {
            auto* editor = qobject_cast<TGenericProtocolEditorForm*>(window);
            ASSERT_NE(editor, nullptr);
            // A failing ASSERT inside the script returns from the script alone, so the click on
            // the close button below still happens and the window does not stay open.
            script(editor);
            QTest::mouseClick(editor->CloseEditorButton, Qt::LeftButton);
        });
        protocol.ShowPacketEditor();
        EXPECT_EQ(driver.Unexpected(), 0);
        // ASSERT rather than EXPECT, since the next line reads element 0. A second window opened
        // by the script would fail here too.
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_EQ(driver.Seen()[0].title, "Generic Protocol Editor");
    }

    // Clicks a button of the window once the layout has given it its place.
    static void Click(QPushButton* button)
    {
        // The visible region stays empty until the button is shown and laid out. The wait runs the
        // event loop meanwhile; if it times out, the ASSERT leaves this helper without clicking,
        // and the calling script carries on.
        ASSERT_TRUE(QTest::qWaitFor([button] { return !button->visibleRegion().isEmpty(); }));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Finds the action by its object name anywhere below the editor and triggers it directly, so
    // no menu has to be opened.
    static void Menu(TGenericProtocolEditorForm* editor, const char* item)
    {
        auto* action = editor->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    // Aims at the centre of the row on the viewport, because visualItemRect gives viewport
    // coordinates and the viewport is what receives a tree widget's mouse events.
    static void ClickListRow(TGenericProtocolEditorForm* editor, int row)
    {
        QTreeWidgetItem* item = editor->PacketList->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(editor->PacketList->viewport(), Qt::LeftButton, {},
                          editor->PacketList->visualItemRect(item).center());
    }

    // As a user does: the type is chosen in the packet settings, which show once a packet is chosen.
    static void CreatePacket(TGenericProtocolEditorForm* editor, int typeIndex)
    {
        // After an OK click the settings are hidden although a row may still be selected. Clicking
        // that row again brings them back; with nothing selected, as for the first packet, the
        // type is set directly.
        const QList<QTreeWidgetItem*> selected = editor->PacketList->selectedItems();
        if (!selected.isEmpty() && !editor->PacketSettingsGroup->isVisible())
            ClickListRow(editor, editor->PacketList->indexOfTopLevelItem(selected.first()));
        // The type must be set before the menu action, which creates the packet from it: index 1
        // gives gptStxDataEtx and index 5 gives gptCustom.
        editor->PacketTypeSelect->setCurrentIndex(typeIndex);
        Menu(editor, "PacketMenuItem01");
    }

    // Gives null when no row has that name. Callers that chain on the result, such as the position
    // checks, depend on both row and block being there.
    static TModelBlock* ModelBlock(TGenericProtocolEditorForm* editor, const std::string& row, const std::string& block)
    {
        TModel* model = editor->BlockModelView->pGetModelByName(row);
        return model ? model->pGetBlock(block) : nullptr;
    }

    // A block is a widget of its own, so the click needs no coordinates within the row.
    static void ClickBlock(TGenericProtocolEditorForm* editor, const std::string& row, const std::string& block)
    {
        TModelBlock* target = ModelBlock(editor, row, block);
        ASSERT_NE(target, nullptr) << row << ":" << block;
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // Joins the two columns of a list row with a space, so the first packet reads "0 NewPacket1":
    // its position, then its name.
    static std::vector<std::string> ListTexts(TGenericProtocolEditorForm* editor)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < editor->PacketList->topLevelItemCount(); ++i)
            texts.push_back(ToStdString(editor->PacketList->topLevelItem(i)->text(0) + " " +
                                        editor->PacketList->topLevelItem(i)->text(1)));
        return texts;
    }

    // The captions of a row from left to right. An unknown row gives an empty list just as a row
    // without blocks does, so tests that care about the row itself ask pGetModelByName.
    static std::vector<std::string> RowBlocks(TGenericProtocolEditorForm* editor, const std::string& row)
    {
        std::vector<std::string> names;
        const TModel* model = editor->BlockModelView->pGetModelByName(row);
        for (uint32_t i = 0; model && i < model->u32GetBlockCount(); ++i)
            names.push_back(model->pGetBlock(i)->Caption());
        return names;
    }

    TDynamicList<TGPDataPacket>& Packets() { return *protocol.pGetPacketList(); }

    // After the application object, which installs the window hooks of its own.
    void SetUp() override
    {
        UiTest::SetUp();
        scope = std::make_unique<ScopedUserInteraction>(hooks);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the scripted hooks go before the base class takes down what it
        // set up.
        scope.reset();
        UiTest::TearDown();
    }

    // Held by the fixture as well as handed to the scope, so the collected texts can still be read
    // once the editor is closed.
    std::shared_ptr<ScriptedUserInteraction> hooks = std::make_shared<ScriptedUserInteraction>();
    // A pointer because the scope may start only in SetUp, later than the construction of the
    // fixture's members.
    std::unique_ptr<ScopedUserInteraction> scope;
    // Built with the fixture before SetUp and destroyed after TearDown, so one component serves
    // the whole test, before, during and after Edit.
    TGenericProtocol protocol{nullptr};
};

TEST_F(GenericProtocolEditor, CreatingAndRenamingPackets)
{
    Edit([this](TGenericProtocolEditorForm* editor) {
        EXPECT_FALSE(editor->PacketSettingsGroup->isVisible());
        EXPECT_FALSE(editor->BlockSettingsGroup->isVisible());
        // Six kinds, so the valid indexes for CreatePacket run from 0 to 5.
        EXPECT_EQ(editor->PacketTypeSelect->count(), 6);
        EXPECT_EQ(editor->BlockTypeSelect->currentText(), "Undefined");

        CreatePacket(editor, 1);
        // Stops the script if nothing was created, since the pointer fetched next is used
        // throughout it.
        ASSERT_EQ(Packets().u32GetCount(), 1u);
        TGPDataPacket* first = Packets().pGetAt(0);
        EXPECT_EQ(first->strGetPacketName(), "NewPacket1");
        EXPECT_EQ(first->tdGetPacketType(), gptStxDataEtx);
        EXPECT_EQ(RowBlocks(editor, "NewPacket1"), (std::vector<std::string>{"STX", "DATA", "ETX"}));
        EXPECT_TRUE(ModelBlock(editor, "NewPacket1", "STX")->isVisible()) << "the new row is shown";
        EXPECT_FALSE(editor->PacketListGroup->isEnabled()) << "until a name is confirmed";
        EXPECT_TRUE(editor->PacketSettingsGroup->isVisible());
        EXPECT_EQ(editor->PacketNameEdit->text(), "NewPacket1");
        EXPECT_EQ(editor->PacketTypeSelect->currentIndex(), 1);
        Click(editor->PacketSettingsOkButton);
        EXPECT_TRUE(editor->PacketListGroup->isEnabled());
        EXPECT_FALSE(editor->PacketSettingsGroup->isVisible());

        // The last entry gives kind 5: a custom packet without blocks, its kind shown again.
        CreatePacket(editor, 5);
        // New packets go to the end of the list, so the second one is at index 1.
        TGPDataPacket* second = Packets().pGetAt(1);
        EXPECT_EQ(second->strGetPacketName(), "NewPacket2");
        EXPECT_EQ(second->tdGetPacketType(), gptCustom);
        EXPECT_TRUE(RowBlocks(editor, "NewPacket2").empty());
        EXPECT_EQ(editor->PacketTypeSelect->currentText(), "Custom DataPacket");
        EXPECT_EQ(ListTexts(editor), (std::vector<std::string>{"0 NewPacket1", "1 NewPacket2"}));

        // Refused: another packet's name, an empty name. Nothing changes and the settings stay.
        for (const char* refused : {"NewPacket1", ""}) {
            editor->PacketNameEdit->setText(QString::fromLatin1(refused));
            Click(editor->PacketSettingsOkButton);
            EXPECT_EQ(second->strGetPacketName(), "NewPacket2") << refused;
            EXPECT_TRUE(editor->PacketSettingsGroup->isVisible()) << refused;
            EXPECT_FALSE(editor->PacketListGroup->isEnabled()) << refused;
        }
        editor->PacketNameEdit->setText(QStringLiteral("Inner"));
        Click(editor->PacketSettingsOkButton);
        EXPECT_EQ(second->strGetPacketName(), "Inner");
        // A rename has to reach three places together: the packet's own name, the key it is found
        // by in the list, and the name of its row. The old row name must find nothing afterwards.
        EXPECT_EQ(Packets().pGet("Inner"), second);
        EXPECT_NE(editor->BlockModelView->pGetModelByName("Inner"), nullptr);
        EXPECT_EQ(editor->BlockModelView->pGetModelByName("NewPacket2"), nullptr);
        EXPECT_EQ(ListTexts(editor), (std::vector<std::string>{"0 NewPacket1", "1 Inner"}));
        EXPECT_TRUE(editor->PacketListGroup->isEnabled());

        // With "NewPacket2" free again, the next packet takes it.
        CreatePacket(editor, 0);
        // The number is not the packet count plus one: two packets exist here, NewPacket1 and
        // Inner, yet the new one becomes NewPacket2 and not NewPacket3.
        EXPECT_EQ(Packets().pGetAt(2)->strGetPacketName(), "NewPacket2");
        Click(editor->PacketSettingsOkButton);

        // A click on a packet in the list chooses it and shows its row alone.
        ClickListRow(editor, 0);
        EXPECT_EQ(editor->pGetCurrentPacket(), first);
        EXPECT_EQ(editor->BlockModelView->GetActiveModel()->strGetName(), "NewPacket1");
        EXPECT_EQ(editor->PacketNameEdit->text(), "NewPacket1");
    });
    // The two refused names were turned down silently, without a message to the user.
    EXPECT_TRUE(hooks->Texts().empty());
    EXPECT_EQ(Packets().u32GetCount(), 3u);
}

TEST_F(GenericProtocolEditor, BlockSettingsApplyOnlyWhatChanged)
{
    Edit([this](TGenericProtocolEditorForm* editor) {
        CreatePacket(editor, 1);
        Click(editor->PacketSettingsOkButton);
        TGPDataPacket* packet = Packets().pGetAt(0);

        ClickBlock(editor, "NewPacket1", "STX");
        EXPECT_TRUE(editor->BlockSettingsGroup->isVisible());
        // The editor works on the packet's own block and not on a copy, so what is confirmed here
        // shows up in the packet at once.
        EXPECT_EQ(editor->pGetCurrentBlock(), packet->pGetBlock("STX"));
        EXPECT_EQ(editor->BlockTypeSelect->currentText(), "STX");
        EXPECT_EQ(editor->BlockDataTypeSelect->currentText(), "Static");
        // The new STX block has no bytes yet. For a static block the length follows from the
        // bytes, which is why the field is disabled.
        EXPECT_EQ(editor->BlockDataLengthEdit->text(), "0");
        EXPECT_FALSE(editor->BlockDataLengthEdit->isEnabled());
        EXPECT_EQ(editor->BlockPacketReferenceSelect->currentText(), "<NO ASSOCIATION>");

        // Static bytes of a Binary block are typed in their escaped form.
        editor->BlockStaticDataEdit->setText(QStringLiteral("\\02\\7e"));
        Click(editor->BlockSettingsOkButton);
        // Each backslash with two hex digits becomes one byte, so the six characters typed give
        // the two bytes 0x02 and 0x7E.
        EXPECT_EQ(packet->pGetBlock("STX")->vstrGetBlockData().strGetString(), "\x02\x7e");
        EXPECT_FALSE(editor->BlockSettingsGroup->isVisible());

        ClickBlock(editor, "NewPacket1", "STX");
        // The bytes come back in escaped form with upper-case digits, even 0x7E, which is the
        // printable character "~".
        EXPECT_EQ(editor->BlockStaticDataEdit->text(), "\\02\\7E");
        EXPECT_EQ(editor->BlockDataLengthEdit->text(), "2");
        // setText gets past the disabled field, so this checks that the editor itself puts back 2,
        // the count of the bytes 02 and 7E.
        editor->BlockDataLengthEdit->setText(QStringLiteral("9"));
        EXPECT_EQ(editor->BlockDataLengthEdit->text(), "2") << "a static block's length is its bytes";
        Click(editor->BlockSettingsOkButton);
        EXPECT_EQ(packet->pGetBlock("STX")->vstrGetBlockData().strGetString(), "\x02\x7e")
            << "Close without changes keeps the bytes";

        // A dynamic block shows no static bytes and takes the type the user chose.
        ClickBlock(editor, "NewPacket1", "DATA");
        EXPECT_EQ(editor->BlockStaticDataEdit->text(), "<UNKNOWN>");
        EXPECT_EQ(editor->BlockDataLengthEdit->text(), "<UNKNOWN>");
        // The enumerator serves as the combo box index, so the order of the entries must match the
        // values of the enum.
        editor->BlockDataTypeSelect->setCurrentIndex(bdtStatic);
        editor->BlockNameEdit->setText(QStringLiteral("BODY"));
        Click(editor->BlockSettingsOkButton);
        // Name and type are applied by the same OK click, and the old name must no longer find a
        // block.
        EXPECT_EQ(packet->pGetBlock("DATA"), nullptr) << "renamed";
        const TGPDataBlock* data = packet->pGetBlock("BODY");
        ASSERT_NE(data, nullptr);
        // The script touched the data type and the name alone; the length type and the format
        // checked below were not chosen by the user.
        EXPECT_EQ(data->tdGetBlockDataType(), bdtStatic);
        EXPECT_EQ(data->tdGetBlockDataLengthType(), bltConstant);
        EXPECT_EQ(data->tdGetBlockDataFormatType(), bfAscii);
        EXPECT_EQ(RowBlocks(editor, "NewPacket1"), (std::vector<std::string>{"STX", "BODY", "ETX"}));
        // Neighbouring blocks overlap by one pixel. If BODY began at 50 and were 40 wide, ETX
        // would begin at 89. Blocks to the right must therefore move when a caption changes a
        // block's width.
        EXPECT_EQ(ModelBlock(editor, "NewPacket1", "ETX")->x(),
                  ModelBlock(editor, "NewPacket1", "BODY")->x() + ModelBlock(editor, "NewPacket1", "BODY")->width() - 1);

        // A name the packet holds already is refused; the rest of the settings still apply.
        ClickBlock(editor, "NewPacket1", "BODY");
        editor->BlockNameEdit->setText(QStringLiteral("ETX"));
        editor->BlockDataFormatTypeSelect->setCurrentIndex(bfAsciiHex);
        Click(editor->BlockSettingsOkButton);
        // The refused name does not hold back the format change confirmed by the same click, and
        // data still points to the same block.
        EXPECT_EQ(data->strGetBlockName(), "BODY");
        EXPECT_EQ(data->tdGetBlockDataFormatType(), bfAsciiHex);
    });
    EXPECT_TRUE(hooks->Texts().empty());
}

TEST_F(GenericProtocolEditor, ReferencesAreDrawnAndClearedWithTheirPacket)
{
    Edit([this](TGenericProtocolEditorForm* editor) {
        CreatePacket(editor, 1);
        Click(editor->PacketSettingsOkButton);
        // Kind 4 is used because its packet has a "DATA LEN" block, which is clicked further down.
        CreatePacket(editor, 4);
        Click(editor->PacketSettingsOkButton);
        TGPDataPacket* outer = Packets().pGet("NewPacket1");
        TGPDataPacket* inner = Packets().pGet("NewPacket2");

        // NewPacket2 was made last, so NewPacket1 has to be chosen again before its block is
        // clicked.
        ClickListRow(editor, 0);
        ClickBlock(editor, "NewPacket1", "DATA");
        // Two packets give three entries, one more being "<NO ASSOCIATION>". Index 2 is
        // NewPacket2, as the check on the reference confirms.
        ASSERT_EQ(editor->BlockPacketReferenceSelect->count(), 3);
        editor->BlockPacketReferenceSelect->setCurrentIndex(2);
        Click(editor->BlockSettingsOkButton);
        EXPECT_EQ(outer->pGetBlock("DATA")->pGetReferencePacket(), inner);
        EXPECT_EQ(ModelBlock(editor, "NewPacket1", "DATA")->Reference(), "NewPacket2");

        // Clicking the referring block hangs the referred packet's row under it.
        ClickBlock(editor, "NewPacket1", "DATA");
        // The chain counts the active row too: element 0 is NewPacket1 and element 1 the row hung
        // under it. The ASSERT guards the access to element 1.
        ASSERT_EQ(editor->BlockModelView->u32GetChainCount(), 2u);
        EXPECT_EQ(editor->BlockModelView->pGetChainModel(1)->strGetName(), "NewPacket2");
        EXPECT_EQ(editor->BlockPacketReferenceSelect->currentText(), "NewPacket2");

        // A block of the hung row is edited as its own packet's block; the referring block, no
        // longer lit, shows the reference colour.
        ClickBlock(editor, "NewPacket2", "DATA LEN");
        // The current packet changes through the block click alone, without a click in the list,
        // and the chain stays in place.
        EXPECT_EQ(editor->pGetCurrentPacket(), inner);
        EXPECT_EQ(editor->BlockTypeSelect->currentText(), "Length");
        EXPECT_EQ(editor->BlockModelView->u32GetChainCount(), 2u);
        EXPECT_EQ(ModelBlock(editor, "NewPacket1", "DATA")->OFFColor(), clYellow);
        // The yellow set as OFF colour is what the block shows only while its led state is off, so
        // both are checked.
        EXPECT_FALSE(ModelBlock(editor, "NewPacket1", "DATA")->bGetLedState());
        // The picture is taken once the settings have been laid out; otherwise it could miss them.
        ASSERT_TRUE(QTest::qWaitFor([editor] { return !editor->BlockSettingsOkButton->visibleRegion().isEmpty(); }));
        SaveWidgetPicture(editor, "GenericProtocolEditor");

        // The delete action works on the chosen packet, so NewPacket2 is selected first. The
        // pointer inner must not be used after the action.
        ClickListRow(editor, 1);
        Menu(editor, "PacketMenuItem02");
        EXPECT_EQ(Packets().u32GetCount(), 1u);
        // Deleting a packet has to clear the references to it, both in the referring block and in
        // the text its row shows.
        EXPECT_FALSE(outer->pGetBlock("DATA")->bHasReferencePacket());
        EXPECT_EQ(ModelBlock(editor, "NewPacket1", "DATA")->Reference(), "");
        EXPECT_EQ(editor->BlockModelView->pGetModelByName("NewPacket2"), nullptr);
        EXPECT_EQ(editor->pGetCurrentPacket(), nullptr);
        EXPECT_EQ(ListTexts(editor), std::vector<std::string>{"0 NewPacket1"});

        // This action empties the whole list, rows included, so outer is no longer usable either.
        Menu(editor, "PacketMenuItem07");
        EXPECT_EQ(Packets().u32GetCount(), 0u);
        EXPECT_EQ(editor->BlockModelView->u32GetModelCount(), 0u);
        EXPECT_TRUE(ListTexts(editor).empty());
    });
    EXPECT_TRUE(hooks->Texts().empty());
}

TEST_F(GenericProtocolEditor, BlockMenuOnTheActiveRow)
{
    Edit([this](TGenericProtocolEditorForm* editor) {
        CreatePacket(editor, 2);
        Click(editor->PacketSettingsOkButton);
        TGPDataPacket* packet = Packets().pGetAt(0);

        Menu(editor, "BlockMenuItem01");
        // Kind 2 starts with STX and DATA, so the added block is the third and sits at index 2.
        ASSERT_EQ(packet->u32GetBlockCount(), 3u);
        const std::string added = packet->pGetBlock(2)->strGetBlockName();
        // rfind with start position 0 tests for a prefix. "NewBlock_" has 9 characters, so a size
        // of 13 leaves 4 generated ones; the name is read from the packet because it cannot be
        // foretold.
        EXPECT_EQ(added.rfind("NewBlock_", 0), 0u);
        EXPECT_EQ(added.size(), 13u);
        EXPECT_EQ(RowBlocks(editor, "NewPacket1"), (std::vector<std::string>{"STX", "DATA", added}));

        // A right click chooses the block and offers the block menu for it.
        QTest::mouseClick(ModelBlock(editor, "NewPacket1", "DATA"), Qt::RightButton);
        EXPECT_TRUE(editor->ModelBlockPopupMenu->isVisible());
        EXPECT_EQ(editor->BlockModelView->GetActiveBlock()->Caption(), "DATA");
        // The popup is closed by hand, and the action is then triggered by name. It removes the
        // active block, which the right click made DATA.
        editor->ModelBlockPopupMenu->hide();
        Menu(editor, "BlockMenuItem02");
        EXPECT_EQ(packet->pGetBlock("DATA"), nullptr);
        EXPECT_EQ(RowBlocks(editor, "NewPacket1"), (std::vector<std::string>{"STX", added}));
        EXPECT_EQ(editor->pGetCurrentBlock(), nullptr);
        EXPECT_FALSE(editor->BlockSettingsGroup->isVisible());

        // File items are not offered.
        for (const char* item : {"PacketMenuItem03", "PacketMenuItem04", "PacketMenuItem05", "PacketMenuItem06"})
            EXPECT_FALSE(editor->findChild<QAction*>(QString::fromLatin1(item))->isEnabled()) << item;
    });
    EXPECT_TRUE(hooks->Texts().empty());
}

TEST_F(GenericProtocolEditor, APacketWhoseRowCannotBeFoundIsReported)
{
    // An unnamed packet's row is kept under a generated name, so its name finds no row.
    protocol.CreatePacket("", gptStxData);
    Edit([](TGenericProtocolEditorForm* editor) {
        ClickListRow(editor, 0);
        EXPECT_TRUE(editor->PacketSettingsGroup->isVisible());
        // The settings still open for the packet, but with no row to activate there is no current
        // model.
        EXPECT_EQ(editor->pGetCurrentModel(), nullptr);
    });
    // Comparing the whole list also proves that the message came once.
    EXPECT_EQ(hooks->Texts(), std::vector<std::string>{"Exception Error => Cannot set active model => "
                                                       "[TGenericProtocolEditorForm::PacketListClick]"});
}

TEST_F(GenericProtocolEditor, PacketsMadeBeforeOpeningGetRowsAndTheComponentGetsItsHooksBack)
{
    TGPDataPacket* outer = protocol.CreatePacket("outer", gptStxDataEtx);
    TGPDataPacket* inner = protocol.CreatePacket("inner", gptStxData);
    outer->pGetBlock("DATA")->vSetReferencePacket(inner);
    // The counters are hooked up after the two packets exist, so making those does not count.
    int listChanges = 0;
    std::vector<std::string> changed;
    protocol.OnPacketListChanged = [&listChanges] { ++listChanges; };
    protocol.OnDataPacketChanged = [&changed](TGPDataPacket* p) { changed.push_back(p->strGetPacketName()); };

    Edit([this](TGenericProtocolEditorForm* editor) {
        EXPECT_EQ(ListTexts(editor), (std::vector<std::string>{"0 outer", "1 inner"}));
        EXPECT_EQ(RowBlocks(editor, "inner"), (std::vector<std::string>{"STX", "DATA"}));
        EXPECT_EQ(ModelBlock(editor, "outer", "DATA")->Reference(), "inner");
        ClickListRow(editor, 0);
        EXPECT_EQ(editor->BlockModelView->GetActiveModel()->strGetName(), "outer");
        CreatePacket(editor, 3);
        Click(editor->PacketSettingsOkButton);
    });
    // A packet was created while the editor was open, yet the component's own handler did not run.
    EXPECT_EQ(listChanges, 0) << "the list belonged to the editor";
    EXPECT_TRUE(hooks->Texts().empty());

    // The packet made in the editor reports to the component like the others.
    Packets().pGet("NewPacket1")->vSetPacketName("made");
    inner->vSetPacketName("renamed");
    // The names recorded are the new ones, so the handler runs after the change. Nothing from the
    // time in the editor is among them.
    EXPECT_EQ(changed, (std::vector<std::string>{"made", "renamed"}));
    protocol.CreatePacket("after", gptUndefined);
    // This creation counts again, which shows that the list handler set before Edit is back in
    // force.
    EXPECT_EQ(listChanges, 1);
}

} // namespace
