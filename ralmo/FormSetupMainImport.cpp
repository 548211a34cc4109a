// The main window's import of version 1.0 files.
#include "FormSetupMain.h"

#include "FrameTreeSystemView.h"
#include "IniFile.h"
#include "KyvTools.h"
#include "MFileContainer.h"
#include "MFileDamage.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProgress.h"
#include "MSystem.h"
#include "MVRSFileLoader.h"
#include "Protector.h"
#include "StringList.h"
#include "TiraxBase.h"
#include "UserInteraction.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace {

// The INI text of a version 1.0 file: the container's data under that file ID, else the file's
// own text. Returns the container's fault.
TProtectorFault ReadVersion1Text(const std::string& fileName, const std::string& fileID, TMemIniFile& ini)
{
    TProtector protector;
    protector.Key = SystemFileProtectorKey();
    protector.FileID = fileID;
    protector.UseFileID = true;
    protector.CompressData = false;
    protector.MaxDataSize = SystemTextLimitOf(fileName);
    protector.LoadFromFile(fileName);
    if (!protector.ValidKeyFile())
        return protector.Fault();
    TStringList lines;
    lines.SetText(protector.Data());
    ini.SetStrings(lines);
    return TProtectorFault::None;
}

// A container of the right size whose checksum fails was most likely written with checksum
// constants other than ours: the user can set those, so say so.
std::string Version1Failure(const std::string& fileName, TProtectorFault fault, const std::string& notValid)
{
    if (fault == TProtectorFault::Checksum)
        return "The checksum of " + fileName +
               " does not match the container checksum constants (Suite.ini [Keys] ProtectorCrcInitial and "
               "ProtectorCrcFinalXor): it was written with other constants, or it is damaged.";
    if (fault == TProtectorFault::OverLimit)
        return "The file " + fileName + " is refused: its text inflates beyond the bound of " +
               std::to_string(SystemTextLimitOf(fileName)) + " bytes.";
    return notValid;
}

} // namespace

// Into the selected network, or a new one when none is selected.
void TSetupMainForm::ImportVersion1Modem(const TMemIniFile& ini)
{
    const auto read = [&ini](TMModem& modem) { modem.LoadFromIni(ini, "MODEM"); };
    if (TMNetwork* network = SelectedNetwork())
        ReadIntoNetwork(*network, read);
    else
        ReadModemIntoNewNetwork(read);
}

void TSetupMainForm::OpenVersion1File(const std::string& fileName)
{
    // The readers take other files' names relative to this one.
    TMemIniFile ini;
    ini.Rename(fileName, false);
    {
        std::ifstream file(fileName, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        TStringList lines;
        lines.SetText(text);
        ini.SetStrings(lines);
    }
    const std::string extension = GetFileExtension(fileName);
    // The progress window goes before anything is asked or told.
    auto readContainer = [&](const std::string& fileID) {
        TMProgress progress(5, "Loading");
        return ReadVersion1Text(fileName, fileID, ini);
    };
    if (extension == "vrm" || extension == "vrd") {
        const TProtectorFault fault = readContainer("MODEM");
        if (ini.SectionExists("MODEM"))
            ImportElement(
                fileName, "modem file", [&](TMNetwork& apart) { apart.NewModem(false)->LoadFromIni(ini, "MODEM"); },
                [&] { ImportVersion1Modem(ini); });
        else
            TiraxBase::ShowInfoMessage(Version1Failure(fileName, fault, "File is not a valid Tirax modem file"));
    } else if (extension == "vrn") {
        const TProtectorFault fault = readContainer("NETWORK");
        if (ini.SectionExists("NETWORK")) {
            ImportElement(
                fileName, "network file", [&](TMNetwork& apart) { apart.LoadFromIni(ini, "NETWORK"); },
                [&] {
                    TMNetwork* network = FSystem->AddNetwork(false);
                    ReadIntoNewNetwork(network, [&] { network->LoadFromIni(ini, "NETWORK"); });
                    FSystem->TakeImportedNetwork(*network);
                });
        } else {
            TiraxBase::ShowInfoMessage(Version1Failure(fileName, fault, "File is not a valid Tirax network file"));
        }
    } else if (extension == "vrs") {
        // A system Open already let go is not asked about again.
        if (FSystem->GetNetworkCount() > 0 && !DiscardOnOpen &&
            !GetUserInteraction().AskOkCancel(UserInteraction::MessageKind::Confirmation,
                                              "The current system will be discarded, continue?"))
            return;
        OpenVersion1System(fileName, ini);
    } else {
        TiraxBase::ShowInfoMessage("Unknown file type: " + extension);
    }
    MTreeSystemView1->SetSystem(FSystem.get());
    FSystem->Notify();
}

// The system goes only once the file has been read whole, into a system apart first: the links of
// the version 1.0 readers find their modems in the program's one system, so the file is then read
// again into it.
void TSetupMainForm::OpenVersion1System(const std::string& fileName, TMemIniFile& ini)
{
    auto progress = std::make_unique<TMProgress>(5, "Loading");
    progress->Step();
    TMVRSFileLoader loader;
    loader.LoadFromFile(fileName);
    progress->Step();
    if (loader.Loaded) {
        std::string text = loader.Text;
        const size_t section = text.find("[SYSTEM]");
        if (section != std::string::npos)
            text.insert(section + 8, "\r\n");
        TStringList lines;
        lines.SetText(text);
        ini.SetStrings(lines);
    }
    if (!ini.SectionExists("SYSTEM")) {
        progress.reset();
        TiraxBase::ShowInfoMessage("File is not a valid Tirax system file");
        return;
    }
    try {
        TMSystem apart;
        apart.SetNotify(false);
        apart.LoadFromIni(ini);
    } catch (const std::exception& error) {
        progress.reset();
        TiraxBase::ShowErrorMessage(FileErrorReport("system file", fileName, error));
        return;
    }
    DiscardOnOpen = false;
    FSystem->Clear();
    FSystem->LoadFromIni(ini);
    progress->Step();
    progress->Finish("You have imported an older system file. \r\nTo complete the import You need to go "
                     "through the To do-list and then\r\nsave the system in the new .vrx file format.");
    if (TMNetwork* first = FSystem->GetNetwork(0))
        first->SignalChange();
    if (TMProgressWindow* window = GetProgressWindow())
        window->HideProgress();
}
