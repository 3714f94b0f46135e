#pragma once
// Adds a render pipeline to a render view as an undoable step of the view's model: undo takes the
// pipeline out of the view, which keeps it with its traversal mask, and redo puts it back, so the
// view draws exactly what it drew before the addition.

#include "ContentChangeCommand.h"
#include "OSGRenderView.h"

#include <QPointer>

#include <memory>

class IRenderPipeline;

namespace MODCMD {

class RenderPipelineAdd : public ContentChangeCommand
{
public:
    // Takes `pipeline`, which the view owns from the first redo on.
    RenderPipelineAdd(OSGRenderView* view, IRenderPipeline* pipeline);
    // A pipeline that never reached the view goes with the command, one the view keeps parked
    // is dropped there.
    ~RenderPipelineAdd() override;

    bool isUndoable() override;
    // False (logged) without view or pipeline.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;

private:
    QPointer<OSGRenderView> m_view;
    std::unique_ptr<IRenderPipeline> m_pipeline;
    OSGRenderView::PipelineTicket m_ticket = 0;
};

} // namespace MODCMD
