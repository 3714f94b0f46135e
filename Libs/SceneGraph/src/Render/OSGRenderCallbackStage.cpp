#include "OSGRenderCallbackStage.h"

#include "OSGLog.h"

namespace OSG
{

RenderCallbackStage::RenderCallbackStage() = default;

RenderCallbackStage::RenderCallbackStage(const RenderCallbackStage& source) : Inherited(source) {}

RenderCallbackStage::~RenderCallbackStage() = default;

void RenderCallbackStage::addPreRenderFunctor(RenderFunctor func, const std::string& createSymbol)
{
    editMFPreRenderCallbacks()->push_back(RenderFunctorCallback{std::move(func), createSymbol});
}

void RenderCallbackStage::addPostRenderFunctor(RenderFunctor func, const std::string& createSymbol)
{
    editMFPostRenderCallbacks()->push_back(RenderFunctorCallback{std::move(func), createSymbol});
}

void RenderCallbackStage::clearPreRenderFunctors()
{
    editMFPreRenderCallbacks()->clear();
}

void RenderCallbackStage::clearPostRenderFunctors()
{
    editMFPostRenderCallbacks()->clear();
}

void RenderCallbackStage::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void RenderCallbackStage::dump(UInt32, const BitVector) const
{
    SLOG << "Dump RenderCallbackStage NI" << std::endl;
}

void RenderCallbackStage::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
