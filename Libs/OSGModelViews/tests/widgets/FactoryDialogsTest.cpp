// The command factory's requests asked through the real dialogs, answered as a user would: what the
// user enters reaches the command, a cancelled dialog changes nothing, and files are chosen through
// the replaceable choosers.

#include "CommandFactory.h"
#include "CommandFactoryDialogs.h"
#include "CreateLightDialog.h"
#include "LogCapture.h"
#include "ModalAnswer.h"
#include "ModelTestSupport.h"
#include "SelectCoreTypeDialog.h"

#include "CameraCreate.h"
#include "OSGDirectionalLight.h"
#include "OSGGeometry.h"
#include "OSGPerspectiveCamera.h"
#include "OSGPointLight.h"
#include "OSGTransform.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QUndoStack>

namespace {

using ModalAnswer::widget;

// Gives each test a fresh model with one empty group, "node", below the scene node and already
// selected, because the factory's requests act on the model's selection. Results are read from the
// children of node, its parent, or the undo stack.
class FactoryDialogsTest : public ModelTest::ModelFixture
{
protected:
    FactoryDialogsTest()
        : factory(kernel())
    {
        factory.setModel(model);
        node = ModelTest::makeNamedGroup("node", model->getSceneNode());
        SetOfNodes selection;
        selection.insert(node);
        model->setSelectedNodes(selection);
    }
    // The cast to a reference throws std::bad_cast if the factory has other dialogs than the real
    // ones, so a wrong setup fails here and not later.
    CommandFactoryDialogs& dialogs() { return dynamic_cast<CommandFactoryDialogs&>(*factory.getDialogs()); }
    // Needs a parent with at least one child: the count is unsigned, so 0 - 1 would wrap to a huge
    // index. The tests assert the number of children first.
    OSG::Node* lastChild(OSG::Node* parent) { return parent->getChild(parent->getNChildren() - 1); }

    CommandFactory factory;
    OSG::NodeRecPtr node;
};

TEST_F(FactoryDialogsTest, AddNodeTakesTheNameAndTheCurrentType)
{
    // The answer is arranged before the request, since the modal dialog is opened and closed
    // inside nodeAdd().
    ModalAnswer::next([](QDialog& dialog) {
        widget<QLineEdit>(dialog, "nameLineEdit")->setText("grouped");
        auto* list = widget<QListWidget>(dialog, "coreTypesListWidget");
        const QList<QListWidgetItem*> found = list->findItems("ComponentTransform", Qt::MatchExactly);
        // A failing ASSERT in here leaves only the lambda, not the test; it still keeps front()
        // from being called on an empty list.
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.front());
    });
    factory.nodeAdd();
    ASSERT_EQ(node->getNChildren(), 1u);
    EXPECT_EQ(OSGU::getNodeName(lastChild(node)), "grouped");
    EXPECT_EQ(lastChild(node)->getCore()->getType().getName(), "ComponentTransform");

    // Nothing is filled in this time, and the dialog is cancelled. The count of 1 checked below is
    // the entry of the first, accepted request.
    ModalAnswer::next(nullptr, ModalAnswer::Button::Cancel);
    factory.nodeAdd();
    EXPECT_EQ(stack()->count(), 1);
}

TEST_F(FactoryDialogsTest, LightsAreAddedAndEditedThroughTheLightDialog)
{
    ModalAnswer::next([](QDialog& dialog) { widget<QLineEdit>(dialog, "lightNameLineEdit")->setText("sun"); });
    factory.nodeAddLight();
    ASSERT_EQ(stack()->count(), 1);
    // The light is inserted above the selected node, not below it: the new node is found as the
    // parent of node.
    OSG::Node* lightNode = node->getParent();
    auto* sun = dynamic_cast<OSG::DirectionalLight*>(lightNode->getCore());
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(OSGU::getNodeName(lightNode), "sun");
    // Only the name was entered, so the light's type and its direction come from the dialog's
    // defaults.
    EXPECT_EQ(sun->getDirection(), OSG::Vec3f(0, 0, -1));

    // Edit the light: an unnamed one starts with "No Name Set" and shows its own direction.
    OSG::clearName(lightNode);
    // Editing works on the selected node, and the selection still holds node, so it has to move to
    // the light first.
    SetOfNodes selection;
    selection.insert(lightNode);
    model->setSelectedNodes(selection);
    // Filled by the lambda while the dialog is open and checked afterwards; the locals outlive the
    // editLight() call that runs it.
    QString shownName;
    double shownZ = 0;
    ModalAnswer::next([&](QDialog& dialog) {
        auto& light = dynamic_cast<CreateLightDialog&>(dialog);
        shownName = light.lightNameLineEdit->text();
        shownZ = light.dirZDoubleSpinBox->value();
        // Changing the type as well as the name makes the edit replace the node's core: the same
        // lightNode carries a PointLight afterwards.
        light.pointLightRadioButton->setChecked(true);
        light.lightNameLineEdit->setText("bulb");
    });
    factory.editLight();
    EXPECT_EQ(shownName, "No Name Set");
    EXPECT_DOUBLE_EQ(shownZ, -1.0);
    EXPECT_NE(dynamic_cast<OSG::PointLight*>(lightNode->getCore()), nullptr);
    EXPECT_EQ(OSGU::getNodeName(lightNode), "bulb");
    // One entry from adding and one from editing: the new type and the new name together make a
    // single undo step.
    EXPECT_EQ(stack()->count(), 2);
}

TEST_F(FactoryDialogsTest, CameraFromTheDialogsDefaults)
{
    ModalAnswer::next([](QDialog& dialog) { widget<QLineEdit>(dialog, "cameraNameLineEdit")->setText("view"); });
    factory.createCamera();
    ASSERT_EQ(stack()->count(), 1);
    // The camera is read from the command on the undo stack, which gives access to both the camera
    // and its beacon.
    auto* command = dynamic_cast<const MODCMD::CameraCreate*>(UndoHistory::commandOf(stack()->command(0)));
    ASSERT_NE(command, nullptr);
    auto* camera = dynamic_cast<OSG::PerspectiveCamera*>(command->getCamera().get());
    ASSERT_NE(camera, nullptr);
    // An angle of 45 degrees in radians: 45 / 360 * 2 * pi is about 0.785.
    EXPECT_FLOAT_EQ(camera->getFov(), static_cast<float>(45.0 / 360.0 * 2.0 * 3.1415926535));
    EXPECT_FLOAT_EQ(camera->getNear(), 0.01f);
    EXPECT_FLOAT_EQ(camera->getFar(), 1000.0f);
    // The name entered in the dialog ends up on the beacon node.
    EXPECT_EQ(OSGU::getNodeName(command->getBeacon()), "view");
}

TEST_F(FactoryDialogsTest, EachPrimitiveDialogAddsItsShapeOrNothingWhenCancelled)
{
    struct Case
    {
        const char* name;
        // A pointer to a member function, so that one loop can run the same checks on six
        // different requests.
        void (CommandFactory::*slot)();
        std::function<void(QDialog&)> fill;
    };
    // Each fill changes one field and leaves the rest at the dialog's defaults. The loop checks
    // that a geometry is added, not that the entered value shows in its shape.
    const Case cases[] = {
        {"plane", &CommandFactory::geometryCreateSimplePlane,
         [](QDialog& d) { widget<QSpinBox>(d, "horSpinBox")->setValue(3); }},
        {"box", &CommandFactory::geometryCreateSimpleBox,
         [](QDialog& d) { widget<QDoubleSpinBox>(d, "zSizeDoubleSpinBox")->setValue(4); }},
        {"cone", &CommandFactory::geometryCreateSimpleCone,
         [](QDialog& d) { widget<QComboBox>(d, "doSidesComboBox")->setCurrentText("False"); }},
        {"cylinder", &CommandFactory::geometryCreateSimpleCylinder,
         [](QDialog& d) { widget<QComboBox>(d, "doTopComboBox")->setCurrentText("True"); }},
        {"torus", &CommandFactory::geometryCreateSimpleTorus,
         [](QDialog& d) { widget<QSpinBox>(d, "ringsSpinBox")->setValue(5); }},
        {"sphere", &CommandFactory::geometryCreateSimpleSphere,
         [](QDialog& d) { widget<QSpinBox>(d, "depthSpinBox")->setValue(1); }},
    };
    int entries = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew in each pass, because the shapes pile up below node: 0 children before the
        // plane, 1 before the box, 5 before the sphere.
        const OSG::UInt32 before = node->getNChildren();
        // Cancelling comes first, while the number of children is still the one just read.
        ModalAnswer::next(nullptr, ModalAnswer::Button::Cancel);
        (factory.*c.slot)();
        EXPECT_EQ(node->getNChildren(), before);
        ModalAnswer::next(c.fill);
        (factory.*c.slot)();
        ASSERT_EQ(node->getNChildren(), before + 1);
        EXPECT_NE(dynamic_cast<OSG::Geometry*>(lastChild(node)->getCore()), nullptr);
        // Goes from 1 to 6 over the loop. An entry left behind by the cancelled request would also
        // make this fail.
        EXPECT_EQ(stack()->count(), ++entries);
    }
}

TEST_F(FactoryDialogsTest, FilesAreChosenThroughTheChoosers)
{
    struct Asked
    {
        QWidget* parent = nullptr;
        QString caption, filter, selected;
        int calls = 0;
    } open, save;
    // Captured by reference in both choosers, so assigning it later changes what they return. It
    // starts as a null string, which stands for no file chosen.
    QString answer;
    dialogs().setOpenFileChooser([&](QWidget* parent, const QString& caption, const QString&, const QString& filter) {
        // The whole record is replaced, and the old count is read before the assignment, so calls
        // goes on counting.
        open = {parent, caption, filter, QString(), open.calls + 1};
        return answer;
    });
    dialogs().setSaveFileChooser(
        [&](QWidget* parent, const QString& caption, const QString&, const QString& filter, const QString& selected) {
            save = {parent, caption, filter, selected, save.calls + 1};
            return answer;
        });

    VyrTest::LogCapture log;
    factory.nodeLoadSubtree();
    EXPECT_EQ(open.calls, 1);
    EXPECT_EQ(open.caption, "Load Scene or Model...");
    EXPECT_TRUE(open.filter.startsWith("All Files (*.*);;*.osb;;*.3ds"));
    EXPECT_TRUE(log.contains("CommandFactory::nodeLoadSubtree: Loading failed!"));

    // The ending matches the "Writer (*.out)" filter checked below, and the writer then reports
    // node, the selected one, as the last it wrote.
    answer = "/somewhere/part.out";
    factory.nodeSaveSubtree();
    EXPECT_EQ(save.calls, 1);
    EXPECT_EQ(save.parent, nullptr);
    EXPECT_EQ(save.caption, "Save Subtree as...");
    EXPECT_EQ(save.selected, "All Files (*.*)");
    EXPECT_TRUE(save.filter.contains("Writer (*.out)"));
    EXPECT_EQ(writer()->lastWritten(), node);
}

} // namespace
