// How the native scene formats store the fields of each container type: every field
// but internal ones (run-time state) and parent pointers (rebuilt by linking), with the
// kind of data it holds and, for pointer fields, what their targets must be.
#pragma once

#include "OSGFieldContainer.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace OSG
{

class BulkFieldCodec;

enum class NativeFieldKind
{
    Value,
    SinglePointer,
    MultiPointer,
    Attachments
};

struct NativeField
{
    const FieldDescriptionBase* desc = nullptr;
    NativeFieldKind             kind = NativeFieldKind::Value;
    // Pointer fields that hold a reference: the writer follows them; the reader refuses
    // cycles of them. Weak and unreferenced pointers do not.
    bool owning = false;
    // The subtree a VisitSubTree enters: traversals follow it like an owning pointer, so
    // the reader counts it in the nesting of containers.
    bool visit = false;
    // Child pointer fields link their targets back through the targets' parent field.
    bool child = false;
    // Pointer fields: the type every target must derive from.
    const FieldContainerType* target = nullptr;
    // Value fields whose data moves as one block in the binary format.
    const BulkFieldCodec* bulk = nullptr;

    bool isPointer() const { return kind != NativeFieldKind::Value; }
};

struct NativeTypeInfo
{
    const FieldContainerType* type = nullptr;
    std::vector<NativeField>  fields; // in id order
    // The type has a single parent pointer: it can be the child of one container only.
    bool singleParent = false;

    const NativeField* findField(const std::string& name) const;
};

// The stored fields per type, worked out once per type for one read or write.
class OSG_SYSTEM_DLLMAPPING NativeFieldTable
{
  public:
    const NativeTypeInfo& get(const FieldContainerType& type);

  private:
    std::unordered_map<const FieldContainerType*, std::unique_ptr<NativeTypeInfo>> _types;
};

} // namespace OSG
