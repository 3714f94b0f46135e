// The property-mapping dialog on a display: its rows and slot lists, the mapping it hands back, and
// a PLY read whose dialog the test answers, as a user would.

#include "LoadPLYDialog.h"
#include "OSGGeoProperties.h"
#include "PlyFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace PlyFiles;

// Reads the entries of the slot list in column 1 of one row, in the order the user sees them. Rows
// count from 0 in the order the custom properties were added, and the row has to exist, because
// its layout item is used without a check. A widget that is no combo box yields an empty list.
QStringList slotItems(LoadPLYDialog& dialog, int row)
{
    auto* grid = static_cast<QGridLayout*>(dialog.propertyArea->layout());
    auto* combo = qobject_cast<QComboBox*>(grid->itemAtPosition(row, 1)->widget());
    QStringList items;
    for (int i = 0; combo && i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Checks row `row` and chooses its slot and component.
void choose(LoadPLYDialog& dialog, int row, const QString& slot, const QString& component)
{
    auto* grid = static_cast<QGridLayout*>(dialog.propertyArea->layout());
    // Column 0 holds the check box. Without this tick the row stays out of the mapping, whatever
    // its two lists say.
    qobject_cast<QCheckBox*>(grid->itemAtPosition(row, 0)->widget())->setChecked(true);
    for (int column : {1, 2}) {
        auto* combo = qobject_cast<QComboBox*>(grid->itemAtPosition(row, column)->widget());
        const QString& text = column == 1 ? slot : component;
        // A list that can't be edited ignores setCurrentText for a text it lacks and keeps its old
        // entry, so this check is what tells a missing slot from a wrong mapping.
        EXPECT_NE(combo->findText(text), -1) << text.toStdString() << " is not offered";
        combo->setCurrentText(text);
    }
}

// The slots offered whatever standard properties these tests add. The expected lists put the still
// open ones of PositionsIndex, NormalsIndex and ColorsIndex in front. Comparing string lists is
// sensitive to order, so this order has to match the dialog's.
const QStringList alwaysOffered = {"SecondaryColorsIndex", "TexCoordsIndex",  "TexCoords1Index",
                                   "TexCoords2Index",      "TexCoords3Index", "TexCoords4Index",
                                   "TexCoords5Index",      "TexCoords6Index", "TexCoords7Index"};

TEST(LoadPLYDialog, TheFormAsDesigned)
{
    LoadPLYDialog dialog;
    EXPECT_EQ(dialog.objectName(), "loadPLYDialog");
    EXPECT_EQ(dialog.windowTitle(), "Select PLY Properties");
    EXPECT_EQ(dialog.size(), QSize(378, 198));
    EXPECT_EQ(dialog.stdItemsGB->title(), "Standard properties");
    EXPECT_TRUE(dialog.stdItemsGB->isFlat());
    EXPECT_EQ(dialog.propertieGB->title(), "Custom properties");
    EXPECT_EQ(dialog.propertieGB->minimumWidth(), 360);
    EXPECT_TRUE(dialog.scrollArea->widgetResizable());
    EXPECT_EQ(dialog.scrollArea->widget(), dialog.propertyArea);
    // The helpers above cast this layout to a grid without checking it, so they depend on what is
    // asserted here.
    EXPECT_NE(qobject_cast<QGridLayout*>(dialog.propertyArea->layout()), nullptr);
    EXPECT_EQ(dialog.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_TRUE(dialog.stdItemLabel->text().isEmpty());
    // Compares by the class name in Qt's meta-object, not by the C++ type.
    EXPECT_TRUE(dialog.inherits("LoadPLYDialog"));
}

TEST(LoadPLYDialog, SlotListsLeaveOutWhatTheStandardPropertiesFill)
{
    LoadPLYDialog dialog;
    dialog.reset();
    // The standard properties go in before the custom ones because a row's slot list is settled
    // when the row is added.
    for (const char* name : {"x", "y", "z", "red", "green", "blue"})
        dialog.addStandardProperty(name);
    dialog.addCustomProperty("intensity");
    dialog.addCustomProperty("confidence");
    EXPECT_EQ(dialog.stdItemLabel->text(), "Found properties: [ x y z red green blue ]");
    // The position and colour properties take PositionsIndex and ColorsIndex off the list, which
    // leaves NormalsIndex in front of the fixed nine.
    EXPECT_EQ(slotItems(dialog, 0), QStringList{"NormalsIndex"} + alwaysOffered);
    EXPECT_EQ(slotItems(dialog, 1), QStringList{"NormalsIndex"} + alwaysOffered);

    // A custom property before any standard one is offered every slot.
    LoadPLYDialog early;
    early.reset();
    early.addCustomProperty("first");
    // One component is enough to fill a slot: "x" alone takes PositionsIndex and "nx" alone takes
    // NormalsIndex.
    early.addStandardProperty("x");
    early.addStandardProperty("nx");
    early.addCustomProperty("second");
    // Row 0 was built before "x" and "nx" arrived and keeps its full list; only the row added
    // after them is shortened.
    EXPECT_EQ(slotItems(early, 0), QStringList({"PositionsIndex", "NormalsIndex", "ColorsIndex"}) + alwaysOffered);
    EXPECT_EQ(slotItems(early, 1), QStringList{"ColorsIndex"} + alwaysOffered);
}

TEST(LoadPLYDialog, MappingHoldsTheCheckedRowsInRowOrder)
{
    VyrTest::LogCapture log;
    LoadPLYDialog dialog;
    dialog.reset();
    dialog.addCustomProperty("a");
    dialog.addCustomProperty("b");
    dialog.addCustomProperty("c");
    // Rows start unchecked, so three added properties still map to nothing.
    EXPECT_TRUE(dialog.getPropertyMapping().empty());
    EXPECT_TRUE(dialog.stdItemLabel->text().isEmpty());
    // Row 2 is chosen before row 0 on purpose: the mapping must come back as a, c, by row and not
    // by the order of the clicks.
    choose(dialog, 2, "TexCoords3Index", "Z");
    choose(dialog, 0, "ColorsIndex", "Y");
    EXPECT_EQ(dialog.getPropertyMapping(),
              (PlyPropertyMapping{{"a", "ColorsIndex", "Y"}, {"c", "TexCoords3Index", "Z"}}));
    dialog.logPropertyMapping();
    // The log covers unchecked rows too: "b" was never touched and appears with the first entries
    // of its lists, PositionsIndex and X.
    EXPECT_TRUE(log.contains("The Property: b will be added to PositionsIndex::X"));
    EXPECT_TRUE(log.contains("The Property: c will be added to TexCoords3Index::Z"));

    // A reset has to forget the ticked rows as well, and the next property added is row 0 again.
    dialog.reset();
    EXPECT_TRUE(dialog.getPropertyMapping().empty());
    dialog.addCustomProperty("d");
    choose(dialog, 0, "NormalsIndex", "X");
    EXPECT_EQ(dialog.getPropertyMapping(), (PlyPropertyMapping{{"d", "NormalsIndex", "X"}}));
}

// Two vertices with six standard properties and two custom ones, so the dialog shows "intensity"
// as row 0 and "confidence" as row 1. Each body line ends with those two values, 0.5 7 and 0.25 8.
const std::string scanFile =
    ascii("element vertex 2\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
          "property uchar green\nproperty uchar blue\nproperty float intensity\nproperty float confidence\n",
          "0 0 0 255 0 0 0.5 7\n1 0 0 0 255 0 0.25 8\n");

class PlyDialogRead : public ReaderTest
{};

TEST_F(PlyDialogRead, AcceptedMappingBecomesGeometryProperties)
{
    QStringList offered;
    // The runner is called while read() is running and its return value stands for the user's
    // answer. It fills the local list by reference, which is then checked after the read.
    reader.setDialogRunner([&](LoadPLYDialog& dialog) {
        offered = slotItems(dialog, 0);
        choose(dialog, 0, "SecondaryColorsIndex", "X");
        choose(dialog, 1, "TexCoords2Index", "Y");
        return static_cast<int>(QDialog::Accepted);
    });
    OSG::NodeRecPtr node = read(scanFile);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(offered, QStringList{"NormalsIndex"} + alwaysOffered);
    EXPECT_EQ(reader.getPropertyMapping(),
              (PlyPropertyMapping{{"intensity", "SecondaryColorsIndex", "X"}, {"confidence", "TexCoords2Index", "Y"}}));
    OSG::Geometry* geometry = geometryOf(node);
    // Intensity was mapped to X, so 0.5 and 0.25 land in the first component and the unmapped ones
    // are 0.
    EXPECT_EQ(vec3Values(geometry->getSecondaryColors()), (std::vector<OSG::Vec3f>{{0.5f, 0, 0}, {0.25f, 0, 0}}));
    EXPECT_EQ(vec3Values(geometry->getTexCoords2()), (std::vector<OSG::Vec3f>{{0, 7, 0}, {0, 8, 0}}));
    // The mapped properties leave the file's own colours alone: 255 still becomes 1.
    EXPECT_EQ(valuesOf(node).colours, (std::vector<OSG::Vec3f>{{1, 0, 0}, {0, 1, 0}}));
    EXPECT_TRUE(log.contains("[intensity] -> [SecondaryColorsIndex::X]"));
}

TEST_F(PlyDialogRead, CancelledDialogReadsTheStandardPropertiesOnly)
{
    // This test installs no runner, so the answer is the fixture's own; the counter below proves
    // that the dialog was asked for once.
    OSG::NodeRecPtr node = read(scanFile);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_TRUE(reader.getPropertyMapping().empty());
    // The flag tells what the file contains, not what was mapped, so it stays set after a cancel.
    EXPECT_TRUE(reader.getFlags().hasCustomProperties);
    EXPECT_TRUE(log.contains("Custom Elements:   [X]"));
    EXPECT_FALSE(log.contains("Parsing Custom Elements"));
    OSG::Geometry* geometry = geometryOf(node);
    EXPECT_EQ(geometry->getSecondaryColors(), nullptr);
    EXPECT_EQ(valuesOf(node).positions.size(), 2u);
}

// Without "x" the dialog offers "PositionsIndex": positions may come from custom properties. Only a
// file that ends up with no positions at all is refused.
TEST_F(PlyDialogRead, PositionsCanComeFromMappedCustomProperties)
{
    // A triangle in the xz plane: its normals, computed from the mapped positions, point down y.
    const std::string file = ascii("element vertex 3\nproperty float px\nproperty float py\nproperty float pz\n"
                                   "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                                   "element face 1\nproperty list uchar int vertex_indices\n",
                                   "0 0 0 255 0 0\n1 0 0 0 255 0\n0 0 1 0 0 255\n3 0 1 2\n");
    struct Case
    {
        const char* name;
        bool accept;
        bool mapPositions;
        bool read;
    };
    const Case cases[] = {
        {"mapped to the positions", true, true, true},
        {"mapped elsewhere", true, false, false},
        {"dialog cancelled", false, false, false},
    };
    for (const Case& c : cases) {
        QStringList offered;
        // The lambda refers to this round's case and list, so it is replaced in every round before
        // the next read.
        reader.setDialogRunner([&](LoadPLYDialog& dialog) {
            offered = slotItems(dialog, 0);
            // All three rows share one slot and differ in their component, so px, py and pz
            // together make up one vector per vertex.
            const char* slot = c.mapPositions ? "PositionsIndex" : "TexCoordsIndex";
            const char* components[] = {"X", "Y", "Z"};
            for (int row = 0; row < 3; ++row)
                choose(dialog, row, slot, components[row]);
            return static_cast<int>(c.accept ? QDialog::Accepted : QDialog::Rejected);
        });
        // Two of the cases expect the same refusal message; without clearing, the later one could
        // be satisfied by the earlier one's log.
        log.clear();
        OSG::NodeRecPtr node = read(file);
        // value(0) gives an empty string for an empty list, so a dialog that was never shown fails
        // the comparison instead of reading out of range.
        EXPECT_EQ(offered.value(0), "PositionsIndex") << c.name;
        if (!c.read) {
            EXPECT_EQ(node, nullptr) << c.name;
            EXPECT_TRUE(log.contains("have no position")) << c.name;
            continue;
        }
        ASSERT_NE(node, nullptr) << c.name;
        const GeometryValues values = valuesOf(node);
        EXPECT_EQ(values.positions, (std::vector<OSG::Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})) << c.name;
        EXPECT_EQ(values.colours, (std::vector<OSG::Vec3f>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})) << c.name;
        // (1,0,0) x (0,0,1) = (0,-1,0), which can only come out if the mapped positions are in
        // place before the normals are computed.
        EXPECT_EQ(values.normals, (std::vector<OSG::Vec3f>(3, OSG::Vec3f(0, -1, 0)))) << c.name;
        EXPECT_EQ(values.types, (std::vector<unsigned>{GL_TRIANGLES})) << c.name;
        EXPECT_EQ(values.indices, (std::vector<unsigned>{0, 1, 2})) << c.name;
    }
}

// The dialog as the host shows it: modal, answered by clicking its buttons.
TEST_F(PlyDialogRead, ModalDialogIsAnsweredWithItsButtons)
{
    // exec() blocks inside read() until a button ends it, so the answer has to come from an event
    // that was queued beforehand.
    reader.setDialogRunner([](LoadPLYDialog& dialog) { return dialog.exec(); });
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        bool shown = false;
        // Queued before the read and run by the event loop of exec(). The captured locals outlive
        // it, because read() returns only after the dialog is closed.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<LoadPLYDialog*>(QApplication::activeModalWidget());
            // A failed assertion here leaves only the lambda, not the test.
            ASSERT_NE(dialog, nullptr);
            shown = dialog->isVisible();
            choose(*dialog, 0, "NormalsIndex", "Y");
            dialog->buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        OSG::NodeRecPtr node = read(scanFile);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(shown);
        if (accept) {
            EXPECT_EQ(reader.getPropertyMapping(), (PlyPropertyMapping{{"intensity", "NormalsIndex", "Y"}}));
            // Mapped values go in as they are: 0.5 in Y stays 0.5 and is not brought to unit
            // length.
            EXPECT_EQ(valuesOf(node).normals, (std::vector<OSG::Vec3f>{{0, 0.5f, 0}, {0, 0.25f, 0}}));
        } else {
            // The round before accepted a mapping; the cancelled read must not keep it.
            EXPECT_TRUE(reader.getPropertyMapping().empty());
            EXPECT_TRUE(valuesOf(node).normals.empty());
        }
    }
}

} // namespace
