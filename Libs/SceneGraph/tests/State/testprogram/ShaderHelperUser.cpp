// A program that uses the shader trial helper and ends, started by tests that look for the
// helpers it leaves behind:
//   ShaderHelperUser draw <scene> <report> [<helper command>...]
//     reads the scene file, draws it once on a headless window of 64 x 64 pixels seen from
//     (0, 0, 5) down -z, writes a line "<r> <g> <b> <pixels>" to <report> for each colour of
//     the picture and ends (exit code 0); the helper is started by the command when one is given;
//   ShaderHelperUser read-then-draw <scene> <report>
//     as draw, but reads the scene before it makes its window, and writes to <report>.helper the
//     helpers it had running at each step: "read <n>" (after the read, before any window),
//     "made <process id> <arguments>" (once the window is made, before its context) and
//     "drawn <process id>" (after the draw);
//   ShaderHelperUser read-own-then-draw <scene> <report>
//     as read-then-draw, for a scene of the project's own programs only: it waits a second, not
//     the clock's last resort, for a helper once the window is made;
//   ShaderHelperUser crash-while-trying <report>
//     has the helper try a program the driver works on for minutes, writes "helper <process id>" to
//     <report> once the helper has worked on it for a while, and is killed by SIGKILL;
//   ShaderHelperUser exit-while-trying <starts> <helper command>...
//     has the helper started by the command try a program on a thread of its own and, once the
//     helper noted its start on a line of <starts>, ends (exit code 0) while that thread still
//     waits for the answer.
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGNode.h"
#include "OSGSceneFileHandler.h"
#include "OSGShaderTrialContext.h"
#include "OSGShaderTrialProcess.h"
#include "OSGThread.h"

#include "../ShaderHelperTests.h"
#include "RenderScene.h"
#include "SlowMachine.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace OSG;

namespace
{

// The arguments process `pid` was started with, each followed by a space.
std::string argumentsOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string   words;
    for(std::string word; std::getline(in, word, '\0');)
        words += word + ' ';
    return words;
}

// Whether process `pid` runs a program other than this one's: a child seen between its spawn and
// its exec still runs this program, and tells this program's arguments.
bool runsAnotherProgram(pid_t pid)
{
    char          ours[4096], its[4096];
    const ssize_t own = ::readlink("/proc/self/exe", ours, sizeof(ours));
    const ssize_t got = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), its, sizeof(its));
    return own > 0 && got > 0 && std::string(ours, std::size_t(own)) != std::string(its, std::size_t(got));
}

// The helper running once it has run for `seconds` on the clock; 0 when none did then. With
// `started`, only once it runs the helper's program (its arguments are its own).
pid_t helperWithin(double seconds, bool started = false)
{
    const auto start = std::chrono::steady_clock::now();
    pid_t      child = 0;
    while(((child = OSGTest::runningChildOf(::getpid())) == 0 || (started && !runsAnotherProgram(child))) &&
          std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return child;
}

int draw(const std::string& scene, const std::string& report, bool sceneFirst, double helperSeconds)
{
    if(!osgInit(0, nullptr))
        return 2;
    NodeRecPtr    read;
    std::ofstream helpers;
    if(sceneFirst)
    {
        helpers.open(report + ".helper");
        read = SceneFileHandler::the()->read(scene.c_str());
        if(read == nullptr)
            return 4;
        commitChanges();
        helpers << "read " << (helperWithin(0.5) != 0 ? 1 : 0) << '\n';
    }
    HeadlessWindowRecPtr window = HeadlessWindow::create();
    if(sceneFirst)
    {
        const pid_t helper = helperWithin(helperSeconds, true);
        helpers << "made " << helper << ' ' << argumentsOf(helper) << '\n';
    }
    window->resize(64, 64);
    window->init();
    if(!window->isValid())
        return 3;
    OSGTest::RenderScene view = OSGTest::makeRenderScene(window, Color3f(0.f, 0.f, 0.f));
    if(!sceneFirst)
        read = SceneFileHandler::the()->read(scene.c_str());
    if(read == nullptr)
        return 4;
    view.root->addChild(read);
    commitChanges();
    window->render(view.action);
    std::vector<std::array<UInt8, 4>> pixels(64 * 64);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::map<std::array<UInt8, 3>, int> colours;
    for(const std::array<UInt8, 4>& pixel : pixels)
        ++colours[{pixel[0], pixel[1], pixel[2]}];
    std::ofstream out(report);
    for(const auto& colour : colours)
        out << int(colour.first[0]) << ' ' << int(colour.first[1]) << ' ' << int(colour.first[2]) << ' '
            << colour.second << '\n';
    if(sceneFirst)
        helpers << "drawn " << OSGTest::runningChildOf(::getpid()) << '\n';
    return out.good() && (!sceneFirst || helpers.good()) ? 0 : 5;
}

// Waits until a child runs that has used `seconds` of processor time; 0 when none did before the
// clock's last resort.
pid_t waitForAChild(double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    while(std::chrono::steady_clock::now() - start < std::chrono::seconds(VyrTest::ClockLastResortSeconds))
    {
        const pid_t child = OSGTest::runningChildOf(::getpid());
        if(child > 0 && VyrTest::processorSeconds(child) >= seconds)
            return child;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// Tries `text` as a fragment program on a thread of its own, on a context `context` describes, with
// bounds no trial here reaches.
void tryOnAThread(const ShaderTrialContext::Description& context, const std::string& text)
{
    std::thread([context, text] { OSGTest::tryFragment(context, text, 3600); }).detach();
}

int crashWhileTrying(const std::string& report)
{
    if(!osgInit(0, nullptr))
        return 2;
    HeadlessWindowRecPtr window = HeadlessWindow::create();
    window->resize(16, 16);
    window->init();
    ShaderTrialContext::Description context;
    std::string                     why;
    if(!window->isValid() || !ShaderTrialContext::describeCurrent(context, why))
        return 3;
    // A copy of a buffer's array of 4,096 floats: the driver works on it for minutes.
    tryOnAThread(context, "#version 430 compatibility\n"
                          "layout(std430, binding = 0) buffer B { float v[4096]; float v2[4096]; };\n"
                          "void main() { v2 = v; gl_FragColor = vec4(1.0); }\n");
    // Once the helper works on the program.
    const pid_t helper = waitForAChild(1.0);
    if(helper == 0)
        return 6;
    std::ofstream(report) << "helper " << helper << '\n';
    ::kill(::getpid(), SIGKILL);
    return 7;
}

int exitWhileTrying(const std::string& starts, const std::vector<std::string>& helper)
{
    ShaderTrialProcess::setHelperForTests(helper);
    ShaderTrialContext::Description context;
    context.kind = ShaderTrialContext::Egl;
    tryOnAThread(context, "void main() {}\n");
    const auto start = std::chrono::steady_clock::now();
    for(std::string line; !std::getline(std::ifstream(starts), line);)
    {
        if(std::chrono::steady_clock::now() - start > std::chrono::seconds(VyrTest::ClockLastResortSeconds))
            return 6;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc >= 4 && std::strcmp(argv[1], "draw") == 0)
    {
        if(argc > 4)
            ShaderTrialProcess::setHelperForTests(std::vector<std::string>(argv + 4, argv + argc));
        return draw(argv[2], argv[3], false, 0);
    }
    if(argc == 4 && std::strcmp(argv[1], "read-then-draw") == 0)
        return draw(argv[2], argv[3], true, VyrTest::ClockLastResortSeconds);
    if(argc == 4 && std::strcmp(argv[1], "read-own-then-draw") == 0)
        return draw(argv[2], argv[3], true, 1.0);
    if(argc == 3 && std::strcmp(argv[1], "crash-while-trying") == 0)
        return crashWhileTrying(argv[2]);
    if(argc >= 4 && std::strcmp(argv[1], "exit-while-trying") == 0)
        return exitWhileTrying(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    std::fprintf(stderr,
                 "usage: %s draw <scene> <report> [<helper command>...] | read-then-draw <scene> <report> | "
                 "read-own-then-draw <scene> <report> | "
                 "crash-while-trying <report> | "
                 "exit-while-trying <starts> <helper command>...\n",
                 argv[0]);
    return 2;
}
