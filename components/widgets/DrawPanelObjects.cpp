/*
 * Holds the panel's icons and links, looks them up by name, saves and loads them, and computes
 * where links and labels lie. Each list keeps three records in step: the owning list,
 * first-by-name maps and a set of held pointers. Links name their icons but also point into the
 * icons' Position members, so links have to be deleted or attached again when their icons go.
 * Loading therefore has an order: icons first, then links, then vAttachToIcons, which supplies the
 * positions that the link geometry dereferences. Creation and deletion callbacks run after the
 * records agree, so a handler sees a consistent list.
 */
#include "DrawPanelObjects.h"

#include "XMLFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Points may lie anywhere an int reaches; what is computed from them stays in that range.
int Truncated(double value)
{
    const double low = std::numeric_limits<int>::min();
    const double high = std::numeric_limits<int>::max();
    // The clamp has to come before the cast, since converting a double outside int's range is
    // undefined. 3e9 becomes 2147483647 and -2.7 becomes -2.
    return static_cast<int>(std::trunc(std::clamp(value, low, high)));
}

int Saturated(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double Distance(TPoint a, TPoint b)
{
    // Converted before subtracting: the difference of two far apart ints would overflow an int.
    const double dx = static_cast<double>(a.X) - b.X;
    const double dy = static_cast<double>(a.Y) - b.Y;
    return std::sqrt(dx * dx + dy * dy);
}

// The point at distance from one point toward another.
TPoint Towards(TPoint from, TPoint toward, double distance)
{
    const double dx = std::abs(static_cast<double>(from.X) - toward.X);
    const double dy = std::abs(static_cast<double>(from.Y) - toward.Y);
    // Vertical lines are handled apart to avoid dividing by zero. Two equal points also come here
    // and the result lies below: (10, 10) toward itself at distance 5 gives (10, 15).
    if (dx == 0)
        return TPoint(from.X, Truncated(from.Y > toward.Y ? from.Y - distance : from.Y + distance));
    // Made from absolute differences, the angle lies between 0 and 90 degrees, and the comparisons
    // below restore the direction. From (0, 0) toward (30, 40) at distance 12 the shares are 7.2
    // and 9.6, giving (7, 9). The distance is not limited to the gap, so the result can lie beyond
    // the second point.
    const double angle = std::atan(dy / dx);
    const double along = std::cos(angle) * distance;
    const double across = std::sin(angle) * distance;
    return TPoint(Truncated(from.X > toward.X ? from.X - along : from.X + along),
                  Truncated(from.Y > toward.Y ? from.Y - across : from.Y + across));
}

std::string Decimal(int value)
{
    return std::to_string(value);
}

} // namespace

TPoint PointTowards(TPoint from, TPoint toward, int distance)
{
    return Towards(from, toward, distance);
}

TPoint TDPIconObject::GetLabelOrigin(int textHeight, int textWidth, int radius) const
{
    // Widened to 64 bits so a far position cannot wrap. Halving rounds down: at (100, 100) with
    // radius 20, a text 41 wide and 15 high starts at 80 and 100 + 20 - 3 - 14 = 103.
    return TPoint(Saturated(int64_t{Position.X} - textWidth / 2),
                  Saturated(int64_t{Position.Y} + radius - 3 - 2 * (textHeight / 2)));
}

void TDPIconObject::GetSaveData(TXMLNode* node) const
{
    node->AddAttribute("ICON_LABEL", Label);
    node->AddAttribute("ICON_NAME", Name);
    node->AddAttribute("ICON_INDEX", Decimal(ImageIndex));
    node->AddAttribute("ICON_XPOS", Decimal(Position.X));
    node->AddAttribute("ICON_YPOS", Decimal(Position.Y));
}

void TDPIconObject::SetSaveData(const TXMLNode* node)
{
    // The attribute names must match those GetSaveData writes; an absent one takes the default
    // given here.
    Label = node->strGetAttribute("ICON_LABEL", "");
    Name = node->strGetAttribute("ICON_NAME", "");
    ImageIndex = TXMLNode::i32GetAttribute(node, "ICON_INDEX", "0");
    Position.X = TXMLNode::i32GetAttribute(node, "ICON_XPOS", "0");
    Position.Y = TXMLNode::i32GetAttribute(node, "ICON_YPOS", "0");
}

uint32_t TDPLinkObject::u32GetLength() const
{
    // Both positions must be attached. The diagonal of the int range is about 6.07e9, more than 32
    // bits hold, hence the limit before the cast.
    return static_cast<uint32_t>(std::min(Distance(*TargetPosition, *SourcePosition),
                                          double{std::numeric_limits<uint32_t>::max()}));
}

TPoint TDPLinkObject::GetLabelCenter() const
{
    // Halfway, in whole pixels; a link longer than 32 bits can count is measured all the same.
    return Towards(*TargetPosition, *SourcePosition, std::floor(std::trunc(Distance(*TargetPosition, *SourcePosition)) / 2));
}

TRect TDPLinkObject::GetLabelRect(int textHeight, int textWidth) const
{
    const TPoint centre = GetLabelCenter();
    // Each side gets half the text rounded down, so a text 41 wide has a rectangle 40 wide.
    return TRect(Saturated(int64_t{centre.X} - textWidth / 2), Saturated(int64_t{centre.Y} - textHeight / 2),
                 Saturated(int64_t{centre.X} + textWidth / 2), Saturated(int64_t{centre.Y} + textHeight / 2));
}

bool TDPLinkObject::bPointInRect(const TRect& rect, int x, int y)
{
    // With edges 10 and 20 the hits are 11 to 19, and a rectangle of no width, as for an empty
    // label, is never hit.
    return rect.Left < x && x < rect.Right && rect.Top < y && y < rect.Bottom;
}

void TDPLinkObject::GetSaveData(TXMLNode* node) const
{
    // Positions are not written; a loaded link finds them again through these two names.
    node->AddAttribute("SOURCE_ICON_NAME", SourceName);
    node->AddAttribute("TARGET_ICON_NAME", TargetName);
    node->AddAttribute("LINK_LABEL", Label);
    node->AddAttribute("LINK_COLOR", Decimal(Color));
}

void TDPLinkObject::SetSaveData(const TXMLNode* node)
{
    SourceName = node->strGetAttribute("SOURCE_ICON_NAME", "");
    TargetName = node->strGetAttribute("TARGET_ICON_NAME", "");
    Label = node->strGetAttribute("LINK_LABEL", "");
    Color = TXMLNode::i32GetAttribute(node, "LINK_COLOR", "0");
}

// --- icons -------------------------------------------------------------------------------------

TDPIconObjectList::TDPIconObjectList() = default;

TDPIconObject* TDPIconObjectList::Add(TDPIconObject* icon, const std::string& name)
{
    // The lookup must use the name the list returns, since an empty name may be replaced by a
    // generated one. For a name already held the map keeps the earlier icon.
    const std::string listed = IconList.strAdd(icon, name);
    byName_.Added(listed, icon);
    held_.insert(icon);
    return icon;
}

TDPIconObject* TDPIconObjectList::CreateIcon(const std::string& name, const std::string& label, TPoint position,
                                             int imageIndex)
{
    TDPIconObject* icon = Add(new TDPIconObject(name, label, position, imageIndex), name);
    if (OnItemCreated)
        OnItemCreated(icon);
    return icon;
}

void TDPIconObjectList::DelIcon(const std::string& name)
{
    TDPIconObject* icon = byName_.Find(name);
    if (icon == nullptr)
        return;
    // The search needs no bound, because the map holds only icons that are in the list.
    uint32_t index = 0;
    while (IconList.pGetAt(index) != icon)
        ++index;
    // Both lookups forget the icon before the list deletes it, so no stale pointer remains in
    // them.
    held_.erase(icon);
    const bool anotherOfName = byName_.Removed(name, icon);
    IconList.bDelete(index);
    if (anotherOfName) {
        // The deleted icon was the first of its name, so its successor can only be at this index
        // or later. For A, B, A the list becomes B, A and the search finds index 1.
        for (uint32_t i = index; i < IconList.u32GetCount(); ++i)
            if (IconList.pGetItem(i)->strName == name) {
                byName_.Replace(name, IconList.pGetAt(i));
                break;
            }
    }
    if (AfterItemDelete)
        AfterItemDelete(std::string(name));
}

void TDPIconObjectList::Clear()
{
    IconList.vClear();
    // The lookups do not own the icons and would point at deleted ones if they were not emptied
    // with the list.
    byName_.Clear();
    held_.clear();
}

bool TDPIconObjectList::bHolds(const TDPIconObject* icon) const
{
    // Compares the address without reading through it, so a pointer to a deleted icon may be asked
    // about.
    return held_.count(icon) != 0;
}

TStringList* TDPIconObjectList::pGetIconNameList()
{
    NameList.Clear();
    for (uint32_t i = 0; i < IconList.u32GetCount(); ++i)
        NameList.Add(IconList.pGetItem(i)->strName);
    return &NameList;
}

void TDPIconObjectList::GetSaveData(TXMLNode* node) const
{
    TXMLNode* list = node->AddNode("ICON_LIST");
    for (uint32_t i = 0; i < IconList.u32GetCount(); ++i)
        IconList.pGetAt(i)->GetSaveData(list->AddNode("ICON_ITEM"));
}

void TDPIconObjectList::SetSaveData(const TXMLNode* node)
{
    // Expects the ICON_LIST node itself, whose children are the items, while GetSaveData takes its
    // parent. Icons already held stay.
    for (uint32_t i = 0; i < node->Nodes.u32GetCount(); ++i) {
        auto* icon = new TDPIconObject();
        icon->SetSaveData((*node)[i]);
        Add(icon, icon->Name);
    }
}

// --- links -------------------------------------------------------------------------------------

TDPLinkObjectList::TDPLinkObjectList()
{
    // Items are always named by their key.
    LinkList.bGenerateNames = 0;
}

void TDPLinkObjectList::Add(TDPLinkObject* link)
{
    // Remove rebuilds both keys from the link's names, so these must not change while the link is
    // listed.
    const std::string key = Key(link->SourceName, link->TargetName);
    LinkList.strAdd(link, key);
    byKey_.Added(key, link);
    byPair_.Added(PairKey(link->SourceName, link->TargetName), link);
    held_.insert(link);
}

void TDPLinkObjectList::Remove(uint32_t index)
{
    TDPLinkObject* link = LinkList.pGetAt(index);
    // Copied now, because the link and its names are gone when the search below needs them.
    const std::string key = Key(link->SourceName, link->TargetName);
    const std::string pair = PairKey(link->SourceName, link->TargetName);
    // Removed answers true only when this link was the first of its name, so the replacement lies
    // at index or later. Key and pair are followed separately and may get different successors.
    bool anotherOfKey = byKey_.Removed(key, link);
    bool anotherOfPair = byPair_.Removed(pair, link);
    held_.erase(link);
    LinkList.bDelete(index);
    // Only a loaded file can hold a key twice; then the next one of it becomes the first.
    for (uint32_t i = index; (anotherOfKey || anotherOfPair) && i < LinkList.u32GetCount(); ++i) {
        TDPLinkObject* next = LinkList.pGetAt(i);
        if (anotherOfKey && LinkList.pGetItem(i)->strName == key) {
            byKey_.Replace(key, next);
            anotherOfKey = false;
        }
        if (anotherOfPair && PairKey(next->SourceName, next->TargetName) == pair) {
            byPair_.Replace(pair, next);
            anotherOfPair = false;
        }
    }
}

TDPLinkObject* TDPLinkObjectList::CreateLink(const std::string& source, const std::string& target,
                                             const std::string& label, TPoint* sourcePosition,
                                             TPoint* targetPosition, TColor color)
{
    const std::string key = Key(source, target);
    // Checked before anything is allocated, so a refused link leaves no trace and raises no event.
    if (byKey_.Find(key) != nullptr)
        return nullptr;
    // The link keeps these pointers, so both positions must live as long as it does.
    auto* link = new TDPLinkObject(label.empty() ? key : label, source, target, sourcePosition, targetPosition, color);
    Add(link);
    if (OnItemCreated)
        OnItemCreated(link);
    return link;
}

void TDPLinkObjectList::DelLink(const std::string& source, const std::string& target)
{
    TDPLinkObject* link = byKey_.Find(Key(source, target));
    if (link == nullptr)
        return;
    uint32_t index = 0;
    while (LinkList.pGetAt(index) != link)
        ++index;
    // The names may be the deleted link's own: keep copies for the callback.
    const std::string sourceName = source;
    const std::string targetName = target;
    Remove(index);
    if (AfterItemDelete)
        AfterItemDelete(sourceName, targetName);
}

void TDPLinkObjectList::DelIconLinks(const std::string& name)
{
    // Copied because name may belong to a link that is deleted in the loop.
    const std::string icon = name;
    // A callback may delete or add links: every round starts from the first link again.
    for (;;) {
        TDPLinkObject* found = nullptr;
        for (uint32_t i = 0; i < LinkList.u32GetCount() && found == nullptr; ++i) {
            TDPLinkObject* link = LinkList.pGetAt(i);
            if (link->SourceName == icon || link->TargetName == icon)
                found = link;
        }
        if (found == nullptr)
            return;
        const std::string source = found->SourceName;
        const std::string target = found->TargetName;
        DelLink(source, target);
    }
}

void TDPLinkObjectList::Clear()
{
    LinkList.vClear();
    byKey_.Clear();
    byPair_.Clear();
    held_.clear();
}

bool TDPLinkObjectList::LinkExists(const std::string& source, const std::string& target) const
{
    // The pair key tells apart names that contain a colon: "a:b" with "c" and "a" with "b:c" share
    // the key "a:b:c", but their pairs are "3/a:bc" and "1/ab:c".
    return byPair_.Find(PairKey(source, target)) != nullptr;
}

bool TDPLinkObjectList::bHolds(const TDPLinkObject* link) const
{
    return held_.count(link) != 0;
}

void TDPLinkObjectList::ChangeLinkColor(const std::string& source, const std::string& target, TColor color)
{
    if (TDPLinkObject* link = GetLinkObject(source, target))
        link->Color = color;
}

TStringList* TDPLinkObjectList::pGetLinkNameList()
{
    NameList.Clear();
    for (uint32_t i = 0; i < LinkList.u32GetCount(); ++i)
        NameList.Add(LinkList.pGetAt(i)->SourceName + "=" + LinkList.pGetAt(i)->TargetName);
    return &NameList;
}

TStringList* TDPLinkObjectList::pGetLinkSourceNameList()
{
    SourceNameList.Clear();
    for (uint32_t i = 0; i < LinkList.u32GetCount(); ++i)
        SourceNameList.Add(LinkList.pGetAt(i)->SourceName);
    return &SourceNameList;
}

TStringList* TDPLinkObjectList::pGetLinkTargetNameList()
{
    TargetNameList.Clear();
    for (uint32_t i = 0; i < LinkList.u32GetCount(); ++i)
        TargetNameList.Add(LinkList.pGetAt(i)->TargetName);
    return &TargetNameList;
}

void TDPLinkObjectList::GetSaveData(TXMLNode* node) const
{
    TXMLNode* list = node->AddNode("LINK_LIST");
    for (uint32_t i = 0; i < LinkList.u32GetCount(); ++i)
        LinkList.pGetAt(i)->GetSaveData(list->AddNode("LINK_ITEM"));
}

void TDPLinkObjectList::SetSaveData(const TXMLNode* node)
{
    // Unlike CreateLink this does not look for a key already held, so a file can bring in
    // duplicates. The links have null positions until vAttachToIcons has run.
    for (uint32_t i = 0; i < node->Nodes.u32GetCount(); ++i) {
        auto* link = new TDPLinkObject();
        link->SetSaveData((*node)[i]);
        Add(link);
    }
}

std::vector<std::string> TDPLinkObjectList::vAttachToIcons(const TDPIconObjectList& icons)
{
    std::vector<std::string> dropped;
    for (uint32_t i = 0; i < LinkList.u32GetCount();) {
        TDPLinkObject* link = LinkList.pGetAt(i);
        TDPIconObject* source = icons.GetIconObject(link->SourceName);
        TDPIconObject* target = icons.GetIconObject(link->TargetName);
        if (source == nullptr || target == nullptr) {
            // The key is copied out before Remove deletes the item.
            dropped.push_back(LinkList.pGetItem(i)->strName);
            Remove(i);
            // The index stays, because the next link has moved into this place: dropping link 1 of
            // 0, 1, 2 puts the old link 2 at index 1.
            continue;
        }
        // These addresses hold until the icon is deleted; after icons are replaced the links must
        // be attached again.
        link->SourcePosition = &source->Position;
        link->TargetPosition = &target->Position;
        ++i;
    }
    return dropped;
}
