/*
 * Keeps the state common to the pipelines and builds the lower half of their node chain: a
 * visiting node whose core points at the scene root. A subclass first runs the build here, then
 * calls makeRoot to set its stage above that node. The traversal mask is written into the visiting
 * core, so it takes effect only on a node that exists when the mask is set. Whoever supplies the
 * mask also supplies the function that takes it back, which runs on replacement and on
 * destruction.
 */
#include "RenderPipeline.h"

#include "IKernel.h"
#include "Logger.h"

#include <QLabel>
#include <QWidget>

RenderPipeline::RenderPipeline()
    : m_name("RenderPipeline")
{}

RenderPipeline::RenderPipeline(IKernel* kernel, OSG::NodeRecPtr sceneRoot, OSG::CameraRecPtr camera,
                               OSG::BackgroundRecPtr background, std::string name)
    : m_kernel(kernel)
    , m_sceneRoot(sceneRoot)
    , m_camera(camera)
    , m_background(background)
    , m_name(std::move(name))
{
    // A virtual call in a constructor would not reach a subclass either, so each subclass has to
    // run its own build from its own constructor.
    RenderPipeline::build();
}

RenderPipeline::~RenderPipeline()
{
    // The guarded pointer is null if the widget was deleted elsewhere, and deleting null does
    // nothing. The widget goes first: a label inside it dies with it and clears the pointer tested
    // next.
    delete m_settingsWidget.data();
    if (m_nameLabel && !m_nameLabel->parent())
        delete m_nameLabel.data();
    // This may pass mask 0 when none is held; the render manager ignores that value.
    if (m_release)
        m_release(m_traversalMask);
}

void RenderPipeline::setInfoText(const std::string& text)
{
    m_name = text;
    if (m_nameLabel)
        m_nameLabel->setText(QString::fromStdString(text));
}

void RenderPipeline::setSceneRoot(OSG::NodeRecPtr sceneRoot)
{
    // Without a built visiting core the call has no effect at all: the new scene root is not
    // remembered for a later build either.
    if (!m_visitingCore)
        return;
    m_sceneRoot = sceneRoot;
    m_visitingCore->setSubTreeRoot(sceneRoot);
}

void RenderPipeline::registerRenderBuffer(std::string name, OSG::FieldContainerRecPtr buffer)
{
    if (!buffer) {
        m_renderBuffers.erase(name);
        return;
    }
    auto found = m_renderBuffers.find(name);
    if (found == m_renderBuffers.end()) {
        m_renderBuffers.emplace(name, buffer);
        return;
    }
    VLOG_WARN << "Replacing " << name;
    found->second = buffer;
}

OSG::FieldContainerRecPtr RenderPipeline::getRenderBuffer(std::string name)
{
    const auto found = m_renderBuffers.find(name);
    // An unknown name gives a null pointer and adds no entry to the map.
    return found == m_renderBuffers.end() ? OSG::FieldContainerRecPtr() : found->second;
}

void RenderPipeline::printRenderBuffers()
{
    if (m_renderBuffers.empty()) {
        VLOG_INFO << "No renderbufers registered";
        return;
    }
    for (const auto& entry : m_renderBuffers)
        VLOG_INFO << entry.first << " : " << static_cast<const void*>(entry.second.get());
}

void RenderPipeline::setTraversalMask(OSG::UInt32 mask, std::function<void(unsigned int)> release)
{
    // The mask held so far goes back before another takes its place, so the render manager does
    // not count it as taken for ever.
    if (m_release && m_traversalMask != 0 && m_traversalMask != mask)
        m_release(m_traversalMask);
    // Setting the same mask again skips the release above, since the bit is still in use. The
    // release there uses the old function, before a new one replaces it below.
    m_traversalMask = mask;

    if (m_visitingNode) {
        if (auto* visit = dynamic_cast<OSG::VisitSubTree*>(m_visitingNode->getCore())) {
            // In this mode the subtree is visited with exactly the mask set next, instead of one
            // combined with the mask of the surrounding traversal.
            visit->setTravMaskMode(OSG::VisitSubTree::ReplaceTravMask);
            visit->setSubTreeTravMask(mask);
        } else {
            VLOG_WARN << "RenderPipeline::setTraversalMask: the visiting node's core is no VisitSubTree.";
        }
    }
    if (release)
        m_release = std::move(release);
}

bool RenderPipeline::build()
{
    // Leaves before anything is replaced, so nodes from an earlier build stay as they are.
    if (!m_sceneRoot)
        return false;
    m_visitingCore = OSG::VisitSubTree::create();
    if (!m_visitingCore)
        return false;
    m_visitingNode = OSG::Node::create();
    if (!m_visitingNode)
        return false;
    m_visitingNode->setCore(m_visitingCore);
    m_visitingCore->setSubTreeRoot(m_sceneRoot);
    return true;
}

void RenderPipeline::makeRoot(OSG::NodeCore* stage)
{
    m_root = OSG::Node::create();
    m_root->setCore(stage);
    // Without a scene the root still carries the stage but has no child.
    if (m_visitingNode)
        m_root->addChild(m_visitingNode);
}

void RenderPipeline::setStageTarget(OSG::Stage* stage, OSG::FrameBufferObject* target)
{
    if (stage)
        stage->setRenderTarget(target);
}

OSG::FrameBufferObjectRecPtr RenderPipeline::stageTarget(OSG::Stage* stage)
{
    return stage ? OSG::FrameBufferObjectRecPtr(stage->getRenderTarget()) : OSG::FrameBufferObjectRecPtr();
}

std::string RenderPipeline::shaderFolder() const
{
    // A program folder of /opt/app/bin gives /opt/app/bin/../Media/shader/. The closing slash lets
    // a file name be appended directly.
    return (m_kernel ? m_kernel->getApplicationDirectory() : std::string(".")) + "/../Media/shader/";
}
