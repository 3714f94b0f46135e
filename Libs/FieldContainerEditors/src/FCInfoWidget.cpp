/*
 * Walks a field container and the containers reachable from it, and writes what it finds into a
 * table. updateTable starts the walk; addContainerRows writes a container's row and hands its
 * fields to addFieldRows, which either goes back to addContainerRows for containers or writes a
 * plain value row. Two members carry state through this recursion: m_currentName holds the label
 * for the next container row, and m_listed holds the containers already shown, which also ends the
 * walk on cycles.
 */
#include "FCInfoWidget.h"

#include "ui_FCInfoWidget.h"

#include "Logger.h"
#include "OSGAttachmentContainer.h"
#include "OSGGeoIntegralProperty.h"
#include "OSGGeoVectorProperty.h"
#include "OSGName.h"

#include <QTableWidgetItem>

#include <array>

namespace {

// The geometry's property slots by index, as vertex-attribute rows name them.
const std::array<const char*, 16> propertyNames = {
    "Positions", "",           "Normals",    "Colors",     "SecondaryColors", "",           "",           "",
    "TexCoords", "TexCoords1", "TexCoords2", "TexCoords3", "TexCoords4",      "TexCoords5", "TexCoords6", "TexCoords7"};

std::string propertyName(OSG::UInt32 index)
{
    // Empty for indices past 15, and also for the unnamed slots 1, 5, 6 and 7.
    return index < propertyNames.size() ? propertyNames[index] : "";
}

// The container's name attachment, null when it has none or cannot carry one.
const OSG::Char8* containerName(OSG::FieldContainer* container)
{
    auto* attachments = dynamic_cast<OSG::AttachmentContainer*>(container);
    return attachments ? OSG::getName(attachments) : nullptr;
}

} // namespace

FCInfoWidget::FCInfoWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_form(new Ui::FCInfoWidget)
{
    m_form->setupUi(this);
}

FCInfoWidget::~FCInfoWidget()
{
    delete m_form;
}

void FCInfoWidget::setFieldContainer(OSG::FieldContainerRecPtr container)
{
    if (container != m_container)
        m_container = std::move(container);
    updateTable();
}

void FCInfoWidget::updateTable()
{
    if (!m_container)
        return;
    QTableWidget* table = m_form->tableWidget;
    // clear() drops the header labels along with the items but keeps the rows, hence the row count
    // and the labels are set again. The column count is not set here, so the form must bring the
    // five columns.
    table->clear();
    table->setRowCount(0);
    table->setHorizontalHeaderLabels({tr("Name"), tr("Typename"), tr("Cardinality"), tr("Size"), tr("Value")});

    const OSG::Char8* name = containerName(m_container);
    // A null name must not reach fromStdString, as building a std::string from null is undefined.
    m_name = name ? QString::fromStdString(name) : QStringLiteral("NoName");
    m_typeName = QString::fromStdString(m_container->getType().getName());
    // Label for the first row, used when addContainerRows finds no name of its own.
    m_currentName = m_name.toStdString();
    // Each fill lists every container it reaches once; a refill starts afresh, so showing the same
    // container again lists it again.
    m_listed.clear();
    addContainerRows(m_container);
}

std::string FCInfoWidget::valueText(const OSG::GetFieldHandle& field)
{
    // Long multi-fields (the vertices of a mesh) would cost more to write out than the whole table;
    // their size says enough.
    if (field.size() > MaxValueElements)
        return {};
    std::string text;
    // A value that cannot be written as text leaves its cell empty; the row is still added.
    if (!field.pushValueToString(text))
        return {};
    // A text of 250 characters becomes 203, the first 200 and the dots.
    if (text.size() > MaxValueLength)
        text = text.substr(0, MaxValueLength) + "...";
    return text;
}

void FCInfoWidget::appendRow(const std::string& name, const std::string& type, unsigned size, bool field,
                             const std::string& value)
{
    QTableWidget* table = m_form->tableWidget;
    // The count before the insertion is the index of the new last row.
    const int row = table->rowCount();
    table->insertRow(row);
    const std::array<QString, 5> texts = {QString::fromStdString(name), QString::fromStdString(type), QString(),
                                          QString::number(size), QString::fromStdString(value)};
    for (int column = 0; column < 5; ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        // Without the editable flag the cells can be selected but not changed.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (field && (column == 0 || column == 1 || column == 3))
            item->setBackground(Qt::darkGray);
        table->setItem(row, column, item);
    }
}

void FCInfoWidget::addContainerRows(OSG::FieldContainer* container)
{
    if (!container)
        return;
    // The container's own name wins over the label the caller left in m_currentName.
    if (const OSG::Char8* name = containerName(container))
        m_currentName = name;
    // The size column of a container row counts the elements of its field called "values", and is
    // 0 for a container without one.
    const OSG::GetFieldHandlePtr values = container->getField("values");
    const unsigned size = values ? values->size() : 0;
    // Must come before the descent into the fields: containers that point back to each other would
    // otherwise recurse without end.
    if (m_listed.count(container))
        return;
    // The mapped pointer holds a reference, so a listed address cannot be reused by a new
    // container, which would then be skipped as already shown.
    m_listed.emplace(container, container);
    appendRow(m_currentName, container->getType().getName(), size, false);

    const OSG::UInt32 fields = container->getType().getNumFieldDescs();
    // Field ids start at 1, so the last one equals the count.
    for (OSG::UInt32 id = 1; id <= fields; ++id) {
        const OSG::GetFieldHandlePtr field = container->getField(id);
        if (!field || field->isInternal())
            continue;
        // Set anew for each field, because the rows of the previous field may have overwritten it.
        m_currentName = field->getName();
        addFieldRows(*field);
    }
}

void FCInfoWidget::addFieldRows(const OSG::GetFieldHandle& field)
{
    // Fields that lead to containers are followed instead of printed, so their handle types are
    // tested before the plain row at the end. An invalid map handle goes on to the next tests,
    // while an invalid pointer handle ends without a row.
    if (auto* map = dynamic_cast<const OSG::GetMapFieldHandle*>(&field); map && map->isValid()) {
        map->traverse([this](OSG::FieldContainer* element) {
            addContainerRows(element);
            return true;
        });
        return;
    }
    if (auto* single = dynamic_cast<const OSG::GetFCPtrSFieldHandle*>(&field)) {
        if (single->isValid()) {
            addContainerRows(single->get());
            VLOG_INFO << single->getType().getName() << " " << single->size();
        }
        return;
    }
    if (auto* multi = dynamic_cast<const OSG::GetFCPtrMFieldHandle*>(&field)) {
        if (!multi->isValid())
            return;
        for (OSG::UInt32 i = 0; i < multi->size(); ++i) {
            OSG::FieldContainer* element = multi->get(i);
            const std::string slot = propertyName(i);
            // The index names the attribute: a vector property at 2 becomes
            // "VertexAttrib2(Normals)", and an integral property at the unnamed slot 1 becomes
            // "VertexAttribIndices1". A null element fails both casts, and addContainerRows then
            // ignores it.
            if (dynamic_cast<OSG::GeoVectorProperty*>(element))
                m_currentName = "VertexAttrib" + std::to_string(i) + "(" + slot + ")";
            else if (dynamic_cast<OSG::GeoIntegralProperty*>(element))
                m_currentName = "VertexAttribIndices" + std::to_string(i) + (slot.empty() ? "" : "(" + slot + ")");
            else
                m_currentName = "NoName";
            addContainerRows(element);
        }
        return;
    }
    appendRow(field.getName(), field.getType().getName(), field.size(), true, valueText(field));
    VLOG_INFO << "--->val field name: " << field.getName();
    VLOG_INFO << "--->val field size: " << field.size();
}
