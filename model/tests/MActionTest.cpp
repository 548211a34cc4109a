/*
 * Tests the monitoring actions: expanding placeholders, creating actions by type, saving and
 * loading them, and executing them. Records and a trigger are built by hand and passed straight to
 * the actions, so nothing here depends on whether the trigger would fire. File tests work in a
 * temporary folder, and shell tests start a real script there and read back the arguments it
 * received. Messages to the user are caught by a scripted interaction object.
 */
#include "MAction.h"

#include "Exception.h"
#include "IdentifierFixture.h"
#include "MEmailAction.h"
#include "MMLogEntry.h"
#include "MOperationAction.h"
#include "MPelkoAction.h"
#include "MShellAction.h"
#include "MTrigger.h"
#include "MWriteToFileAction.h"
#include "ScriptedUserInteraction.h"
#include "TestFolders.h"
#include "XMLFile.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Arguments = std::vector<std::string>;

// The time parts have one digit and the milliseconds two, so the expected "05:06:07:089" also
// shows the padding with zeros.
const TDateTime RecordTime = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 89);

// Records as the polling threads make them.
TMMLogEntry ModemRecord(char kind, uint16_t id, const std::string& value)
{
    TMMLogEntry record;
    record.Modem.Name = "Modem 5";
    record.Modem.NetworkName = "North";
    record.Modem.Address = 5;
    record.Time = RecordTime;
    record.Kind = kind;
    // The field is signed: 0xFFFF turns into -1, while 0x1050 stays 4176, as the $KyvID$ rows
    // expect.
    record.KyvID = static_cast<int16_t>(id);
    record.Value = value;
    return record;
}

TMMLogEntry LinkRecord()
{
    // The value mixes a number with text, and $NumValue$ is expected to take only the -85 from it.
    TMMLogEntry record = ModemRecord('M', 0x1037, "-85 from 12");
    record.Partner = "12";
    record.OtherModem.Address = 12;
    record.OtherModem.Name = "Relay 12";
    return record;
}

// A trigger on 1.80, whose records count tenths of volts while the threshold is in volts: a record
// of 125 means 12.5, to be held against 12.
TMTrigger HotTrigger()
{
    TMTrigger trigger;
    trigger.Name = "Hot";
    trigger.KYVID = 0x1050;
    trigger.Condition = acGreaterThan;
    trigger.Threshold = "12";
    return trigger;
}

// The hooks object must be declared before the scope that installs it, since members are
// initialised in that order.
class Actions : public testing::Test {
protected:
    ScopedIdentifierFile identifiers;
    std::shared_ptr<ScriptedUserInteraction> hooks = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction installed{hooks};
    TTempFolder folder;
};

TEST_F(Actions, PlaceholderExpansion)
{
    TMShellAction action;
    action.SetName("Warn");
    action.SetCommand("notify");
    // The placeholder in the parameters lets the $ActionDescription$ row show that inserted text
    // is not expanded a second time.
    action.SetParameters("$ModemName$ hot");
    const TMTrigger trigger = HotTrigger();
    const TMMLogEntry link = LinkRecord();
    const TMMLogEntry volts = ModemRecord('M', 0x1050, "125");
    const TMMLogEntry failed = ModemRecord('+', 0x1050, "No response");
    // The record member is a reference. Records made inside the braces live as long as the table,
    // so the loop below may still use them. Dollar signs work in pairs: "a$$b" encloses an empty
    // name and gives "ab", and a sign without a partner drops the rest of the text.
    const struct {
        const char* row;
        const TMMLogEntry& record;
        const char* text;
        std::string expected;
    } cases[] = {
        {"plain text stays around placeholders", volts, "At $LogTime$ on $ModemName$!", "At 05:06:07:089 on Modem 5!"},
        {"no dollar sign", volts, "just text", "just text"},
        {"empty text", volts, "", ""},
        {"two dollar signs in a row", volts, "a$$b", "ab"},
        {"unknown name", volts, "a$Nothing$b", "ab"},
        {"other letter case", volts, "a$kyvid$b", "ab"},
        {"text after a last dollar sign is lost", volts, "value $KyvValue$ and $rest", "value 125 and "},
        {"values are not scanned again", ModemRecord('M', 0x1053, "$t$"), "$KyvValue$", "$t$"},
        {"tab and line break", volts, "a$t$b$n$", "a\tb\r\n"},
        {"network", volts, "$NetworkName$", "North"},
        {"identifier as a signed number", volts, "$KyvID$", "4176"},
        {"no identifier", ModemRecord('M', 0xFFFF, "1"), "$KyvID$", "-1"},
        {"identifier name and unit", volts, "$KyvName$ in $Unit$", "Voltage in V"},
        {"value", volts, "$KyvValue$", "125"},
        {"number of 1.80 in volts", volts, "$NumValue$", "12.5"},
        {"number of a link value", link, "$NumValue$", "-85"},
        {"value that is no number", failed, "[$NumValue$]", "[]"},
        {"failure text", failed, "$KyvValue$", "No response"},
        {"dates", volts, "$LogDate$ $DashedDate$", "20260304 2026-03-04"},
        {"trigger", volts, "$TriggerName$", "Hot"},
        {"trigger description names the modem", volts, "$TriggerDescription$",
         "Hot: Modem 5, Voltage(1.80) is greater than 12. Causes Alarm"},
        {"action", volts, "$ActionName$: $ActionDescription$", "Warn: notify $ModemName$ hot"},
        {"partner of a link value", link, "$OtherModem$", "Relay 12"},
        {"no partner for other records", volts, "[$OtherModem$]", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(ExpandPlaceholders(c.text, action, c.record, trigger), c.expected);
    }
    // The name is looked up with its dollar signs; without them it is unknown and gives an empty
    // text.
    EXPECT_EQ(PlaceholderValue("$ModemName$", action, volts, trigger), "Modem 5");
    EXPECT_EQ(PlaceholderValue("ModemName", action, volts, trigger), "");
}

TEST_F(Actions, TypeNamesAreComparedExactly)
{
    const char* const names[] = {"Shell", "Email", "Operation", "WriteToFile", "Pelko"};
    // Ties the codes 0 to 4 to their names, so reordering the types without the names, or the
    // reverse, fails here. CreateAction must also give an object that reports the type it was
    // asked for.
    for (uint8_t type = 0; type < 5; ++type) {
        EXPECT_EQ(ActionTypeName(type), names[type]);
        EXPECT_EQ(ActionTypeFromName(names[type]), type);
        const std::unique_ptr<TMAction> action = CreateAction(type);
        ASSERT_TRUE(action);
        EXPECT_EQ(action->GetType(), type);
        EXPECT_TRUE(action->GetID().rfind("TYPE8", 0) == 0) << action->GetID();
    }
    EXPECT_EQ(ActionTypeName(atNone), "");
    EXPECT_EQ(ActionTypeFromName(""), atNone);
    // A different letter case or a trailing blank already makes the name unknown.
    EXPECT_EQ(ActionTypeFromName("shell"), atNone);
    EXPECT_EQ(ActionTypeFromName("Shell "), atNone);
    // A code without a class gives a null pointer, not an exception, so callers have to test the
    // result.
    EXPECT_FALSE(CreateAction(atNone));
    EXPECT_FALSE(CreateAction(9));
}

TEST_F(Actions, SavedAndLoadedThroughTheirElement)
{
    TMOperationAction operation;
    operation.SetName("Restart");
    operation.SetOperationData("set 1.5 1");
    TMWriteToFileAction write;
    write.SetName("Log");
    write.SetFilename("/var/log/x");
    write.SetOutput("$KyvValue$$n$");
    TXMLFile file;
    operation.SaveToXML(file.AddNode("Action"));
    write.SaveToXML(file.AddNode("Action"));
    // Going through the text tests the writer and the parser together, not just the nodes built
    // above.
    TXMLFile read;
    read.LoadFromText(file.strGetAsText());

    const std::unique_ptr<TMAction> first = CreateActionFromXML(read[0u]);
    ASSERT_TRUE(first);
    // The cast succeeds only if the Type line led to the right class.
    const auto* loadedOperation = dynamic_cast<TMOperationAction*>(first.get());
    ASSERT_TRUE(loadedOperation);
    EXPECT_EQ(loadedOperation->GetID(), operation.GetID());
    EXPECT_EQ(loadedOperation->GetName(), "Restart");
    EXPECT_EQ(loadedOperation->GetOperationData(), "set 1.5 1");

    const std::unique_ptr<TMAction> second = CreateActionFromXML(read[1u]);
    // A cast of a null pointer gives null, so the one assertion below covers both a missing action
    // and one of the wrong class.
    const auto* loadedWrite = dynamic_cast<TMWriteToFileAction*>(second.get());
    ASSERT_TRUE(loadedWrite);
    EXPECT_EQ(loadedWrite->GetFilename(), "/var/log/x");
    // Placeholders are saved as typed; they are expanded when the action is executed.
    EXPECT_EQ(loadedWrite->GetOutput(), "$KyvValue$$n$");
    EXPECT_EQ(loadedWrite->GetDescription(), "/var/log/x $KyvValue$$n$");
}

TEST_F(Actions, ElementsOfNoKnownTypeGiveNoAction)
{
    // Type names are matched exactly here too, so "shell" is as unknown as "Mail".
    for (const char* type : {"shell", "", "Mail"}) {
        TXMLNode node;
        node.AddAttribute("ID", "TYPE8x");
        node.AddAttribute("Type", type);
        EXPECT_FALSE(CreateActionFromXML(&node)) << type;
    }
    TXMLNode noType;
    EXPECT_FALSE(CreateActionFromXML(&noType));
    EXPECT_FALSE(CreateActionFromXML(nullptr));
}

TEST_F(Actions, LoadingEmptiesAMissingNameAndKeepsMissingTexts)
{
    TMShellAction action;
    action.SetName("Old");
    action.SetCommand("keep");
    action.SetParameters("old");
    const std::string id = action.GetID();
    // Only Parameters is present, so every other expectation below shows what a missing line does:
    // the name is emptied and the type becomes atNone, while the ID and the command stay.
    TXMLNode node;
    node.AddAttribute("Parameters", "new");
    action.LoadFromXML(&node);
    EXPECT_EQ(action.GetName(), "");
    EXPECT_EQ(action.GetType(), atNone);
    EXPECT_EQ(action.GetID(), id);
    EXPECT_EQ(action.GetCommand(), "keep");
    EXPECT_EQ(action.GetParameters(), "new");
}

TEST_F(Actions, DescriptionsAndAssign)
{
    TMEmailAction mail;
    mail.SetRecipient("ops@example.org");
    mail.SetSubject("Alarm");
    mail.SetBody("$ModemName$");
    EXPECT_EQ(mail.GetDescription(), "TO: ops@example.org SUBJECT: Alarm BODY: $ModemName$");
    TMPelkoAction pelko;
    pelko.SetPacketData("01 $KyvValue$");
    EXPECT_EQ(pelko.GetDescription(), "01 $KyvValue$");

    mail.SetName("Mail");
    TMEmailAction copy;
    copy.SetLastExpandedText("kept");
    const std::string id = copy.GetID();
    // Assign copies the name and the action's own texts. The ID and the last expanded text belong
    // to the object and stay.
    copy.Assign(&mail);
    EXPECT_EQ(copy.GetID(), id);
    EXPECT_EQ(copy.GetExpandedText(), "kept");
    EXPECT_EQ(copy.GetName(), "Mail");
    EXPECT_EQ(copy.GetDescription(), mail.GetDescription());
}

TEST_F(Actions, MailAndOperationSayTheyDidNothing)
{
    TMEmailAction mail;
    TMOperationAction operation;
    TMPelkoAction pelko;
    pelko.SetPacketData("$KyvValue$");
    const TMMLogEntry record = ModemRecord('M', 0x1050, "125");
    const TMTrigger trigger = HotTrigger();
    mail.Execute(record, trigger);
    operation.Execute(record, trigger);
    pelko.Execute(record, trigger);
    // The messages are compared in the order of the calls above. The third action adds none, and
    // its expanded text stays empty although its data holds a placeholder.
    EXPECT_EQ(hooks->Texts(), (std::vector<std::string>{"Email action not executed: this suite sends no mail",
                                                        "Operation action not executed: not supported"}));
    EXPECT_EQ(mail.GetExpandedText(), "");
    EXPECT_EQ(operation.GetExpandedText(), "");
    EXPECT_EQ(pelko.GetExpandedText(), "");
}

TEST_F(Actions, WriteToFileAppendsItsLines)
{
    TMWriteToFileAction action;
    action.SetFilename(folder.File("alarms.txt"));
    // Output ends with its own line break and Execute adds another, hence the blank line after
    // "125" in the final file.
    action.SetOutput("$KyvValue$$n$");
    const TMTrigger trigger = HotTrigger();
    action.Execute(ModemRecord('M', 0x1050, "125"), trigger);
    EXPECT_EQ(action.GetExpandedText(), "125\r\n");
    action.SetOutput("$ModemName$ $NumValue$");
    // 130 tenths of volts are 13 volts, which is why $NumValue$ gives "13".
    action.Execute(ModemRecord('M', 0x1050, "130"), trigger);
    EXPECT_EQ(action.GetExpandedText(), "Modem 5 13");
    EXPECT_EQ(folder.ReadFile("alarms.txt"), "125\r\n\r\nModem 5 13\r\n");
}

TEST_F(Actions, FileThatCannotBeWrittenRaisesAndKeepsTheText)
{
    TMWriteToFileAction action;
    action.SetLastExpandedText("before");
    action.SetOutput("$KyvValue$");
    // Two ways to fail: a file in a folder that does not exist, and a path that is itself a
    // folder.
    for (const std::string& target : {folder.File("missing/folder/file.txt"), folder.Path()}) {
        action.SetFilename(target);
        EXPECT_THROW(action.Execute(ModemRecord('M', 0x1050, "125"), HotTrigger()), Exception) << target;
        EXPECT_EQ(action.GetExpandedText(), "before");
    }
}

// A stand-in program that records its arguments, each ended by a zero byte, in RESULT_FILE.
class ShellActions : public Actions {
protected:
    void SetUp() override
    {
        // The script writes to a ".part" file and renames it when complete. The test waits for
        // "result" to exist, so without the rename it could read half a list.
        folder.WriteFile("recorder",
                         "#!/bin/sh\n"
                         "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$RESULT_FILE.part\" && "
                         "mv \"$RESULT_FILE.part\" \"$RESULT_FILE\"\n");
        // A newly written file is not executable, and the action could not start it.
        std::filesystem::permissions(folder.File("recorder"), std::filesystem::perms::owner_all);
        // The script learns its target from the environment it inherits, so this must be set
        // before an action is executed.
        setenv("RESULT_FILE", folder.File("result").c_str(), 1);
    }
    // Environment variables belong to the whole process and would otherwise carry over into later
    // tests.
    void TearDown() override { unsetenv("RESULT_FILE"); }

    // Polls every 10 milliseconds, because the script runs in its own process and its result may
    // appear after Execute has returned. After 20 seconds it records a failure and returns an
    // empty list.
    Arguments RecordedArguments()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(folder.File("result"))) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the program recorded nothing";
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::string bytes = folder.ReadFile("result");
        Arguments arguments;
        size_t start = 0;
        // Splits at the zero bytes, so blanks, quotes and empty arguments survive: "a", zero,
        // zero, "b", zero gives "a", "" and "b". Bytes after the last zero are not taken.
        for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(bytes.substr(start, end - start));
        return arguments;
    }
};

TEST_F(ShellActions, ModemNameWithBlanksAndQuotesStaysOneArgument)
{
    TMShellAction action;
    action.SetCommand(folder.File("recorder"));
    // Quotes written in the parameters join words into one argument, but quotes and blanks that
    // come from a value do not split or join anything. The modem name therefore arrives whole,
    // quotes included.
    action.SetParameters("--modem $ModemName$ \"$NetworkName$ $LogDate$\" $LogDate$.txt");
    TMMLogEntry record = ModemRecord('M', 0x1050, "1 2");
    record.Modem.Name = "a \"b\" c";
    action.Execute(record, HotTrigger());
    EXPECT_EQ(RecordedArguments(), (Arguments{"--modem", "a \"b\" c", "North 20260304", "20260304.txt"}));
    // The remembered text is for reading only: the modem name is inserted without added quotes, so
    // the arguments cannot be recovered from it.
    EXPECT_EQ(action.GetExpandedText(),
              folder.File("recorder") + " --modem a \"b\" c \"North 20260304\" 20260304.txt");
}

TEST_F(ShellActions, CommandIsNeverExpanded)
{
    // The file name really contains the dollar signs. If the command were expanded, the action
    // would look for "Modem 5", which is not in the folder. The copy keeps the permissions and so
    // remains executable.
    std::filesystem::copy_file(folder.File("recorder"), folder.File("$ModemName$"));
    TMShellAction action;
    action.SetCommand(folder.File("$ModemName$"));
    action.SetParameters("$KyvValue$");
    action.Execute(ModemRecord('M', 0x1050, "1 2"), HotTrigger());
    EXPECT_EQ(RecordedArguments(), (Arguments{"1 2"}));
    EXPECT_EQ(action.GetExpandedText(), folder.File("$ModemName$") + " 1 2");
}

TEST_F(ShellActions, ProgramThatCannotStartRaisesNamingItAndKeepsTheText)
{
    TMShellAction action;
    action.SetLastExpandedText("before");
    action.SetCommand(folder.File("missing-program"));
    action.SetParameters("$ModemName$");
    // Caught by hand because the message is examined too: it has to name the program that did not
    // start.
    try {
        action.Execute(ModemRecord('M', 0x1050, "1"), HotTrigger());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message.find(folder.File("missing-program")), std::string::npos) << e.Message;
    }
    // The text is replaced only after a successful start, so the earlier one is still there.
    EXPECT_EQ(action.GetExpandedText(), "before");
}

} // namespace
