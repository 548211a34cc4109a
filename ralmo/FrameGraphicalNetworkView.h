#pragma once
// The design page of a network ("Design"): one icon per modem at the position stored in the
// modem, one directed link per model link. The user moves icons (positions go back into the
// modems), draws links (checked against the network's link rules, reversed where only the reverse
// is allowed) and deletes them; a side panel lists the master's routing table.
//
// Every refresh brings the drawing in step with the model; the updating flag keeps the panel's
// events fired by that refresh from writing back into the model. Icons and model objects are
// matched by modem ID through the panel's and the network's indexes, so a refresh costs the
// number of modems and links. Main thread only.
#include "FrameNetworkView.h"

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;
class TActionButton;
class TDPIconObject;
class TDPLinkObject;
class TDrawPanel;
class TImageList;
class TMModem;

class TMGraphicalNetworkView : public TMNetworkView {
public:
    explicit TMGraphicalNetworkView(QWidget* parent = nullptr);
    ~TMGraphicalNetworkView() override;

    // Returns at once while hidden; without a network the drawing is cleared.
    void ViewUpdate() override;
    // The active icon's modem ID, else the ID of the model link of the active drawn link, else
    // empty.
    std::string GetSelectedID() override;
    TMNetworkView* CreateFrame(QWidget* owner) override;
    void EventUpdate(TMObserverEvent) override { ViewUpdate(); }
    // Clears the drawing, moves to the new network, then refreshes.
    void SetNetwork(TMNetwork* network) override;
    // With an active icon, starts drawing a link from it; otherwise nothing.
    void AddLink() override;
    // That modem's icon becomes the only active one (no repaint, no event).
    void SetActiveIcon(const std::string& modemID);

    // The icon's label for the chosen label kind.
    std::string IconLabel(TMModem& modem) const;
    // The picture index of the modem's role, the same in both image lists.
    static int PictureIndex(const TMModem& modem);

    QPushButton* Button1;
    TActionButton* ButtonAddModem;
    QComboBox* ComboBoxIconSize;
    QRadioButton* RadioButtonNames;
    QRadioButton* RadioButtonAddresses;
    QRadioButton* RadioButtonTerminalAddresses;
    QRadioButton* RadioButtonAll;
    QCheckBox* CheckBoxShowRoutes;
    QSplitter* Splitter1;
    TDrawPanel* DrawPanel1;
    QWidget* PanelRoutingTables;
    QLabel* Label2;
    QListWidget* ListBoxRoutingTables;
    std::unique_ptr<TImageList> ImageListModems;
    std::unique_ptr<TImageList> ImageListSmall;

private:
    QWidget* BuildSettingsStrip();
    void ConnectPanelEvents();
    void ShowRoutingTables(TMNetwork& network);
    void ShowIconSize(TMNetwork& network);
    void UpdateIcons(TMNetwork& network);
    void UpdateIconLinks(TMNetwork& network);
    void RemoveStaleLinks(TMNetwork& network);
    void StoreIconPosition(TMNetwork& network, const TDPIconObject& icon);
    // Moves an existing icon to its modem's stored position.
    void PlaceIcon(TDPIconObject& icon, const TMModem& modem) const;

    void DrawPanel1LinkCreated(TDPLinkObject* link);
    void DrawPanel1AfterLinkDelete(const std::string& source, const std::string& target);
    void DrawPanel1IconActive();
    void DrawPanel1FixedIconPosition(TDPIconObject* icon);
    void DrawPanel1IconDoubleClicked(TDPIconObject* icon);
    void DrawPanel1MouseDown(Qt::MouseButton button);
    void DrawPanel1MouseUp(int x, int y);
    void ComboBoxIconSizeSelect();
    void CheckBoxShowRoutesClick();

    bool Updating = false;
    bool Dragging = false;
};
