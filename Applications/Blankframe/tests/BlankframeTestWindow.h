#pragma once
// The minimal viewer program's window built in process, with the test plug-ins of the plug-in folder
// beside the test program (see Core/ApplicationBase/tests/plugins) and user dialogs answered by the
// test.

// The scene graph's headers declare members named like Qt's "emit" macro: they come first.
#include "OSGName.h"
#include "OSGNode.h"

#include "Blankframe.h"
#include "IOSGModel.h"
#include "IOSGViewer.h"
#include "LogCapture.h"
#include "MainWindowTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class BlankframeTest : public ::testing::Test
{
protected:
    std::unique_ptr<Blankframe> makeWindow(std::vector<std::string> words = {})
    {
        arguments = std::make_unique<VyrTest::Arguments>(std::move(words));
        auto window = std::make_unique<Blankframe>(arguments->argc(), arguments->argv());
        window->setUserDialogs(dialogs);
        return window;
    }

    static IPlugin* instance(Blankframe& window, const std::string& name)
    {
        return VyrTest::instanceNamed(window.getKernel(), name);
    }

    // An existing test scene file; the test reader names its node after the file.
    std::string sceneFile(const std::string& name) const { return dir.write(name + ".tscn", "test scene"); }

    // The names of the nodes a load placed under the model's SCENE node (its beacons and cameras aside).
    static std::vector<std::string> loaded(IOSGModel* model)
    {
        std::vector<std::string> names;
        OSG::NodeRecPtr scene = model ? model->getSceneNode() : OSG::NodeRecPtr();
        for (OSG::UInt32 i = 0; scene && i < scene->getNChildren(); ++i) {
            const char* name = OSG::getName(scene->getChild(i));
            const std::string text = name ? name : "";
            if (text != "BEACONS" && text != "CAMERAS")
                names.push_back(text);
        }
        return names;
    }

    std::unique_ptr<VyrTest::Arguments> arguments;
    std::shared_ptr<VyrTest::ScriptedDialogs> dialogs = std::make_shared<VyrTest::ScriptedDialogs>();
    VyrTest::LogCapture log;
    VyrTest::TempDir dir;
};
