/*
 * Filters console rows by one regular expression per column, all of which must match.
 * setColumnFilter only stores an expression, so refresh must follow for existing rows to be judged
 * again.
 */
#include "ConsoleSortFilterProxyModel.h"

ConsoleWidget::SortFilterProxyModel::SortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{}

void ConsoleWidget::SortFilterProxyModel::setFilterKeyColumns(const QList<int>& columns)
{
    m_columnPatterns.clear();
    for (int column : columns)
        m_columnPatterns[column] = QRegExp(QString(), Qt::CaseInsensitive, QRegExp::RegExp);
}

bool ConsoleWidget::SortFilterProxyModel::setColumnFilter(int column, const QString& pattern)
{
    const auto entry = m_columnPatterns.find(column);
    if (entry == m_columnPatterns.end())
        return false;
    const QRegExp expression(pattern, Qt::CaseInsensitive, QRegExp::RegExp);
    // Tested before the assignment, so a pattern such as "(" leaves the former expression in
    // force.
    if (!expression.isValid())
        return false;
    entry->second = expression;
    return true;
}

void ConsoleWidget::SortFilterProxyModel::refresh()
{
    invalidateFilter();
}

bool ConsoleWidget::SortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    for (const auto& [column, expression] : m_columnPatterns) {
        // An empty expression is found in any text, so without this test unticking every level
        // would show all rows.
        if (column == 0 && expression.isEmpty())
            return false;
        const QModelIndex cell = sourceModel()->index(sourceRow, column, sourceParent);
        // The match may start anywhere: "ERROR|WARN" finds "WARN" at 0, and -1 means not found.
        if (expression.indexIn(sourceModel()->data(cell).toString()) < 0)
            return false;
    }
    return true;
}
