#pragma once
// Base of the views that show the whole system (the tree, the to-do list, the monitoring
// settings). The system views switch the page frame that shows (ShowFrame) and select subjects.
// Main thread only.
#include "FrameObserver.h"

#include <QFrame>

#include <string>
#include <vector>

class TMSystem;

using TMFrameList = std::vector<TMObserverFrame*>;

class TMSystemView : public QFrame, public TMObserverFrame {
public:
    explicit TMSystemView(QWidget* parent = nullptr);

    // The ID is not used: the view shows the process's system.
    void SetSubject(const std::string& subjectID) override;
    std::string GetSubject() override { return std::string(); }

    // Stores the main window's frames list (not owned), then refreshes.
    virtual void SetFrames(const TMFrameList* frames);
    // Detaches from the old system, attaches to the new one (null: none).
    virtual void SetSystem(TMSystem* system);
    // Shows the frame of that name with that subject and gives every other frame of the list an
    // empty subject and hides it; with no frame of that name, the start page shows and the
    // active frame stays. Nothing before SetFrames.
    virtual void ShowFrame(const std::string& frameName, const std::string& subjectID);
    virtual void SelectSubject(const std::string& subjectID, const std::string& frameName) = 0;
    virtual std::string GetSelectedNetworkID() = 0;
    virtual std::string GetSelectedModemID() = 0;
    virtual TMSystemView* CreateFrame(QWidget* owner) = 0;

    // The frame shown last by ShowFrame; null before the first.
    TMObserverFrame* GetActiveFrame() const { return ActiveFrame; }
    TMSystem* GetViewSystem() const { return System; }

protected:
    TMObserverFrame* ActiveFrame = nullptr;
    TMSystem* System = nullptr;
    const TMFrameList* Frames = nullptr;
};
