// The render view's stereo set-up: the ports and camera decorators of each stereo mode, and the eye
// separation and zero-parallax distance that follow the scene.

#include "OSGRenderView.h"

#include "IOSGModel.h"
#include "Logger.h"

#include "OSGProjectionCameraDecorator.h"
#include "OSGShearedStereoCameraDecorator.h"

namespace {

// The projection surface of mode 4: a 0.524 x 0.295 rectangle one unit in front of the user, corners
// counter-clockwise from the bottom left.
const OSG::Pnt3f projectionSurface[] = {
    {-0.262f, -0.1475f, -1.f}, {0.262f, -0.1475f, -1.f}, {0.262f, 0.1475f, -1.f}, {-0.262f, 0.1475f, -1.f}};

bool hasPort(OSG::Window* window, OSG::Viewport* port)
{
    for (OSG::UInt32 i = 0; i < window->getNPorts(); ++i)
        if (window->getPort(i) == port)
            return true;
    return false;
}

// Takes the port out of the window, with no root or camera left to keep alive.
void releasePort(OSG::Window* window, OSG::Viewport* port)
{
    if (!hasPort(window, port))
        return;
    port->setRoot(nullptr);
    port->setCamera(nullptr);
    window->subPortByObj(port);
}

OSG::ShearedStereoCameraDecoratorTransitPtr makeShearedEye(OSG::Camera* camera, bool leftEye)
{
    OSG::ShearedStereoCameraDecoratorTransitPtr eye = OSG::ShearedStereoCameraDecorator::create();
    eye->setDecoratee(camera);
    eye->setLeftEye(leftEye);
    return eye;
}

OSG::ProjectionCameraDecoratorTransitPtr makeProjectionEye(OSG::Camera* camera, OSG::Node* user, bool leftEye)
{
    OSG::ProjectionCameraDecoratorTransitPtr eye = OSG::ProjectionCameraDecorator::create();
    eye->setDecoratee(camera);
    eye->setLeftEye(leftEye);
    eye->setUser(user);
    eye->setNear(0.1f);
    eye->setFar(1000.f);
    for (const OSG::Pnt3f& corner : projectionSurface)
        eye->editMFSurface()->push_back(corner);
    return eye;
}

} // namespace

bool OSGRenderView::hasStereoBuffers() const
{
    return format().stereo();
}

void OSGRenderView::setStereoMode(int mode)
{
    if (mode == m_stereoMode || !m_window || !m_port) {
        updateStereoSettings();
        return;
    }
    m_stereoMode = mode;
    // The stereo ports sit right after m_port, so that the gizmo's port stays the window's last.
    switch (mode) {
    case STEREO_NONE:
        releaseStereoPorts();
        m_port->setSize(0.f, 0.f, 1.f, 1.f);
        m_port->setCamera(m_camera);
        m_port->setEnabled(true);
        break;
    case STEREO_SIDE_BY_SIDE_LR:
    case STEREO_SIDE_BY_SIDE_RL: {
        if (!hasPort(m_window, m_sideBySidePort)) {
            releaseStereoPorts();
            m_port->setEnabled(true);
            m_window->insertPort(1, m_sideBySidePort);
            m_sideBySidePort->setRoot(m_port->getRoot());
        }
        m_port->setSize(0.f, 0.f, 0.5f, 1.f);
        m_sideBySidePort->setSize(0.5f, 0.f, 1.f, 1.f);
        m_leftEyeCamera = makeShearedEye(m_camera, true);
        m_rightEyeCamera = makeShearedEye(m_camera, false);
        const bool leftEyeLeft = mode == STEREO_SIDE_BY_SIDE_LR;
        m_port->setCamera(leftEyeLeft ? m_leftEyeCamera : m_rightEyeCamera);
        m_sideBySidePort->setCamera(leftEyeLeft ? m_rightEyeCamera : m_leftEyeCamera);
        break;
    }
    case STEREO_QUAD_BUFFER:
    case StereoQuadBufferProjection: {
        if (!hasStereoBuffers()) {
            VLOG_ERROR << "Quad buffer stereo requested, but not supported by OpenGL context.\n";
            m_stereoMode = STEREO_NONE;
            break;
        }
        if (!hasPort(m_window, m_leftEyePort)) {
            releaseStereoPorts();
            m_port->setSize(0.f, 0.f, 1.f, 1.f);
            m_port->setCamera(m_camera);
            m_port->setEnabled(false);
            m_window->insertPort(1, m_leftEyePort);
            m_window->insertPort(2, m_rightEyePort);
            m_leftEyePort->setRoot(m_port->getRoot());
            m_rightEyePort->setRoot(m_port->getRoot());
        }
        m_leftEyePort->setSize(0.f, 0.f, 1.f, 1.f);
        m_rightEyePort->setSize(0.f, 0.f, 1.f, 1.f);
        if (mode == STEREO_QUAD_BUFFER) {
            m_leftEyeCamera = makeShearedEye(m_camera, true);
            m_rightEyeCamera = makeShearedEye(m_camera, false);
        } else {
            OSG::Node* beacon = m_camera ? m_camera->getBeacon() : nullptr;
            if (beacon && m_userNode && m_userNode->getParent() != beacon)
                beacon->addChild(m_userNode);
            m_leftEyeCamera = makeProjectionEye(m_camera, m_userNode, true);
            m_rightEyeCamera = makeProjectionEye(m_camera, m_userNode, false);
        }
        m_leftEyePort->setCamera(m_leftEyeCamera);
        m_rightEyePort->setCamera(m_rightEyeCamera);
        break;
    }
    default:
        break;
    }
    updateStereoSettings();
}

void OSGRenderView::releaseStereoPorts()
{
    releasePort(m_window, m_sideBySidePort);
    releasePort(m_window, m_leftEyePort);
    releasePort(m_window, m_rightEyePort);
    m_leftEyeCamera = nullptr;
    m_rightEyeCamera = nullptr;
}

// A new camera (another camera type, say) is seen through the same eyes; in side by side the first
// port, which every new camera reaches, keeps its eye.
void OSGRenderView::followCameraWithStereoEyes()
{
    for (OSG::Camera* eye : {m_leftEyeCamera.get(), m_rightEyeCamera.get()})
        if (auto* decorator = dynamic_cast<OSG::CameraDecorator*>(eye))
            decorator->setDecoratee(m_camera);
    if (m_port && m_leftEyeCamera && (m_stereoMode == STEREO_SIDE_BY_SIDE_LR || m_stereoMode == STEREO_SIDE_BY_SIDE_RL))
        m_port->setCamera(m_stereoMode == STEREO_SIDE_BY_SIDE_LR ? m_leftEyeCamera : m_rightEyeCamera);
}

void OSGRenderView::updateStereoSettings()
{
    if (!m_model || !m_root || !m_window || !m_camera)
        return;
    OSG::Node* scene = m_model->getSceneNode();
    if (!scene || scene->getNChildren() == 0 || m_stereoMode <= STEREO_NONE
        || m_stereoMode > StereoQuadBufferProjection)
        return;
    // The world volume of what m_root shows: the model's subtrees that its graph visits, directly or
    // through the pipelines. Its own nodes hold no geometry, and their cached volumes do not follow
    // edits inside the visited subtrees.
    OSG::BoxVolume volume;
    volume.setEmpty();
    for (OSG::VisitSubTree* visit : {m_sceneVisit.get(), m_toolsVisit.get()})
        if (OSG::Node* visited = visit ? visit->getSubTreeRoot() : nullptr) {
            OSG::BoxVolume part;
            visited->getWorldVolume(part);
            volume.extendBy(part);
        }
    if (volume.isEmpty()) {
        VLOG_INFO << "OSGRenderView::updateStereoSettings() break, since world volume is zero\n";
        return;
    }
    OSG::Node* beacon = m_camera->getBeacon();
    auto* beaconTransform = beacon ? dynamic_cast<OSG::Transform*>(beacon->getCore()) : nullptr;
    if (!beaconTransform || m_window->getNPorts() < 2)
        return;

    if (m_stereoMode == StereoQuadBufferProjection) {
        for (OSG::Camera* eye : {m_leftEyeCamera.get(), m_rightEyeCamera.get()})
            if (auto* projection = dynamic_cast<OSG::ProjectionCameraDecorator*>(eye))
                projection->setEyeSeparation(0.065f);
        return;
    }
    OSG::Pnt3f centre;
    volume.getCenter(centre);
    const OSG::Matrix& matrix = beaconTransform->getMatrix();
    const OSG::Pnt3f position(matrix[3][0], matrix[3][1], matrix[3][2]);
    const float distance = (centre - position).length();
    for (OSG::Camera* eye : {m_leftEyeCamera.get(), m_rightEyeCamera.get()})
        if (auto* sheared = dynamic_cast<OSG::ShearedStereoCameraDecorator*>(eye)) {
            sheared->setEyeSeparation(distance * 6.5f / 180.f);
            sheared->setZeroParallaxDistance(distance);
        }
}

void OSGRenderView::setUserMatrix(const OSG::Matrix& matrix)
{
    if (m_userTransform)
        m_userTransform->setMatrix(matrix);
}
