// The render view's pipelines: adding, installing, selecting by render mode and removing them, and
// the model and render target they draw.

#include "OSGRenderView.h"

#include "CommandFactory.h"
#include "IKernel.h"
#include "IOSGModel.h"
#include "IRenderPipeline.h"
#include "Logger.h"
#include "RenderManager.h"

#include "OSGThread.h"

#include <QComboBox>
#include <QLayout>
#include <QSignalBlocker>

namespace {

// The combo-box entry shown while several pipelines are installed; not a render mode.
const char* const multipleEntry = "MULTIPLE";

} // namespace

// The number is appended to the original name, not to the last try: with "A" and "A_1" installed,
// another "A" is tried as "A_1" and then settles on "A_2". The loop ends only when getName()
// reports a free name, so it relies on setInfoText() changing what getName() returns.
void OSGRenderView::addRenderPipeline(IRenderPipeline* pipeline)
{
    if (!pipeline || !m_renderPipelines)
        return;
    const std::string name = pipeline->getName();
    for (int k = 1;; ++k) {
        bool taken = false;
        for (IRenderPipeline* other : *m_renderPipelines)
            taken = taken || other->getName() == pipeline->getName();
        if (!taken)
            break;
        pipeline->setInfoText(name + "_" + std::to_string(k));
    }
    // The pipeline is not in the list yet, so empty() tells whether it is the first. Only the
    // first clears the root; later ones are drawn beside those already there.
    installRenderPipeline(pipeline, m_renderPipelines->empty());
    // A size of 1 before the push means that the second pipeline is arriving, so the entry is
    // added once and a third pipeline finds it in place.
    if (m_renderPipelines->size() == 1 && m_renderModeComboBox) {
        const QSignalBlocker blocker(m_renderModeComboBox);
        m_renderModeComboBox->addItem(multipleEntry);
        m_renderModeComboBox->setCurrentIndex(m_renderModeComboBox->count() - 1);
    }
    // From here on the view owns the pipeline: removeAllRenderPipelines() deletes what is in the
    // list.
    m_renderPipelines->push_back(pipeline);
}

void OSGRenderView::installRenderPipeline(IRenderPipeline* pipeline, bool replaceAll)
{
    if (!pipeline || !m_root)
        return;
    // Clearing takes out the stage node as well, so it is put back at once, as the first child and
    // ahead of the pipeline's root.
    if (replaceAll) {
        while (m_root->getNChildren() > 0)
            m_root->subChild(m_root->getNChildren() - 1);
        m_root->addChild(m_stageNode);
    }
    pipeline->setSceneRoot(m_headlightNode);
    if (OSG::NodeRecPtr root = pipeline->getRoot())
        m_root->addChild(root);
    if (QWidget* settings = pipeline->getSettingsWidget())
        if (m_pipelineSettingsContainer && m_pipelineSettingsContainer->layout())
            m_pipelineSettingsContainer->layout()->addWidget(settings);
    // setRenderTarget() reaches only pipelines already in the list, so one that arrives later has
    // to be given the current target here.
    if (m_renderTarget)
        pipeline->setRenderTarget(m_renderTarget);
    OSG::commitChanges();
    updateScene();
}

void OSGRenderView::selectRenderPipeline(std::string name)
{
    if (!m_model || !m_kernel || !m_kernel->getRenderManager())
        return;
    // "MULTIPLE" names no render mode; the render manager would end the program on it.
    if (name == multipleEntry) {
        VLOG_WARN << "OSGRenderView::selectRenderPipeline: " << name << " is no render mode; the pipelines stay.";
        return;
    }
    // Callers other than the combo box come here too, so the box is brought in line with the name.
    // A name that the box does not list leaves its selection alone.
    if (m_renderModeComboBox) {
        const QSignalBlocker blocker(m_renderModeComboBox);
        for (int i = 0; i < m_renderModeComboBox->count(); ++i)
            if (m_renderModeComboBox->itemText(i).toStdString() == name)
                m_renderModeComboBox->setCurrentIndex(i);
    }
    // The old pipelines go before the new one is made. If creation fails, the view is left without
    // a pipeline. If it succeeds, the list is empty, so addRenderPipeline() keeps the name
    // unsuffixed and clears the root.
    removeAllRenderPipelines();
    IRenderPipeline* pipeline = m_kernel->getRenderManager()->createRenderPipeline(
        name, m_kernel, m_model->getSceneNode(), m_camera, m_background);
    if (!pipeline) {
        VLOG_ERROR << "OSGRenderView::selectRenderPipeline: no pipeline of mode " << name
                   << " could be made; the view draws no scene.";
        return;
    }
    addRenderPipeline(pipeline);
    // The nodes keep the bits of the other views' pipelines: a model shown in two views (every
    // further viewer shows the default model while it is built) stays drawn in both.
    const OSG::UInt32 others = m_kernel->getRenderManager()->getTakenTraversalMasks() & ~pipeline->getTraversalMask();
    // If masks 0b0111 are taken and this pipeline has 0b0010, others is 0b0101: the bits in use
    // apart from its own.
    if (m_commandFactory)
        m_commandFactory->subTreeSetTravMask(m_model->getSceneNode(), pipeline->getTraversalMask(), others);
    OSG::commitChanges();
    updateScene();
}

// Works in two passes, because the settings widget and the root are asked from the pipelines and
// must be taken out while these still exist. The stage node stays under m_root.
void OSGRenderView::removeAllRenderPipelines()
{
    if (!m_renderPipelines)
        return;
    for (IRenderPipeline* pipeline : *m_renderPipelines) {
        if (QWidget* settings = pipeline->getSettingsWidget())
            if (m_pipelineSettingsContainer && m_pipelineSettingsContainer->layout())
                m_pipelineSettingsContainer->layout()->removeWidget(settings);
        if (m_root && pipeline->getRoot())
            m_root->subChild(pipeline->getRoot());
    }
    for (IRenderPipeline* pipeline : *m_renderPipelines)
        delete pipeline;
    m_renderPipelines->clear();
    // The entry exists only after a second pipeline was added; findText() gives -1 otherwise.
    if (m_renderModeComboBox) {
        const int multiple = m_renderModeComboBox->findText(multipleEntry);
        if (multiple >= 0)
            m_renderModeComboBox->removeItem(multiple);
    }
}

void OSGRenderView::switchRenderer()
{
    if (!m_renderModeComboBox)
        return;
    const std::string mode = m_renderModeComboBox->currentText().toStdString();
    // "MULTIPLE" stands for the pipelines installed together; it names no render mode.
    if (mode == multipleEntry) {
        VLOG_INFO << "OSGRenderView::switchRenderer:: Several pipelines are installed; choose one render mode to "
                     "replace them.";
        return;
    }
    VLOG_INFO << "OSGRenderView::switchRenderer:: Switching rendering mode to " << mode;
    selectRenderPipeline(mode);
}

// A null model is stored too, and selectRenderPipeline() then does nothing until another model is
// set.
void OSGRenderView::setModel(std::shared_ptr<IOSGModel> model)
{
    m_model = std::move(model);
    if (!m_model)
        return;
    if (m_sceneVisit)
        m_sceneVisit->setSubTreeRoot(m_model->getAppearanceNode());
    if (m_toolsVisit)
        m_toolsVisit->setSubTreeRoot(m_model->getToolsNode());
    // A pipeline is created for one model's scene node, so a new model needs a new pipeline, of
    // the mode the box shows. An empty box or the "MULTIPLE" entry falls back to "FORWARD".
    if (m_pipelinesEnabled && m_renderModeComboBox) {
        std::string mode = m_renderModeComboBox->currentText().toStdString();
        if (mode == multipleEntry || mode.empty())
            mode = "FORWARD";
        selectRenderPipeline(mode);
    }
}

// Stage, pipelines and gizmo overlay have to share one target, or parts of a frame would land
// elsewhere. renderTiles() switches to its frame-buffer object and back through this method for
// each tile.
void OSGRenderView::setRenderTarget(OSG::FrameBufferObject* target)
{
    m_renderTarget = target;
    if (m_stage)
        m_stage->setRenderTarget(target);
    if (m_renderPipelines)
        for (IRenderPipeline* pipeline : *m_renderPipelines)
            pipeline->setRenderTarget(target);
    m_coordinateSystemOverlay.setRenderTarget(target);
}
