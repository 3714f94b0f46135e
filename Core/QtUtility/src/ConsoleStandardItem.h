#pragma once
// A cell of the console's table; every cell of a row keeps the complete log line it came from.

#include "ConsoleWidget.h"

#include <QStandardItem>

#include <string>

class ConsoleWidget::StandardItem : public QStandardItem
{
public:
    StandardItem(const QString& text, const std::string& line)
        : QStandardItem(text)
        , m_line(line)
    {
        setEditable(false);
    }

    virtual std::string getLine() const { return m_line; }

private:
    std::string m_line;
};
