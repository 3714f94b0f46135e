/*
 * Moves one pipeline between the command's own pointer, the view's active pipelines and the view's
 * parked ones. Whether that pointer is empty tells the phase: set until the first redo, empty
 * afterwards, when the ticket alone names the pipeline to the view.
 */
#include "RenderPipelineAdd.h"

#include "IRenderPipeline.h"
#include "Logger.h"

namespace MODCMD {

RenderPipelineAdd::RenderPipelineAdd(OSGRenderView* view, IRenderPipeline* pipeline)
    : m_view(view)
    , m_pipeline(pipeline)
{
    setText(QObject::tr("Create new Pipeline"));
}

RenderPipelineAdd::~RenderPipelineAdd()
{
    // A view that is gone destroyed what it kept.
    if (m_view && !m_pipeline)
        m_view->dropParkedRenderPipeline(m_ticket);
}

bool RenderPipelineAdd::isUndoable()
{
    return true;
}

bool RenderPipelineAdd::prepare()
{
    if (!m_view || !m_view->getRenderPipelines() || !m_pipeline) {
        VLOG_WARN << "RenderPipelineAdd::prepare: No " << (m_pipeline ? "render view" : "pipeline") << " to add.";
        return false;
    }
    return true;
}

void RenderPipelineAdd::applyRedoChanges()
{
    if (!m_view)
        return;
    // Taken on the first redo only. release() empties the pointer as the view takes over, so the
    // command cannot delete the pipeline too, and a later redo goes to the ticket branch.
    if (m_pipeline) {
        IRenderPipeline* pipeline = m_pipeline.release();
        m_view->addRenderPipeline(pipeline);
        m_ticket = m_view->ticketOf(pipeline);
    } else if (!m_view->restoreRenderPipeline(m_ticket)) {
        VLOG_WARN << "RenderPipelineAdd::applyRedoChanges: The pipeline is no longer the view's; nothing added.";
    }
}

void RenderPipelineAdd::applyUndoChanges()
{
    // A pipeline that a change of render mode removed since is gone already.
    if (m_view)
        m_view->parkRenderPipeline(m_ticket);
}

} // namespace MODCMD
