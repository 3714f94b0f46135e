#pragma once
// Saves the model's FILE_ROOT (SCENE with its beacons and cameras, and PLUGIN_DATA) through the
// first writer plug-in whose filter names the file's suffix: the shape LoadScene merges back.
//
// Not undoable, and it leaves the model's undo history as it is, since saving changes nothing in
// the scene. A missing writer, a writer's failure or a throwing writer is logged as an error; the
// caller, who keeps the command, can ask wasSaved().

#include "ModelCommand.h"

#include <string>

namespace MODCMD {

class SaveScene : public ModelCommand
{
public:
    explicit SaveScene(std::string path);

    void applyRedoChanges() override;
    void applyUndoChanges() override;
    bool keepsUndoHistory() override;

    // Whether the last run wrote the file.
    bool wasSaved() const { return m_saved; }

private:
    std::string m_path;
    bool m_saved = false;
};

} // namespace MODCMD
