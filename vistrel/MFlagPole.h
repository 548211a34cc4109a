#pragma once
// A set of keys that are up: failed modems, responding modems, broken links. Main thread only.
#include <set>
#include <string>

class TMFlagPole {
public:
    void Raise(const std::string& key) { Keys.insert(key); }
    void Lower(const std::string& key) { Keys.erase(key); }
    bool IsRaised(const std::string& key) const { return Keys.count(key) != 0; }
    void Clear() { Keys.clear(); }
    const std::set<std::string>& RaisedKeys() const { return Keys; }

private:
    std::set<std::string> Keys;
};
