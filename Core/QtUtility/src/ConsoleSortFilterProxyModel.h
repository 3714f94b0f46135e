#pragma once
// The console's row filter: a row shows when, for every filtered column, the column's regular
// expression is found in the row's cell (case-insensitive). The level column (0) with an empty
// expression hides every row.

#include "ConsoleWidget.h"

#include <QList>
#include <QRegExp>
#include <QSortFilterProxyModel>

#include <map>

class ConsoleWidget::SortFilterProxyModel : public QSortFilterProxyModel
{
public:
    explicit SortFilterProxyModel(QObject* parent = nullptr);

    // The filtered columns, each with an empty expression.
    void setFilterKeyColumns(const QList<int>& columns);

    // Sets the expression of a filtered column. False, with nothing changed, when the column is
    // not filtered or the expression is invalid.
    bool setColumnFilter(int column, const QString& pattern);

    // Applies the expressions to every row again.
    void refresh();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::map<int, QRegExp> m_columnPatterns;
};
