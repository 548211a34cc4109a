/*
 * Starts the configured command with its expanded arguments and, once that has succeeded, keeps
 * the expanded text.
 */
#include "MShellAction.h"

#include "Exception.h"
#include "ProcessTools.h"

TMShellAction::TMShellAction() : TMAction(atShell, {"Command", "Parameters"})
{
}

void TMShellAction::Execute(const TMMLogEntry& record, const TMTrigger& trigger)
{
    std::vector<std::string> arguments = SplitParameterText(GetParameters());
    for (std::string& argument : arguments)
        argument = ExpandPlaceholders(argument, *this, record, trigger);
    // Expanded as one unsplit text only for LastExpandedText; the program receives the arguments
    // expanded one by one above.
    const std::string expandedText = GetCommand() + " " + ExpandPlaceholders(GetParameters(), *this, record, trigger);
    if (!ShellOpenArguments(GetCommand(), arguments))
        throw Exception("Cannot start \"" + GetCommand() + "\"");
    SetLastExpandedText(expandedText);
}

std::string TMShellAction::GetDescription() const
{
    return GetCommand() + " " + GetParameters();
}
