// Builds the scene a native scene file describes, for both native readers: creates the
// containers by type name, takes the pointer fields the reader found, checks the whole
// graph (every id known, every target of the field's type, nothing the child of two
// containers, no cycle of owning pointers, no chain of owning pointers and visited
// subtrees longer than MaxNesting, images whose pixels match their size) and only then
// applies the pointers through copyFromBin, with the file's ids mapped to the new
// containers. A failure logs one
// error and releases everything read, so no partly built scene is handed out.
#pragma once

#include "OSGNativeFieldTable.h"
#include "OSGNativeNesting.h"
#include "OSGNode.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING NativeSceneBuilder
{
  public:
    // The longest chain of containers holding or visiting each other that a file may
    // describe (OSGNativeNesting.h, which the writers keep to as well).
    static constexpr UInt32 MaxNesting = NativeNesting::MaxNesting;

    // `format` and `source` name the reader and the file in messages.
    NativeSceneBuilder(const Char8* format, const std::string& source);
    ~NativeSceneBuilder();

    NativeSceneBuilder(const NativeSceneBuilder&)            = delete;
    NativeSceneBuilder& operator=(const NativeSceneBuilder&) = delete;

    // Logs "<format>: <source>: <message>" (the first failure only) and returns false.
    bool fail(const std::string& message);
    bool hasFailed() const { return _failed; }

    NativeFieldTable& getFieldTable() { return _fieldTable; }

    // ---- containers: the first one is the root and must be a node. File ids are
    // unique and not 0.
    // The type of that name if it can be created here; null with an error otherwise.
    const FieldContainerType* findCreatableType(const std::string& typeName);
    void                      reserve(SizeT count);
    bool                      addContainer(const FieldContainerType& type, UInt32 fileId);
    UInt32                    getNumContainers() const { return static_cast<UInt32>(_containers.size()); }
    FieldContainer*           getContainer(UInt32 index) const { return _containers[index].get(); }
    // The container index of a file id; false when the file has no such container.
    bool findIndex(UInt32 fileId, UInt32& index) const;

    // ---- pointer fields, kept until finish(). `bindings` is used by attachment maps
    // only. Checks the ids and the targets' types at once.
    bool addPointers(UInt32 containerIndex, const NativeField& field, const UInt32* fileIds, const UInt16* bindings,
                     UInt32 count);

    // Checks the graph, applies the pointers and hands out the root; null after any
    // failure.
    NodeTransitPtr finish();

  private:
    struct PendingPointers
    {
        UInt32             container;
        const NativeField* field;
        SizeT              begin;
        UInt32             count;
    };

    class IdMapper;

    bool checkChildren();
    bool checkOwningGraph();
    bool checkImages();
    bool applyPointers();

    const Char8*                       _format;
    std::string                        _source;
    bool                               _failed;
    NativeFieldTable                   _fieldTable;
    std::vector<FieldContainerRecPtr>  _containers;
    std::vector<UInt32>                _fileIds;
    bool                               _sequentialIds; // file id = index + 1 so far
    std::unordered_map<UInt32, UInt32> _indexOfId;     // used once ids are not sequential
    std::vector<PendingPointers>       _pending;
    std::vector<UInt32>                _targets; // container indices + 1 (0 = null)
    std::vector<UInt16>                _bindings;
};

} // namespace OSG
