/*
 * Answers the command factory's questions at once, without opening a window. A test fills the
 * member for a question and then triggers the request; the matching override hands that member and
 * a short label to note(), which records the label and returns a copy of the answer. Answers are
 * not used up: one stays in force for later requests until the test changes or resets it.
 */
#pragma once
// Command-factory dialogs for tests: every question is answered with what the test put in (nothing:
// cancelled), and the questions are recorded.

#include "ICommandFactoryDialogs.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class FakeDialogs : public ICommandFactoryDialogs
{
public:
    std::optional<NewNodeValues> newNode;
    std::optional<LightValues> light;
    std::optional<CameraValues> camera;
    std::optional<PlaneValues> plane;
    std::optional<BoxValues> box;
    std::optional<ConeValues> cone;
    std::optional<CylinderValues> cylinder;
    std::optional<TorusValues> torus;
    std::optional<SphereValues> sphere;
    std::optional<OptimizeValues> optimize;
    // Shared by the open and the save question; the labels "open" and "save" in asked tell which
    // one was put.
    std::optional<std::string> fileName;
    std::vector<std::string> asked;
    std::string editedName;
    QString saveFilter, selectedFilter;

    std::optional<NewNodeValues> askNewNode() override { return note("newNode", newNode); }
    std::optional<LightValues> askNewLight() override { return note("newLight", light); }
    // The light itself is ignored; the name is kept so that a test can check what the dialog would
    // have shown.
    std::optional<LightValues> askEditLight(OSG::Light*, const std::string& name) override
    {
        editedName = name;
        return note("editLight", light);
    }
    std::optional<CameraValues> askCamera() override { return note("camera", camera); }
    std::optional<PlaneValues> askPlane() override { return note("plane", plane); }
    std::optional<BoxValues> askBox() override { return note("box", box); }
    std::optional<ConeValues> askCone() override { return note("cone", cone); }
    std::optional<CylinderValues> askCylinder() override { return note("cylinder", cylinder); }
    std::optional<TorusValues> askTorus() override { return note("torus", torus); }
    std::optional<SphereValues> askSphere() override { return note("sphere", sphere); }
    std::optional<OptimizeValues> askOptimize() override { return note("optimize", optimize); }
    std::optional<std::string> askOpenFileName(QObject*, const QString&, const QString&) override
    {
        return note("open", fileName);
    }
    std::optional<std::string> askSaveFileName(QObject*, const QString&, const QString& filter,
                                               const QString& selected) override
    {
        saveFilter = filter;
        selectedFilter = selected;
        return note("save", fileName);
    }

private:
    template <class T>
    std::optional<T> note(const char* what, const std::optional<T>& answer)
    {
        // Recorded before the answer is looked at, so a cancelled question appears in asked as
        // well.
        asked.push_back(what);
        return answer;
    }
};
