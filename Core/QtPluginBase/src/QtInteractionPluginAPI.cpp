/*
 * Collects a plug-in's Qt contributions as plain pointers in call order; clearing the lists on
 * destruction leaves the widgets themselves alive.
 */
#include "QtInteractionPluginAPI.h"

#include "Logger.h"

QtInteraction::~QtInteraction()
{
    m_menus.clear();
    m_toolBars.clear();
    m_placements.clear();
    m_widgets.clear();
}

void QtInteraction::addWidget(QWidget* widget, std::uint8_t placement)
{
    m_widgets.push_back(widget);
    try {
        m_placements.push_back(placement);
    } catch (...) {
        // Keep both lists parallel.
        m_widgets.pop_back();
        // The caller still learns of the failure, with both lists as they were before the call.
        throw;
    }
}

void QtInteraction::addToolBar(QToolBar* toolBar)
{
    m_toolBars.push_back(toolBar);
}

void QtInteraction::addMenu(QMenu* menu)
{
    m_menus.push_back(menu);
}

void QtInteraction::setStatusBar(QStatusBar* statusBar)
{
    if (m_statusBar) {
        VLOG_WARN << "Status bar already provided.";
        return;
    }
    m_statusBar = statusBar;
}
