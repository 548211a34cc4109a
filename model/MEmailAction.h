#pragma once
// An e-mail alarm as the user describes it. The suite sends no mail: executing it only says so.
#include "MAction.h"

class TMEmailAction : public TMAction {
public:
    TMEmailAction();

    // Shows "Email action not executed: this suite sends no mail"; LastExpandedText unchanged.
    void Execute(const TMMLogEntry& record, const TMTrigger& trigger) override;
    // "TO: <Recipient> SUBJECT: <Subject> BODY: <Body>".
    std::string GetDescription() const override;
    std::string NotCarriedOutText() const override { return "not executed: this suite sends no mail"; }

    const std::string& GetRecipient() const { return OwnText(0); }
    void SetRecipient(const std::string& recipient) { SetOwnText(0, recipient); }
    const std::string& GetSubject() const { return OwnText(1); }
    void SetSubject(const std::string& subject) { SetOwnText(1, subject); }
    const std::string& GetBody() const { return OwnText(2); }
    void SetBody(const std::string& body) { SetOwnText(2, body); }
};
