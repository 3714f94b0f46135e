/*
 * Turns the difference between a stored child list and a node's present children into rows to
 * remove and rows to insert, and updates the stored list to match. One path compares the lists in
 * full: it trims the equal ends and keeps a longest increasing run in between. The other looks up
 * just the nodes reported as moved, checks the result around the places touched, and on doubt
 * returns false with the stored list as it was, ready for the full comparison.
 */
#include "ShownChildren.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace TreeSync {

namespace {

// Positions into `values` of a longest strictly increasing run of them.
std::vector<std::size_t> longestIncreasingRun(const std::vector<std::size_t>& values)
{
    std::vector<std::size_t> tails;                           // positions: the smallest tail of each length
    std::vector<std::size_t> before(values.size(), SIZE_MAX); // the run's previous position
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The values at the positions in tails increase, so a binary search finds the run that
        // this value extends. For 2, 0, 1 the 0 replaces the 2 as the tail of length one, the 1
        // then extends it, and the result is positions 1 and 2.
        auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                   [&](std::size_t tail, std::size_t value) { return values[tail] < value; });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<std::size_t> run;
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i])
        run.push_back(i);
    std::reverse(run.begin(), run.end());
    return run;
}

} // namespace

std::vector<OSG::Node*> childrenOf(const OSG::Node* node)
{
    const OSG::MFUnrecChildNodePtr& children = *node->getMFChildren();
    std::vector<OSG::Node*> shown;
    shown.reserve(children.size());
    std::copy_if(children.begin(), children.end(), std::back_inserter(shown),
                 [](const OSG::Node* child) { return child != nullptr; });
    return shown;
}

bool followChildren(const OSG::Node* node, ShownChildren& shown, ChildrenChange& change)
{
    const OSG::MFUnrecChildNodePtr& children = *node->getMFChildren();
    // An empty field has no first element to take the address of, so the range is then null with
    // size zero.
    OSG::Node* const* now = children.size() ? &*children.begin() : nullptr;
    const std::size_t nowSize = children.size();
    // Only the stretch between the unchanged ends is looked at.
    const auto head = std::mismatch(shown.begin(), shown.end(), now, now + nowSize).first - shown.begin();
    if (static_cast<std::size_t>(head) == shown.size() && static_cast<std::size_t>(head) == nowSize)
        return false;
    using Backwards = std::reverse_iterator<OSG::Node* const*>;
    // The backward scan stops at the head, so no element counts in both ends and from cannot pass
    // shownEnd.
    const auto tail =
        std::mismatch(shown.rbegin(), shown.rend() - head, Backwards(now + nowSize), Backwards(now + head)).first
        - shown.rbegin();
    const std::size_t from = static_cast<std::size_t>(head), shownEnd = shown.size() - static_cast<std::size_t>(tail);
    std::vector<OSG::Node*> between;
    std::copy_if(now + from, now + nowSize - static_cast<std::size_t>(tail), std::back_inserter(between),
                 [](const OSG::Node* child) { return child != nullptr; });
    std::unordered_map<const OSG::Node*, std::size_t> placeNow;
    for (std::size_t j = 0; j < between.size(); ++j)
        placeNow.emplace(between[j], j);
    // Filled in shown order, so an increasing run in placesNow is a set of children whose order
    // did not change. With A B C D shown and A C B D now, the places of B and C are 1 and 0; C
    // keeps its row, B leaves row 1 and arrives at row 2.
    std::vector<std::size_t> stillThere, placesNow;
    for (std::size_t i = from; i < shownEnd; ++i)
        if (auto at = placeNow.find(shown[i]); at != placeNow.end()) {
            stillThere.push_back(i);
            placesNow.push_back(at->second);
        }
    std::vector<bool> stays(shownEnd, false), placed(between.size(), false);
    for (std::size_t k : longestIncreasingRun(placesNow)) {
        stays[stillThere[k]] = true;
        placed[placesNow[k]] = true;
    }
    // Counts down so that removing one row leaves the positions still to be removed valid.
    for (std::size_t i = shownEnd; i-- > from;)
        if (!stays[i])
            change.leaving.emplace_back(i, shown[i]);
    for (std::size_t j = 0; j < between.size(); ++j)
        if (!placed[j])
            change.arriving.emplace_back(from + j, between[j]);
    shown.erase(shown.begin() + head, shown.begin() + static_cast<std::ptrdiff_t>(shownEnd));
    shown.insert(shown.begin() + head, between.begin(), between.end());
    return true;
}

bool followMovedChildren(const OSG::Node* node, ShownChildren& shown, const std::vector<MovedChild>& moved,
                         ChildrenChange& change)
{
    constexpr std::size_t few = 8;
    const OSG::MFUnrecChildNodePtr& children = *node->getMFChildren();
    if (moved.size() > few || (children.empty() && shown.empty()))
        return false;
    OSG::Node* const* now = children.size() ? &*children.begin() : nullptr;
    ChildrenChange found;
    // A child moved among its siblings is both shown here and still parented here, so it gets a
    // leaving and an arriving entry. Each node's parent is read, so the nodes must still be alive.
    for (const auto& [child, shownHere] : moved) {
        if (shownHere) {
            const std::size_t at = placeOf(shown, shown.size(), child);
            if (at == shown.size())
                return false;
            found.leaving.emplace_back(at, child);
        }
        if (child->getParent() == node) {
            const std::size_t at = placeOf(now, children.size(), child);
            if (at == children.size())
                return false;
            found.arriving.emplace_back(at, child);
        }
    }
    // Equal sizes keep every insertion below within the list and let the seam check index both
    // lists alike. A null child counts in the field but is not shown, so it ends here.
    if (shown.size() - found.leaving.size() + found.arriving.size() != children.size())
        return false;
    std::sort(found.leaving.rbegin(), found.leaving.rend());
    std::sort(found.arriving.begin(), found.arriving.end());
    for (const auto& [at, child] : found.leaving)
        shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(at));
    for (const auto& [at, child] : found.arriving)
        shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(at), child);
    // Around every row that came, and where rows went when none came, the lists must agree.
    std::vector<std::size_t> seams;
    for (const auto& [at, child] : found.arriving)
        seams.push_back(at);
    // Leaving runs from highest to lowest, so each position drops by the number of lower rows also
    // gone: rows 5 and 2 leave seams at 4 and 2.
    if (found.arriving.empty())
        for (std::size_t k = 0; k < found.leaving.size(); ++k)
            seams.push_back(found.leaving[k].first - (found.leaving.size() - 1 - k));
    bool agree = true;
    for (std::size_t at : seams)
        for (std::size_t i = at > 0 ? at - 1 : 0; i <= at + 1 && i < shown.size(); ++i)
            agree = agree && shown[i] == now[i];
    if (!agree) {
        // Back to what was shown, for the comparison.
        for (auto it = found.arriving.rbegin(); it != found.arriving.rend(); ++it)
            shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(it->first));
        for (auto it = found.leaving.rbegin(); it != found.leaving.rend(); ++it)
            shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(it->first), it->second);
        return false;
    }
    if (found.leaving.empty() && found.arriving.empty())
        return false;
    change = std::move(found);
    return true;
}

} // namespace TreeSync
