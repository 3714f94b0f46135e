#include "LoadPLYDialog.h"

#include "Logger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

#include <algorithm>

struct LoadPLYDialog::Row
{
    QCheckBox* check = nullptr;
    QComboBox* slot = nullptr;
    QComboBox* component = nullptr;
};

LoadPLYDialog::LoadPLYDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    m_grid = new QGridLayout;
    propertyArea->setLayout(m_grid);
}

void LoadPLYDialog::reset()
{
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows = 0;
    m_standardProperties.clear();
}

void LoadPLYDialog::addStandardProperty(const std::string& name)
{
    m_standardProperties.push_back(name);
    update();
}

void LoadPLYDialog::update()
{
    QString text = "Found properties: [ ";
    for (const std::string& name : m_standardProperties)
        text += QString::fromStdString(name) + " ";
    text += "]";
    stdItemLabel->setText(text);
    QWidget::update();
}

bool LoadPLYDialog::hasStandard(const char* name) const
{
    return std::find(m_standardProperties.begin(), m_standardProperties.end(), name) != m_standardProperties.end();
}

void LoadPLYDialog::addCustomProperty(const std::string& name)
{
    auto* check = new QCheckBox(QString::fromStdString(name), propertyArea);
    auto* slot = new QComboBox(propertyArea);
    if (!hasStandard("x"))
        slot->addItem("PositionsIndex");
    if (!hasStandard("nx") && !hasStandard("normalx"))
        slot->addItem("NormalsIndex");
    if (!hasStandard("red"))
        slot->addItem("ColorsIndex");
    for (const char* always :
         {"SecondaryColorsIndex", "TexCoordsIndex", "TexCoords1Index", "TexCoords2Index", "TexCoords3Index",
          "TexCoords4Index", "TexCoords5Index", "TexCoords6Index", "TexCoords7Index"})
        slot->addItem(always);
    auto* component = new QComboBox(propertyArea);
    component->addItems({"X", "Y", "Z"});
    m_grid->addWidget(check, m_rows, 0);
    m_grid->addWidget(slot, m_rows, 1);
    m_grid->addWidget(component, m_rows, 2);
    ++m_rows;
}

bool LoadPLYDialog::readRow(int row, Row& out) const
{
    QLayoutItem* cells[3] = {m_grid->itemAtPosition(row, 0), m_grid->itemAtPosition(row, 1),
                             m_grid->itemAtPosition(row, 2)};
    if (!cells[0] || !cells[1] || !cells[2])
        return false;
    out.check = qobject_cast<QCheckBox*>(cells[0]->widget());
    out.slot = qobject_cast<QComboBox*>(cells[1]->widget());
    out.component = qobject_cast<QComboBox*>(cells[2]->widget());
    return out.check && out.slot && out.component;
}

PlyPropertyMapping LoadPLYDialog::getPropertyMapping() const
{
    PlyPropertyMapping mapping;
    for (int r = 0; r < m_rows; ++r) {
        Row row;
        if (readRow(r, row) && row.check->isChecked())
            mapping.push_back({row.check->text().toStdString(), row.slot->currentText().toStdString(),
                               row.component->currentText().toStdString()});
    }
    return mapping;
}

void LoadPLYDialog::logPropertyMapping() const
{
    for (int r = 0; r < m_rows; ++r) {
        Row row;
        if (readRow(r, row))
            VLOG_INFO << "The Property: " << row.check->text().toStdString() << " will be added to "
                      << row.slot->currentText().toStdString() << "::" << row.component->currentText().toStdString();
    }
}
