// Names shared by the field-container machinery: forward declarations, field bits,
// local creation flags and the reference-count policy kinds.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGSizeT.h"

#include <memory>
#include <vector>

namespace OSG
{

class ReflexiveContainer;
class FieldContainer;
class FieldContainerType;
class ReflexiveContainerType;
class FieldDescriptionBase;
class FieldType;
class PointerType;
class BinaryDataHandler;
class ChangeList;
class GetFieldHandle;
class EditFieldHandle;

template <class ObjT> class TransitPtr;
template <class ObjT, class PolicyT> class RefCountPtr;

typedef std::shared_ptr<GetFieldHandle>  GetFieldHandlePtr;
typedef std::shared_ptr<EditFieldHandle> EditFieldHandlePtr;

typedef EditFieldHandlePtr (ReflexiveContainer::*FieldEditMethodSig)();
typedef GetFieldHandlePtr (ReflexiveContainer::*FieldGetMethodSig)() const;

namespace FieldBits
{
const BitVector NoField   = 0x0000000000000000ULL;
const BitVector AllFields = 0xFFFFFFFFFFFFFFFFULL;
} // namespace FieldBits

// Creation flags: a container created with flags is "local" in those name spaces. With
// every bit set a creation is not recorded in the change list.
namespace FCLocal
{
const BitVector Cluster = 0x0000000000000001ULL;
const BitVector MT      = 0x0000000000000002ULL;
const BitVector All     = 0xFFFFFFFFFFFFFFFFULL;
} // namespace FCLocal

// Per-container flags; the name-space mask is cleared or set by local and dependent
// creation.
struct FieldFlags
{
    BitVector _bNamespaceMask = FCLocal::All;
};

enum RefPolicyKind
{
    RefPolicyUnrefd = 0,
    RefPolicyRec    = 1,
    RefPolicyUnrec  = 2,
    RefPolicyWeak   = 3
};

// Offsets of a container's copies in other aspects; one aspect here, so it stays empty.
typedef std::vector<UInt32> AspectOffsetStore;

} // namespace OSG
