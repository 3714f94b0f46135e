#pragma once
// What a scene tree widget shows, as text, and the references to hold it against: a tree that builds
// its items anew on every change of the content, and a check of the item model's rules on every
// signal it sends.

#include "ModelEvent.h"
#include "OSGTreeViewWithoutCores.h"

#include <QAbstractItemModelTester>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <string>
#include <vector>

namespace TreeTest {

// One line per item, indented by depth; with `states`, also whether the item is gray, expanded and
// selected.
inline std::string picture(QTreeWidget& tree, bool states = false)
{
    std::string text;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        text += std::string(2 * depth, ' ') + (*it)->text(0).toStdString();
        if (states)
            text += std::string((*it)->data(0, Qt::ForegroundRole).isValid() ? " gray" : "")
                    + ((*it)->isExpanded() ? " open" : "") + ((*it)->isSelected() ? " selected" : "");
        text += "\n";
    }
    return text;
}

// A view of the model that builds all its items anew on every change of the content, keeping the
// expanded and selected ones: setting its filter again does that.
class RebuildingTree : public OSGTreeViewWithoutCores
{
public:
    using OSGTreeViewWithoutCores::OSGTreeViewWithoutCores;
    bool handleEvent(Event& event) override
    {
        if (event.type == EventType::Model && static_cast<ModelEvent&>(event).kind == ModelEvent::ContentChanged) {
            setFilter(getFilter());
            return false;
        }
        return OSGTreeViewWithoutCores::handleEvent(event);
    }
};

// A second view of the model with the filter (the empty one matches every node, so it shows what an
// unfiltered tree shows), rebuilding its items on every change of the content. Shown, as the tree it
// is held against.
inline std::unique_ptr<OSGTreeViewWithoutCores> rebuildingTree(IKernel* kernel, std::shared_ptr<IOSGModel> model,
                                                               const QString& filter = QString())
{
    auto tree = std::make_unique<RebuildingTree>(kernel, nullptr, std::move(model));
    tree->setFilter(filter);
    tree->resize(300, 400);
    tree->show();
    return tree;
}

// Checks the rules of Qt's item models on every signal of a tree's item model; what broke one is
// kept (the checker reports through Qt's warnings, category "qt.modeltest").
class ItemModelCheck
{
public:
    explicit ItemModelCheck(QAbstractItemModel* model)
    {
        current() = this;
        m_previous = qInstallMessageHandler(&ItemModelCheck::handle);
        m_tester =
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ItemModelCheck()
    {
        m_tester.reset();
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    ItemModelCheck(const ItemModelCheck&) = delete;
    ItemModelCheck& operator=(const ItemModelCheck&) = delete;

    // The broken rules since the last call, one per line.
    std::string broken()
    {
        std::string text;
        for (const std::string& line : m_broken)
            text += line + "\n";
        m_broken.clear();
        return text;
    }

private:
    static ItemModelCheck*& current()
    {
        static ItemModelCheck* check = nullptr;
        return check;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        ItemModelCheck* check = current();
        if (check && context.category && std::string(context.category) == "qt.modeltest")
            check->m_broken.push_back(message.toStdString());
        else if (check && check->m_previous)
            check->m_previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::vector<std::string> m_broken;
};

} // namespace TreeTest
