// The field of a container's changed callbacks: functions called after changed() at
// each commit. The callbacks are run-time state and have no binary or text form.
#pragma once

#include "OSGBaseFields.h"

#include <functional>
#include <string>

namespace OSG
{

typedef std::function<void(FieldContainer* pContainer, ConstFieldMaskArg whichField, UInt32 origin)> ChangedFunctor;

struct ChangedFunctorCallback
{
    ChangedFunctor _func;
    std::string    _createSymbol;

    bool operator==(const ChangedFunctorCallback& other) const { return _createSymbol == other._createSymbol; }
};

template <> struct FieldTraits<ChangedFunctorCallback, 0>
{
    OSG_FIELD_TRAITS_NAMES("ChangedFunctorCallback", "ChangedFunctorCallback")
    static constexpr bool IsPointerField = false;

    static SizeT getBinSize(const ChangedFunctorCallback&) { return 0; }
    static void  copyToBin(BinaryDataHandler&, const ChangedFunctorCallback&) {}
    static void  copyFromBin(BinaryDataHandler&, ChangedFunctorCallback&) {}
    static void  putToString(const ChangedFunctorCallback&, std::string&) {}
    static bool  getFromCString(ChangedFunctorCallback&, const Char8*&) { return false; }
};

OSG_DECLARE_VALUE_FIELD_TYPES(ChangedFunctorCallback, 0)

class MFChangedFunctorCallback : public MField<ChangedFunctorCallback>
{
  public:
    SizeT getBinSize() const { return 0; }
    void  copyToBin(BinaryDataHandler&) const {}
    void  copyFromBin(BinaryDataHandler&) {}
    void  syncWith(const MFChangedFunctorCallback&, ConstFieldMaskArg, const UInt32, AspectOffsetStore&) {}
};

} // namespace OSG
