#include "OSGMaterialChunk.h"

namespace OSG
{

StateChunkClass MaterialChunk::_class("Material", 1, 100);

MaterialChunk::MaterialChunk() = default;

MaterialChunk::MaterialChunk(const MaterialChunk& source) : Inherited(source) {}

MaterialChunk::~MaterialChunk() = default;

bool MaterialChunk::isTransparent() const
{
    return getDiffuse()[3] < 1.f;
}

void MaterialChunk::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void MaterialChunk::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
