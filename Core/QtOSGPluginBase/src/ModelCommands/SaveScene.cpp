/*
 * Hands the model's file root and the stored path to writeThroughPlugin and keeps its answer for
 * wasSaved().
 */
#include "SaveScene.h"

#include "IOSGModel.h"
#include "WriteThroughPlugin.h"

namespace MODCMD {

SaveScene::SaveScene(std::string path)
    : m_path(std::move(path))
{
    setText(QObject::tr("Save Scene"));
}

bool SaveScene::keepsUndoHistory()
{
    return true;
}

void SaveScene::applyRedoChanges()
{
    // Cleared first, so that a rerun without a model does not report an earlier success.
    m_saved = false;
    if (std::shared_ptr<IOSGModel> model = getModel())
        m_saved = writeThroughPlugin(*model, model->getFileRootNode(), m_path, "SaveScene::applyRedoChanges",
                                     Logger::LevelError);
}

void SaveScene::applyUndoChanges() {}

} // namespace MODCMD
