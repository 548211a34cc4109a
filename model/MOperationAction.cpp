/*
 * Executing shows a message and leaves record and trigger unused; the stored data text doubles as
 * the description.
 */
#include "MOperationAction.h"

#include "TiraxBase.h"

TMOperationAction::TMOperationAction() : TMAction(atOperation, {"OperationData"})
{
}

void TMOperationAction::Execute(const TMMLogEntry&, const TMTrigger&)
{
    TiraxBase::ShowInfoMessage("Operation action " + NotCarriedOutText());
}

std::string TMOperationAction::GetDescription() const
{
    return GetOperationData();
}
