/*
 * Expands an action's output text for a record, appends it to a file and remembers it once that
 * succeeded.
 */
#include "MWriteToFileAction.h"

#include "FileTools.h"

// This order fixes the accessors' indexes: Filename 0, Output 1.
TMWriteToFileAction::TMWriteToFileAction() : TMAction(atWriteToFile, {"Filename", "Output"})
{
}

void TMWriteToFileAction::Execute(const TMMLogEntry& record, const TMTrigger& trigger)
{
    const std::string expanded = ExpandPlaceholders(GetOutput(), *this, record, trigger);
    AppendLineToFile(GetFilename(), expanded);
    SetLastExpandedText(expanded);
}

std::string TMWriteToFileAction::GetDescription() const
{
    return GetFilename() + " " + GetOutput();
}
