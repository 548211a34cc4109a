#pragma once
// Opens a program or document with parameters. The parameter text is split into arguments before
// its placeholders are expanded, so a modem name or value holding blanks or quotes stays one
// argument; the program is started with that argument list, never through a shell, and Command
// itself is never expanded.
#include "MAction.h"

class TMShellAction : public TMAction {
public:
    TMShellAction();

    // Opens Command with the expanded arguments; LastExpandedText becomes Command, a blank and
    // the expanded parameter text. Raises Exception naming the command when it cannot be
    // started, and LastExpandedText then stays as it was.
    void Execute(const TMMLogEntry& record, const TMTrigger& trigger) override;
    // Command, a blank and Parameters.
    std::string GetDescription() const override;

    const std::string& GetCommand() const { return OwnText(0); }
    void SetCommand(const std::string& command) { SetOwnText(0, command); }
    const std::string& GetParameters() const { return OwnText(1); }
    void SetParameters(const std::string& parameters) { SetOwnText(1, parameters); }
};
