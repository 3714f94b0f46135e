// Scenes whose every field lies within its bound while what they make a frame do together does
// not (SceneFileBudgetScenes.h), in full size and all at once, and scenes whose containers lead
// back to themselves: each draws one frame, or is refused, in a child process limited to 3 GB of
// address space and 30 s of CPU time. The limits are the child's (a crash, memory past the limit
// or time past it ends it); no time is asserted. The child is this program started again with
// --frame-budget-child <list> <case>.
#include "SceneFileBudgetScenes.h"

#include "GLTestScenes.h"
#include "OSGFieldBounds.h"
#include "OSGGroup.h"
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGLog.h"
#include "OSGMultiPassMaterial.h"
#include "OSGPerspectiveCamera.h"
#include "OSGRenderAction.h"
#include "OSGSimpleMaterial.h"
#include "OSGSolidBackground.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGViewport.h"
#include "TestNodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FRAME_BUDGET_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FRAME_BUDGET_SANITIZED 1
#endif
#endif

using namespace OSG;

namespace
{

constexpr rlim_t AddressSpace = rlim_t(3) << 30;
constexpr rlim_t CpuSeconds   = 30;

struct LimitCase
{
    const char*                     name;
    std::function<NodeTransitPtr()> scene;
};

const std::vector<LimitCase>& limitCases()
{
    static const std::vector<LimitCase> cases = {
        {"128 stages of 32 passes", [] { return OSGFuzz::manyStagesOfPassesScene(128, 32); }},
        {"statistics foregrounds at their maxima, 200 of them", [] { return OSGFuzz::statisticsAtMaximaScene(200); }},
        {"8 float render buffers of 8192 a side", [] { return OSGFuzz::floatTargetsScene(8192, 8); }},
        {"8 float render buffers of 65535 a side", [] { return OSGFuzz::floatTargetsScene(65535, 8); }},
        {"128 sibling HDR stages blurring 64 texels wide",
         [] { return OSGFuzz::hdrSiblingsScene(128, VYR_SHADER_DIR); }},
        {"32 sibling splatting stages of 16 iterations",
         [] { return OSGFuzz::splatSiblingsScene(32, VYR_SHADER_DIR); }},
        {"stages of 32 passes nested 17 deep, 8 times", [] { return OSGFuzz::nestedStagesScene(8, 17, 32); }},
        {"all of them at once",
         [] {
             NodeRecPtr root = OSGTest::makeNamedGroup("all at once");
             root->addChild(NodeRecPtr(OSGFuzz::manyStagesOfPassesScene(128, 32)));
             root->addChild(NodeRecPtr(OSGFuzz::statisticsAtMaximaScene(200)));
             root->addChild(NodeRecPtr(OSGFuzz::floatTargetsScene(8192, 8)));
             root->addChild(NodeRecPtr(OSGFuzz::hdrSiblingsScene(128, VYR_SHADER_DIR)));
             root->addChild(NodeRecPtr(OSGFuzz::splatSiblingsScene(32, VYR_SHADER_DIR)));
             root->addChild(NodeRecPtr(OSGFuzz::nestedStagesScene(8, 17, 32)));
             return NodeTransitPtr(root.get());
         }},
    };
    return cases;
}

// A green quad drawn with a multi-pass material whose first pass is `first`, then a plain pass.
NodeTransitPtr quadOfPasses(MultiPassMaterial* passes, Material* first)
{
    SimpleMaterialRecPtr green = SimpleMaterial::create();
    green->setLit(false);
    green->setDiffuse(Color3f(0.f, 1.f, 0.f));
    passes->addMaterial(first);
    passes->addMaterial(green);
    GeometryRecPtr quad = OSGTest::makeQuadGeo(-1.f, -1.f, 1.f, 1.f);
    quad->setMaterial(passes);
    return OSGTest::makeNodeWith(quad.get());
}

// Materials whose passes lead back to themselves, as a scene built through the interface may
// have them (a file names each container once).
const std::vector<LimitCase>& cycleCases()
{
    static const std::vector<LimitCase> cases = {
        {"a multi-pass material whose first pass is itself",
         [] {
             MultiPassMaterialRecPtr passes = MultiPassMaterial::create();
             return quadOfPasses(passes, passes);
         }},
        {"a multi-pass material whose first pass's first pass is it",
         [] {
             MultiPassMaterialRecPtr passes = MultiPassMaterial::create(), inner = MultiPassMaterial::create();
             inner->addMaterial(passes);
             return quadOfPasses(passes, inner);
         }},
    };
    return cases;
}

const std::vector<LimitCase>& casesOf(const std::string& list)
{
    return list == "cycles" ? cycleCases() : limitCases();
}

// Draws one frame of case `index` of `list` on a 64 x 64 headless window; the exit code says
// how it went.
int drawCase(const std::string& list, std::size_t index)
{
    if(index >= casesOf(list).size() || !osgInit(0, nullptr))
        return 2;
    HeadlessWindowRecPtr window = HeadlessWindow::create();
    window->resize(64, 64);
    window->init();
    if(!window->isValid())
        return 3;
    TransformRecPtr pose = Transform::create();
    Matrix          m;
    m.setTranslate(0.f, 0.f, 3.f);
    pose->setMatrix(m);
    NodeRecPtr              beacon = OSGTest::makeNode(pose);
    PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
    camera->setBeacon(beacon);
    camera->setNear(0.1f);
    camera->setFar(10.f);
    NodeRecPtr root = OSGTest::makeNamedGroup("root");
    root->addChild(beacon);
    root->addChild(NodeRecPtr(casesOf(list)[index].scene()));
    ViewportRecPtr viewport = Viewport::create();
    viewport->setRoot(root);
    viewport->setCamera(camera);
    viewport->setBackground(SolidBackgroundRecPtr(SolidBackground::create()));
    window->addPort(viewport);
    RenderActionRefPtr action = RenderAction::create();
#ifdef FRAME_BUDGET_SANITIZED
    // Without the address-space limit, the budget the limit would have given.
    action->getFrameBudget().setMinTargetBytes(AddressSpace / 2);
#endif
    commitChanges();
    window->render(action);
    glFinish();
    return 0;
}

std::string selfPath()
{
    char          buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Runs case `index` of `list` in a child under the limits: "" when it drew its frame, else what
// ended it.
std::string runLimited(const std::string& list, std::size_t index)
{
    const std::string self  = selfPath();
    const std::string which = std::to_string(index);
    const pid_t       pid   = ::fork();
    if(pid == 0)
    {
        // Only async-signal-safe calls until exec; the software renderer draws 64 x 64 pixels
        // in one thread.
        ::setenv("LP_NUM_THREADS", "0", 1);
#ifndef FRAME_BUDGET_SANITIZED
        // The sanitizers reserve terabytes of address space: under them only time is limited.
        rlimit space{AddressSpace, AddressSpace};
        ::setrlimit(RLIMIT_AS, &space);
#endif
        rlimit cpu{CpuSeconds, CpuSeconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::execl(self.c_str(), self.c_str(), "--frame-budget-child", list.c_str(), which.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::string();
    if(WIFSIGNALED(status))
        return "died of signal " + std::to_string(WTERMSIG(status)) + " (a crash, or past 3 GB or 30 s of CPU)";
    return "ended with exit code " + std::to_string(WEXITSTATUS(status));
}

TEST(FrameBudgetLimits, EveryBoundAtItsValueManyTimesOverDrawsAFrameWithinMemoryAndTime)
{
    for(std::size_t i = 0; i < limitCases().size(); ++i)
        EXPECT_EQ(runLimited("limits", i), "") << limitCases()[i].name;
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%zu cases, %.1f s of CPU time\n", limitCases().size(),
                double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
}

TEST(FrameBudgetLimits, ContainersLeadingBackToThemselvesAreDrawnInBoundedTime)
{
    for(std::size_t i = 0; i < cycleCases().size(); ++i)
        EXPECT_EQ(runLimited("cycles", i), "") << cycleCases()[i].name;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc == 4 && std::strcmp(argv[1], "--frame-budget-child") == 0)
    {
        osgLog().setLogType(LOG_NONE);
        const int result = drawCase(argv[2], std::strtoul(argv[3], nullptr, 10));
        // The process ends here: tearing down the scene graph and the context costs time.
        std::fflush(nullptr);
        ::_exit(result);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
