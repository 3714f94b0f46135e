// The render view's camera and headlight: installing a camera, its type and parameters, and
// writing each change back into the kernel's parsed options.

#include "OSGRenderView.h"

#include "CameraEditorWidget.h"
#include "IKernel.h"
#include "IRenderPipeline.h"
#include "Logger.h"

#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

namespace {

// Options and spin boxes hold the field of view in degrees, the camera takes radians: 45 becomes
// 45 / 360 * 2 * 3.14159, about 0.785.
constexpr double degreesToRadians(double degrees)
{
    return degrees / 360.0 * 2.0 * 3.1415926535;
}

} // namespace

// Without a kernel there is no options map to write to, so the value is dropped and only the
// camera changes.
void OSGRenderView::writeBack(const char* key, double value, double defaultValue)
{
    if (m_kernel)
        writeOptionBack(m_kernel->getVariablesMap(), key, value, defaultValue);
}

// Hands one camera to each part of the view that keeps its own reference: port, stereo eyes,
// lights, stage, pipelines and editor. Replace the camera through this method, since assigning
// m_camera alone would leave those parts on the old one.
void OSGRenderView::setCamera(OSG::CameraRecPtr camera)
{
    // Assigned first because followCameraWithStereoEyes() below gets no camera as an argument.
    m_camera = camera;
    if (m_window && m_window->getNPorts() > 0)
        m_window->getPort(0)->setCamera(camera);
    followCameraWithStereoEyes();
    // A null camera gives a null beacon, so the lights let go of the old camera's node.
    OSG::Node* beacon = camera ? camera->getBeacon() : nullptr;
    if (m_headlight)
        m_headlight->setBeacon(beacon);
    if (m_toolsLight)
        m_toolsLight->setBeacon(beacon);
    if (m_stage)
        m_stage->setCamera(camera);
    if (m_renderPipelines)
        for (IRenderPipeline* pipeline : *m_renderPipelines)
            pipeline->setCamera(camera);
    if (m_cameraEditor)
        m_cameraEditor->setCamera(camera);
}

// A camera's type is its class, so a change of type builds a new camera and copies near, far and
// beacon from the current one. With no current camera there is nothing to copy and the call does
// nothing. The name must be in lower case; an unknown one is logged and leaves the camera in
// place.
void OSGRenderView::setCameraType(std::string cameraType)
{
    if (!m_camera)
        return;
    if (cameraType == "perspective") {
        OSG::PerspectiveCameraRecPtr camera = OSG::PerspectiveCamera::create();
        camera->setNear(m_camera->getNear());
        camera->setFar(m_camera->getFar());
        // The beacon is the node that places a camera in the scene, so sharing it keeps the
        // viewpoint across the change.
        camera->setBeacon(m_camera->getBeacon());
        const double fov = m_fovSpinBox ? m_fovSpinBox->value() : 45.0;
        camera->setFov(static_cast<float>(degreesToRadians(fov)));
        setCamera(camera);
        // Has to follow setCamera(), because it works on m_camera. It also records the angle in
        // the options, except during construction.
        setCameraFOV(fov);
    } else if (cameraType == "orthographic") {
        OSG::OrthographicCameraRecPtr camera = OSG::OrthographicCamera::create();
        camera->setNear(m_camera->getNear());
        camera->setFar(m_camera->getFar());
        camera->setBeacon(m_camera->getBeacon());
        // Each size falls back to 1.0 when its spin box does not exist, the same default that the
        // write-back uses.
        camera->setHorizontalSize(static_cast<float>(m_horizontalSizeSpinBox ? m_horizontalSizeSpinBox->value() : 1.0));
        camera->setVerticalSize(static_cast<float>(m_verticalSizeSpinBox ? m_verticalSizeSpinBox->value() : 1.0));
        setCamera(camera);
    } else {
        VLOG_ERROR << "invalid camera type: " << cameraType << "\n";
        return;
    }
    if (m_cameraTypeComboBox) {
        // MatchFixedString ignores case, so "perspective" also finds an entry spelled
        // "Perspective".
        const int index = m_cameraTypeComboBox->findText(QString::fromStdString(cameraType), Qt::MatchFixedString);
        // findText() gives -1 for a missing entry, and setting that index would clear the combo
        // box's selection.
        if (index >= 0 && index != m_cameraTypeComboBox->currentIndex())
            m_cameraTypeComboBox->setCurrentIndex(index);
    }
}

void OSGRenderView::setCameraTypeWrapper(QString cameraType)
{
    // setCameraType() compares exact lower-case names, so a label such as "Orthographic" is
    // lowered first, and the option is stored in that form too.
    const std::string type = cameraType.toLower().toStdString();
    setCameraType(type);
    if (!m_constructing && m_kernel)
        writeOptionBack(m_kernel->getVariablesMap(), ViewerOption::CameraType, type, std::string("perspective"));
}

void OSGRenderView::setCameraFOV(double fov)
{
    // With an orthographic camera the cast gives null and only the option changes. setCameraType()
    // reads the angle from the spin box when it next builds a perspective camera.
    if (auto* perspective = dynamic_cast<OSG::PerspectiveCamera*>(m_camera.get()))
        perspective->setFov(static_cast<float>(degreesToRadians(fov)));
    // While m_constructing is set, values applied by the set-up are not written into the options.
    if (!m_constructing)
        writeBack(ViewerOption::Fov, fov, 45.0);
}

void OSGRenderView::setCameraNear(double nearPlane)
{
    VLOG_DEBUG << "set camera near " << nearPlane;
    if (m_camera)
        m_camera->setNear(static_cast<float>(nearPlane));
    if (!m_constructing)
        writeBack(ViewerOption::Near, nearPlane, 0.01);
}

void OSGRenderView::setCameraFar(double farPlane)
{
    if (m_camera)
        m_camera->setFar(static_cast<float>(farPlane));
    if (!m_constructing)
        writeBack(ViewerOption::Far, farPlane, 1000.0);
}

void OSGRenderView::setCameraHorizontalSize(double horizontalSize)
{
    // A perspective camera has no such size, so the cast fails and only the option is updated.
    if (auto* orthographic = dynamic_cast<OSG::OrthographicCamera*>(m_camera.get()))
        orthographic->setHorizontalSize(static_cast<float>(horizontalSize));
    writeBack(ViewerOption::HorizontalSize, horizontalSize, 1.0);
}

void OSGRenderView::setCameraVerticalSize(double verticalSize)
{
    if (auto* orthographic = dynamic_cast<OSG::OrthographicCamera*>(m_camera.get()))
        orthographic->setVerticalSize(static_cast<float>(verticalSize));
    writeBack(ViewerOption::VerticalSize, verticalSize, 1.0);
}

void OSGRenderView::setUseHeadlight(int)
{
    // The argument is ignored and the check box decides. Without a check box the last state in
    // m_headlightOn stays in force.
    m_headlightOn = m_headlightCheckBox ? m_headlightCheckBox->isChecked() : m_headlightOn;
    if (m_headlight)
        m_headlight->setOn(m_headlightOn);
    if (!m_constructing && m_kernel)
        writeOptionBack(m_kernel->getVariablesMap(), ViewerOption::Headlight, m_headlightOn, true);
}

// Changes only the check box; the light itself is switched in setUseHeadlight(), which reads the
// box.
void OSGRenderView::setHeadlightCheckBox(bool on)
{
    if (m_headlightCheckBox)
        m_headlightCheckBox->setChecked(on);
}

// Carries the parsed options into the widgets, and sets no camera parameter directly except
// through the camera type at the end.
void OSGRenderView::applyOptions()
{
    if (!m_kernel)
        return;
    const auto& options = m_kernel->getVariablesMap();
    bool headlight = true;
    if (readOption(options, ViewerOption::Headlight, headlight))
        setHeadlightCheckBox(headlight);
    const std::pair<const char*, QDoubleSpinBox*> spinBoxes[] = {
        {ViewerOption::Fov, m_fovSpinBox},
        {ViewerOption::Near, m_nearSpinBox},
        {ViewerOption::Far, m_farSpinBox},
        {ViewerOption::HorizontalSize, m_horizontalSizeSpinBox},
        {ViewerOption::VerticalSize, m_verticalSizeSpinBox}};
    for (const auto& [key, spinBox] : spinBoxes) {
        double value = 0.0;
        // A widget that was not created, or an option that readOption() does not deliver, leaves
        // the current setting alone.
        if (spinBox && readOption(options, key, value))
            spinBox->setValue(value);
    }
    // The view starts with a perspective camera; only another type replaces it.
    std::string cameraType;
    // Runs after the loop because setCameraType() takes the sizes from the spin boxes filled
    // there.
    if (readOption(options, ViewerOption::CameraType, cameraType) && cameraType != "perspective")
        setCameraType(cameraType);
}
