#pragma once
// Entries that other code registers with the scene tree's context menu. A plain entry shows one
// action; a dynamic entry makes one action per item of a list (the viewer's render pipelines) each
// time the menu opens. Each names the submenu it goes into and the node-core type that every
// selected node must have for it to appear.

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IRenderPipeline;
class QAction;
class QObject;

class ContextMenuEntry
{
public:
    // The menu path lists the titles of the nested submenus from the top (empty: top level).
    ContextMenuEntry(QList<QString> menuPath, std::string coreTypeName, QAction* action, bool flag);
    virtual ~ContextMenuEntry() = default;

    // Same path titles in the same order, same type name, action and flag.
    bool operator==(const ContextMenuEntry& other) const;

    QList<QString> menuPath;
    std::string coreTypeName;
    // Not owned.
    QAction* action;
    bool flag;
};

class DynamicContextMenuEntry : public ContextMenuEntry
{
public:
    using Items = std::vector<IRenderPipeline*>;
    using TextFunction = std::function<std::string(IRenderPipeline*)>;
    // The value is stored as the action's data; the tree reads it as the item's traversal mask.
    using DataFunction = std::function<std::uint32_t(IRenderPipeline*)>;

    // Every action made for an item is connected from triggered() to the receiver's slot, given in
    // Qt's SLOT notation. The list is not owned and may change between two openings of the menu.
    DynamicContextMenuEntry(QList<QString> menuPath, std::string coreTypeName, Items* items, TextFunction text,
                            DataFunction data, QObject* receiver, const char* slot);

    // Compares the plain-entry part only.
    bool operator==(const DynamicContextMenuEntry& other) const { return ContextMenuEntry::operator==(other); }

    Items* items;
    TextFunction text;
    DataFunction data;
    QObject* receiver;
    const char* slot;
};
