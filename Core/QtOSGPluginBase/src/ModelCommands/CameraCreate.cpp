/*
 * Collects a camera's settings through plain setters and turns them into scene objects in
 * prepare(), which picks the node to hang under, makes camera and beacon and ties them together.
 * From then on applyRedoChanges() and applyUndoChanges() only add and remove that beacon. A set
 * m_camera marks the work as done: it implies that m_beacon and m_target are set too.
 */
#include "CameraCreate.h"

#include "IOSGModel.h"
#include "Logger.h"
#include "NodeTreeChecks.h"
#include "OSGAttachment.h"
#include "OSGFieldContainerFactory.h"
#include "OSGName.h"
#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"
#include "OSGTransform.h"

namespace MODCMD {

CameraCreate::CameraCreate()
{
    setText(QObject::tr("Create camera"));
}

bool CameraCreate::isUndoable()
{
    return true;
}

bool CameraCreate::setName(std::string name)
{
    m_name = std::move(name);
    return true;
}
std::string CameraCreate::getName()
{
    return m_name;
}
bool CameraCreate::setType(OSG::UInt32 type)
{
    m_type = type;
    return true;
}
OSG::UInt32 CameraCreate::getType()
{
    return m_type;
}
void CameraCreate::setNode(OSG::NodeRecPtr node)
{
    m_node = std::move(node);
}
bool CameraCreate::setNear(OSG::Real32 value)
{
    m_near = value;
    return true;
}
OSG::Real32 CameraCreate::getNear()
{
    return m_near;
}
bool CameraCreate::setAspect(OSG::Real32 value)
{
    m_aspect = value;
    return true;
}
OSG::Real32 CameraCreate::getAspect()
{
    return m_aspect;
}
bool CameraCreate::setFar(OSG::Real32 value)
{
    m_far = value;
    return true;
}
OSG::Real32 CameraCreate::getFar()
{
    return m_far;
}
bool CameraCreate::setHorizontalSize(OSG::Real32 value)
{
    m_horizontalSize = value;
    return true;
}
OSG::Real32 CameraCreate::getHorizontalSize()
{
    return m_horizontalSize;
}
bool CameraCreate::setVerticalSize(OSG::Real32 value)
{
    m_verticalSize = value;
    return true;
}
OSG::Real32 CameraCreate::getVerticalSize()
{
    return m_verticalSize;
}
bool CameraCreate::setFov(OSG::Real32 value)
{
    m_fov = value;
    return true;
}
OSG::Real32 CameraCreate::getFov()
{
    return m_fov;
}

// Sets the values that belong to the projection; near, far and the beacon are common to both
// types, so prepare() sets them on the returned base pointer.
OSG::CameraRecPtr CameraCreate::makeCamera() const
{
    // The two sizes are read only in this branch and m_fov only below, so a value set for the
    // other type is stored without effect.
    if (m_type == 1) {
        OSG::OrthographicCameraRecPtr camera = OSG::OrthographicCamera::create();
        camera->setHorizontalSize(m_horizontalSize);
        camera->setVerticalSize(m_verticalSize);
        camera->setAspect(m_aspect);
        return camera;
    }
    // With the default values this camera gets a field of view of 0.7854 radians, about 45
    // degrees, and aspect 1.
    OSG::PerspectiveCameraRecPtr camera = OSG::PerspectiveCamera::create();
    camera->setFov(m_fov);
    camera->setAspect(m_aspect);
    return camera;
}

// Reads m_camera and m_beacon, so both must be assigned before the call.
bool CameraCreate::attachToBeacon() const
{
    // The attachment type belongs to the stage library, which this library does not link: it is
    // reached by its type name and filled through its field's reflection.
    OSG::FieldContainerRecPtr container = OSG::FieldContainerFactory::the()->createContainer("CamerasAttachment");
    // The cast also turns a null container into null, so one test covers an unregistered type and
    // a type that is no attachment.
    OSG::AttachmentRecPtr attachment = dynamic_cast<OSG::Attachment*>(container.get());
    if (!attachment)
        return false;
    OSG::EditFieldHandlePtr handle = attachment->editField("cameras");
    auto cameras = std::dynamic_pointer_cast<OSG::EditFCPtrMFieldHandle>(handle);
    if (!cameras || !cameras->add(m_camera))
        return false;
    // Added last, once the camera is in the list, so a failure above leaves the beacon without an
    // empty attachment.
    m_beacon->addAttachment(attachment);
    return true;
}

bool CameraCreate::prepare()
{
    if (m_camera)
        return true;
    std::shared_ptr<IOSGModel> model = getModel();
    OSG::NodeRecPtr cameras = model ? camerasNode(*model) : nullptr;
    // A CAMERAS node wins over m_node. The choice is kept in a member because undo must take the
    // beacon from the same node that redo added it to.
    m_target = cameras ? cameras : m_node;
    if (!m_target) {
        VLOG_WARN << "CameraCreate::prepare: The model has no CAMERAS node and no node was given; no camera created.";
        return false;
    }
    OSG::NodeRecPtr beacon = OSG::Node::create();
    OSG::TransformRecPtr transform = OSG::Transform::create();
    OSG::CameraRecPtr camera = makeCamera();
    if (!beacon || !transform || !camera) {
        VLOG_WARN << "CameraCreate::applyRedoChanges: Error creating camera beacon";
        return false;
    }
    beacon->setCore(transform);
    OSG::setName(beacon, m_name);
    camera->setBeacon(beacon);
    camera->setNear(m_near);
    camera->setFar(m_far);
    // Stored only after the failure returns above, since a set m_camera makes the next prepare()
    // succeed at once, and before attachToBeacon(), which uses both members.
    m_camera = camera;
    m_beacon = beacon;
    if (!attachToBeacon())
        VLOG_INFO << "CameraCreate::prepare: The camera attachment type is not registered; the camera \"" << m_name
                  << "\" lives as long as this command.";
    return true;
}

void CameraCreate::applyRedoChanges()
{
    // Run directly, without the model's preparation: the camera is made now.
    if (!m_camera && !prepare())
        return;
    m_target->addChild(m_beacon);
}

void CameraCreate::applyUndoChanges()
{
    // The null tests cover an undo after a failed prepare(); the parent test leaves a beacon alone
    // that no longer hangs under m_target.
    if (m_beacon && m_target && m_beacon->getParent() == m_target)
        m_target->subChild(m_beacon);
}

} // namespace MODCMD
