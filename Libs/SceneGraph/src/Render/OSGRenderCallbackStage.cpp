/*
 * Fills and empties the two callback lists of a stage, one for before and one for after its
 * partition is drawn. Functors are moved in at the end of their list together with their symbol;
 * nothing here calls them or rejects an empty one.
 */
#include "OSGRenderCallbackStage.h"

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

} // namespace OSG
