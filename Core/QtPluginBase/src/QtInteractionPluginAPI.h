#pragma once
// The Qt contribution base of plug-ins: collects what the plug-in hands the main window while it
// is constructed. It creates, shows and owns nothing.

#include "IQtInteraction.h"

class QtInteraction : public IQtInteraction
{
public:
    QtInteraction() = default;
    ~QtInteraction() override;

    const std::list<QWidget*>& getWidgets() const override { return m_widgets; }
    const std::vector<std::uint8_t>& getWidgetPlacements() const override { return m_placements; }
    const std::list<QToolBar*>& getToolBars() const override { return m_toolBars; }
    const std::list<QMenu*>& getMenus() const override { return m_menus; }
    QStatusBar* getStatusBar() const override { return m_statusBar; }

    void addWidget(QWidget* widget, std::uint8_t placement);
    void addToolBar(QToolBar* toolBar);
    void addMenu(QMenu* menu);
    // Keeps the first status bar; a second one is logged and ignored.
    void setStatusBar(QStatusBar* statusBar);

private:
    std::list<QWidget*> m_widgets;
    std::vector<std::uint8_t> m_placements;
    std::list<QToolBar*> m_toolBars;
    std::list<QMenu*> m_menus;
    QStatusBar* m_statusBar = nullptr;
};
