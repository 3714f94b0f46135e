// The light, camera and core-type dialogs on a display: which groups each light type shows, the
// light cores and beacons they make and read back, the camera rows per type, the ranges that keep
// lights and cameras usable, and the list of creatable core types.

#include "CreateCameraDialog.h"
#include "CreateLightDialog.h"
#include "LogCapture.h"
#include "ModalAnswer.h"
#include "SelectCoreTypeDialog.h"

#include "OSGColorMappingStage.h"
#include "OSGDirectionalLight.h"
#include "OSGInvariantTransform.h"
#include "OSGPointLight.h"
#include "OSGSpotLight.h"
#include "OSGTransform.h"

#include <QPushButton>

#include <cmath>

namespace {

// Used to turn degrees into radians. Its ten decimals are finer than the float precision of the
// values it is compared with.
constexpr double Pi = 3.1415926535;

// Asks whether the widget would be visible if its window were, so the answer does not depend on
// the window being on screen. A widget inside a hidden group counts as hidden too.
bool shown(QWidget* widget)
{
    return widget->isVisibleTo(widget->window());
}

// One dialog goes through all the rows, so each row starts from the groups the previous one left.
// That is why the order matters: the point light hides the rotation group, the spotlight must
// bring it back, and the last row must undo what the spotlight showed.
TEST(CreateLightDialog, EachLightTypeShowsItsGroups)
{
    CreateLightDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Create light");
    EXPECT_TRUE(dialog.directionalLightRadioButton->isChecked());
    struct Expected
    {
        QRadioButton* button;
        bool attenuation, spot, direction, transformation, rotation;
    };
    // Point light last but one, so the spotlight turns the rotation group back on.
    const Expected cases[] = {
        {dialog.directionalLightRadioButton, false, false, true, false, true},
        {dialog.pointLightRadioButton, true, false, false, true, false},
        {dialog.spotLightRadioButton, true, true, true, true, true},
        {dialog.directionalLightRadioButton, false, false, true, false, true},
    };
    for (const Expected& e : cases) {
        // The click goes near the left edge at mid-height, where the indicator is. A radio button
        // reacts only on its indicator and label, so a click in the centre of a wide button could
        // miss.
        QTest::mouseClick(e.button, Qt::LeftButton, {}, QPoint(5, e.button->height() / 2));
        SCOPED_TRACE(e.button->objectName().toStdString());
        // If the click did not select the type, the checks below would compare the groups of the
        // wrong light, so the test stops here.
        ASSERT_TRUE(e.button->isChecked());
        EXPECT_EQ(shown(dialog.attenuationGroupBox), e.attenuation);
        EXPECT_EQ(shown(dialog.soptlightSettingsGroupBox), e.spot);
        EXPECT_EQ(shown(dialog.directionGroupBox), e.direction);
        EXPECT_EQ(shown(dialog.lightTransformationGroupBox), e.transformation);
        // Rotation is compared only while the transformation group shows. The rotation value in
        // the two directional rows is therefore not checked.
        if (e.transformation) {
            EXPECT_EQ(shown(dialog.rotationGroupBox), e.rotation);
        }
    }
}

// The same dialog makes a directional, a spot and a point light in turn. Values entered for one
// type stay in the fields for the next, so later expectations build on earlier entries.
TEST(CreateLightDialog, LightCoresAndBeaconsFromTheFields)
{
    CreateLightDialog dialog;
    // A new directional light faces down the view axis, not along a zero vector.
    OSG::LightRecPtr light = dialog.createLightCore();
    auto* directional = dynamic_cast<OSG::DirectionalLight*>(light.get());
    ASSERT_NE(directional, nullptr);
    EXPECT_EQ(directional->getDirection(), OSG::Vec3f(0, 0, -1));
    EXPECT_EQ(directional->getDiffuse(), OSG::Color4f(1, 1, 1, 1));
    EXPECT_EQ(directional->getAmbient(), OSG::Color4f(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(directional->getConstantAttenuation(), 1.0f);
    EXPECT_EQ(dialog.lightTypeName(), "DirectionalLight");

    // An untouched beacon is the identity; an axis of zero gives no rotation either.
    OSG::NodeRecPtr beacon = dialog.createBeacon();
    auto* transform = dynamic_cast<OSG::Transform*>(beacon->getCore());
    ASSERT_NE(transform, nullptr);
    EXPECT_TRUE(transform->getMatrix().equals(OSG::Matrix::identity(), 1e-6f));
    EXPECT_EQ(beacon->getNChildren(), 0u);
    // The angle of 45 degrees must have no effect once the axis is zero, because a zero axis
    // cannot be normalised into a rotation.
    dialog.rotXDoubleSpinBox->setValue(0);
    dialog.rotAngleDoubleSpinBox->setValue(45);
    EXPECT_TRUE(dynamic_cast<OSG::Transform*>(dialog.createBeacon()->getCore())
                    ->getMatrix()
                    .equals(OSG::Matrix::identity(), 1e-6f));

    // A spotlight with its cut-off in radians; the cut-off cannot pass 90 degrees.
    dialog.spotLightRadioButton->setChecked(true);
    dialog.cutoffAngleDoubleSpinBox->setValue(15);
    dialog.dirXDoubleSpinBox->setValue(1);
    OSG::LightRecPtr spotLight = dialog.createLightCore();
    auto* spot = dynamic_cast<OSG::SpotLight*>(spotLight.get());
    ASSERT_NE(spot, nullptr);
    // 15 degrees is 15 / 360 * 2 * Pi, about 0.2618 radians. The cast brings the expected value to
    // the float precision of the core.
    EXPECT_FLOAT_EQ(spot->getSpotCutOff(), static_cast<float>(15.0 / 360.0 * 2.0 * Pi));
    // Only X was entered. Z still has its initial -1, and the vector is handed on without being
    // normalised, hence (1, 0, -1).
    EXPECT_EQ(spot->getSpotDirection(), OSG::Vec3f(1, 0, -1));
    // The spin box clamps to its maximum, so 120 becomes 90 rather than being refused.
    dialog.cutoffAngleDoubleSpinBox->setValue(120);
    EXPECT_DOUBLE_EQ(dialog.cutoffAngleDoubleSpinBox->value(), 90.0);

    // A point light sits at its beacon's origin; the position fields move the beacon only.
    dialog.pointLightRadioButton->setChecked(true);
    dialog.posXDoubleSpinBox->setValue(1);
    dialog.posYDoubleSpinBox->setValue(2);
    dialog.posZDoubleSpinBox->setValue(3);
    OSG::LightRecPtr pointLight = dialog.createLightCore();
    auto* point = dynamic_cast<OSG::PointLight*>(pointLight.get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->getPosition(), OSG::Pnt3f(0, 0, 0));
    // The first index of an OpenSG matrix selects the column, and column 3 holds the translation.
    // The zero axis and 45 degrees entered earlier are still in the fields but do not touch this
    // column.
    const OSG::Matrix placed = dynamic_cast<OSG::Transform*>(dialog.createBeacon()->getCore())->getMatrix();
    EXPECT_EQ(OSG::Vec3f(placed[3][0], placed[3][1], placed[3][2]), OSG::Vec3f(1, 2, 3));
}

// The initial direction is (0, 0, -1), so clearing Z alone makes it zero. The rule is checked at
// the OK button, in createLightCore() and in the result of exec().
TEST(CreateLightDialog, AZeroDirectionCannotBeAccepted)
{
    CreateLightDialog dialog;
    QPushButton* ok = dialog.buttonBox->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(ok->isEnabled());
    dialog.dirZDoubleSpinBox->setValue(0);
    EXPECT_FALSE(ok->isEnabled());
    VyrTest::LogCapture log;
    // Code that calls createLightCore() without going through the OK button gets null and a log
    // message instead of a light without a direction.
    EXPECT_EQ(dialog.createLightCore(), nullptr);
    EXPECT_TRUE(log.contains("needs a direction other than zero"));
    // The answer has to be scheduled before exec(), which blocks in its own event loop. The click
    // on the disabled OK does nothing, the dialog stays open, and ModalAnswer then rejects it,
    // which gives Rejected.
    ModalAnswer::next(nullptr);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);

    // A point light has no direction to need.
    dialog.pointLightRadioButton->setChecked(true);
    EXPECT_TRUE(ok->isEnabled());
    // The direction is still zero from above, so changing the type must evaluate it again. One
    // component other than zero, here Y = -1, is enough to enable OK.
    dialog.spotLightRadioButton->setChecked(true);
    EXPECT_FALSE(ok->isEnabled());
    dialog.dirYDoubleSpinBox->setValue(-1);
    EXPECT_TRUE(ok->isEnabled());
    ModalAnswer::next(nullptr);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

// Builds a light and its beacon by hand, loads them and checks the fields. Colour, attenuation and
// spot direction come from the light, while position and rotation come from the transform in the
// beacon's core.
TEST(CreateLightDialog, LoadsALightAndItsBeaconBack)
{
    OSG::SpotLightRecPtr spot = OSG::SpotLight::create();
    spot->setSpotCutOffDeg(15);
    spot->setSpotDirection(OSG::Vec3f(0, 1, 0));
    spot->setDiffuse(OSG::Color4f(0.5f, 0.25f, 1, 1));
    // 0.125 is exact in binary, so it can be compared without a tolerance, but it needs three
    // decimals in the spin box. With two it would be rounded.
    spot->setLinearAttenuation(0.125f);
    OSG::NodeRecPtr beacon = OSG::Node::create();
    OSG::TransformRecPtr transform = OSG::Transform::create();
    OSG::Matrix matrix;
    // The axis has length 2 on purpose: the quaternion normalises it, so the dialog is expected to
    // show Z = 1 and an angle of 90 degrees.
    matrix.setTransform(OSG::Vec3f(4, 5, 6), OSG::Quaternion(OSG::Vec3f(0, 0, 2), static_cast<float>(Pi / 2)));
    transform->setMatrix(matrix);
    beacon->setCore(transform);
    spot->setBeacon(beacon);

    CreateLightDialog dialog;
    EXPECT_TRUE(dialog.loadValuesFromLightnode(spot));
    EXPECT_TRUE(dialog.spotLightRadioButton->isChecked());
    EXPECT_NEAR(dialog.cutoffAngleDoubleSpinBox->value(), 15.0, 0.01);
    EXPECT_DOUBLE_EQ(dialog.dirYDoubleSpinBox->value(), 1.0);
    EXPECT_DOUBLE_EQ(dialog.diffuseGDoubleSpinBox->value(), 0.25);
    EXPECT_DOUBLE_EQ(dialog.linearAttenuationDoubleSpinBox->value(), 0.125);
    EXPECT_DOUBLE_EQ(dialog.posXDoubleSpinBox->value(), 4.0);
    EXPECT_DOUBLE_EQ(dialog.posZDoubleSpinBox->value(), 6.0);
    EXPECT_NEAR(dialog.rotZDoubleSpinBox->value(), 1.0, 1e-4);
    EXPECT_NEAR(dialog.rotXDoubleSpinBox->value(), 0.0, 1e-4);
    EXPECT_NEAR(dialog.rotAngleDoubleSpinBox->value(), 90.0, 0.01);
    // What was loaded is what is made again.
    OSG::Matrix again = dynamic_cast<OSG::Transform*>(dialog.createBeacon()->getCore())->getMatrix();
    // The tolerance is wider than for the identity, since the rotation went through degrees and
    // through spin boxes that round to their decimals.
    EXPECT_TRUE(again.equals(matrix, 1e-3f));

    // An unrotated beacon shows no axis; a point light shows its beacon's place.
    OSG::PointLightRecPtr point = OSG::PointLight::create();
    // The light's own position differs from the beacon's (1, 2, 3), so reading 2 for Y below
    // proves that the beacon was used.
    point->setPosition(OSG::Pnt3f(9, 9, 9));
    OSG::NodeRecPtr plain = OSG::Node::create();
    OSG::TransformRecPtr moved = OSG::Transform::create();
    OSG::Matrix translation;
    translation.setTranslate(1, 2, 3);
    moved->setMatrix(translation);
    plain->setCore(moved);
    point->setBeacon(plain);
    CreateLightDialog pointDialog;
    EXPECT_TRUE(pointDialog.loadValuesFromLightnode(point));
    EXPECT_TRUE(pointDialog.pointLightRadioButton->isChecked());
    EXPECT_DOUBLE_EQ(pointDialog.posYDoubleSpinBox->value(), 2.0);
    EXPECT_DOUBLE_EQ(pointDialog.rotXDoubleSpinBox->value(), 0.0);
    EXPECT_DOUBLE_EQ(pointDialog.rotAngleDoubleSpinBox->value(), 0.0);

    VyrTest::LogCapture log;
    EXPECT_FALSE(pointDialog.loadValuesFromLightnode(nullptr));
    EXPECT_TRUE(log.contains("CreateLightDialog::loadValuesFromLightnode: lightCore not valid!"));
    // A missing beacon is logged but is no failure: the call returns true and the type still
    // changes, here from point to directional. Only the null light above returns false.
    OSG::DirectionalLightRecPtr noBeacon = OSG::DirectionalLight::create();
    EXPECT_TRUE(pointDialog.loadValuesFromLightnode(noBeacon));
    EXPECT_TRUE(log.contains("CreateLightDialog::loadValuesFromLightnode: No Beacon!"));
    EXPECT_TRUE(pointDialog.directionalLightRadioButton->isChecked());
}

TEST(CreateCameraDialog, RowsFollowTheTypeAndKeepTheirValues)
{
    CreateCameraDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Create camera");
    EXPECT_EQ(dialog.cameraTypeComboBox->currentIndex(), 0);
    EXPECT_TRUE(dialog.cameraNameLineEdit->text().isEmpty());
    EXPECT_DOUBLE_EQ(dialog.nearPlaneDoubleSpinBox->value(), 0.01);
    EXPECT_DOUBLE_EQ(dialog.farPlaneDoubleSpinBox->value(), 1000.0);
    EXPECT_DOUBLE_EQ(dialog.perspectiveFovDoubleSpinBox->value(), 45.0);
    EXPECT_DOUBLE_EQ(dialog.perspectiveAspectDoubleSpinBox->value(), 1.0);
    // Many decimals let a user enter very small near distances without their being rounded to
    // zero.
    EXPECT_EQ(dialog.nearPlaneDoubleSpinBox->decimals(), 10);
    // Labels are listed with their spin boxes, so that a row cannot leave its label behind when it
    // is hidden.
    const std::vector<QWidget*> orthographic = {
        dialog.orthographicHorizontalSizeLabel, dialog.orthographicHorizontalSizeDoubleSpinBox,
        dialog.orthographicVerticalSizeLabel,   dialog.orthographicVerticalSizeDoubleSpinBox,
        dialog.orthographicAspectLabel,         dialog.orthographicAspectDoubleSpinBox};
    const std::vector<QWidget*> perspective = {dialog.perspectiveFovLabel, dialog.perspectiveFovDoubleSpinBox,
                                               dialog.perspectiveAspectLabel, dialog.perspectiveAspectDoubleSpinBox};
    // isVisible() is true only when the whole chain up to the window is on screen, so the dialog
    // must have been shown before this is called.
    auto expectShown = [&](bool perspectiveShown) {
        for (QWidget* w : orthographic)
            EXPECT_EQ(w->isVisible(), !perspectiveShown) << w->objectName().toStdString();
        for (QWidget* w : perspective)
            EXPECT_EQ(w->isVisible(), perspectiveShown) << w->objectName().toStdString();
    };
    expectShown(true);
    // The field of view is set before its rows are hidden and read after they return. The
    // orthographic size is read while its rows are hidden, so hiding must not reset either.
    dialog.perspectiveFovDoubleSpinBox->setValue(60);
    dialog.cameraTypeComboBox->setCurrentIndex(1);
    expectShown(false);
    dialog.orthographicVerticalSizeDoubleSpinBox->setValue(3);
    dialog.cameraTypeComboBox->setCurrentIndex(0);
    expectShown(true);
    EXPECT_DOUBLE_EQ(dialog.perspectiveFovDoubleSpinBox->value(), 60.0);
    EXPECT_DOUBLE_EQ(dialog.orthographicVerticalSizeDoubleSpinBox->value(), 3.0);
}

TEST(CreateCameraDialog, OnlyUsableDepthRangesCanBeAccepted)
{
    struct Case
    {
        int type;
        double nearPlane, farPlane;
        bool acceptable;
    };
    // Type 0, perspective, needs a near plane above zero, while type 1, orthographic, also takes
    // 0. Both need far to be greater than near: 5 and 5 is refused, 5 and 6 is accepted.
    const Case cases[] = {
        {0, 0.01, 1000, true}, {0, 0.0, 1000, false}, {0, 5, 5, false}, {0, 10, 5, false},
        {1, 0.0, 1000, true},  {1, 5, 5, false},      {1, 5, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.nearPlane) + " " + std::to_string(c.farPlane));
        // A new dialog for each case keeps the planes and the result of one case out of the next.
        CreateCameraDialog dialog;
        dialog.cameraTypeComboBox->setCurrentIndex(c.type);
        dialog.nearPlaneDoubleSpinBox->setValue(c.nearPlane);
        dialog.farPlaneDoubleSpinBox->setValue(c.farPlane);
        EXPECT_EQ(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled(), c.acceptable);
        ModalAnswer::next(nullptr);
        // For a refused range OK is disabled, so ModalAnswer's click has no effect and its queued
        // reject() ends exec().
        EXPECT_EQ(dialog.exec(), c.acceptable ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST(SelectCoreTypeDialog, ListsEveryCreatableCoreTypeOnceSorted)
{
    // The stage library's types are registered while it is loaded, which using them ensures here.
    ASSERT_TRUE(OSG::ColorMappingStage::getClassType().isNodeCore());
    ASSERT_TRUE(OSG::InvariantTransform::getClassType().isNodeCore());
    SelectCoreTypeDialog dialog;
    // The constructor leaves the list empty; update() fills it.
    EXPECT_EQ(dialog.coreTypesListWidget->count(), 0);
    dialog.update();
    // The second call checks that update() replaces the entries. If it appended them, each name
    // would appear twice and both the sorting and the duplicate check would show it.
    dialog.update();
    QStringList names;
    for (int i = 0; i < dialog.coreTypesListWidget->count(); ++i)
        names << dialog.coreTypesListWidget->item(i)->text();
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    // removeDuplicates() returns how many entries it took out, so 0 means that each name was there
    // once and the list is unchanged for the checks below.
    EXPECT_EQ(names.removeDuplicates(), 0);
    for (const char* creatable : {"Group", "Transform", "ComponentTransform", "Geometry", "PointLight",
                                  "ColorMappingStage", "InvariantTransform"})
        EXPECT_TRUE(names.contains(creatable)) << creatable;
    // NodeCore, Light and Stage are abstract cores that cannot be created. Node, Name and
    // SimpleMaterial are not node cores at all.
    for (const char* notOffered : {"NodeCore", "Light", "Stage", "Node", "Name", "SimpleMaterial"})
        EXPECT_FALSE(names.contains(notOffered)) << notOffered;
    EXPECT_EQ(dialog.coreTypesListWidget->selectionMode(), QAbstractItemView::ExtendedSelection);
}

} // namespace
