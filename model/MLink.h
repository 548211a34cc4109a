#pragma once
// One directed radio link of a network, from Modem1 (nearer the master) to Modem2. The ends are
// kept as modem IDs and resolved through the owning network whenever they are needed, so a link
// whose modem is gone reports itself broken. The network owns its links and indexes them by ID
// and by end; the setters keep that index current.
//
// Threads: main thread only.
#include "MSubject.h"

#include <string>

class TMModem;
class TMNetwork;
class TMProperty;
class TMemIniFile;
class TXMLNode;

class TMLink : public TMSubject {
public:
    // A new ID; not yet in the network's list (the network appends it).
    explicit TMLink(TMNetwork* network);
    TMLink(const TMLink&) = delete;
    TMLink& operator=(const TMLink&) = delete;

    // Null empties the end; then the link notifies in either case.
    void SetModem1(TMModem* modem);
    void SetModem2(TMModem* modem);
    // Resolved in the owning network (its default modem is not searched); null when empty or gone.
    TMModem* GetModem1() const;
    TMModem* GetModem2() const;
    // The other end; the modem itself when both ends are it; null when it is neither.
    TMModem* GetOtherModem(const TMModem* modem) const;
    // Exchanges the ends, then notifies.
    void Reverse();

    // "LinkFrom<name1>To<name2>" when both ends resolve, else empty.
    std::string GetName() const;
    bool IsBroken() const;
    // The property whose value labels the link, in any modem of any network of the process's
    // system; null when the key is empty or names no property.
    TMProperty* GetLabelProperty() const;
    // The label property's value text, or "/" without one.
    std::string GetLabel() const;

    const std::string& GetModem1ID() const { return Modem1; }
    const std::string& GetModem2ID() const { return Modem2; }
    const std::string& GetLabelPropertyID() const { return LabelProperty; }
    void SetLabelPropertyID(const std::string& id) { LabelProperty = id; }
    TMNetwork* GetOwnerNetwork() const { return Network; }

    // The "Link" element: "ID", "Modem1", "Modem2", "LabelProperty". Null does nothing; loading
    // does not notify.
    void SaveToXML(TXMLNode* element) const;
    void LoadFromXML(TXMLNode* element);

    // Version 1.0 import: the ends "Modem1" and "Modem2", found in the whole system (a missing ID
    // empties the end), and "LabelProperty". The section name is not taken as the link's ID.
    void LoadFromIni(const TMemIniFile& file, const std::string& section);

    // The network check's own mark; not stored.
    bool DirectionSettled = false;

private:
    // By value: callers pass the link's own keys (Reverse).
    void SetEnds(std::string modem1, std::string modem2);

    TMNetwork* Network;
    std::string LabelProperty;
    std::string Modem1;
    std::string Modem2;
};
