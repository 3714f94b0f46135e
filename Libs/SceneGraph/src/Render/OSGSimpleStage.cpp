/*
 * Construction of simple stages, and a single call that hands the four region borders on to their
 * setters as given.
 */
#include "OSGSimpleStage.h"

namespace OSG
{

SimpleStage::SimpleStage() = default;

SimpleStage::SimpleStage(const SimpleStage& source) : Inherited(source) {}

SimpleStage::~SimpleStage() = default;

void SimpleStage::setSize(Real32 left, Real32 bottom, Real32 right, Real32 top)
{
    setLeft(left);
    setBottom(bottom);
    setRight(right);
    setTop(top);
}

} // namespace OSG
