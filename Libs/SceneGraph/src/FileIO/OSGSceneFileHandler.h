// The scene-file handler: reads and writes scene files by their suffix. Native formats
// "osb" (binary) and "osg" (text) are read and written; mesh formats are read through
// the mesh importer. Failures are logged through the OSG log and give null or false.
#pragma once

#include "OSGMeshImportBudget.h"
#include "OSGSceneFileType.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OSG
{

// Graph operations run after reading; none exist here, so callers pass null.
class GraphOpSeq;

class OSG_SYSTEM_DLLMAPPING SceneFileHandler
{
  public:
    // Gives another path for a file name that cannot be found (empty: none).
    typedef std::function<std::string(const Char8* fileName)> PathResolver;

    // Constructed on first use, never destroyed.
    static SceneFileHandler* the();

    // Appends the lower-case suffixes (sorted) of the formats that support every flag of
    // `flags` (SceneFileType::OSG_READ_SUPPORTED 1, OSG_WRITE_SUPPORTED 2); false when
    // none does.
    bool getSuffixList(std::list<const Char8*>& suffixList,
                       UInt32 flags = SceneFileType::OSG_READ_SUPPORTED | SceneFileType::OSG_WRITE_SUPPORTED) const;

    // The format of the file's suffix (matched case-insensitively), or null.
    SceneFileType* getFileType(const Char8* fileName) const;

    // Reads the file anew on each call; node names are kept. Null after logging why not
    // (no file name, an unknown suffix, a missing file, a file that cannot be read). A
    // missing file is logged as a warning only with `warnNotFound`.
    NodeTransitPtr read(const Char8* fileName, GraphOpSeq* graphOpSeq = nullptr,
                        const PathResolver& resolver = PathResolver(), bool warnNotFound = true);

    // Writes `node` and everything below it. The file is replaced only when it was
    // written completely. `compress` is accepted for the classic interface; files are
    // written uncompressed.
    bool write(Node* node, const Char8* fileName, bool compress = false);

    // The most bytes a scene or model file may have. A reader holds the whole file and the
    // scene it describes at once, so the size is tied to the machine's memory: half of it
    // (getMemoryTiedFileBytes, of Util::machineMemoryBytes: the machine's, or the process's
    // address-space limit where that is less), unless set otherwise; setMaxFileBytes(0) goes back
    // to that.
    // The native writers refuse a scene whose file would be larger, so what they write
    // reads back on the same machine.
    UInt64        getMaxFileBytes() const { return _maxFileBytes; }
    void          setMaxFileBytes(UInt64 bytes);
    static UInt64 getMemoryTiedFileBytes();

    // What a mesh import may cost; MeshImportBudget::fromEnvironment() at first.
    const MeshImportBudget& getMeshImportBudget() const { return _meshImportBudget; }
    void                    setMeshImportBudget(const MeshImportBudget& budget) { _meshImportBudget = budget; }

  private:
    SceneFileHandler();
    void addType(SceneFileType* type);

    std::vector<std::unique_ptr<SceneFileType>> _types;
    std::map<std::string, SceneFileType*>       _suffixTypes;
    UInt64                                      _maxFileBytes;
    MeshImportBudget                            _meshImportBudget;
};

} // namespace OSG
