#pragma once
// An operation on the modems as the user describes it; no operation is carried out yet, and
// executing it says so.
#include "MAction.h"

class TMOperationAction : public TMAction {
public:
    TMOperationAction();

    // Shows "Operation action not executed: not supported"; LastExpandedText unchanged.
    void Execute(const TMMLogEntry& record, const TMTrigger& trigger) override;
    // OperationData.
    std::string GetDescription() const override;
    std::string NotCarriedOutText() const override { return "not executed: not supported"; }

    const std::string& GetOperationData() const { return OwnText(0); }
    void SetOperationData(const std::string& data) { SetOwnText(0, data); }
};
