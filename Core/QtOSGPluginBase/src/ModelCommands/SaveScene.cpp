#include "SaveScene.h"

#include "IOSGModel.h"
#include "Logger.h"

#include <exception>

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
    m_saved = false;
    std::shared_ptr<IOSGModel> model = getModel();
    if (!model)
        return;
    const std::string suffix = IFileIO::fileSuffix(m_path);
    INodeWriter* writer = IFileIO::findForSuffix(model->getWriters(), suffix);
    if (!writer) {
        VLOG_ERROR << "SaveScene::applyRedoChanges: No writer plug-in for the suffix \"" << suffix << "\" of " << m_path
                   << "; nothing saved.";
        return;
    }
    VLOG_INFO << "Found writer plugIn for extension(s) " << writer->getFilter();
    OSG::NodeRecPtr fileRoot = model->getFileRootNode();
    try {
        m_saved = fileRoot && writer->write(fileRoot, m_path);
    } catch (const std::exception& e) {
        VLOG_ERROR << "SaveScene::applyRedoChanges: The writer failed on " << m_path << ": " << e.what();
    } catch (...) {
        VLOG_ERROR << "SaveScene::applyRedoChanges: The writer failed on " << m_path << ".";
    }
    if (!m_saved)
        VLOG_ERROR << "SaveScene::applyRedoChanges: Saving " << m_path << " failed.";
}

void SaveScene::applyUndoChanges() {}

} // namespace MODCMD
