#pragma once
// One step the user still has to take to finish a system or a network, and the owning list of
// them. Items hold only the object ID of their target and look it up again each time.
//
// Threads: built, shown and run on the main thread; the lists are guarded by their owners' locks.
#include <memory>
#include <string>
#include <vector>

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
    std::string TargetID;
};

// Owns its items; they are deleted from the last to the first.
class TMTodoList {
public:
    TMTodoList() = default;
    TMTodoList(const TMTodoList&) = delete;
    TMTodoList& operator=(const TMTodoList&) = delete;
    ~TMTodoList() { Clear(); }

    TMTodoItem* Add(std::unique_ptr<TMTodoItem> item)
    {
        Items.push_back(std::move(item));
        return Items.back().get();
    }
    int Count() const { return static_cast<int>(Items.size()); }
    // Null outside 0..Count-1.
    TMTodoItem* Get(int index) const
    {
        return index >= 0 && index < Count() ? Items[static_cast<size_t>(index)].get() : nullptr;
    }
    void Clear()
    {
        while (!Items.empty())
            Items.pop_back();
    }

private:
    std::vector<std::unique_ptr<TMTodoItem>> Items;
};
