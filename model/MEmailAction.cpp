/*
 * Describes an e-mail alarm by three texts kept in the base class, in the order the header's
 * accessors index them.
 */
#include "MEmailAction.h"

#include "TiraxBase.h"

TMEmailAction::TMEmailAction() : TMAction(atEmail, {"Recipient", "Subject", "Body"})
{
}

void TMEmailAction::Execute(const TMMLogEntry&, const TMTrigger&)
{
    TiraxBase::ShowInfoMessage("Email action " + NotCarriedOutText());
}

std::string TMEmailAction::GetDescription() const
{
    return "TO: " + GetRecipient() + " SUBJECT: " + GetSubject() + " BODY: " + GetBody();
}
