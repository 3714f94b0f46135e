#pragma once
// What a plug-in contributes to the main window: widgets with placement codes, tool bars, menus
// and at most one status bar. The main window finds it on a plug-in by dynamic_cast from IPlugin.

#include "VyrExport.h"

#include <cstdint>
#include <list>
#include <vector>

class QWidget;
class QToolBar;
class QMenu;
class QStatusBar;

class VYR_INTERFACE IQtInteraction
{
public:
    virtual const std::list<QWidget*>& getWidgets() const = 0;
    // One code per widget, parallel to getWidgets(); non-zero keeps a floating dock opaque.
    virtual const std::vector<std::uint8_t>& getWidgetPlacements() const = 0;
    virtual const std::list<QToolBar*>& getToolBars() const = 0;
    virtual const std::list<QMenu*>& getMenus() const = 0;
    virtual QStatusBar* getStatusBar() const = 0;
    virtual ~IQtInteraction() = default;
};
