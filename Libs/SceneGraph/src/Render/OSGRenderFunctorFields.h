// The run-time functor fields of stages: the draw callbacks a render-callback stage
// runs before and after its partition, and the functions a stage calls when it goes
// away (to release the traversal data it left in render actions). Functors have no
// stored form: files and copies between processes carry none.
#pragma once

#include "OSGBaseFields.h"

#include <functional>
#include <string>

namespace OSG
{

class DrawEnv;

typedef std::function<void(DrawEnv* pEnv)>                             RenderFunctor;
typedef std::function<void(FieldContainer* pContainer, UInt32 uiSlot)> DestroyedFunctor;

template <class FunctorT> struct FunctorCallback
{
    FunctorT    _func;
    std::string _createSymbol;

    bool operator==(const FunctorCallback& other) const { return _createSymbol == other._createSymbol; }
};

typedef FunctorCallback<RenderFunctor>    RenderFunctorCallback;
typedef FunctorCallback<DestroyedFunctor> DestroyedFunctorCallback;

// Traits without a binary or text form.
template <class CallbackT> struct FunctorCallbackTraitsBase
{
    static constexpr bool IsPointerField = false;

    static SizeT getBinSize(const CallbackT&) { return 0; }
    static void  copyToBin(BinaryDataHandler&, const CallbackT&) {}
    static void  copyFromBin(BinaryDataHandler&, CallbackT&) {}
    static void  putToString(const CallbackT&, std::string&) {}
    static bool  getFromCString(CallbackT&, const Char8*&) { return false; }
};

template <> struct FieldTraits<RenderFunctorCallback, 0> : public FunctorCallbackTraitsBase<RenderFunctorCallback>
{
    OSG_FIELD_TRAITS_NAMES("RenderFunctorCallback", "RenderFunctorCallback")
};

template <> struct FieldTraits<DestroyedFunctorCallback, 0> : public FunctorCallbackTraitsBase<DestroyedFunctorCallback>
{
    OSG_FIELD_TRAITS_NAMES("DestroyedFunctorCallback", "DestroyedFunctorCallback")
};

OSG_DECLARE_VALUE_FIELD_TYPES(RenderFunctorCallback, 0)
OSG_DECLARE_VALUE_FIELD_TYPES(DestroyedFunctorCallback, 0)

// A multi field of functors: nothing to copy to or from bytes, nothing to synchronise.
template <class CallbackT> class FunctorMField : public MField<CallbackT>
{
  public:
    SizeT getBinSize() const { return 0; }
    void  copyToBin(BinaryDataHandler&) const {}
    void  copyFromBin(BinaryDataHandler&) {}
    void  syncWith(const FunctorMField&, ConstFieldMaskArg, const UInt32, AspectOffsetStore&) {}
};

class MFRenderFunctorCallback : public FunctorMField<RenderFunctorCallback>
{};

class MFDestroyedFunctorCallback : public FunctorMField<DestroyedFunctorCallback>
{};

} // namespace OSG
