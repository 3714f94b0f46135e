#include "SceneFileHostileFiles.h"

#include "HostileFiles.h"
#include "HostileImages.h"
#include "MeshFileText.h"
#include "SharedCornerModels.h"
#include "TestNodes.h"

#include "OSGFieldContainerFactory.h"
#include "OSGGeometry.h"
#include "OSGImage.h"
#include "OSGMeshNesting.h"
#include "OSGSceneFileHandler.h"
#include "OSGShaderProgram.h"
#include "OSGSimpleGeometry.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace OSGFuzz
{

using namespace OSG;

namespace
{

const char* const ShaderFolders[] = {"shaders-pipes/", "shaders-devices/", "shaders-folders/"};
const UInt64      HugeBufferBytes = 3900000000ull;

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string text(const std::vector<UInt8>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Every name of the shader files the stages ship, as files of one hostile kind.
void makeShaderFolder(const std::string& folder, VyrTest::HostileFileKind kind)
{
    ::mkdir(folder.c_str(), 0700);
#ifdef VYR_SHADER_DIR
    DIR* shipped = ::opendir(VYR_SHADER_DIR);
    if(shipped == nullptr)
        return;
    while(const dirent* entry = ::readdir(shipped))
    {
        const std::string name = entry->d_name;
        if(name != "." && name != ".." && !exists(folder + name))
            VyrTest::makeHostileFile(folder + name, kind, ShaderProgram::MaxSourceBytes + 1);
    }
    ::closedir(shipped);
#else
    (void)kind;
#endif
}

std::string makeFolder()
{
    const std::string folder = "hostile-files/";
    ::mkdir(folder.c_str(), 0700);
    // What a textured model refers to: a material file and its image.
    ImageRecPtr       image     = Image::create();
    const UInt8       texels[]  = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::string quadrants = folder + "quadrants.png";
    image->set(Image::OSG_RGB_PF, 2, 2, 1, 1, 1, 0.0, texels);
    if(!exists(quadrants))
        image->write(quadrants.c_str());
    writeFile(folder + "painted.mtl", "newmtl painted\nKd 1 1 1\nmap_Kd quadrants.png\n");
    // Names of no regular file, as images and as a material file.
    const std::pair<const char*, VyrTest::HostileFileKind> hostile[] = {
        {"pipe.png", VyrTest::HostileFileKind::NamedPipe},
        {"zero.png", VyrTest::HostileFileKind::EndlessDevice},
        {"folder.png", VyrTest::HostileFileKind::Folder},
        {"pipe.mtl", VyrTest::HostileFileKind::NamedPipe}};
    for(const auto& file : hostile)
    {
        if(!exists(folder + file.first))
            VyrTest::makeHostileFile(folder + file.first, file.second);
    }
    // Small images declaring 16384 pixels a side.
    if(!exists(folder + "fax.tif"))
        OSGTest::writeFaxTiff(folder + "fax.tif", 16384, 16384);
    writeFile(folder + "huge.png", text(OSGTest::pngClaiming(16384, 16384, 6, 40000)));
    // A buffer a model may name of 3.9 GB (sparse: it takes no room on the disk).
    if(!exists(folder + "huge.bin"))
        VyrTest::makeHostileFile(folder + "huge.bin", VyrTest::HostileFileKind::OverSize, HugeBufferBytes);
    writeFile(folder + "huge.hdr", text(OSGTest::hdrClaiming(16384, 16384, 40000)));
    const VyrTest::HostileFileKind shaderKinds[] = {
        VyrTest::HostileFileKind::NamedPipe, VyrTest::HostileFileKind::EndlessDevice, VyrTest::HostileFileKind::Folder};
    for(int i = 0; i < 3; ++i)
        makeShaderFolder(folder + ShaderFolders[i], shaderKinds[i]);
    return folder;
}

// The suffix the importer needs, from the content.
const char* suffixOf(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    if(size >= 4 && std::string(reinterpret_cast<const char*>(data), 4) == "glTF")
        return "glb";
    while(i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r'))
        ++i;
    const std::string start(reinterpret_cast<const char*>(data) + i, std::min<std::size_t>(size - i, 5));
    if(start.compare(0, 1, "{") == 0)
        return "gltf";
    if(start.compare(0, 1, "<") == 0)
        return "dae";
    if(start.compare(0, 3, "OFF") == 0)
        return "off";
    if(start == "solid")
        return "stl";
    return "obj";
}

} // namespace

const std::string& hostileFileFolder()
{
    static const std::string folder = makeFolder();
    return folder;
}

void useFuzzingMeshImportBudget(MeshImportBudget& budget)
{
    budget.inProcess   = true;
    budget.memoryBytes = UInt64(512) << 20;
    // Every scene read is sized, picked and drawn, in the fuzz check's unoptimised sanitized build
    // too: a glTF listing one node 60,798 times (65,536 nodes fit the memory) took 14 s of picking
    // there, past libFuzzer's timeout. The seeds need some 4,100 nodes at most (the nesting at the
    // readers' limit); a model of more is refused as one past any node budget is.
    budget.maxNodes = 8192;
}

NodeTransitPtr readMeshInput(const std::uint8_t* data, std::size_t size)
{
    // Named per process: test programs may read inputs side by side.
    const std::string path = hostileFileFolder() + "input-" + std::to_string(::getpid()) + "." + suffixOf(data, size);
    writeFile(path, std::string(reinterpret_cast<const char*>(data), size));
    NodeTransitPtr root = SceneFileHandler::the()->read(path.c_str());
    std::remove(path.c_str());
    return root;
}

std::vector<std::pair<std::string, std::vector<UInt8>>> makeMeshSeeds()
{
    auto bytes = [](const std::string& s) { return std::vector<UInt8>(s.begin(), s.end()); };
    std::vector<std::pair<std::string, std::vector<UInt8>>> seeds;
    const std::string obj = "mtllib painted.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                            "vt 0 1\nvn 0 0 1\nusemtl painted\nf 1/1/1 2/2/1 3/3/1 4/4/1\n";
    seeds.emplace_back("mesh-textured.obj", bytes(obj));
    std::vector<UInt8> png;
    {
        std::ifstream in(hostileFileFolder() + "quadrants.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string textured = OSGTest::gltfSquare(1.f, OSGTest::dataUri("image/png", png));
    seeds.emplace_back("mesh-textured.gltf", bytes(textured));
    seeds.emplace_back("mesh-textured.glb", OSGTest::binaryGltf(textured));
    seeds.emplace_back("mesh-textured-file.gltf", bytes(OSGTest::gltfSquare(1.f, "quadrants.png")));
    // Faces without normals that share corners (each face gets corners of its own before the
    // normals are made), the glTF's with colours and texture coordinates per corner.
    seeds.emplace_back("mesh-shared-corners.off", bytes(OSGTest::offText(OSGTest::sharedCornerCube())));
    seeds.emplace_back("mesh-shared-corners.gltf", bytes(OSGTest::gltfText(OSGTest::sharedCornerCube(true))));
    // Textures and a material file that are no regular files.
    for(const char* name : {"pipe.png", "zero.png", "folder.png"})
        seeds.emplace_back(std::string("mesh-texture-") + name + ".gltf", bytes(OSGTest::gltfSquare(1.f, name)));
    std::string pipeMaterial = obj;
    pipeMaterial.replace(0, 18, "mtllib pipe.mtl");
    seeds.emplace_back("mesh-material-pipe.obj", bytes(pipeMaterial));
    // Small images declaring 16384 pixels a side: files of the folder, and a data URI.
    for(const char* name : {"fax.tif", "huge.png", "huge.hdr"})
        seeds.emplace_back(std::string("mesh-texture-") + name + ".gltf", bytes(OSGTest::gltfSquare(1.f, name)));
    seeds.emplace_back(
        "mesh-texture-data-uri.gltf",
        bytes(OSGTest::gltfSquare(1.f, OSGTest::dataUri("image/png", OSGTest::pngClaiming(16384, 16384, 6, 40000)))));
    // Nesting at the readers' limit, read, drawn, picked and released in full.
    seeds.emplace_back("mesh-limit.gltf", bytes(OSGTest::nestedGltf(MaxMeshNesting)));
    // Nesting just beyond it.
    seeds.emplace_back("mesh-deep.gltf", bytes(OSGTest::nestedGltf(5000)));
    seeds.emplace_back("mesh-deep.dae", bytes(OSGTest::nestedCollada(5000, false)));
    seeds.emplace_back("mesh-instanced.dae", bytes(OSGTest::nestedCollada(4200, true)));
    // Nodes that list a node more than once, each listing a copy on import: forty levels
    // each listing the next twice (2^41 nodes), a node listing one child past the node
    // limit, a scene listing one node past it.
    seeds.emplace_back("mesh-doubling.gltf", bytes(OSGTest::doublingGltf(40)));
    seeds.emplace_back("mesh-doubling.dae", bytes(OSGTest::nestedCollada(40, true, 2)));
    seeds.emplace_back("mesh-many-children.gltf", bytes(OSGTest::listingGltf(100001, true)));
    seeds.emplace_back("mesh-scene-listing.gltf", bytes(OSGTest::listingGltf(120000, false)));
    // A buffer file of the folder larger than the import's memory.
    seeds.emplace_back("mesh-huge-buffer.gltf", bytes(OSGTest::bufferFileGltf("huge.bin", HugeBufferBytes)));
    return seeds;
}

std::vector<NodeRecPtr> makeShaderFolderScenes()
{
    std::vector<NodeRecPtr> scenes;
    FieldContainerType*     type = FieldContainerFactory::the()->findType("HDRWithPostprocessingStage");
    if(type == nullptr)
        return scenes;
    for(const char* folder : ShaderFolders)
    {
        FieldContainerRecPtr stage = type->createContainer();
        auto*                core  = dynamic_cast<NodeCore*>(stage.get());
        if(core == nullptr ||
           !stage->editField("shaderPath")->pushValueFromString("\"" + hostileFileFolder() + folder + "\""))
            continue;
        NodeRecPtr node = OSGTest::makeNodeWith(core);
        node->addChild(makeBox(1.f, 1.f, 1.f, 1, 1, 1));
        scenes.push_back(node);
    }
    return scenes;
}

} // namespace OSGFuzz
