// What a native scene file holds for a root node: every container the root reaches
// through owning pointers, depth first from the root, and each container's pointers as
// file ids (its position + 1, so the root is 1). Weak pointers to containers outside
// the file are stored as null: nothing in the file would keep those alive.
#pragma once

#include "OSGNativeFieldTable.h"
#include "OSGNode.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING NativeSceneContent
{
  public:
    explicit NativeSceneContent(Node* root);

    const std::vector<FieldContainer*>& getContainers() const { return _containers; }
    NativeFieldTable&                   getFieldTable() { return _fieldTable; }

    // 0 for null and for containers outside the file.
    UInt32 getFileId(FieldContainer* container) const;

    // The targets of a pointer field as file ids; `bindings` is filled for attachment
    // maps only.
    void getPointers(FieldContainer* container, const NativeField& field, std::vector<UInt32>& fileIds,
                     std::vector<UInt16>& bindings) const;

    // False with `why` when the containers nest deeper than the readers take
    // (OSGNativeNesting.h): such a file would not read back.
    bool checkNesting(std::string& why);

  private:
    void getTargets(FieldContainer* container, const NativeField& field, std::vector<FieldContainer*>& targets,
                    std::vector<UInt16>* bindings) const;

    NativeFieldTable                            _fieldTable;
    std::vector<FieldContainer*>                _containers;
    std::unordered_map<FieldContainer*, UInt32> _fileIds;
};

} // namespace OSG
