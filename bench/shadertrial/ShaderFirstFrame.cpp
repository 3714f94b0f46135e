// The first frame of a scene of shader programs, in a process of its own, and the figures of the
// process's first frame: its time on the clock and the processor time of the process and of the
// helper processes it started (the shader trial helper, or whatever a program goes through before
// the driver compiles it), read before the process ends, since the library ends its helpers at the
// exit without waiting for them. The frames after it are the plain baseline: the second, in which
// the driver may still make code for the programs, and the median of three more, what a frame
// costs once its programs are made. Its scenes:
// - N geometries, each drawn by its own small lit program (a vertex and a fragment text; the texts
//   of every program differ, by their colour and rim, so each is compiled, linked and turned into
//   machine code). The frame's budget of programs built is raised to the scene's programs, so
//   that the first frame builds them all.
// - "deferred": the deferred-mapping stage with the programs the library ships (Media/shader), as a
//   user sets it up: an ambient light, two point lights and a spot light with a shadow map, over a
//   torus, a sphere and a floor.
// - "hdr": the HDR stage with bloom and ambient occlusion over a waved mesh filling the view, of
//   1.5 million triangles ("hdr:<triangles>" for another count).
// The pipelines' frames keep the render action's own budget, as a user's view does.
//
// The driver's shader cache is pointed at a folder of the run's own: "cold" makes a new empty one
// and removes it at the end, "warm" keeps the given one between runs. Two runs fill an empty
// folder: the first with the code of the first frame, the second with what the second frame made.
// Run the program once per figure: only a process's first frame is measured.
//
// The window is made first and the scene after it, as a program that builds its scene in code
// does; with "scene-first" the scene is made first, as a viewer that reads a file given on its
// command line before its window is shown. The window is 512 x 512 pixels unless a size
// "<width>x<height>" comes last.
//
//   ShaderFirstFrame [programs | deferred | hdr[:<triangles>]] [cold | warm <folder>] [scene-first]
//                    [<width>x<height>]
//   (default 1 cold 512x512)
#include "../support/CellView.h"
#include "../support/FolderContent.h"
#include "../support/HeadlessBenchWindow.h"
#include "../support/Timing.h"
#include "../support/TriangleScenes.h"

#include "DeferredMappingPrograms.h"

#include "OSGChunkMaterial.h"
#include "OSGDeferredMappingStage.h"
#include "OSGDirectionalLight.h"
#include "OSGFrameBudget.h"
#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGGL.h"
#include "OSGGroup.h"
#include "OSGHDRWithPostprocessingStage.h"
#include "OSGHeadlessWindow.h"
#include "OSGInit.h"
#include "OSGMaterialChunk.h"
#include "OSGOrthographicCamera.h"
#include "OSGPerspectiveCamera.h"
#include "OSGPointLight.h"
#include "OSGRenderAction.h"
#include "OSGShaderShadowMapEngine.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGSolidBackground.h"
#include "OSGSpotLight.h"
#include "OSGThread.h"
#include "OSGTransform.h"
#include "OSGViewport.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using namespace OSG;

namespace {

// A program's texts.
struct Program
{
    std::string vertex, fragment;
};

std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// The colour of program `index`: hues a golden ratio apart, saturated, so no two programs share
// one and a pixel of fixed function (white) is told from any of them.
Color3f colourOf(int index)
{
    const double hue = std::fmod(index * 0.6180339887, 1.0) * 6.0;
    const double s = 0.8, v = 0.9, f = hue - std::floor(hue);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const double channels[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    const double* rgb = channels[int(hue) % 6];
    return Color3f(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

// A lit material of the kind a viewer's scene brings: per-pixel Blinn-Phong lighting from the
// first light, a rim term and fog, in the profile the tree's own programs use. "@INDEX@", "@RIM@"
// and "@COLOUR@" are each program's own.
const char* const VertexText = R"(#version 330 compatibility
// Lit material @INDEX@, its vertex side: positions and normals in eye space for the per-pixel
// lighting, and how far the surface turns away from the eye for its rim.
const float RimWidth = @RIM@;

out vec3 eyePosition;
out vec3 eyeNormal;
out float rimWeight;
out float fogDepth;

void main()
{
    vec4 position = gl_ModelViewMatrix * gl_Vertex;
    eyePosition = position.xyz / position.w;
    eyeNormal = normalize(gl_NormalMatrix * gl_Normal);
    vec3 toEye = normalize(-eyePosition);
    float facing = clamp(dot(eyeNormal, toEye), 0.0, 1.0);
    rimWeight = RimWidth * pow(1.0 - facing, 2.0);
    fogDepth = abs(eyePosition.z);
    gl_Position = gl_ProjectionMatrix * position;
}
)";

const char* const FragmentText = R"(#version 330 compatibility
// Lit material @INDEX@, its fragment side: Blinn-Phong lighting from the first light, a rim
// light, linear fog and the display's gamma.
const vec3 BaseColour = vec3(@COLOUR@);
const vec3 RimColour = vec3(0.9, 0.95, 1.0);
const float Ambient = 0.15;
const float SpecularStrength = 0.25;
const float Shininess = 48.0;
const float FogStart = 50.0;
const float FogEnd = 200.0;
const vec3 FogColour = vec3(0.2);
const float Gamma = 2.2;

in vec3 eyePosition;
in vec3 eyeNormal;
in float rimWeight;
in float fogDepth;

vec3 lightDirection()
{
    vec4 light = gl_LightSource[0].position;
    if (light.w == 0.0)
        return normalize(light.xyz);
    return normalize(light.xyz / light.w - eyePosition);
}

void main()
{
    vec3 normal = normalize(eyeNormal);
    if (!gl_FrontFacing)
        normal = -normal;
    vec3 toLight = lightDirection();
    vec3 toEye = normalize(-eyePosition);
    float diffuse = max(dot(normal, toLight), 0.0);
    float specular = 0.0;
    if (diffuse > 0.0)
        specular = pow(max(dot(normal, normalize(toLight + toEye)), 0.0), Shininess);
    vec3 linear = BaseColour * (Ambient + (1.0 - Ambient) * diffuse) * gl_LightSource[0].diffuse.rgb
                + SpecularStrength * specular * gl_LightSource[0].specular.rgb
                + rimWeight * RimColour;
    float fog = clamp((FogEnd - fogDepth) / (FogEnd - FogStart), 0.0, 1.0);
    linear = mix(FogColour, linear, fog);
    gl_FragColor = vec4(pow(clamp(linear, 0.0, 1.0), vec3(1.0 / Gamma)), 1.0);
}
)";

// `text` with every `name` in it replaced by `value`.
std::string replaced(std::string text, const std::string& name, const std::string& value)
{
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
    return text;
}

Program programOf(int index)
{
    const Color3f colour = colourOf(index);
    const std::string rim = decimal(0.15 + 0.35 * std::fmod(index * 0.7548776662, 1.0));
    const std::string rgb = decimal(colour[0]) + ", " + decimal(colour[1]) + ", " + decimal(colour[2]);
    Program program;
    program.vertex = replaced(replaced(VertexText, "@INDEX@", std::to_string(index)), "@RIM@", rim);
    program.fragment = replaced(replaced(FragmentText, "@INDEX@", std::to_string(index)), "@COLOUR@", rgb);
    return program;
}

int linesOf(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

// The pipelines' scenes, built through the stages' public interface only (both trees have it). They
// are the deferred scene of TestSupport's StageScenes.h and the HDR bench's mesh, written out here:
// the source is copied over an older tree's, which may have neither.

// `geometry` in the unlit `colour` (the G-buffer takes it), placed by `matrix`.
NodeTransitPtr placedGeometry(Geometry* geometry, const Color3f& colour, const Matrix& matrix)
{
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    material->setLit(false);
    material->setDiffuse(colour);
    geometry->setMaterial(material);
    TransformRecPtr place = Transform::create();
    place->setMatrix(matrix);
    NodeRecPtr node = Node::create();
    node->setCore(place);
    NodeRecPtr leaf = Node::create();
    leaf->setCore(geometry);
    node->addChild(leaf);
    return NodeTransitPtr(node.get());
}

// The deferred-mapping stage with the library's programs over a red torus at x = -1.3, a blue
// sphere at x = 1.3 and a grey floor at y = -1, all around (0, 0, -5): an ambient light of 0.15,
// two white point lights in front above the left and the right, and a spot light from above with a
// shadow map. The lights' beacon is the returned root.
NodeTransitPtr deferredScene()
{
    const std::string folder = VYR_SHADER_DIR;
    NodeRecPtr root = Node::create();
    root->setCore(Group::create());
    DeferredMappingStageRecPtr stage = DeferredMappingStage::create();
    StagesmithTest::setUpDeferredStage(stage, folder, Vec3f(0.15f, 0.15f, 0.15f));
    ShaderProgramChunkRecPtr lit = StagesmithTest::deferredLightProgram(folder);
    ShaderProgramChunkRecPtr shadowed = StagesmithTest::deferredLightProgram(folder, true);
    for (const Pnt3f& at : {Pnt3f(-2.f, 2.f, -2.f), Pnt3f(2.f, 2.f, -2.f)}) {
        PointLightRecPtr point = PointLight::create();
        point->setDiffuse(Color4f(0.6f, 0.6f, 0.6f, 1.f));
        point->setPosition(at);
        point->setBeacon(root);
        stage->pushToLights(point);
        stage->pushToLightPrograms(lit);
    }
    SpotLightRecPtr spot = SpotLight::create();
    spot->setDiffuse(Color4f(0.5f, 0.5f, 0.5f, 1.f));
    spot->setPosition(Pnt3f(0.f, 4.f, -5.f));
    spot->setDirection(Vec3f(0.f, -1.f, 0.f));
    spot->setSpotCutOff(1.f);
    spot->setBeacon(root);
    ShaderShadowMapEngineRecPtr engine = ShaderShadowMapEngine::create();
    spot->setLightEngine(engine);
    stage->pushToLights(spot);
    stage->pushToLightPrograms(shadowed);

    NodeRecPtr stageNode = Node::create();
    stageNode->setCore(stage);
    Matrix matrix;
    matrix.setTranslate(-1.3f, 0.f, -5.f);
    GeometryRecPtr torus = makeTorusGeo(0.25f, 0.7f, 12, 24);
    stageNode->addChild(placedGeometry(torus, Color3f(0.9f, 0.1f, 0.1f), matrix));
    matrix.setTranslate(1.3f, 0.f, -5.f);
    GeometryRecPtr sphere = makeSphereGeo(3, 0.8f);
    stageNode->addChild(placedGeometry(sphere, Color3f(0.1f, 0.2f, 0.9f), matrix));
    matrix.setTransform(Vec3f(0.f, -1.f, -5.f), Quaternion(Vec3f(1.f, 0.f, 0.f), -1.5707964f));
    GeometryRecPtr floor = makePlaneGeo(8.f, 8.f, 1, 1);
    stageNode->addChild(placedGeometry(floor, Color3f(0.7f, 0.7f, 0.7f), matrix));
    root->addChild(stageNode);
    return NodeTransitPtr(root.get());
}

// A grid of side x side vertices over [-2, 2] x [-1.2, 1.2] at z = -3, waved in z, with normals, in
// an unlit orange: 2 (side - 1)^2 triangles, filling most of the view of the camera at the origin.
NodeTransitPtr wavedMesh(int triangles)
{
    const int side = std::max(2, int(std::sqrt(triangles / 2.0)) + 1);
    GeoPnt3fPropertyRecPtr pos = GeoPnt3fProperty::create();
    GeoVec3fPropertyRecPtr nor = GeoVec3fProperty::create();
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const float x = -2.f + 4.f * float(i) / float(side - 1);
            const float y = -1.2f + 2.4f * float(j) / float(side - 1);
            const float z = -3.f + 0.2f * std::sin(4.f * x) * std::cos(5.f * y);
            pos->push_back(Pnt3f(x, y, z));
            Vec3f n(-0.8f * std::cos(4.f * x) * std::cos(5.f * y), std::sin(4.f * x) * std::sin(5.f * y), 1.f);
            n.normalize();
            nor->push_back(n);
        }
    }
    GeoUInt32PropertyRecPtr idx = GeoUInt32Property::create();
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const UInt32 a = UInt32(j * side + i), b = a + 1, c = a + UInt32(side), d = c + 1;
            for (UInt32 v : {a, b, d, a, d, c})
                idx->push_back(v);
        }
    }
    SimpleMaterialRecPtr material = SimpleMaterial::create();
    material->setLit(false);
    material->setDiffuse(Color3f(0.9f, 0.6f, 0.3f));
    GeometryRecPtr geo = Bench::makeTriangles(pos, nor, idx, material);
    NodeTransitPtr node = Node::create();
    node->setCore(geo);
    return node;
}

// The HDR stage with bloom and ambient occlusion over the waved mesh.
NodeTransitPtr hdrScene(int triangles)
{
    HDRWithPostprocessingStageRecPtr hdr = HDRWithPostprocessingStage::create();
    hdr->setShaderPath(VYR_SHADER_DIR);
    hdr->setAmbientOcclusion(true);
    hdr->setAmbientOcclusionRadius(0.02f);
    hdr->setBlurAmount(0.5f);
    hdr->setEffectAmount(0.5f);
    NodeTransitPtr root = Node::create();
    root->setCore(hdr);
    root->addChild(wavedMesh(triangles));
    return root;
}

// A perspective camera at the origin looking down -z (45 degrees), over a dark grey background, as
// the window's viewport of `root`.
void addPerspectiveView(Window* window, Node* root, NodeRecPtr& beacon)
{
    beacon = Node::create();
    beacon->setCore(Transform::create());
    PerspectiveCameraRecPtr camera = PerspectiveCamera::create();
    camera->setBeacon(beacon);
    camera->setFov(0.7853982f);
    camera->setNear(0.5f);
    camera->setFar(50.f);
    SolidBackgroundRecPtr solid = SolidBackground::create();
    solid->setColor(Color3f(0.1f, 0.1f, 0.1f));
    ViewportRecPtr viewport = Viewport::create();
    viewport->setRoot(root);
    viewport->setCamera(camera);
    viewport->setBackground(solid);
    window->addPort(viewport);
}

// Whether the picture shows the pipeline's objects: for the deferred scene a red pixel in the
// left half (the torus) and a blue one in the right (the sphere); for the HDR scene orange over
// the middle third of the view.
bool pipelineShown(const std::vector<UInt8>& rgba, int width, int height, bool deferred)
{
    const auto at = [&](int x, int y) { return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]; };
    if (deferred) {
        bool red = false, blue = false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const UInt8* p = at(x, y);
                red = red || (x < width / 2 && p[0] > p[1] + 60 && p[0] > p[2] + 60);
                blue = blue || (x > width / 2 && p[2] > p[0] + 60 && p[2] > p[1] + 30);
            }
        return red && blue;
    }
    long orange = 0, all = 0;
    for (int y = height / 3; y < 2 * height / 3; ++y)
        for (int x = width / 3; x < 2 * width / 3; ++x, ++all) {
            const UInt8* p = at(x, y);
            orange += p[0] > p[2] + 60 ? 1 : 0;
        }
    return orange * 10 > all * 9;
}

// A process's name, its parent and its processor time, its reaped children's with it (from its
// /proc/<pid>/stat, which counts in ticks of 10 ms).
struct ProcessTimes
{
    pid_t pid = 0, parent = 0;
    std::string name;
    double seconds = 0, childrenSeconds = 0;
};

// False when the process is gone.
bool readStat(pid_t pid, ProcessTimes& times)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat))
        return false;
    // The name is in parentheses and may hold spaces and parentheses of its own.
    const std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    times.pid = pid;
    times.name = stat.substr(open + 1, close - open - 1);
    std::istringstream fields(stat.substr(close + 2));
    std::vector<std::string> field;
    for (std::string word; fields >> word;)
        field.push_back(word);
    // From the state on: ppid is the 2nd, utime, stime, cutime and cstime the 12th to 15th.
    if (field.size() < 15)
        return false;
    times.parent = pid_t(std::atol(field[1].c_str()));
    const double tick = double(::sysconf(_SC_CLK_TCK));
    times.seconds = (std::atof(field[11].c_str()) + std::atof(field[12].c_str())) / tick;
    times.childrenSeconds = (std::atof(field[13].c_str()) + std::atof(field[14].c_str())) / tick;
    return true;
}

// The processes this one started and those they started, still running (or not yet reaped); their
// own time from their clocks of processor time where those can be read, to the nanosecond.
std::vector<ProcessTimes> descendants()
{
    std::vector<ProcessTimes> all;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        ProcessTimes times;
        if (name.find_first_not_of("0123456789") == std::string::npos
            && readStat(pid_t(std::atol(name.c_str())), times))
            all.push_back(times);
    }
    std::vector<pid_t> ours = {::getpid()};
    std::vector<ProcessTimes> found;
    for (std::size_t i = 0; i < ours.size(); ++i)
        for (ProcessTimes process : all)
            if (process.parent == ours[i]) {
                clockid_t clock{};
                timespec now{};
                if (::clock_getcpuclockid(process.pid, &clock) == 0 && ::clock_gettime(clock, &now) == 0)
                    process.seconds = double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
                ours.push_back(process.pid);
                found.push_back(process);
            }
    return found;
}

double reapedChildrenSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: ShaderFirstFrame [programs >= 1 | deferred | hdr[:<triangles>]] [cold | warm <folder>] "
                 "[scene-first] [<width>x<height>]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    int width = 512, height = 512;
    if (argc > 1) {
        int w = 0, h = 0;
        char rest = 0;
        if (std::sscanf(argv[argc - 1], "%dx%d%c", &w, &h, &rest) == 2) {
            if (w < 1 || h < 1)
                return usage();
            width = w, height = h;
            --argc;
        }
    }
    const bool sceneFirst = argc > 1 && std::string(argv[argc - 1]) == "scene-first";
    if (sceneFirst)
        --argc;
    const std::string sceneName = argc > 1 ? argv[1] : "1";
    const bool deferred = sceneName == "deferred";
    const bool hdr = sceneName.rfind("hdr", 0) == 0;
    const bool pipeline = deferred || hdr;
    int triangles = 1500000;
    if (hdr && sceneName != "hdr" && (sceneName.rfind("hdr:", 0) != 0 || (triangles = std::atoi(&sceneName[4])) < 2))
        return usage();
    const int count = pipeline ? 1 : std::atoi(sceneName.c_str());
    const std::string mode = argc > 2 ? argv[2] : "cold";
    if (count < 1 || (mode != "cold" && mode != "warm") || (mode == "warm") != (argc == 4) || argc > 4)
        return usage();

    // The driver reads where its cache lies when its first context is made.
    std::string cache;
    if (mode == "cold") {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp")
                              + "/ShaderFirstFrame-cache-XXXXXX";
        if (::mkdtemp(&pattern[0]) == nullptr) {
            std::perror("a new shader cache folder");
            return 1;
        }
        cache = pattern;
    } else {
        cache = argv[3];
        std::error_code error;
        std::filesystem::create_directories(cache, error);
        if (!std::filesystem::is_directory(cache)) {
            std::fprintf(stderr, "the shader cache folder %s cannot be made\n", cache.c_str());
            return 1;
        }
    }
    const long cachedAtStart = Bench::folderContent(cache).first;
    ::setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
    ::unsetenv("MESA_SHADER_CACHE_DISABLE");
    ::unsetenv("MESA_GLSL_CACHE_DISABLE");

    int status = 0;
    osgInit(argc, argv);
    {
        HeadlessWindowRecPtr window;
        const auto openWindow = [&] {
            window = Bench::openHeadlessWindow(UInt32(width), UInt32(height));
            if (window == nullptr) {
                std::error_code error;
                if (mode == "cold")
                    std::filesystem::remove_all(cache, error);
                return false;
            }
            std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
            return true;
        };
        if (!sceneFirst && !openWindow())
            return 1;

        // A pipeline's scene, or a grid of cells filling the view, each under its own Transform and
        // drawn by its own program, over a white unlit material: what shows where a program is not
        // used.
        const int side = int(std::ceil(std::sqrt(double(count))));
        NodeRecPtr root = Node::create();
        std::vector<Pnt3f> centres;
        int vertexLines = 0, fragmentLines = 0;
        if (pipeline) {
            root = deferred ? deferredScene() : hdrScene(triangles);
        } else {
            DirectionalLightRecPtr light = DirectionalLight::create();
            light->setDirection(Vec3f(0.f, 0.f, 1.f));
            root->setCore(light);
        }
        for (int i = 0; !pipeline && i < count; ++i) {
            const Program texts = programOf(i);
            vertexLines = std::max(vertexLines, linesOf(texts.vertex));
            fragmentLines = std::max(fragmentLines, linesOf(texts.fragment));
            SimpleSHLChunkRecPtr program = SimpleSHLChunk::create();
            program->setVertexProgram(texts.vertex);
            program->setFragmentProgram(texts.fragment);
            MaterialChunkRecPtr white = MaterialChunk::create();
            white->setLit(false);
            white->setDiffuse(Color4f(1.f, 1.f, 1.f, 1.f));
            ChunkMaterialRecPtr material = ChunkMaterial::create();
            material->addChunk(white);
            material->addChunk(program);
            GeometryRecPtr geo = Bench::makeCell(nullptr);
            geo->setMaterial(material);

            Matrix m;
            m.setTranslate(float(i % side), float(i / side) * 0.75f, 0.f);
            TransformRecPtr xform = Transform::create();
            xform->setMatrix(m);
            NodeRecPtr leaf = Node::create();
            leaf->setCore(geo);
            NodeRecPtr node = Node::create();
            node->setCore(xform);
            node->addChild(leaf);
            root->addChild(node);
            centres.push_back(m.multFull(Pnt3f(0.5f, 0.25f, 0.f)));
        }

        if (sceneFirst) {
            commitChanges();
            if (!openWindow())
                return 1;
        }
        Bench::CellView view;
        NodeRecPtr beacon;
        if (pipeline) {
            addPerspectiveView(window, root, beacon);
            root->addChild(beacon);
        } else {
            view = Bench::addCellView(window, root, float(side));
        }
        OrthographicCamera* const camera = view.camera;
        // The frame's budget of programs built is raised to the scene's, so that the first frame
        // builds every program (with the default, a scene of more is built over several frames).
        RenderActionRefPtr action = RenderAction::create();
        const UInt64 programBudget = std::max<UInt64>(UInt64(count), FrameBudget::DefaultPrograms);
        action->getFrameBudget().setLimit(FrameBudget::Programs, programBudget);
        commitChanges();

        if (deferred)
            std::printf("scene: the deferred-mapping stage with the library's programs, 2 point lights and a "
                        "shadowed spot light over a torus, a sphere and a floor\n");
        else if (hdr)
            std::printf("scene: the HDR stage with bloom and ambient occlusion over a mesh of %u triangles\n",
                        unsigned(dynamic_cast<Geometry*>(root->getChild(0)->getCore())->getIndices()->size() / 3));
        else
            std::printf("scene: %d geometries, each drawn by its own program (vertex %d lines, fragment %d lines, "
                        "GLSL 3.30 compatibility)\n",
                        count, vertexLines, fragmentLines);
        std::printf("programs built a frame: at most %llu (by default %llu)\n", (unsigned long long)programBudget,
                    (unsigned long long)FrameBudget::DefaultPrograms);
        std::printf("shader cache: %s, %s, %ld files at the start\n", mode.c_str(), cache.c_str(), cachedAtStart);
        std::printf("order: %s\n", sceneFirst ? "the scene, then the window" : "the window, then the scene");
        std::printf("window: %d x %d pixels\n", width, height);

        window->activate();
        const double setUpMs = Bench::msSince(start);
        const double cpuBefore = Bench::processCpuSeconds();
        auto frameStart = std::chrono::steady_clock::now();
        window->render(action);
        glFinish();
        const double firstMs = Bench::msSince(frameStart);
        const double processSeconds = Bench::processCpuSeconds();
        // Read now: the helpers are ended without a wait at the exit, and their time would be lost.
        const std::vector<ProcessTimes> helpers = descendants();
        double helperSeconds = reapedChildrenSeconds();
        std::string names;
        for (const ProcessTimes& helper : helpers) {
            helperSeconds += helper.seconds + helper.childrenSeconds;
            names += (names.empty() ? "" : ", ") + helper.name;
        }

        // Which cells their programs drew (their centres are coloured, not fixed function's white), or
        // whether the pipeline's objects show.
        std::vector<UInt8> pixels(std::size_t(width) * std::size_t(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const bool shown = pipeline && pipelineShown(pixels, width, height, deferred);
        int drawn = 0;
        if (camera != nullptr) {
            Matrix projection, viewing;
            camera->getProjection(projection, UInt32(width), UInt32(height));
            camera->getViewing(viewing, UInt32(width), UInt32(height));
            projection.mult(viewing);
            for (const Pnt3f& centre : centres) {
                const Pnt3f ndc = projection.multFull(centre);
                const int x = std::clamp(int((ndc[0] + 1.f) * 0.5f * float(width)), 0, width - 1);
                const int y = std::clamp(int((ndc[1] + 1.f) * 0.5f * float(height)), 0, height - 1);
                const UInt8* pixel = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
                const int spread = std::max({pixel[0], pixel[1], pixel[2]}) - std::min({pixel[0], pixel[1], pixel[2]});
                drawn += spread > 40 ? 1 : 0;
            }
        }

        // The frames after: the driver may still make code for the programs in the second.
        std::vector<double> laterMs;
        for (int i = 0; i < 4; ++i) {
            frameStart = std::chrono::steady_clock::now();
            window->render(action);
            glFinish();
            laterMs.push_back(Bench::msSince(frameStart));
        }
        const double secondMs = laterMs.front();
        laterMs.erase(laterMs.begin());

        std::printf("set-up (start of main to the first frame): wall %9.1f ms\n", setUpMs);
        std::printf("first frame:  wall %9.1f ms   process %7.3f s\n", firstMs, processSeconds - cpuBefore);
        std::printf("second frame: wall %9.1f ms   later frames: wall %9.1f ms (median of %zu)\n", secondMs,
                    Bench::median(laterMs), laterMs.size());
        std::printf("processor time to the end of the first frame: process %7.3f s   helpers %7.3f s (%zu running: "
                    "%s)   sum %7.3f s\n",
                    processSeconds, helperSeconds, helpers.size(), names.empty() ? "none" : names.c_str(),
                    processSeconds + helperSeconds);
        if (pipeline) {
            std::printf("the pipeline's picture: %s\n", shown ? "shown" : "missing");
            if (!shown) {
                std::fprintf(stderr, "the picture shows not the pipeline's objects\n");
                status = 2;
            }
        } else {
            std::printf("programs that drew: %d of %d\n", drawn, count);
            if (drawn != count) {
                std::fprintf(stderr, "%d of the %d cells show no program's colour\n", count - drawn, count);
                status = 2;
            }
        }
        window->deactivate();
    }
    osgExit();

    const auto content = Bench::folderContent(cache);
    std::printf("shader cache at the end: %ld files, %.1f MiB\n", content.first, content.second / (1 << 20));
    if (mode == "cold") {
        std::error_code error;
        std::filesystem::remove_all(cache, error);
    }
    std::fflush(stdout);
    return status;
}
