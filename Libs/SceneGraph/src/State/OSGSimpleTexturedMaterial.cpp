/*
 * Turns the material's image, filters and environment mode into state chunks for texture unit 0.
 * Both chunks are made when first needed, then refilled from the fields at each call of
 * addLocalChunks.
 */
#include "OSGSimpleTexturedMaterial.h"

#include "OSGImage.h"

namespace OSG
{

SimpleTexturedMaterial::SimpleTexturedMaterial() = default;

// The copy starts without chunks and makes its own, so it doesn't write into those of the source.
SimpleTexturedMaterial::SimpleTexturedMaterial(const SimpleTexturedMaterial& source) : Inherited(source) {}

SimpleTexturedMaterial::~SimpleTexturedMaterial() = default;

bool SimpleTexturedMaterial::isTransparentAuto() const
{
    const Image* image = getImage();
    return Inherited::isTransparentAuto() || (image != nullptr && image->hasAlphaChannel());
}

void SimpleTexturedMaterial::addLocalChunks(State* state)
{
    Inherited::addLocalChunks(state);
    // Without an image neither chunk is added, so the environment mode has no effect.
    if(getImage() == nullptr)
        return;

    if(_textureChunk == nullptr)
        _textureChunk = TextureObjChunk::createLocal();
    _textureChunk->setImage(getImage());
    _textureChunk->setMinFilter(getMinFilter());
    _textureChunk->setMagFilter(getMagFilter());
    state->addChunk(_textureChunk, 0);

    if(_texEnvChunk == nullptr)
        _texEnvChunk = TextureEnvChunk::createLocal();
    _texEnvChunk->setEnvMode(getEnvMode());
    state->addChunk(_texEnvChunk, 0);
}

} // namespace OSG
