// The inspector on real containers: a geometry core with its properties, a shared container and a
// reference cycle, a stage-library type, and refilling.

#include "FCInfoWidget.h"

#include "OSGColorMappingStage.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGName.h"
#include "OSGPointLight.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGTextureObjChunk.h"
#include "OSGTransform.h"
#include "TestNodes.h"

#include <QHeaderView>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

struct Row
{
    std::string name, type, cardinality, size, value;
    bool grey;
};

std::vector<Row> rows(FCInfoWidget& widget)
{
    auto* table = widget.findChild<QTableWidget*>("tableWidget");
    std::vector<Row> result;
    for (int r = 0; table && r < table->rowCount(); ++r) {
        auto text = [&](int c) { return table->item(r, c) ? table->item(r, c)->text().toStdString() : "(none)"; };
        const bool grey = table->item(r, 0) && table->item(r, 0)->background().color() == QColor(Qt::darkGray);
        result.push_back({text(0), text(1), text(2), text(3), text(4), grey});
    }
    return result;
}

const Row* findRow(const std::vector<Row>& table, const std::string& name)
{
    for (const Row& row : table)
        if (row.name == name)
            return &row;
    return nullptr;
}

std::size_t countType(const std::vector<Row>& table, const std::string& type)
{
    return std::count_if(table.begin(), table.end(), [&](const Row& row) { return row.type == type; });
}

TEST(FCInfoWidget, GeometryShowsItsFieldsAndVertexAttributesByName)
{
    OSG::GeometryRecPtr geometry = OSG::makeBoxGeo(1, 1, 1, 1, 1, 1);
    OSG::setName(geometry, "box");
    FCInfoWidget widget;
    widget.setFieldContainer(geometry);
    EXPECT_EQ(widget.getName(), "box");
    EXPECT_EQ(widget.getTypeName(), "Geometry");

    auto* table = widget.findChild<QTableWidget*>("tableWidget");
    ASSERT_EQ(table->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << table->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"Name", "Typename", "Cardinality", "Size", "Value"}));

    const std::vector<Row> table_ = rows(widget);
    ASSERT_FALSE(table_.empty());
    EXPECT_EQ(table_[0].name, "box");
    EXPECT_EQ(table_[0].type, "Geometry");
    EXPECT_FALSE(table_[0].grey);

    // A value field of the geometry: grey, with its field type and one element.
    const Row* dlist = findRow(table_, "dlistCache");
    ASSERT_NE(dlist, nullptr);
    EXPECT_EQ(dlist->type, "SFBool");
    EXPECT_EQ(dlist->size, "1");
    EXPECT_TRUE(dlist->grey);

    // The properties are containers, named by their slot and sized by their "values" field.
    const OSG::GeoVectorProperty* positions = geometry->getPositions();
    const Row* positionsRow = findRow(table_, "VertexAttrib0(Positions)");
    ASSERT_NE(positionsRow, nullptr);
    EXPECT_EQ(positionsRow->type, positions->getType().getName());
    EXPECT_EQ(positionsRow->size, std::to_string(positions->size()));
    EXPECT_FALSE(positionsRow->grey);
    EXPECT_NE(findRow(table_, "VertexAttrib2(Normals)"), nullptr);
    EXPECT_NE(findRow(table_, "VertexAttrib8(TexCoords)"), nullptr);
    // Each property's own "values" field follows its container row.
    EXPECT_NE(findRow(table_, "values"), nullptr);

    // Plain fields show their value as text; containers show none.
    EXPECT_EQ(dlist->value, "true");
    EXPECT_EQ(positionsRow->value, "");
    for (const Row& row : table_)
        EXPECT_EQ(row.cardinality, "") << row.name;
    const Row* values = findRow(table_, "values");
    EXPECT_NE(values->value.find(","), std::string::npos) << values->value;
}

TEST(FCInfoWidget, LongFieldsShowNoValueAndLongTextsAreCut)
{
    // 65 points: more elements than a row writes out.
    OSG::GeoPnt3fPropertyRecPtr points = OSG::GeoPnt3fProperty::create();
    for (int i = 0; i < 65; ++i)
        points->addValue(OSG::Pnt3f(float(i), 0, 0));
    FCInfoWidget widget;
    widget.setFieldContainer(points);
    const std::vector<Row> many = rows(widget);
    ASSERT_NE(findRow(many, "values"), nullptr);
    EXPECT_EQ(findRow(many, "values")->size, "65");
    EXPECT_EQ(findRow(many, "values")->value, "");

    // 64 points fit, but their text is cut.
    OSG::GeoPnt3fPropertyRecPtr fewer = OSG::GeoPnt3fProperty::create();
    for (int i = 0; i < 64; ++i)
        fewer->addValue(OSG::Pnt3f(1000.5f + float(i), 0, 0));
    FCInfoWidget second;
    second.setFieldContainer(fewer);
    const std::string text = findRow(rows(second), "values")->value;
    EXPECT_EQ(text.size(), FCInfoWidget::MaxValueLength + 3);
    EXPECT_EQ(text.substr(text.size() - 3), "...");
}

TEST(FCInfoWidget, EveryContainerIsListedOnceEvenAcrossCycles)
{
    // Two geometries share one material; the light's beacon holds the light's own node, so the
    // beacon leads back to the light.
    OSG::NodeRecPtr group = OSGTest::makeNamedGroup("group");
    OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
    for (const char* name : {"first", "second"}) {
        OSG::GeometryRecPtr geometry = OSG::makeBoxGeo(1, 1, 1, 1, 1, 1);
        geometry->setMaterial(material);
        OSGTest::makeNode(geometry, name, group);
    }
    OSG::PointLightRecPtr light = OSG::PointLight::create();
    OSG::NodeRecPtr beacon = OSGTest::makeNode(OSG::TransformRecPtr(OSG::Transform::create()), "beacon", group);
    OSG::NodeRecPtr lightNode = OSGTest::makeNode(light, "lamp", beacon);
    light->setBeacon(beacon);

    FCInfoWidget widget;
    widget.setFieldContainer(group);
    const std::vector<Row> table = rows(widget);
    EXPECT_EQ(countType(table, "SimpleMaterial"), 1u);
    // Named by the field that reached it first.
    EXPECT_NE(findRow(table, "material"), nullptr);
    EXPECT_EQ(countType(table, "PointLight"), 1u);
    EXPECT_EQ(countType(table, "Node"), 5u); // group, first, second, beacon, lamp
    EXPECT_NE(findRow(table, "lamp"), nullptr);

    // Showing the same container again lists it all again.
    widget.setFieldContainer(group);
    EXPECT_EQ(rows(widget).size(), table.size());
}

TEST(FCInfoWidget, UnnamedNodesReachedThroughChildrenReadNoName)
{
    OSG::NodeRecPtr parent = OSGTest::makeNamedGroup("parent");
    OSG::NodeRecPtr child = OSG::Node::create();
    child->setCore(OSG::GroupRecPtr(OSG::Group::create()));
    parent->addChild(child);
    FCInfoWidget widget;
    widget.setFieldContainer(parent);
    const std::vector<Row> table = rows(widget);
    const Row* unnamed = findRow(table, "NoName");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->type, "Node");

    FCInfoWidget unnamedWidget;
    unnamedWidget.setFieldContainer(child);
    EXPECT_EQ(unnamedWidget.getName(), "NoName");
}

TEST(FCInfoWidget, StageLibraryTypesAreListedByTheirOwnFields)
{
    OSG::ColorMappingStageRecPtr stage = OSG::ColorMappingStage::create();
    stage->setColorMappedAttribute("Normal");
    OSG::TextureObjChunkRecPtr colorMap = OSG::TextureObjChunk::create();
    stage->setColorMapTexture(colorMap);
    FCInfoWidget widget;
    widget.setFieldContainer(stage);
    EXPECT_EQ(widget.getTypeName(), "ColorMappingStage");
    const std::vector<Row> table = rows(widget);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table[0].type, "ColorMappingStage");
    const Row* attribute = findRow(table, "colorMappedAttribute");
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->type, "SFString");
    EXPECT_TRUE(attribute->grey);
    const Row* bands = findRow(table, "colorMappingNumBands");
    ASSERT_NE(bands, nullptr);
    EXPECT_EQ(bands->type, "SFInt32");
    // The colour map is followed into its own rows; the empty texture pointers add nothing.
    const Row* texture = findRow(table, "colorMapTexture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->type, "TextureObjChunk");
    EXPECT_EQ(countType(table, "TextureObjChunk"), 1u);
}

} // namespace
