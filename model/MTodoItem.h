#pragma once
// One step the user still has to take to finish a system or a network, the thirteen kinds of
// step, and the list that holds them. Items hold only the object ID of their target and look it
// up again in the process's system at each GetText and Execute, so an item whose object is gone
// shows its fallback text and does (almost) nothing.
//
// Lists share their items with whoever took them: a list rebuilt while an item's Execute still
// runs (a check of the system thread served while a dialog is open, or a rebuild the step itself
// caused) drops its own reference only, and the running item lives until its caller lets go.
//
// Threads: built, shown and run on the main thread; the lists are guarded by their owners' locks,
// and Execute runs outside them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMModem;

class TMTodoItem {
public:
    explicit TMTodoItem(std::string targetID) : TargetID(std::move(targetID)) {}
    virtual ~TMTodoItem() = default;
    TMTodoItem(const TMTodoItem&) = delete;
    TMTodoItem& operator=(const TMTodoItem&) = delete;

    // Takes the user to the step.
    virtual void Execute() = 0;
    // The text the to-do view shows.
    virtual std::string GetText() = 0;

    const std::string& GetTargetID() const { return TargetID; }

protected:
    // The target modem in the process's system; null when there is none.
    TMModem* FindTargetModem() const;

    std::string TargetID;
};

// An ordered list of items, shared with those who took them; cleared from the last to the first.
class TMTodoList {
public:
    using Item = std::shared_ptr<TMTodoItem>;

    TMTodoList() = default;
    TMTodoList(const TMTodoList&) = delete;
    TMTodoList& operator=(const TMTodoList&) = delete;
    ~TMTodoList() { Clear(); }

    TMTodoItem* Add(Item item)
    {
        Entries.push_back(std::move(item));
        return Entries.back().get();
    }
    int Count() const { return static_cast<int>(Entries.size()); }
    // Null outside 0..Count-1.
    Item Get(int index) const { return index >= 0 && index < Count() ? Entries[static_cast<size_t>(index)] : nullptr; }
    std::vector<Item> Items() const { return Entries; }
    void Clear()
    {
        while (!Entries.empty())
            Entries.pop_back();
    }

private:
    std::vector<Item> Entries;
};

// Network: "Add the first modem"; selects the network's drawing, then "ModemAdd".
class TMTodoAddModem : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// Network: "Add a new modem"; selects the network's drawing, then "ModemNew".
class TMTodoNewModem : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// Modem: "Set Terminal of <name>"; the terminal address dialog, and on OK the address appended.
class TMTodoTerminalAddress : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// Network: "Select protocol"; the action "NetworkProtocol".
class TMTodoProtocol : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// Modem: a modem or terminal address used twice. The topology that makes the item fills the
// fields. Execute explains, asks for the new address and stores it; a new address that is no
// decimal number raises EConvertError, and a modem address outside 1 to 65534 raises Exception
// naming the text; the modem is then unchanged.
class TMTodoFixAddress : public TMTodoItem {
public:
    explicit TMTodoFixAddress(std::string targetID) : TMTodoItem(std::move(targetID)) {}
    void Execute() override;
    std::string GetText() override;

    // True: the duplicate is a terminal address of the modem; false: the modem's own address.
    bool IsTerminal = false;
    // For display: a modem address in decimal, a terminal address in the network's format.
    std::string UsedAddress;
    // The terminal address the item was made for, as a number: the modem's terminal list is
    // searched for this, whatever format UsedAddress shows.
    uint32_t UsedTerminal = 0;
    // Offered in the input box, in decimal; the user's text is written back here.
    std::string NewAddress;

private:
    void FixTerminal(TMModem& modem);
    void FixModemAddress(TMModem& modem);
};

// Modem: "Add link to <name>"; selects the network's drawing and the modem's icon, then
// "ModemAddLink".
class TMTodoLink : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// No target: "Name the system"; the action "SystemName".
class TMTodoNameSystem : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// Network: "Name the network"; the action "NetworkName".
class TMTodoNameNetwork : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// Modem: "Synchronize <name>"; synchronises the modem with the real one (SynchronizeModem, which
// shows every outcome itself).
class TMTodoSync : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// Network: "Calculate Routes"; the action "NetworkCalculateRoutes".
class TMTodoCheckRouting : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// Network: "Select Network ID"; the action "NetworkChangeID".
class TMTodoNetID : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// System: "Save the system"; the action "FileSaveSystem", then a change signal.
class TMTodoSaveSystem : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// System, network or modem (by the kind digit of the target ID): shows that settings page and
// settles the flag that raised the item, then signals a change through the first network.
class TMTodoShowSettingPage : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;

private:
    void ShowSystemPage();
    void ShowNetworkPage();
    void ShowModemPage();
};
