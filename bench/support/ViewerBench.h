#pragma once
// The viewer benchmarks' set-up: a kernel with the viewer's default options and its default model,
// a grid of cells (see TriangleScenes.h) placed in front of the viewer's start pose, and the viewer
// window's render view shown on its own at a given size, with no redraw timer and a glFinish after
// each frame, so a frame's time includes its drawing. Call OSG::commitChanges() before drawing.

#include "TriangleScenes.h"

#include "KernelAPI.h"
#include "ModelRegistry.h"
#include "OSGModel.h"
#include "OSGRenderView.h"
#include "OSGViewerWindow.h"
#include "ViewerOptions.h"

#include <QCoreApplication>
#include <QDir>

#include <boost/program_options/parsers.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Bench {

class ViewerBench
{
public:
    // The kernel's folders are below the temporary folder's `homeName`.
    ViewerBench(const std::string& homeName, int nodes, int width, int height)
        : kernel(home(homeName) + "/bin", home(homeName) + "/data", home(homeName) + "/Plugins", false, {}, {})
        , model(createModel(kernel))
        , placed(placeGrid(model, nodes))
        , window(&kernel, nullptr, "Viewer_Bench", false, 0, ClusterSettings())
        , view(window.getOSGRenderView())
    {
        view->setRedrawTimerActive(false);
        view->setParent(nullptr);
        view->resize(width, height);
        view->QWidget::show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        view->setPostRenderCallback([] { glFinish(); });
    }

    ~ViewerBench()
    {
        view->setPostRenderCallback(nullptr);
        model->getSceneNode()->subChild(placed);
    }

    ViewerBench(const ViewerBench&) = delete;
    ViewerBench& operator=(const ViewerBench&) = delete;

    KernelAPI kernel;
    std::shared_ptr<IOSGModel> model;
    OSG::NodeRecPtr placed; // the grid under its placing Transform, a child of the model's scene node
    OSGViewerWindow window;
    OSGRenderView* view;

private:
    static std::string home(const std::string& name) { return QDir::tempPath().toStdString() + "/" + name; }

    static std::shared_ptr<IOSGModel> createModel(KernelAPI& kernel)
    {
        namespace po = boost::program_options;
        po::options_description options(viewerOptionsCaption);
        createViewerOptions(options);
        po::store(po::command_line_parser(std::vector<std::string>{}).options(options).run(), kernel.getVariablesMap());
        std::shared_ptr<IOSGModel> model = OSGModel::create(kernel.getPluginFactory(), kernel.getEventSystem(),
                                                            "default", ModelRegistry::defaultModelId());
        kernel.getModelRegistry()->addModel(model);
        return model;
    }

    static OSG::NodeRecPtr placeGrid(const std::shared_ptr<IOSGModel>& model, int nodes)
    {
        float distance = 0.f;
        OSG::NodeRecPtr scene = makeCellGrid(nodes, distance);
        OSG::TransformRecPtr place = OSG::Transform::create();
        OSG::Matrix m;
        m.setTranslate(0.f, 0.f, -distance);
        place->setMatrix(m);
        OSG::NodeRecPtr placed = OSG::Node::create();
        placed->setCore(place);
        placed->addChild(scene);
        model->getSceneNode()->addChild(placed);
        return placed;
    }
};

} // namespace Bench
