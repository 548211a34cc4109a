// The main window's system, network and modem files: saving, opening and the version 1.0 import.
#include "FormSetupMain.h"

#include "Compressor.h"
#include "FileTools.h"
#include "FrameTreeSystemView.h"
#include "KyvTools.h"
#include "MFileContainer.h"
#include "MFileDamage.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProgress.h"
#include "MSystem.h"
#include "SettingsForm.h"
#include "TiraxBase.h"
#include "UserInteraction.h"
#include "XMLFile.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

const char* const kSystemExtension = "vrx";
const char* const kSystemFilter = "Tirax XML File (*.vrx)|*.vrx";

// Whether a file can be created and written in the folder of that name: a temporary file of its
// own is written and removed, so the file of that name is never touched.
bool CanWriteBeside(const std::string& fileName)
{
    const std::string probe = GetUniqueTempFileName(ExtractDirectory(fileName));
    if (probe.empty())
        return false;
    bool written = false;
    {
        std::ofstream file(probe, std::ios::binary | std::ios::trunc);
        file << "Tirax write check";
        file.flush();
        written = static_cast<bool>(file);
    }
    std::remove(probe.c_str());
    return written;
}

// Switches the system's notifications back on when the scope ends, also by an exception.
class NotifyOffScope {
public:
    explicit NotifyOffScope(TMSubject& subject) : Subject(subject) { Subject.SetNotify(false); }
    ~NotifyOffScope() { Subject.SetNotify(true); }
    NotifyOffScope(const NotifyOffScope&) = delete;
    NotifyOffScope& operator=(const NotifyOffScope&) = delete;

private:
    TMSubject& Subject;
};

bool Ask(const std::string& text)
{
    return GetUserInteraction().AskYesNo(UserInteraction::MessageKind::Confirmation, text);
}

void Warn(const std::string& text)
{
    GetUserInteraction().ShowMessage(UserInteraction::MessageKind::Warning, text);
}

} // namespace

// Saving.

bool TSetupMainForm::SaveSystemAs(TMSystem* system, const std::string& fileName)
{
    bool saved = false;
    std::string name = fileName;
    const bool direct = !name.empty() && GetFileExtension(name) == kSystemExtension;
    // mrYes: through the save dialog, also where a save over a damaged file turns into Save As.
    const int replace = direct ? AskReplaceDamagedFile(name) : mrYes;
    if (direct && replace == mrOk) {
        system->SetFileName(name);
        saved = WriteSystemFile(*system);
    } else if (replace == mrYes && ChooseSystemFileName(*system, name)) {
        saved = WriteSystemFile(*system);
    }
    if (saved)
        DamagedFileName.clear();
    if (!saved)
        TiraxBase::ShowInfoMessage("System was not saved");
    system->NetworkChanged();
    system->Notify();
    return saved;
}

// What was read of a damaged file replaces it only when the user says so: mrOk replaces it, mrYes
// saves under another name, mrCancel saves nothing. Other files: mrOk.
int TSetupMainForm::AskReplaceDamagedFile(const std::string& fileName)
{
    if (DamagedFileName.empty() || fileName != DamagedFileName)
        return mrOk;
    return GetUserInteraction().AskCustomButton(
        "Save System",
        "The system file " + fileName + " was damaged when it was opened, and only part of it could be read.\r\n"
        "Replace the file with what was read?",
        "Save As...");
}

bool TSetupMainForm::ChooseSystemFileName(TMSystem& system, std::string& fileName)
{
    TFileChoice choice;
    choice.kind = TFileChoice::Kind::Save;
    choice.caption = "Save System As";
    choice.filter = kSystemFilter;
    choice.filterIndex = 1;
    choice.fileName = system.GetFileName();
    if (choice.fileName.empty()) {
        std::string folder = WorkingFolder();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        if (folder.empty() || !std::filesystem::is_directory(folder))
            folder.clear();
        choice.fileName = folder + system.GetName() + "." + kSystemExtension;
    }
    choice.folder = ExtractDirectory(choice.fileName);
    if (!GetUserInteraction().ChooseFile(choice))
        return false;
    fileName = choice.fileName;
    if (GetFileExtension(fileName) != kSystemExtension)
        fileName += std::string(".") + kSystemExtension;
    if (std::filesystem::exists(fileName) &&
        !GetUserInteraction().AskOkCancel(UserInteraction::MessageKind::Confirmation,
                                          "Really overwrite " + fileName + "?"))
        return false;
    if (!CanWriteBeside(fileName)) {
        TiraxBase::ShowInfoMessage(" Can't write to file:\r\n " + fileName);
        return false;
    }
    system.SetFileName(fileName);
    return true;
}

bool TSetupMainForm::WriteSystemFile(TMSystem& system)
{
    TMProgress progress(system.GetNetworkCount() + 1, "Saving System");
    try {
        TXMLFile document;
        system.SaveToXML(document);
        const std::string text = document.GetText();
        if (ProtectorDisabled()) {
            progress.Step("Saving...");
            if (!SaveTextSafely(system.GetFileName(), text))
                return false;
        } else {
            progress.Step("Compressing...");
            TCompressor compressor;
            const std::string data = compressor.CompressString(text);
            if (compressor.LastResult != 0)
                return false;
            progress.Step("Protecting...");
            SaveVarovuzaContainer(system.GetFileName(), data);
        }
    } catch (const std::exception&) {
        return false;
    }
    system.MarkSaved();
    return true;
}

// A network or modem file: the element that write fills, plain or in the container (uncompressed).
// A failure says failText; the old file then stays as it was.
void TSetupMainForm::SaveElementFile(const std::string& fileName, const std::string& title, const std::string& element,
                                     const std::function<void(TXMLNode*)>& write, const std::string& failText)
{
    TMProgress progress(1, title);
    TXMLFile document;
    write(document.AddNode(element));
    const std::string text = document.GetText();
    bool saved = true;
    if (ProtectorDisabled()) {
        saved = SaveTextSafely(fileName, text);
    } else {
        progress.Step("Protecting...");
        try {
            SaveVarovuzaContainer(fileName, text);
        } catch (const std::exception&) {
            saved = false;
        }
    }
    progress.Step();
    if (!saved)
        TiraxBase::ShowInfoMessage(failText);
}

namespace {

// The save dialog in the program's folder, offering that name; nullopt when cancelled.
std::optional<std::string> ChooseFileToSave(const std::string& caption, const std::string& name, int filterIndex)
{
    TFileChoice choice;
    choice.kind = TFileChoice::Kind::Save;
    choice.caption = caption;
    choice.folder = GetProgramDir();
    choice.fileName = GetProgramDir() + name;
    choice.filter = kRalmoFileFilter;
    choice.filterIndex = filterIndex;
    if (!GetUserInteraction().ChooseFile(choice))
        return std::nullopt;
    return choice.fileName;
}

} // namespace

void TSetupMainForm::FileSaveNetworkExecute()
{
    TMNetwork* network = SelectedNetwork();
    if (network == nullptr) {
        TiraxBase::ShowInfoMessage("No network selected");
        return;
    }
    const std::optional<std::string> fileName = ChooseFileToSave("Save Network As", network->GetNetID() + ".vrn", 2);
    if (!fileName)
        return;
    network->SetFileName(*fileName);
    SaveElementFile(*fileName, "Saving " + network->GetNetID(), "Network",
                    [network](TXMLNode* element) { network->SaveToXML(element); }, "Network was not saved");
}

void TSetupMainForm::FileSaveModemExecute()
{
    TMModem* modem = FSystem->FindModem(GetSelectedModemID());
    if (modem == nullptr)
        return;
    const std::optional<std::string> fileName = ChooseFileToSave("Save modem", modem->GetName() + ".vrm", 1);
    if (fileName)
        SaveElementFile(*fileName, "Saving...", "Modem", [modem](TXMLNode* element) { modem->SaveToXML(element); },
                        "Modem was not saved");
}

// Opening.

void TSetupMainForm::FileOpenExecute()
{
    TFileChoice choice;
    choice.kind = TFileChoice::Kind::Open;
    choice.caption = "Open";
    choice.filter = kRalmoFileFilter;
    choice.filterIndex = 2;
    choice.folder = WorkingFolder();
    if (!GetUserInteraction().ChooseFile(choice))
        return;
    const int answer = AskSaveChanges("0");
    if (answer == 2 || (answer == 6 && !SaveSystemAs(FSystem.get(), FSystem->GetFileName())))
        return;
    // Yes (saved) and No let the system go, but only once the file has been read.
    struct DiscardScope {
        bool& Discard;
        ~DiscardScope() { Discard = false; }
    } discard{DiscardOnOpen};
    DiscardOnOpen = answer == 6 || answer == 7;
    repaint();
    OpenFile(choice.fileName);
}

void TSetupMainForm::DiscardSystemForOpen()
{
    if (!DiscardOnOpen)
        return;
    DiscardOnOpen = false;
    FSystem->Clear();
}

void TSetupMainForm::OpenFile(const std::string& fileName)
{
    // A system file whose container fails its checks is read as one, to say what failed.
    if (IsVarovuzaContainer(fileName) || LooksLikePlainXml(fileName) || GetFileExtension(fileName) == kSystemExtension)
        OpenXmlFile(fileName);
    else
        OpenVersion1File(fileName);
    if (TMNetwork* first = FSystem->GetNetwork(0))
        SelectSubject(first->GetID(), "");
}

void TSetupMainForm::OpenXmlFile(const std::string& fileName)
{
    TXMLFile document;
    // The progress window goes before anything is asked or told.
    try {
        TMProgress progress(3, "Opening file");
        progress.Step();
        ReadSystemDocument(fileName, document);
        progress.Step();
        progress.Step();
    } catch (const std::exception& error) {
        // Nothing of the file is taken: the system stays as it was.
        TiraxBase::ShowErrorMessage(error.what());
        return;
    }
    std::string kind = "file";
    bool read = true;
    for (unsigned i = 0; i < document.Nodes.u32GetCount(); ++i) {
        TXMLNode* element = document[i];
        if (element == nullptr)
            continue;
        if (element->Name == "System") {
            kind = "system file";
            read = LoadSystemDocument(fileName, document);
            break;
        }
        if (element->Name == "Network") {
            if (!Ask("The file contains a Network. \r\nDo you wish to import it into the current system?"))
                continue;
            kind = "network file";
            read = ImportElement(
                fileName, kind, [&](TMNetwork& apart) { apart.LoadFromXML(element); },
                [&] { ImportNetworkElement(*element); });
            break;
        }
        if (element->Name == "Modem") {
            kind = "modem file";
            read = ImportElement(
                fileName, kind, [&](TMNetwork& apart) { apart.NewModem(false)->LoadFromXML(element); },
                [&] { ImportModemElement(*element); });
            break;
        }
    }
    MTreeSystemView1->SetSystem(FSystem.get());
    FSystem->Notify();
    const std::string damage = FileDamageReport(kind, fileName, document.Damage());
    if (read && !damage.empty())
        Warn(damage);
}

// The system file is read into a system of its own, which replaces the open one only when the
// whole file could be read: a reader's error leaves the open system as it was (false). A damaged
// file loads as far as it could be read, modified, and its first save over the file asks first.
bool TSetupMainForm::LoadSystemDocument(const std::string& fileName, TXMLFile& document)
{
    TMSystem read;
    try {
        NotifyOffScope quiet(read);
        read.SetFileName(fileName);
        read.LoadFromXML(document);
    } catch (const std::exception& error) {
        TiraxBase::ShowErrorMessage(FileErrorReport("system file", fileName, error));
        return false;
    }
    DiscardOnOpen = false;
    {
        NotifyOffScope quiet(*FSystem);
        FSystem->TakeOver(read);
    }
    DamagedFileName.clear();
    if (document.Damage().Line != 0) {
        DamagedFileName = fileName;
        FSystem->SetModified(true);
    }
    // The check at the end of the load found notifications off: the to-do lists are built by one
    // that runs now that they are on again.
    FSystem->NetworkChanged();
    return true;
}

// A reader's error is shown with the file and its line; the import's network is gone by then.
// When Open lets the system go, the element is first read into a network apart, and the system
// goes only once that succeeded.
bool TSetupMainForm::ImportElement(const std::string& fileName, const std::string& kind,
                                   const std::function<void(TMNetwork&)>& readApart,
                                   const std::function<void()>& import)
{
    try {
        if (DiscardOnOpen) {
            TMNetwork apart;
            readApart(apart);
            DiscardSystemForOpen();
        }
        import();
        return true;
    } catch (const std::exception& error) {
        TiraxBase::ShowErrorMessage(FileErrorReport(kind, fileName, error));
        return false;
    }
}

// Runs the reader of a network made for an import; when it raises, the network goes with what was
// read of it, so that no part of the file is taken.
void TSetupMainForm::ReadIntoNewNetwork(TMNetwork* network, const std::function<void()>& read)
{
    try {
        read();
    } catch (...) {
        FSystem->DiscardNetwork(network);
        throw;
    }
}

void TSetupMainForm::ImportNetworkElement(TXMLNode& element)
{
    TMNetwork* network = FSystem->AddNetwork(false);
    ReadIntoNewNetwork(network, [&] { network->LoadFromXML(&element); });
    FSystem->TakeImportedNetwork(*network);
}

void TSetupMainForm::ImportModemElement(TXMLNode& element)
{
    TMNetwork* network = SelectedNetwork();
    if (network == nullptr ||
        !Ask("The file contains a Modem.\r\nDo you wish to import it into the currently selected network " +
             network->GetNetID() + "?")) {
        TiraxBase::ShowInfoMessage("A new network will be created and the modem will be imported into it");
        ReadModemIntoNewNetwork([&](TMModem& modem) { modem.LoadFromXML(&element); });
        return;
    }
    ReadIntoNetwork(*network, [&](TMModem& modem) { modem.LoadFromXML(&element); });
}

void TSetupMainForm::ReadModemIntoNewNetwork(const std::function<void(TMModem&)>& read)
{
    TMNetwork* network = FSystem->AddNetwork(true);
    TMModem* modem = network->NewModem(true);
    ReadIntoNewNetwork(network, [&] { read(*modem); });
    network->TakeImportedModem(*modem);
}

// Reads a modem file's modem into a network the system already had. A file that cannot be read
// whole must leave that network as it was, and taking back a half-read modem could mean undoing
// its being made master: so the modem is read once into a network of its own first.
void TSetupMainForm::ReadIntoNetwork(TMNetwork& network, const std::function<void(TMModem&)>& read)
{
    {
        TMNetwork trial;
        read(*trial.NewModem(false));
    }
    TMModem* modem = network.NewModem(true);
    read(*modem);
    network.TakeImportedModem(*modem);
}
