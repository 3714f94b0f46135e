#pragma once
// Lists the structure of one field container as a table: a row for the container, a row for each of
// its value fields (with the value as text), and, depth first, the rows of every container its pointer and map fields lead
// to, each container once. It only reads.

#include "OSGFieldContainer.h"
#include "OSGFieldHandle.h"

#include <QString>
#include <QWidget>

#include <map>
#include <string>

namespace Ui {
class FCInfoWidget;
}

class FCInfoWidget : public QWidget
{
    Q_OBJECT

public:
    // A value field's row shows its value as text when it has at most this many elements, cut after
    // this many characters.
    static constexpr unsigned MaxValueElements = 64;
    static constexpr std::size_t MaxValueLength = 200;

    explicit FCInfoWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~FCInfoWidget() override;

    // Keeps the container (null allowed) and fills the table anew.
    void setFieldContainer(OSG::FieldContainerRecPtr container);
    OSG::FieldContainerRecPtr getFieldContainer() const { return m_container; }

    // The inspected container's name ("NoName" when it has none) and type name.
    QString getName() const { return m_name; }
    QString getTypeName() const { return m_typeName; }

protected:
    // Empties the table and lists the kept container and everything it leads to.
    virtual void updateTable();

private:
    void addContainerRows(OSG::FieldContainer* container);
    void addFieldRows(const OSG::GetFieldHandle& field);
    void appendRow(const std::string& name, const std::string& type, unsigned size, bool field,
                   const std::string& value = std::string());
    // A plain field's value in its text form, empty for fields of more than MaxValueElements
    // elements; cut after MaxValueLength characters.
    static std::string valueText(const OSG::GetFieldHandle& field);

    Ui::FCInfoWidget* m_form;
    OSG::FieldContainerRecPtr m_container;
    QString m_typeName;
    QString m_name;
    std::string m_currentName;
    // Every container that has a row in the table, held until the next fill.
    std::map<OSG::FieldContainer*, OSG::FieldContainerRecPtr> m_listed;
};
