// The base class of every field container: creation steps shared by the generated
// creation family, changed callbacks and the default dump. The default change reaction
// (none) is the reflexive container's.
#pragma once

#include "OSGFieldContainerBase.h"

#include <string>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING FieldContainer : public FieldContainerBase
{
  public:
    typedef FieldContainerBase Inherited;

    // Functions called after changed() at each commit; `createSymbol` names one for
    // removal and is unique per container (adding it again replaces the function).
    void addChangedFunctor(ChangedFunctor func, const std::string& createSymbol);
    void subChangedFunctor(const std::string& createSymbol);
    bool hasChangedFunctor(const std::string& createSymbol) const;
    void clearChangedFunctors();

    void callChangedFunctors(ConstFieldMaskArg whichField) override;
    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

    static void initMethod(InitPhase ePhase);
    static void exitMethod(InitPhase ePhase);

  protected:
    friend class FieldContainerBase;

    FieldContainer();
    FieldContainer(const FieldContainer& source);
    ~FieldContainer() override;

    // Generic creation: allocate (default or copy construction), register with the
    // factory, record the creation, then onCreate and onCreateAspect.
    template <class ObjectT> static void newPtr(ObjectT*& result, BitVector bFlags)
    {
        result = new ObjectT();
        result->registerAfterCreate(bFlags);
        result->onCreate(static_cast<const ObjectT*>(nullptr));
        result->onCreateAspect(result, static_cast<const ObjectT*>(nullptr));
    }

    template <class ObjectT> static void newPtr(ObjectT*& result, const ObjectT* prototype, BitVector bFlags)
    {
        result = new ObjectT(*prototype);
        result->registerAfterCreate(bFlags);
        result->onCreate(prototype);
        result->onCreateAspect(result, prototype);
    }

    template <class ObjectT>
    static void newAspectCopy(ObjectT*& result, const ObjectT* pRefAspect, const ObjectT* prototype)
    {
        result = new ObjectT(*prototype);
        result->registerAfterCreate(FCLocal::All);
        result->onCreateAspect(pRefAspect, prototype);
    }
};

} // namespace OSG
