// The navigation plug-in's cost in the viewer: N geometry nodes (each its own Transform and 100 lit
// triangles) framed by the plug-in in the render view at 1280 x 800, drawn in blocks of frames with
// the navigation attached and detached in turn (the camera stays where the reset put it, so both
// draw the same picture). Prints the median ms per frame of both and their ratio (goal: within
// 1.05x), and the median time from a drag's mouse move to the end of the next frame beside a frame
// alone. Run it under an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench/NavigationFrameBenchmark [nodes] [frames]
//   (default 10000 and 30)

#include "../support/Timing.h"
#include "../support/ViewerBench.h"

#include "HIInputMapper.h"
#include "PluginInstanceInfo.h"
#include "TrackballNavigation.h"
#include "ViewerNavigation.h"

#include "OSGInit.h"
#include "OSGNavigator.h"
#include "OSGThread.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int Width = 1280, Height = 800;

void sendMouse(QWidget* view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

double timedFrame(OSGRenderView* view)
{
    const auto start = std::chrono::steady_clock::now();
    view->updateGL();
    return Bench::msSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "No X display: run under xvfb-run.\n");
        return 1;
    }
    const int nodes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int frames = argc > 2 ? std::max(3, std::atoi(argv[2])) : 30;
    QApplication app(argc, argv);
    OSG::osgInit(0, nullptr);
    bool turned = false;
    {
        Bench::ViewerBench bench("vyr_navigation_bench", nodes, Width, Height);
        OSGRenderView* view = bench.view;
        PluginInstanceInfo info("Navigation_Bench");
        TrackballNavigation navigation(nullptr, &bench.kernel, &info);
        navigation.attachNavigator("Viewer_Bench", view, &bench.window);
        navigation.resetView(&bench.window, OSG::Vec3f(0.f, 0.f, -1.f), OSG::Vec3f(0.f, 1.f, 0.f));
        OSG::commitChanges();
        std::printf("scene: %d geometry nodes, %d triangles each, %ld triangles in all, %d x %d\n", nodes,
                    Bench::CellTriangles, long(nodes) * Bench::CellTriangles, Width, Height);
        for (int i = 0; i < 3; ++i)
            view->updateGL();

        // Blocks of five frames, attached and detached in turn.
        std::vector<double> attached, detached;
        while (static_cast<int>(attached.size()) < frames) {
            for (int i = 0; i < 5; ++i)
                attached.push_back(timedFrame(view));
            navigation.detachNavigator(view);
            for (int i = 0; i < 5; ++i)
                detached.push_back(timedFrame(view));
            navigation.attachNavigator("Viewer_Bench", view, &bench.window);
        }
        const double withMs = Bench::median(attached), withoutMs = Bench::median(detached);
        std::printf("frame with navigation %8.2f ms   without %8.2f ms   ratio %.3f (goal: at most 1.05)\n", withMs,
                    withoutMs, withMs / withoutMs);

        // The kernel's folders hold no shipped bindings: the rotation gets the left drag here.
        for (HI::InputMapper::ActionEntry& action :
             navigation.findNavigation(view)->getInputMapper()->getMapping().actions)
            if (action.id == ViewerNavigation::Rotate) {
                action.primary.m_type = HI::MouseDrag;
                action.primary.m_mouseButtons = Qt::LeftButton;
            }
        const OSG::Pnt3f framedFrom = bench.window.getNavigator()->getFrom();

        // A left drag across the view: each move, then the frame that shows it.
        const QPoint centre(view->width() / 2, view->height() / 2);
        sendMouse(view, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        std::vector<double> dragToFrame, eventAlone, frameAlone;
        for (int i = 1; i <= frames; ++i) {
            const QPoint at = centre + QPoint(3 * i, i);
            const auto start = std::chrono::steady_clock::now();
            sendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            eventAlone.push_back(Bench::msSince(start));
            view->updateGL();
            dragToFrame.push_back(Bench::msSince(start));
            frameAlone.push_back(timedFrame(view));
        }
        sendMouse(view, QEvent::MouseButtonRelease, centre + QPoint(3 * frames, frames), Qt::LeftButton, Qt::NoButton);
        turned = (bench.window.getNavigator()->getFrom() - framedFrom).length() > 0.f;
        if (turned)
            std::printf("drag move to end of next frame %8.2f ms   (the move alone %.3f ms, a frame alone %.2f ms)\n",
                        Bench::median(dragToFrame), Bench::median(eventAlone), Bench::median(frameAlone));
        else
            std::fprintf(stderr, "The drag did not turn the view.\n");
        navigation.detachNavigator(view);
    }
    OSG::osgExit();
    return turned ? 0 : 1;
}
