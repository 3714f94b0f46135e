// The scene tree's context menu: the registries other code fills, and the menu made from them for
// the current selection each time it opens.

#include "OSGTreeViewWithoutCores.h"

#include "IOSGModel.h"
#include "Logger.h"
#include "OSGFieldContainerFactory.h"
#include "OSGGeometry.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

#include <algorithm>

namespace {

// Keeps each action at most once in the list and returns false for one that is already there. The
// order of adding is kept.
bool addUnique(std::vector<QAction*>& list, QAction* action)
{
    if (std::find(list.begin(), list.end(), action) != list.end())
        return false;
    list.push_back(action);
    return true;
}

bool removePresent(std::vector<QAction*>& list, QAction* action)
{
    auto found = std::find(list.begin(), list.end(), action);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

// Takes out one entry only, the first that compares equal. Since entries are added without a check
// for duplicates, one added twice has to be removed twice.
template <class Entry>
bool removeFirstEqual(std::vector<Entry>& list, const Entry& entry)
{
    auto found = std::find(list.begin(), list.end(), entry);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

} // namespace

bool OSGTreeViewWithoutCores::addContextMenuEntry(ContextMenuEntry entry)
{
    m_entries.push_back(std::move(entry));
    return true;
}

bool OSGTreeViewWithoutCores::removeContextMenuEntry(ContextMenuEntry entry)
{
    return removeFirstEqual(m_entries, entry);
}

bool OSGTreeViewWithoutCores::removeDynamicContextMenuEntry(DynamicContextMenuEntry entry)
{
    return removeFirstEqual(m_dynamicEntries, entry);
}

bool OSGTreeViewWithoutCores::addDynamicContextMenuEntry(DynamicContextMenuEntry entry)
{
    m_dynamicEntries.push_back(std::move(entry));
    return true;
}

bool OSGTreeViewWithoutCores::addItemContextMenuAction(QString name, QAction* action)
{
    m_itemActions.emplace(std::move(name), action);
    return true;
}

// Removes by name, not by action, and returns true even if nothing was registered under the name.
bool OSGTreeViewWithoutCores::removeItemContextMenuActions(QString name)
{
    m_itemActions.erase(name);
    return true;
}

bool OSGTreeViewWithoutCores::addGeometryContextMenuAction(QAction* action)
{
    return addUnique(m_geometryActions, action);
}

bool OSGTreeViewWithoutCores::removeGeometryContextMenuAction(QAction* action)
{
    return removePresent(m_geometryActions, action);
}

bool OSGTreeViewWithoutCores::addExtraActionB(QAction* action)
{
    return addUnique(m_extraActionsB, action);
}

bool OSGTreeViewWithoutCores::removeExtraActionB(QAction* action)
{
    return removePresent(m_extraActionsB, action);
}

// The empty name makes createContextMenu put the action straight into the menu instead of into a
// submenu.
bool OSGTreeViewWithoutCores::setRepeatClickAction(QAction* action)
{
    m_itemActions.emplace(QString(), action);
    m_repeatClickAction = action;
    return true;
}

QAction* OSGTreeViewWithoutCores::getRepeatClickAction()
{
    return m_repeatClickAction;
}

bool OSGTreeViewWithoutCores::addExtraActionA(QAction* action)
{
    return addUnique(m_extraActionsA, action);
}

bool OSGTreeViewWithoutCores::removeExtraActionA(QAction* action)
{
    return removePresent(m_extraActionsA, action);
}

std::vector<std::string> OSGTreeViewWithoutCores::splitMenuPath(std::string path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        // The clamp turns "not found" into the end of the path, so that end + 1 passes the size
        // and ends the loop. "Edit|Node" gives end 4, then 9, and the parts "Edit" and "Node".
        // Empty parts are dropped: "A||B" gives "A" and "B".
        const std::size_t end = std::min(path.find('|', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Null nodes and nodes without a core don't count against the entry, so a selection of nothing
// else matches, as an empty one would. createContextMenu therefore asks only when something is
// selected.
bool OSGTreeViewWithoutCores::selectionMatchesEntryType(const SetOfNodes& selection, const ContextMenuEntry& entry)
{
    const OSG::FieldContainerType* type = OSG::FieldContainerFactory::the()->findType(entry.coreTypeName.c_str());
    if (!type) {
        // An entry for a type the scene graph does not know cannot match any node: it stays hidden.
        if (std::find(m_unknownTypes.begin(), m_unknownTypes.end(), entry.coreTypeName) == m_unknownTypes.end()) {
            // The menu is made anew at each opening, so the name is remembered to give the warning
            // only once for each type.
            m_unknownTypes.push_back(entry.coreTypeName);
            VLOG_WARN << "OSGTreeViewWithoutCores: the menu entry for core type \"" << entry.coreTypeName
                      << "\" names no registered type and is not shown.";
        }
        return false;
    }
    for (const OSG::NodeRecPtr& node : selection) {
        if (!node)
            continue;
        OSG::NodeCore* core = node->getCore();
        if (!core) {
            VLOG_WARN << "Node has no core!";
            continue;
        }
        // One node of another type is enough to hide the entry: with a geometry and a group
        // selected, an entry for geometries is not shown.
        if (!core->getType().isDerivedFrom(*type))
            return false;
    }
    return true;
}

// Walks down the path, reusing submenus by title, so entries with a common start of their paths
// share those submenus. An empty path returns the menu itself.
QMenu* OSGTreeViewWithoutCores::getOrCreateSubMenu(const QList<QString>& path, QMenu* menu)
{
    QMenu* current = menu;
    for (const QString& title : path) {
        QMenu* found = nullptr;
        // Only direct children are searched, or a submenu of the same title further down would be
        // taken for this level's.
        for (QMenu* child : current->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->title() == title)
                found = child;
        if (!found) {
            // The parent matters twice: the search above finds the submenu through it next time,
            // and the submenu is deleted with it.
            found = new QMenu(title, current);
            current->addMenu(found);
        }
        current = found;
    }
    return current;
}

QList<QAction*> OSGTreeViewWithoutCores::buildDynamicActions(const DynamicContextMenuEntry& entry,
                                                             const SetOfNodes& selection, QObject* owner)
{
    QList<QAction*> actions;
    // The functions are called without further checks below, so an incomplete entry gives no
    // actions.
    if (!entry.items || !entry.text || !entry.data)
        return actions;
    // The choice shown as current: the one item whose mask every selected node carries, among the
    // items' masks; none when the selection carries several of them or none.
    int current = -1;
    int matching = 0;
    // The group is exclusive by default: checking one choice unchecks the others.
    auto* group = new QActionGroup(owner);
    for (IRenderPipeline* item : *entry.items) {
        auto* action = new QAction(QString::fromStdString(entry.text(item)), owner);
        const std::uint32_t mask = entry.data(item);
        // triggered() passes no argument here, so the mask travels with the action as its data.
        action->setData(QVariant::fromValue(mask));
        action->setCheckable(true);
        group->addAction(action);
        if (entry.receiver && entry.slot)
            connect(action, SIGNAL(triggered()), entry.receiver, entry.slot);
        // One shared bit is enough for a node to carry a mask. With nodes 0x5 and 0x4 and items
        // 0x1 and 0x4, only 0x4 is carried by both and gets checked. With node 0x5 alone both
        // items match, so neither is checked.
        bool carried = mask != 0;
        for (const OSG::NodeRecPtr& node : selection)
            if (node && (node->getTravMask() & mask) == 0)
                carried = false;
        if (carried) {
            current = actions.size();
            ++matching;
        }
        actions.append(action);
    }
    if (matching == 1)
        actions[current]->setChecked(true);
    return actions;
}

// The caller deletes the returned menu. The registered actions are only shown in it: QMenu doesn't
// own actions added this way, so they survive for the next opening.
QMenu* OSGTreeViewWithoutCores::createContextMenu(const QPoint& position)
{
    // Everything made for this opening belongs to the menu and goes with it.
    auto* menu = new QMenu(tr("TreeView-ContextMenu"), this);
    const SetOfNodes selection = m_model ? m_model->getSelectedNodes() : SetOfNodes();
    if (!selection.empty()) {
        for (const ContextMenuEntry& entry : m_entries)
            if (entry.action && selectionMatchesEntryType(selection, entry))
                getOrCreateSubMenu(entry.menuPath, menu)->addAction(entry.action);
        for (const DynamicContextMenuEntry& entry : m_dynamicEntries)
            if (selectionMatchesEntryType(selection, entry))
                getOrCreateSubMenu(entry.menuPath, menu)->addActions(buildDynamicActions(entry, selection, menu));
    }

    auto* item = dynamic_cast<OSGTreeViewItem*>(itemAt(position));
    // This part is about the item under the pointer, not the model's selection, and appears only
    // while a single tree item is selected.
    if (item && item->getNode() && selectedItems().size() == 1) {
        const OSGTreeItemSelection record(this, item, item->getNode());
        QMenu* submenu = nullptr;
        QString submenuName;
        for (const auto& [name, action] : m_itemActions) {
            // The action learns its item now, before the menu is shown and it can be triggered.
            if (auto* itemAction = dynamic_cast<OSGTreeItemAction*>(action))
                itemAction->setSelectionData(record);
            if (name.isEmpty()) {
                menu->addAction(action);
                continue;
            }
            // A new submenu starts whenever the name changes, so actions share one only if they
            // follow each other: the names "", "A", "A", "B" give one direct action, a submenu
            // with two and a submenu with one.
            if (!submenu || name != submenuName) {
                submenu = new QMenu(name, menu);
                submenuName = name;
                menu->addMenu(submenu);
            }
            submenu->addAction(action);
        }
        if (dynamic_cast<OSG::Geometry*>(item->getNode()->getCore()))
            for (QAction* action : m_geometryActions)
                menu->addAction(action);
    }

    QAction* refresh = menu->addAction(QCoreApplication::translate("OSGTreeViewWithoutCores", "Refresh TreeView"));
    connect(refresh, &QAction::triggered, this, &OSGTreeViewWithoutCores::refreshTreeView);
    return menu;
}

void OSGTreeViewWithoutCores::contextMenuEvent(QContextMenuEvent* event)
{
    // itemAt() needs viewport coordinates, while exec() takes global ones. exec() returns once the
    // menu has closed, and the pointer then deletes it; otherwise each opening would leave a menu
    // behind as a child of the view.
    std::unique_ptr<QMenu> menu(createContextMenu(viewport()->mapFromGlobal(event->globalPos())));
    menu->exec(event->globalPos());
}
