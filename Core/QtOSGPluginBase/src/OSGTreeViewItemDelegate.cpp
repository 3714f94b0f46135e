/*
 * Provides the tree's items and the editing of their text in place. The delegate opens a line edit
 * over the item's cell, fills it from the model's edit role and writes the text back under the
 * same role.
 */
#include "OSGTreeViewWithoutCores.h"

#include <QKeyEvent>
#include <QLineEdit>

OSGTreeViewItem::OSGTreeViewItem()
    : QTreeWidgetItem(QTreeWidgetItem::Type)
{}

OSGTreeViewItem::OSGTreeViewItem(QTreeWidget* tree)
    : QTreeWidgetItem(tree, QTreeWidgetItem::Type)
{}

OSGTreeViewItem::OSGTreeViewItem(QTreeWidgetItem* parent)
    : QTreeWidgetItem(parent, QTreeWidgetItem::Type)
{}

QWidget* OSGTreeViewItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFocus(Qt::OtherFocusReason);
    return editor;
}

void OSGTreeViewItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // An editor that is not a line edit is left alone, here and when writing back.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void OSGTreeViewItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void OSGTreeViewItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

// Swallows Tab and Backtab before the base class sees them; it would commit the text and move on
// to another item's editor.
bool OSGTreeViewItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
