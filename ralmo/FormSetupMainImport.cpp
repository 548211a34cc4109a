// The main window's import of version 1.0 files.
#include "FormSetupMain.h"

#include "KyvTools.h"
#include "TiraxBase.h"

void TSetupMainForm::OpenVersion1File(const std::string& fileName)
{
    TiraxBase::ShowInfoMessage("Unknown file type: " + GetFileExtension(fileName));
}
