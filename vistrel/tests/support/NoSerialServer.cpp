/*
 * Makes the process list and program folder look empty, then puts the previous list source back.
 */
#include "NoSerialServer.h"

#include "ProgramFolder.h"

ScopedNoSerialServer::ScopedNoSerialServer()
    : Previous(SetProcessListSource([] { return TProcessList{}; }))
{
    SetProgramFolderForTests(EmptyFolder.Path());
}

ScopedNoSerialServer::~ScopedNoSerialServer()
{
    SetProgramFolderForTests("");
    SetProcessListSource(Previous);
}
