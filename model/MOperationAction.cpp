#include "MOperationAction.h"

#include "TiraxBase.h"

TMOperationAction::TMOperationAction() : TMAction(atOperation, {"OperationData"})
{
}

void TMOperationAction::Execute(const TMMLogEntry&, const TMTrigger&)
{
    TiraxBase::ShowInfoMessage("Operation action not executed: not supported");
}

std::string TMOperationAction::GetDescription() const
{
    return GetOperationData();
}
