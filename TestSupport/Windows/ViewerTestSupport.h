#pragma once
// Shared by the viewer tests: a real kernel with the build tree's program folder and a data folder of
// its own (no plug-ins), the viewer's options
// parsed from a command line, the default scene model, and a picture of the render view read back
// at the end of a frame.

#include "EventSystem.h"
#include "IOSGModel.h"
#include "KernelAPI.h"
#include "ModelRegistry.h"
#include "OSGModel.h"
#include "OSGRenderView.h"
#include "OSGViewerWindow.h"
#include "SlowMachine.h"
#include "TempDir.h"
#include "ViewerOptions.h"

#include "OSGGeometry.h"
#include "OSGMaterialChunk.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGTransform.h"

#include <QApplication>
#include <QImage>
#include <QtTest/QtTest>

#include <boost/program_options/parsers.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ViewerTest {

class Environment
{
public:
    // `arguments` are command-line options ("--osg_viewer.far=50"); `withModel` false leaves the
    // registry without the default model.
    explicit Environment(std::vector<std::string> arguments = {}, bool withModel = true)
        // The build tree's program folder: the pipelines read their shaders from its "../Media/shader".
        : kernel(VYR_BUILD_BIN_DIR, (dir.path() / "data").string(), (dir.path() / "Plugins").string(), false, {}, {})
    {
        namespace po = boost::program_options;
        po::options_description options(viewerOptionsCaption);
        createViewerOptions(options);
        po::store(po::command_line_parser(arguments).options(options).run(), kernel.getVariablesMap());
        po::notify(kernel.getVariablesMap());
        if (withModel) {
            model = OSGModel::create(kernel.getPluginFactory(), kernel.getEventSystem(), "default",
                                     ModelRegistry::defaultModelId());
            kernel.getModelRegistry()->addModel(model);
        }
    }
    ~Environment() { model.reset(); }

    // The option's entry: its value as T and whether it is marked as defaulted.
    template <class T>
    std::pair<T, bool> option(const char* key)
    {
        const auto& entry = kernel.getVariablesMap()[key];
        return {boost::any_cast<T>(entry.value()), entry.defaulted()};
    }

    VyrTest::TempDir dir;
    KernelAPI kernel;
    std::shared_ptr<IOSGModel> model;
};

// A viewer window (the default viewer's unless named) shown at the given size and exposed, ready to draw.
inline std::unique_ptr<OSGViewerWindow> showViewerWindow(Environment& env, int width = 200, int height = 160,
                                                         const std::string& name = "Viewer_Default", int stereoMode = 0,
                                                         const ClusterSettings& cluster = ClusterSettings())
{
    auto window = std::make_unique<OSGViewerWindow>(&env.kernel, nullptr, name, false, stereoMode, cluster);
    window->resize(width, height);
    window->QWidget::show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), VyrTest::WindowWaitMilliseconds));
    return window;
}

// An unlit box of the colour at (x, 0, z), by default at z = -5 before the start pose (the camera at
// the origin looking down -z), added to the model's scene; returns the box's own node.
inline OSG::NodeRecPtr addBox(IOSGModel& model, const OSG::Color3f& colour, float size = 2.f, float z = -5.f,
                              float x = 0.f)
{
    OSG::GeometryRecPtr box = OSG::makeBoxGeo(size, size, size, 1, 1, 1);
    OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
    material->setLit(false);
    material->setDiffuse(colour);
    box->setMaterial(material);
    OSG::NodeRecPtr boxNode = OSG::Node::create();
    boxNode->setCore(box);
    OSG::TransformRecPtr place = OSG::Transform::create();
    OSG::Matrix matrix;
    matrix.setTranslate(x, 0.f, z);
    place->setMatrix(matrix);
    OSG::NodeRecPtr placed = OSG::Node::create();
    placed->setCore(place);
    placed->addChild(boxNode);
    model.getSceneNode()->addChild(placed);
    return boxNode;
}

// Reads the frame the view has drawn, before Qt swaps it.
class FrameGrabber
{
public:
    explicit FrameGrabber(OSGRenderView& view)
        : m_view(view)
    {
        view.setPostRenderCallback([this] {
            const int w = m_view.width(), h = m_view.height();
            QImage image(w, h, QImage::Format_RGBA8888);
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
            m_image = image.mirrored();
        });
    }
    ~FrameGrabber() { m_view.setPostRenderCallback(nullptr); }

    // Paints one frame at once and returns it (top row first).
    QImage frame()
    {
        m_image = QImage();
        m_view.updateGL();
        return m_image;
    }

private:
    OSGRenderView& m_view;
    QImage m_image;
};

inline bool isReddish(const QColor& c)
{
    return c.red() > 150 && c.green() < 80 && c.blue() < 80;
}

} // namespace ViewerTest
