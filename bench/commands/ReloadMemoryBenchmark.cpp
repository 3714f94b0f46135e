// Resident memory while a point cloud is reloaded again and again through the scene model's replacing
// load (what the viewer's "Open File" runs), each load an undoable step that keeps the scene it
// replaced. Writes a binary PLY file of a million points (x, y, z as floats and an RGB colour: 15 MB),
// loads it through the PLY reader plug-in in place of the scene 30 times and prints after each load
// the resident memory, what the undo history's steps hold and how many steps it keeps. A view is
// attached, as in the viewer: a headless window draws the model's scene after every load, so the
// drawing's own copies of the geometry (its buffers) are there as they are in the program. With the
// history's memory budget the figure levels off at the first load's plus the budget; the default budget
// (a quarter of the machine's memory, at most 2 GB) is larger than 30 such scenes, so give a small one
// to see the levelling. "noview" leaves the view out.
//   ReloadMemoryBenchmark [budget in MB] [points] [loads] [view|noview]
//                         (default: the model's own budget, 1000000, 30 and view)
#include "../support/Placement.h"
#include "../support/ProcessMemory.h"
#include "KernelAPI.h"
#include "LoadScene.h"
#include "OSGGL.h"
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGModel.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSolidBackground.h"
#include "OSGThread.h"
#include "OSGViewport.h"
#include "PluginFactory.h"
#include "TempDir.h"
#include "UndoHistory.h"

#include <QUndoStack>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// A binary little-endian cloud: positions within +-100 and any colour.
bool writeCloud(const std::string& path, long points)
{
    std::ofstream out(path, std::ios::binary);
    out << "ply\nformat binary_little_endian 1.0\nelement vertex " << points
        << "\nproperty float x\nproperty float y\nproperty float z\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n";
    std::uint64_t state = 1;
    for (long i = 0; i < points; ++i) {
        char record[15];
        for (int c = 0; c < 3; ++c) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const float value = static_cast<float>(state >> 40) / 83886.08f - 100.0f;
            std::memcpy(record + 4 * c, &value, 4);
        }
        for (int c = 0; c < 3; ++c)
            record[12 + c] = static_cast<char>(state >> (8 * c));
        out.write(record, sizeof record);
    }
    return static_cast<bool>(out);
}

double residentMb()
{
    return Bench::statusKb("VmRSS:") / 1024.0;
}

// A headless window whose one viewport shows a root from where the whole cloud is in sight.
struct View
{
    OSG::HeadlessWindowRecPtr window = OSG::HeadlessWindow::create();
    OSG::ViewportRecPtr viewport = OSG::Viewport::create();
    OSG::RenderActionRefPtr action = OSG::RenderAction::create();
    OSG::NodeRecPtr beacon = Bench::placedAt(0.f, 0.f, 400.f); // the camera holds it weakly

    bool init(OSG::Node* root)
    {
        window->resize(256, 256);
        window->init();
        if (!window->isValid())
            return false;
        OSG::PerspectiveCameraRecPtr camera = OSG::PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(0.8f);
        camera->setNear(1.f);
        camera->setFar(1000.f);
        viewport->setCamera(camera);
        viewport->setBackground(OSG::SolidBackgroundRecPtr(OSG::SolidBackground::create()));
        viewport->setRoot(root);
        window->addPort(viewport);
        return true;
    }

    // A finished frame, as a program's buffer swap finishes it: a software renderer keeps the work of
    // frames that were only queued, which would grow the figures with every frame.
    void draw()
    {
        OSG::commitChanges();
        window->render(action);
        glFinish();
    }
};

} // namespace

int main(int argc, char** argv)
{
    const long budgetMb = argc > 1 ? std::atol(argv[1]) : -1;
    const long points = argc > 2 ? std::atol(argv[2]) : 1000000;
    const int loads = argc > 3 ? std::atoi(argv[3]) : 30;
    const bool withView = argc <= 4 || std::string(argv[4]) != "noview";

    namespace fs = std::filesystem;
    const VyrTest::TempDir temp;
    const fs::path home = temp.path();
    const fs::path plugins = home / "Plugins";
    fs::create_directories(plugins);
    fs::create_symlink(CLOUDSIP_LIBRARY, plugins / fs::path(CLOUDSIP_LIBRARY).filename());
    const std::string cloud = (home / "cloud.ply").string();
    if (!writeCloud(cloud, points)) {
        std::fprintf(stderr, "cannot write %s\n", cloud.c_str());
        return 1;
    }

    OSG::osgInit(0, nullptr);
    {
        KernelAPI kernel((home / "bin").string(), (home / "data").string(), plugins.string(), true, {}, {});
        std::shared_ptr<IOSGModel> model =
            OSGModel::create(kernel.getPluginFactory(), kernel.getEventSystem(), "bench", boost::uuids::uuid{});
        auto& osgModel = dynamic_cast<OSGModel&>(*model);
        if (budgetMb >= 0)
            osgModel.setUndoMemoryBudget(static_cast<std::size_t>(budgetMb) << 20);
        View view;
        if (withView && !view.init(model->getRootNode())) {
            std::fprintf(stderr, "no headless window: no OpenGL context\n");
            return 1;
        }
        std::printf("%ld points (%.1f MB file), undo memory budget %.0f MB, %s; resident before loading %.1f MB\n",
                    points, static_cast<double>(fs::file_size(cloud)) / (1 << 20),
                    static_cast<double>(osgModel.getUndoMemoryBudget()) / (1 << 20),
                    withView ? "a view draws the scene after each load" : "no view", residentMb());
        std::printf("load  resident MB  held by the undo steps MB  steps\n");
        // The reader's progress lines go to std::cout; the figures go to stdout through printf.
        std::streambuf* console = std::cout.rdbuf(nullptr);
        for (int load = 1; load <= loads; ++load) {
            model->executeCommand(new MODCMD::LoadScene(cloud, true));
            if (withView)
                view.draw();
            std::printf("%4d  %11.1f  %25.1f  %5d\n", load, residentMb(),
                        static_cast<double>(osgModel.getUndoHistory().getHeldBytes()) / (1 << 20),
                        model->getUndoStack()->count());
            std::fflush(stdout);
        }
        model->getUndoStack()->clear();
        if (withView)
            view.draw();
        std::cout.rdbuf(console);
        std::cout.clear();
        // The allocator keeps freed blocks for the process; trimming hands them back, which shows that
        // the history really let its scenes go.
        malloc_trim(0);
        std::printf("after clearing the undo history and trimming the heap: resident %.1f MB\n", residentMb());
    }
    OSG::osgExit();
    return 0;
}
