// A large screenshot of the render view against plain frames, in the same run: N geometry nodes (each
// its own Transform and 100 lit triangles) in the default model's scene; the view captures W x H
// pixels in tiles of 1024 x 1024, and beside it paints the same number of frames at 1024 x 1024.
// Prints both times and the capture's peak memory above what the process held before it, against the
// goal: at most 1.5 x (the final image's bytes plus one tile's).
//   ScreenshotBenchmark [nodes] [width] [height]      (default 10000, 8000 and 6000)
// Run it under an X server: xvfb-run -a -s "-screen 0 1920x1080x24" bench/ScreenshotBenchmark

#include "../support/ProcessMemory.h"
#include "../support/Timing.h"
#include "../support/ViewerBench.h"

#include "OSGInit.h"
#include "OSGThread.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

const int TileSide = 1024;

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "No X display: run under xvfb-run.\n");
        return 1;
    }
    const int nodes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const OSG::UInt32 width = argc > 2 ? static_cast<OSG::UInt32>(std::max(1, std::atoi(argv[2]))) : 8000;
    const OSG::UInt32 height = argc > 3 ? static_cast<OSG::UInt32>(std::max(1, std::atoi(argv[3]))) : 6000;
    QApplication app(argc, argv);
    OSG::osgInit(0, nullptr);
    {
        Bench::ViewerBench bench("vyr_screenshot_bench", nodes, TileSide, TileSide);
        OSGRenderView* view = bench.view;
        OSG::commitChanges();

        const OSG::UInt32 tiles = ((width + TileSide - 1) / TileSide) * ((height + TileSide - 1) / TileSide);
        std::printf("scene: %d geometry nodes, %d triangles each, %ld triangles in all; screenshot %u x %u in %u "
                    "tiles\n",
                    nodes, Bench::CellTriangles, long(nodes) * Bench::CellTriangles, width, height, tiles);
        for (int i = 0; i < 3; ++i)
            view->updateGL();

        auto start = std::chrono::steady_clock::now();
        for (OSG::UInt32 i = 0; i < tiles; ++i)
            view->updateGL();
        const double framesMs = Bench::msSince(start);

        const bool peakReset = Bench::resetPeak();
        const long before = Bench::statusKb("VmRSS:");
        OSG::ImageRecPtr image;
        start = std::chrono::steady_clock::now();
        const bool taken = view->takeScreenshot(view->getWindow(), view->getRenderAction(), width, height, image);
        const double shotMs = Bench::msSince(start);
        const long peak = Bench::statusKb("VmHWM:");

        const double imageMiB = double(width) * height * 3 / (1024.0 * 1024.0);
        const double tileMiB = double(TileSide) * TileSide * 3 / (1024.0 * 1024.0);
        const double peakMiB = (peak - before) / 1024.0;
        std::printf("screenshot %s: %10.1f ms   %u frames at %d x %d: %10.1f ms   ratio %.3f\n",
                    taken ? "taken" : "FAILED", shotMs, tiles, TileSide, TileSide, framesMs, shotMs / framesMs);
        std::printf("peak memory above the start of the capture %8.1f MiB%s   image %8.1f MiB + tile %5.1f MiB   "
                    "ratio %.3f (goal: at most 1.5)\n",
                    peakMiB, peakReset ? "" : " (peak not reset: whole-process peak)", imageMiB, tileMiB,
                    peakMiB / (imageMiB + tileMiB));
        image = nullptr;
    }
    OSG::osgExit();
    return 0;
}
