/*
 * Constructors and equality of the menu entries. Strings, paths and functions are moved in, while
 * the action, item list, receiver and slot are kept as bare pointers that must outlive their use
 * through the entry.
 */
#include "ContextMenuEntry.h"

ContextMenuEntry::ContextMenuEntry(QList<QString> menuPath, std::string coreTypeName, QAction* action, bool flag)
    : menuPath(std::move(menuPath))
    , coreTypeName(std::move(coreTypeName))
    , action(action)
    , flag(flag)
{}

bool ContextMenuEntry::operator==(const ContextMenuEntry& other) const
{
    return menuPath == other.menuPath && coreTypeName == other.coreTypeName && action == other.action
           && flag == other.flag;
}

// The base gets a null action and false, so inherited equality separates dynamic entries only by
// path and type name.
DynamicContextMenuEntry::DynamicContextMenuEntry(QList<QString> menuPath, std::string coreTypeName, Items* items,
                                                 TextFunction text, DataFunction data, QObject* receiver,
                                                 const char* slot)
    : ContextMenuEntry(std::move(menuPath), std::move(coreTypeName), nullptr, false)
    , items(items)
    , text(std::move(text))
    , data(std::move(data))
    , receiver(receiver)
    , slot(slot)
{}
