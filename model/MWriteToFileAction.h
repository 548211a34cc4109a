#pragma once
// Appends a line to a file: Output with its placeholders expanded, then CR LF. Filename is used
// as it stands.
#include "MAction.h"

class TMWriteToFileAction : public TMAction {
public:
    TMWriteToFileAction();

    // Appends the expanded Output and CR LF to Filename, creating the file when missing;
    // LastExpandedText becomes the expanded Output. Raises Exception when the file cannot be
    // opened or written, and LastExpandedText then stays as it was.
    void Execute(const TMMLogEntry& record, const TMTrigger& trigger) override;
    // Filename, a blank and Output.
    std::string GetDescription() const override;

    const std::string& GetFilename() const { return OwnText(0); }
    void SetFilename(const std::string& filename) { SetOwnText(0, filename); }
    const std::string& GetOutput() const { return OwnText(1); }
    void SetOutput(const std::string& output) { SetOwnText(1, output); }
};
