// Peak memory of loading a model with one large texture against the texture's decoded size (the
// goal: at most 2x): a square OBJ whose material names a side x side RGBA image, stored as PNG, JPEG
// and TIFF. Each load runs in a process of its own (this program started again), which has read a
// model with a one-pixel texture first, so it finds memory as a viewer that has just opened a model
// does; its figure is the peak resident size during the load above the resident size before it.
// A second figure adds the first frame drawn on a headless window: the software renderer keeps
// its own copy of the texture and its mipmaps inside the process. Figures are medians over the
// repeats, with the load's wall time.
//   TextureLoadBenchmark [side] [repeats]      (default 8192 and 3)
#include "../support/Placement.h"
#include "../support/ProcessMemory.h"
#include "../support/Timing.h"
#include "TempDir.h"

#include "OSGHeadlessWindow.h"
#include "OSGImage.h"
#include "OSGInit.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSceneFileHandler.h"
#include "OSGSolidBackground.h"
#include "OSGThread.h"
#include "OSGViewport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace OSG;

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// A square from -1 to 1 whose material shows `image`.
std::string writeModel(const std::string& folder, const std::string& name, const std::string& image)
{
    writeText(folder + "/" + name + ".mtl", "newmtl painted\nKd 1 1 1\nmap_Kd " + image + "\n");
    writeText(folder + "/" + name + ".obj",
              "mtllib " + name
                  + ".mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\n"
                    "vt 1 1\nvt 0 1\nvn 0 0 1\nusemtl painted\nf 1/1/1 2/2/1 3/3/1 4/4/1\n");
    return folder + "/" + name + ".obj";
}

// Smooth colours with some noise, as photographs and painted textures have: neither trivial nor
// impossible to compress.
ImageTransitPtr makeTexture(Int32 side)
{
    ImageTransitPtr image = Image::create();
    image->set(Image::OSG_RGBA_PF, side, side);
    UInt8* p = image->editData();
    UInt32 noise = 12345;
    for (Int32 y = 0; y < side; ++y)
        for (Int32 x = 0; x < side; ++x, p += 4) {
            noise = noise * 1664525u + 1013904223u;
            p[0] = UInt8(x * 255 / side + (noise >> 29));
            p[1] = UInt8(y * 255 / side + (noise >> 28 & 7));
            p[2] = UInt8((x ^ y) & 0xFF);
            p[3] = 255;
        }
    return image;
}

// A small headless window showing the square; the window is made once, before the measured
// load, so its own memory is not counted.
struct Viewer
{
    HeadlessWindowRecPtr window = HeadlessWindow::create();
    ViewportRecPtr viewport = Viewport::create();
    RenderActionRefPtr action = RenderAction::create();
    NodeRecPtr beacon = Bench::placedAt(0.f, 0.f, 3.f); // the camera holds it weakly

    bool init()
    {
        window->resize(256, 256);
        window->init();
        if (!window->isValid())
            return false;
        PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
        camera->setBeacon(beacon);
        camera->setFov(0.8f);
        camera->setNear(0.1f);
        camera->setFar(10.f);
        viewport->setCamera(camera);
        viewport->setBackground(SolidBackgroundRecPtr(SolidBackground::create()));
        window->addPort(viewport);
        return true;
    }

    void draw(Node* root)
    {
        viewport->setRoot(root);
        commitChanges();
        window->render(action);
    }
};

// The child: loads `model` (and draws it with `draw`) after a warm-up model; prints the peak and
// the load time.
int measure(const std::string& warmUp, const std::string& model, bool draw)
{
    osgInit(0, nullptr);
    Viewer viewer;
    if (draw && !viewer.init())
        return 2;
    {
        NodeRecPtr first = SceneFileHandler::the()->read(warmUp.c_str());
        if (draw)
            viewer.draw(first);
    }
    const long before = Bench::statusKb("VmRSS:");
    if (!Bench::resetPeak())
        return 3;
    const auto start = std::chrono::steady_clock::now();
    NodeRecPtr root = SceneFileHandler::the()->read(model.c_str());
    const double ms = Bench::msSince(start);
    if (!root)
        return 4;
    if (draw)
        viewer.draw(root);
    std::printf("%ld %.1f\n", Bench::statusKb("VmHWM:") - before, ms);
    return 0;
}

struct Figures
{
    double peakMiB = 0;
    double ms = 0;
};

Figures runChild(const std::string& self, const std::string& warmUp, const std::string& model, bool draw, int repeats)
{
    std::vector<double> peaks, times;
    for (int i = 0; i < repeats; ++i) {
        const std::string command =
            "'" + self + "' --measure '" + warmUp + "' '" + model + "'" + (draw ? " --draw" : "");
        FILE* out = popen(command.c_str(), "r");
        long kb = 0;
        double ms = 0;
        const bool read = out != nullptr && std::fscanf(out, "%ld %lf", &kb, &ms) == 2;
        if (out != nullptr)
            pclose(out);
        if (!read) {
            std::fprintf(stderr, "measuring %s failed\n", model.c_str());
            std::exit(1);
        }
        peaks.push_back(kb / 1024.0);
        times.push_back(ms);
    }
    return Figures{Bench::median(peaks), Bench::median(times)};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--measure") == 0)
        return measure(argv[2], argv[3], argc > 4 && std::strcmp(argv[4], "--draw") == 0);
    const Int32 side = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8192;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    const VyrTest::TempDir temp;
    const std::string folder = temp.str();
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    osgInit(0, nullptr);
    const char* const formats[] = {"png", "jpg", "tif"};
    std::string warmUp;
    {
        ImageRecPtr pixel = Image::create();
        pixel->set(Image::OSG_RGBA_PF, 1, 1);
        pixel->write((folder + "/pixel.png").c_str());
        warmUp = writeModel(folder, "pixel", "pixel.png");
        ImageRecPtr texture = makeTexture(side);
        for (const char* format : formats) {
            const std::string name = std::string("texture.") + format;
            if (!texture->write((folder + "/" + name).c_str()))
                return 1;
            writeModel(folder, format, name);
        }
    }
    commitChangesAndClear();

    const double textureMiB = double(side) * side * 4 / (1 << 20);
    std::printf("A %d x %d RGBA texture: %.0f MiB decoded; peaks above the resident size before the load, "
                "medians of %d runs\n\n",
                side, side, textureMiB, repeats);
    std::printf("%-6s %10s %14s %8s %10s %22s %8s\n", "format", "file MiB", "load peak MiB", "x size", "load ms",
                "load+frame peak MiB", "x size");
    for (const char* format : formats) {
        const std::string model = folder + "/" + format + ".obj";
        const double fileMiB = double(std::filesystem::file_size(folder + "/texture." + format)) / (1 << 20);
        const Figures load = runChild(self, warmUp, model, false, repeats);
        const Figures frame = runChild(self, warmUp, model, true, repeats);
        std::printf("%-6s %10.1f %14.1f %8.2f %10.0f %22.1f %8.2f\n", format, fileMiB, load.peakMiB,
                    load.peakMiB / textureMiB, load.ms, frame.peakMiB, frame.peakMiB / textureMiB);
    }
    std::printf("\ngoal: the load's peak at most 2.00 x the texture's size\n");
    osgExit();
    return 0;
}
