// One import of a model file through the mesh import library (assimp), and the files it may
// read: only regular files of the model's own folder, opened without blocking.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGMeshLibraryLog.h"
#include "OSGRegularFile.h"

#include <assimp/DefaultIOStream.h>
#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OSG
{

// The real folder of the model file with a trailing '/', empty when it cannot be found.
std::string modelFolder(const std::string& modelPath);

// Whether `file` lies inside `folder` (or below it): a model file decides which further
// files are read, so it must not reach other places.
bool insideFolder(const std::string& folder, const char* file);

// Whether `file` does not exist where it would lie inside `folder`: nothing is there (nor at the
// end of the links it may be), and the nearest folder above that place that exists is inside.
// Such a file is told as missing, not as one outside the folder.
bool missingInFolder(const std::string& folder, const char* file);

// The levels of the deepest node below `root` (1 for the root alone), counted without
// recursion.
UInt32 nodeDepth(const aiNode* root);

// Runs `job` on a thread whose stack holds the import library's recursion over the deepest
// nesting the readers accept (reading, post-processing and releasing a scene), whatever the
// stack of the thread that asks; waits for it.
void runOnDeepStack(const std::function<void()>& job);

class RegularFileStream;

// The streams of one confined file system that are not destroyed yet.
using OpenStreams = std::set<RegularFileStream*>;

// Told the bytes of all files an import has opened besides the model file, each once however
// many names lead to it and as many as it holds (MeshImportBudget::heldBytes), and the materials
// those files define (a material file's "newmtl" lines), when it opens one more: the import's
// processor time and memory grow with them.
using FilesObserver = std::function<void(UInt64 bytes, UInt64 materials)>;

// What a file is, whatever its name: its device and inode.
using FileIdentity = std::pair<UInt64, UInt64>;

// A file the import library reads, opened as a RegularFile, and listed while it is open.
class RegularFileStream : public Assimp::DefaultIOStream
{
  public:
    RegularFileStream(FILE* file, const std::string& name, std::shared_ptr<OpenStreams> open);
    ~RegularFileStream() override;

  private:
    std::shared_ptr<OpenStreams> _open;
};

// Opens only regular files of the model's own folder, without blocking, and only those
// that fit the import's memory: the library reads a file it opens whole.
class ConfinedIOSystem : public Assimp::DefaultIOSystem
{
  public:
    ConfinedIOSystem(const std::string& modelPath, UInt64 maxBytes, FilesObserver observer = FilesObserver());
    // Closes the streams the import library never closed: it gives some up when a model
    // breaks off (a glTF buffer shorter than declared), and nothing uses them once the
    // importer, which owns this file system, goes.
    ~ConfinedIOSystem() override;

    bool              Exists(const char* pFile) const override;
    Assimp::IOStream* Open(const char* pFile, const char* pMode) override;

    // Why files were not opened, each once: logged by the caller, as the import may run
    // on a thread of its own.
    const std::vector<std::string>& getRefusals() const { return _refusals; }

    // The streams this file system made, and those of them still open.
    UInt32 getOpenedStreams() const { return _opened; }
    UInt32 getOpenStreams() const { return static_cast<UInt32>(_open->size()); }

  private:
    void warn(const std::string& text);
    void count(const RegularFile& file);

    std::string                  _folder; // with a trailing '/'
    UInt64                       _maxBytes;
    FilesObserver                _observer;
    std::set<FileIdentity>       _counted; // the files counted, the model's first
    UInt64                       _countedBytes     = 0;
    UInt64                       _countedMaterials = 0;
    std::vector<std::string>     _refusals;
    UInt32                       _opened = 0;
    std::shared_ptr<OpenStreams> _open   = std::make_shared<OpenStreams>();
};

// One import of a model file: run() reads it (on the deep stack), refusing a scene that
// nests deeper than MaxMeshNesting; the scene lives as long as the import.
class MeshImport
{
  public:
    // Faces of a mesh without normals that meet at a smaller angle are shaded as one surface.
    static constexpr float SmoothingDegrees = 45.f;

    MeshImport(const std::string& path, UInt64 maxFileBytes, FilesObserver observer = FilesObserver());

    void run();
    // Releases the scene (on the deep stack too: releasing recurses as well).
    void release();

    const aiScene*                  getScene() const { return _scene; }
    const std::string&              getError() const { return _error; }
    const std::vector<std::string>& getRefusals() const { return _io->getRefusals(); }
    UInt32                          getOpenedStreams() const { return _io->getOpenedStreams(); }
    UInt32                          getOpenStreams() const { return _io->getOpenStreams(); }
    // What the import library said about the file (OSGMeshLibraryLog.h), but its error, which
    // getError tells; a line each.
    const std::vector<std::string>& getLibraryLines() const { return _libraryLines; }
    // The processor time of the import's own steps in run(), beside the import library's.
    double getOwnSeconds() const { return _ownSeconds; }

  private:
    std::string              _path;
    Assimp::Importer         _importer;
    ConfinedIOSystem*        _io; // owned by the importer
    const aiScene*           _scene = nullptr;
    std::string              _error;
    MeshLibraryLog           _libraryLog;
    std::vector<std::string> _libraryLines;
    double                   _ownSeconds = 0;
};

} // namespace OSG
