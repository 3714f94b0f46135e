#include "OSGMeshImport.h"

#include "OSGLog.h"
#include "OSGMeshImportBudget.h"
#include "OSGMeshLibraryLog.h"
#include "OSGMeshNesting.h"
#include "OSGMeshNormals.h"
#include "OSGRegularFile.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace OSG
{

std::string modelFolder(const std::string& modelPath)
{
    char        resolved[PATH_MAX];
    std::string folder;
    if(realpath(modelPath.c_str(), resolved) != nullptr)
    {
        folder = resolved;
        folder.erase(folder.find_last_of('/') + 1);
    }
    return folder;
}

bool insideFolder(const std::string& folder, const char* file)
{
    char resolved[PATH_MAX];
    if(folder.empty() || file == nullptr || realpath(file, resolved) == nullptr)
        return false;
    return std::string(resolved).compare(0, folder.size(), folder) == 0;
}

bool missingInFolder(const std::string& folder, const char* file)
{
    if(folder.empty() || file == nullptr || *file == '\0')
        return false;
    // Where the links it may be lead, up to the kernel's bound on links in a row.
    std::string path = file;
    struct stat info;
    for(int links = 0; ::lstat(path.c_str(), &info) == 0; ++links)
    {
        char          target[PATH_MAX];
        const ssize_t length = S_ISLNK(info.st_mode) && links < 40 ? readlink(path.c_str(), target, PATH_MAX) : 0;
        if(length <= 0 || length >= PATH_MAX)
            return false; // it exists, or its links cannot be followed
        const std::string to(target, size_t(length));
        path = to[0] == '/' ? to : path.substr(0, path.find_last_of('/') + 1) + to;
    }
    if(errno != ENOENT && errno != ENOTDIR)
        return false;
    // The nearest folder above it that exists (the missing file may name missing folders too).
    char resolved[PATH_MAX];
    for(;;)
    {
        const size_t slash = path.find_last_of('/');
        path               = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if(realpath(path.c_str(), resolved) != nullptr)
            return (std::string(resolved) + "/").compare(0, folder.size(), folder) == 0;
        if(path == "." || path == "/")
            return false;
    }
}

UInt32 nodeDepth(const aiNode* root)
{
    UInt32                                        deepest = 0;
    std::vector<std::pair<const aiNode*, UInt32>> work{{root, 1}};
    while(!work.empty())
    {
        const aiNode* node  = work.back().first;
        const UInt32  level = work.back().second;
        work.pop_back();
        deepest = std::max(deepest, level);
        for(UInt32 i = 0; i < node->mNumChildren; ++i)
        {
            if(node->mChildren[i] != nullptr)
                work.emplace_back(node->mChildren[i], level + 1);
        }
    }
    return deepest;
}

RegularFileStream::RegularFileStream(FILE* file, const std::string& name, std::shared_ptr<OpenStreams> open)
    : DefaultIOStream(file, name), _open(std::move(open))
{
    _open->insert(this);
}

RegularFileStream::~RegularFileStream()
{
    _open->erase(this);
}

ConfinedIOSystem::ConfinedIOSystem(const std::string& modelPath, UInt64 maxBytes, FilesObserver observer)
    : _folder(modelFolder(modelPath)), _maxBytes(maxBytes), _observer(std::move(observer))
{
    struct stat model;
    if(::stat(modelPath.c_str(), &model) == 0)
        _counted.emplace(UInt64(model.st_dev), UInt64(model.st_ino));
}

ConfinedIOSystem::~ConfinedIOSystem()
{
    const OpenStreams forgotten = *_open;
    for(RegularFileStream* stream : forgotten)
        delete stream;
}

bool ConfinedIOSystem::Exists(const char* pFile) const
{
    return insideFolder(_folder, pFile);
}

Assimp::IOStream* ConfinedIOSystem::Open(const char* pFile, const char* pMode)
{
    const std::string name = pFile != nullptr ? pFile : "";
    if(!insideFolder(_folder, pFile))
    {
        warn(missingInFolder(_folder, pFile)
                 ? "the file '" + name + "' does not exist"
                 : "not reading '" + name + "': files a model refers to are read from its folder only");
        return nullptr;
    }
    if(pMode == nullptr || std::strchr(pMode, 'w') != nullptr || std::strchr(pMode, 'a') != nullptr)
        return nullptr;
    RegularFile file;
    std::string error;
    FILE*       stream = nullptr;
    if(!file.open(name, _maxBytes, error) || (stream = fdopen(file.getDescriptor(), "rb")) == nullptr)
    {
        warn(error.empty() ? "cannot read '" + name + "'" : error);
        return nullptr;
    }
    count(file);
    file.release();
    ++_opened;
    return new RegularFileStream(stream, name, _open);
}

namespace
{

// How many lines of the file open as `fd` define a material of a material file ("newmtl" and a
// blank, after blanks): the import library holds some 34 KiB for each. Only the parts of the file
// that hold data are read; a hole (zeros) ends a line's start. The file's offset stays as it was.
UInt64 materialsDefinedIn(int fd, UInt64 length)
{
    static const char Key[]  = "newmtl";
    const off_t       offset = ::lseek(fd, 0, SEEK_CUR);
    UInt64            count  = 0;
    // -1: within a line; 0: at its start (blanks may come); 1 to 6: so much of the key matched.
    int               state = 0;
    std::vector<char> buffer(std::size_t(64) << 10);
    const auto        scan = [&](const char* at, std::size_t size) {
        for(std::size_t i = 0; i < size; ++i)
        {
            const char c = at[i];
            if(c == '\n' || c == '\r')
                state = 0;
            else if(state == 6)
            {
                count += c == ' ' || c == '\t' ? 1 : 0;
                state = -1;
            }
            else if(state >= 0 && c == Key[state])
                ++state;
            else
                state = state == 0 && (c == ' ' || c == '\t') ? 0 : -1;
        }
    };
    UInt64 at = 0;
    while(at < length)
    {
        // Where the next data lies (the whole rest where the file system cannot tell).
        off_t data = ::lseek(fd, off_t(at), SEEK_DATA);
        if(data < 0 && errno == ENXIO)
            break;
        off_t hole = data < 0 ? off_t(length) : ::lseek(fd, data, SEEK_HOLE);
        if(data < 0)
            data = off_t(at);
        if(hole < 0 || UInt64(hole) > length)
            hole = off_t(length);
        if(UInt64(data) > at)
            state = -1;
        for(UInt64 from = UInt64(data); from < UInt64(hole);)
        {
            const ssize_t got =
                ::pread(fd, buffer.data(), std::min<UInt64>(buffer.size(), UInt64(hole) - from), off_t(from));
            if(got < 0 && errno == EINTR)
                continue;
            if(got <= 0)
            {
                ::lseek(fd, offset, SEEK_SET);
                return count;
            }
            scan(buffer.data(), std::size_t(got));
            from += UInt64(got);
        }
        at = UInt64(hole);
    }
    ::lseek(fd, offset, SEEK_SET);
    return count;
}

} // namespace

// A file is counted by what it is, not by its name: one file the model names through many
// names (hard links, or paths through links) costs its bytes and materials once, and its bytes
// as many as it holds (a sparse file's holes cost nothing).
void ConfinedIOSystem::count(const RegularFile& file)
{
    struct stat opened;
    if(!_observer || ::fstat(file.getDescriptor(), &opened) != 0 ||
       !_counted.emplace(UInt64(opened.st_dev), UInt64(opened.st_ino)).second)
        return;
    _countedBytes += std::min<UInt64>(file.getSize(), MeshImportBudget::heldBytes(opened));
    _countedMaterials += materialsDefinedIn(file.getDescriptor(), file.getSize());
    _observer(_countedBytes, _countedMaterials);
}

void ConfinedIOSystem::warn(const std::string& text)
{
    // The names come from the model.
    const std::string said = printableForLog(text);
    if(std::find(_refusals.begin(), _refusals.end(), said) == _refusals.end())
        _refusals.push_back(said);
}

namespace
{

// The normals made for meshes, held aside while the import library looks at the rest. A mesh is
// found by its address, once on the way out and once on the way back, so that a model of many
// meshes (a glTF of a hundred thousand nodes) costs the same per mesh as a model of a few.
class MadeNormalsAside
{
  public:
    MadeNormalsAside(aiScene& scene, const std::vector<aiMesh*>& made)
    {
        // Only the addresses: a mesh the import library split since is gone.
        const std::unordered_set<const aiMesh*> madeHere(made.begin(), made.end());
        _held.reserve(made.size());
        for(unsigned int m = 0; scene.mMeshes != nullptr && m < scene.mNumMeshes; ++m)
        {
            aiMesh* mesh = scene.mMeshes[m];
            if(mesh != nullptr && mesh->mNormals != nullptr && madeHere.count(mesh) != 0)
            {
                _held.emplace(mesh, Held{mesh->mNormals, mesh->mNumVertices});
                mesh->mNormals = nullptr;
            }
        }
    }
    ~MadeNormalsAside()
    {
        for(const auto& held : _held)
            delete[] held.second.normals;
    }
    MadeNormalsAside(const MadeNormalsAside&)            = delete;
    MadeNormalsAside& operator=(const MadeNormalsAside&) = delete;

    // Gives each mesh still in `scene` (none, for a scene refused) the normals held for it.
    void putBack(const aiScene* scene)
    {
        for(unsigned int m = 0; scene != nullptr && scene->mMeshes != nullptr && m < scene->mNumMeshes; ++m)
        {
            aiMesh*    mesh = scene->mMeshes[m];
            const auto held = _held.find(mesh);
            if(held != _held.end() && mesh->mNormals == nullptr && mesh->mNumVertices == held->second.vertices)
            {
                mesh->mNormals       = held->second.normals;
                held->second.normals = nullptr;
            }
        }
    }

  private:
    struct Held
    {
        aiVector3D*  normals;
        unsigned int vertices;
    };
    std::unordered_map<const aiMesh*, Held> _held;
};

} // namespace

MeshImport::MeshImport(const std::string& path, UInt64 maxFileBytes, FilesObserver observer)
    : _path(path), _io(new ConfinedIOSystem(path, maxFileBytes, std::move(observer)))
{
    _importer.SetIOHandler(_io);
}

namespace
{

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace

void MeshImport::run()
{
    MeshLibraryLog::Listening listening(_libraryLog);
    // The import's own steps, timed apart from the import library's.
    const auto own = [this](const std::function<void()>& step) {
        const double start = threadSeconds();
        step();
        _ownSeconds += threadSeconds() - start;
    };
    try
    {
        // Points and lines stay apart from faces; polygons become triangles. Meshes whose file
        // gives no usable normals (none, or zero vectors as many STL writers leave them) get them
        // from their faces, so they are lit: smooth where faces meet at less than the smoothing
        // angle, and each face's own where they meet at a sharper edge, so faceted models keep
        // their edges. They are made here (OSGMeshNormals.h) rather than by the import library,
        // which lights a corner that faces share by one of them only, and whose search of every
        // corner's neighbours grows faster than the faces; then what is alike is joined.
        // They are made of the file's polygons, before these are cut into triangles: a polygon
        // counts once at each of its corners, however it is cut. The steps run in the import
        // library's order, the check of the data (which refuses a model of no usable mesh) after
        // the triangulation; a mesh that mixes points or lines with its polygons, or whose file's
        // normals the check drops, gets them of its triangles after it.
        _importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, SmoothingDegrees);
        _scene = _importer.ReadFile(_path, aiProcess_ValidateDataStructure);
        // The scene is the importer's own, which its post-processing edits as well.
        std::vector<aiMesh*> made;
        if(_scene != nullptr)
        {
            own([&] { made = MeshNormals::makeMissingNormals(*const_cast<aiScene*>(_scene), SmoothingDegrees); });
            _scene = _importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_SortByPType);
        }
        if(_scene != nullptr)
        {
            // The check takes a made normal of zero (a face of no area has none) for a broken
            // array, and would drop the mesh's normals whole: it checks what the file gave.
            std::unique_ptr<MadeNormalsAside> aside;
            own([&] { aside.reset(new MadeNormalsAside(*const_cast<aiScene*>(_scene), made)); });
            _scene = _importer.ApplyPostProcessing(aiProcess_FindInvalidData);
            own([&] {
                aside->putBack(_scene);
                aside.reset();
            });
        }
        if(_scene != nullptr)
        {
            own([&] { MeshNormals::makeMissingNormals(*const_cast<aiScene*>(_scene), SmoothingDegrees); });
            // The import library's normals step makes those of any mesh left without.
            _scene = _importer.ApplyPostProcessing(aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices);
        }
        if(_scene == nullptr)
            _error = _importer.GetErrorString();
        // The import library may add a root of its own above the file's nodes.
        else if(_scene->mRootNode != nullptr && nodeDepth(_scene->mRootNode) > MaxMeshNesting + 1)
        {
            _error = "its nodes nest deeper than " + std::to_string(MaxMeshNesting) + " levels";
            release();
        }
    }
    catch(const std::exception& error)
    {
        _error = error.what();
        _scene = nullptr;
    }
    // The library's errors quote the model, as its other messages do.
    _error = printableForLog(_error);
    try
    {
        _libraryLines = _libraryLog.lines(_error, *_io, _path);
    }
    catch(const std::exception&)
    {}
}

void MeshImport::release()
{
    _importer.FreeScene();
    _scene = nullptr;
}

// The import library recurses once per level of a model's nesting, in reading, post-
// processing and releasing a scene: it runs on a stack that holds the deepest nesting
// the readers accept (with room for a sanitizer's larger frames), whatever the stack of
// the thread that asks.
namespace
{

const size_t ImportStackBytes = size_t(64) << 20;

} // namespace

void runOnDeepStack(const std::function<void()>& job)
{
    pthread_attr_t attributes;
    pthread_t      thread;
    bool           started = false;
    if(pthread_attr_init(&attributes) == 0)
    {
        auto run = [](void* argument) -> void* {
            (*static_cast<const std::function<void()>*>(argument))();
            return nullptr;
        };
        started = pthread_attr_setstacksize(&attributes, ImportStackBytes) == 0 &&
                  pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&job)) == 0;
        pthread_attr_destroy(&attributes);
    }
    if(started)
        pthread_join(thread, nullptr);
    else
        job();
}

} // namespace OSG
