/*
 * Edits a light as a form and converts between that form and OpenSG objects in both directions.
 * loadValuesFromLightnode fills the fields from a light and its beacon; createLightCore and
 * createBeacon build a new core and a new transform node from them, and joining the two is left to
 * the caller. Angles are degrees in the form and radians in the calculations. Directional lights
 * and spotlights need a non-zero direction, which is checked for the OK button, in accept and
 * again when the core is made.
 */
#include "CreateLightDialog.h"

#include "Logger.h"
#include "OSGDirectionalLight.h"
#include "OSGPointLight.h"
#include "OSGSpotLight.h"
#include "OSGTransform.h"

#include <QPushButton>

#include <cmath>

namespace {

constexpr double Pi = 3.1415926535;

// For example, 90 degrees gives 90 / 360 * 2 * Pi, about 1.5708.
double toRadians(double degrees)
{
    return degrees / 360.0 * 2.0 * Pi;
}

// A spin box rounds to its decimals and clamps to its range, so the form may show a colour
// slightly different from the light's.
void setColor(QDoubleSpinBox* r, QDoubleSpinBox* g, QDoubleSpinBox* b, QDoubleSpinBox* a, const OSG::Color4f& color)
{
    r->setValue(color[0]);
    g->setValue(color[1]);
    b->setValue(color[2]);
    a->setValue(color[3]);
}

OSG::Color4f color(const QDoubleSpinBox* r, const QDoubleSpinBox* g, const QDoubleSpinBox* b, const QDoubleSpinBox* a)
{
    return OSG::Color4f(static_cast<float>(r->value()), static_cast<float>(g->value()), static_cast<float>(b->value()),
                        static_cast<float>(a->value()));
}

} // namespace

CreateLightDialog::CreateLightDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi(this);
    // Hiding does not reset any field, and createLightCore and createBeacon read their fields
    // whether or not they are visible.
    attenuationGroupBox->hide();
    soptlightSettingsGroupBox->hide();
    lightTransformationGroupBox->hide();
    for (QDoubleSpinBox* box : {dirXDoubleSpinBox, dirYDoubleSpinBox, dirZDoubleSpinBox})
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &CreateLightDialog::updateAcceptance);
    // Choosing another type toggles two buttons, so updateAcceptance runs more than once; the last
    // run sees the settled choice.
    for (QRadioButton* button : {directionalLightRadioButton, pointLightRadioButton, spotLightRadioButton})
        connect(button, &QRadioButton::toggled, this, &CreateLightDialog::updateAcceptance);
    updateAcceptance();
}

std::string CreateLightDialog::lightTypeName() const
{
    if (directionalLightRadioButton->isChecked())
        return "DirectionalLight";
    if (pointLightRadioButton->isChecked())
        return "PointLight";
    // The spotlight is the fallback when neither other button is checked; createLightCore tests
    // the buttons in the same order, so name and core agree.
    return "SpotLight";
}

// One non-zero component is enough, so (0, 0, 1) passes and (0, 0, 0) does not. A point light
// shines in all directions and passes regardless.
bool CreateLightDialog::hasValidDirection() const
{
    if (pointLightRadioButton->isChecked())
        return true;
    return dirXDoubleSpinBox->value() != 0.0 || dirYDoubleSpinBox->value() != 0.0 || dirZDoubleSpinBox->value() != 0.0;
}

void CreateLightDialog::updateAcceptance()
{
    QPushButton* ok = buttonBox->button(QDialogButtonBox::Ok);
    const bool valid = hasValidDirection();
    ok->setEnabled(valid);
    ok->setToolTip(valid ? QString() : tr("A directional light or spotlight needs a direction other than zero."));
}

void CreateLightDialog::accept()
{
    if (hasValidDirection())
        QDialog::accept();
}

// QWidget::update is not virtual, so this hides it only for callers that use the dialog's own
// type; the effect is the same scheduled repaint.
void CreateLightDialog::update()
{
    QDialog::update();
}

// Builds a new core of the checked type, without a beacon. The result is null when the direction
// is zero, so callers must test it.
OSG::LightRecPtr CreateLightDialog::createLightCore() const
{
    if (!hasValidDirection()) {
        VLOG_WARN << "CreateLightDialog::createLightCore: A " << lightTypeName()
                  << " needs a direction other than zero.";
        return nullptr;
    }
    const OSG::Vec3f direction(static_cast<float>(dirXDoubleSpinBox->value()),
                               static_cast<float>(dirYDoubleSpinBox->value()),
                               static_cast<float>(dirZDoubleSpinBox->value()));
    OSG::LightRecPtr light;
    if (directionalLightRadioButton->isChecked()) {
        OSG::DirectionalLightRecPtr directional = OSG::DirectionalLight::create();
        directional->setDirection(direction);
        light = directional;
    } else if (pointLightRadioButton->isChecked()) {
        // The position fields place the beacon; the light sits at the beacon's origin, so the
        // position is not applied a second time on top of the beacon's translation.
        light = OSG::PointLightRecPtr(OSG::PointLight::create());
    } else {
        OSG::SpotLightRecPtr spot = OSG::SpotLight::create();
        spot->setSpotDirection(direction);
        // The field holds the angle in degrees, so 45 is passed on as about 0.7854; loading reads
        // it back through getSpotCutOffDeg.
        spot->setSpotCutOff(static_cast<float>(toRadians(cutoffAngleDoubleSpinBox->value())));
        light = spot;
    }
    // From here on the settings are common to all three types, so attenuation is also stored on a
    // directional light.
    light->setAmbient(
        color(ambientRDoubleSpinBox, ambientGDoubleSpinBox, ambientBDoubleSpinBox, ambientADoubleSpinBox));
    light->setDiffuse(
        color(diffuseRDoubleSpinBox, diffuseGDoubleSpinBox, diffuseBDoubleSpinBox, diffuseADoubleSpinBox));
    light->setSpecular(
        color(specularRDoubleSpinBox, specularGDoubleSpinBox, specularBDoubleSpinBox, specularADoubleSpinBox));
    light->setConstantAttenuation(static_cast<float>(constantAttenuationDoubleSpinBox->value()));
    light->setLinearAttenuation(static_cast<float>(linearAttenuationDoubleSpinBox->value()));
    light->setQuadraticAttenuation(static_cast<float>(quadraticAttenuationDoubleSpinBox->value()));
    return light;
}

// Makes a new node on each call, whose transform first rotates about the origin and then moves to
// the position. With position (5, 0, 0) and 90 degrees about z, the local point (1, 0, 0) turns to
// (0, 1, 0) and ends at (5, 1, 0).
OSG::NodeRecPtr CreateLightDialog::createBeacon() const
{
    OSG::NodeRecPtr beacon = OSG::Node::create();
    OSG::TransformRecPtr transform = OSG::Transform::create();
    beacon->setCore(transform);

    const double angle = toRadians(rotAngleDoubleSpinBox->value());
    const double axis[3] = {rotXDoubleSpinBox->value(), rotYDoubleSpinBox->value(), rotZDoubleSpinBox->value()};
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    OSG::Quaternion rotation;
    // A quaternion holds the unit axis times the sine of half the angle, and the cosine as w. For
    // 90 degrees about (0, 0, 2) the length is 2, scale is 0.7071 / 2, and z and w both become
    // 0.7071. An axis of almost no length is skipped, which avoids dividing by zero and leaves no
    // rotation.
    if (length > 1e-6) {
        const double scale = std::sin(angle / 2.0) / length;
        rotation.setValueAsQuat(static_cast<float>(axis[0] * scale), static_cast<float>(axis[1] * scale),
                                static_cast<float>(axis[2] * scale), static_cast<float>(std::cos(angle / 2.0)));
    }
    OSG::Matrix matrix;
    matrix.setTranslate(static_cast<float>(posXDoubleSpinBox->value()), static_cast<float>(posYDoubleSpinBox->value()),
                        static_cast<float>(posZDoubleSpinBox->value()));
    OSG::Matrix rotationMatrix;
    rotation.getValue(rotationMatrix);
    // Multiplying from the right applies the rotation before the translation; the other order
    // would swing the position around the origin.
    matrix.mult(rotationMatrix);
    transform->setMatrix(matrix);
    return beacon;
}

// Fills the form from an existing light. Only a null light gives false; without a beacon, or with
// a beacon core that is not a transform, the position and rotation fields keep their values and
// the result is still true.
bool CreateLightDialog::loadValuesFromLightnode(OSG::LightRecPtr light)
{
    if (!light) {
        VLOG_WARN << "CreateLightDialog::loadValuesFromLightnode: lightCore not valid!";
        return false;
    }
    const OSG::FieldContainerType& type = light->getType();
    // The type is compared exactly, which is what makes the static_cast below valid.
    if (type == OSG::DirectionalLight::getClassType()) {
        directionalLightRadioButton->setChecked(true);
        const OSG::Vec3f& direction = static_cast<OSG::DirectionalLight*>(light.get())->getDirection();
        dirXDoubleSpinBox->setValue(direction[0]);
        dirYDoubleSpinBox->setValue(direction[1]);
        dirZDoubleSpinBox->setValue(direction[2]);
    } else if (type == OSG::PointLight::getClassType()) {
        pointLightRadioButton->setChecked(true);
    } else {
        spotLightRadioButton->setChecked(true);
        // This branch takes every remaining type, so the cast is tested before any spotlight field
        // is read.
        if (auto* spot = dynamic_cast<OSG::SpotLight*>(light.get())) {
            cutoffAngleDoubleSpinBox->setValue(spot->getSpotCutOffDeg());
            const OSG::Vec3f& direction = spot->getSpotDirection();
            dirXDoubleSpinBox->setValue(direction[0]);
            dirYDoubleSpinBox->setValue(direction[1]);
            dirZDoubleSpinBox->setValue(direction[2]);
        }
    }
    setColor(ambientRDoubleSpinBox, ambientGDoubleSpinBox, ambientBDoubleSpinBox, ambientADoubleSpinBox,
             light->getAmbient());
    setColor(diffuseRDoubleSpinBox, diffuseGDoubleSpinBox, diffuseBDoubleSpinBox, diffuseADoubleSpinBox,
             light->getDiffuse());
    setColor(specularRDoubleSpinBox, specularGDoubleSpinBox, specularBDoubleSpinBox, specularADoubleSpinBox,
             light->getSpecular());
    constantAttenuationDoubleSpinBox->setValue(light->getConstantAttenuation());
    linearAttenuationDoubleSpinBox->setValue(light->getLinearAttenuation());
    quadraticAttenuationDoubleSpinBox->setValue(light->getQuadraticAttenuation());

    OSG::Node* beacon = light->getBeacon();
    if (!beacon) {
        VLOG_WARN << "CreateLightDialog::loadValuesFromLightnode: No Beacon!";
        return true;
    }
    auto* transform = dynamic_cast<OSG::Transform*>(beacon->getCore());
    if (!transform)
        return true;
    const OSG::Matrix& matrix = transform->getMatrix();
    // OpenSG matrices are indexed by column first, so column 3 holds the translation that
    // createBeacon set.
    posXDoubleSpinBox->setValue(matrix[3][0]);
    posYDoubleSpinBox->setValue(matrix[3][1]);
    posZDoubleSpinBox->setValue(matrix[3][2]);
    OSG::Quaternion rotation;
    rotation.setValue(matrix);
    float axis[3] = {rotation.x(), rotation.y(), rotation.z()};
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // Scales the axis to length 1, so an axis entered as (0, 0, 2) comes back as (0, 0, 1) with
    // the same rotation. Without rotation the length is 0 and the axis stays zero, which
    // createBeacon again reads as no rotation.
    if (length >= 1e-12f)
        for (float& component : axis)
            component /= length;
    rotXDoubleSpinBox->setValue(axis[0]);
    rotYDoubleSpinBox->setValue(axis[1]);
    rotZDoubleSpinBox->setValue(axis[2]);
    // Reverses the half angle in createBeacon: w = 0.7071 gives acos 0.7854, doubled 1.5708, which
    // is 90 degrees.
    rotAngleDoubleSpinBox->setValue(std::acos(rotation.w()) * 2.0f / 6.2831855f * 360.0f);
    return true;
}
