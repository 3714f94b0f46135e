/*
 * Turns the material's colour fields into state chunks whenever addLocalChunks runs, and keeps the
 * fallback material that getDefaultMaterial creates on demand and exitMethod releases. The chunks
 * are created once and reused; the material chunk's values are written again on each call, so
 * field changes reach it then.
 */
#include "OSGSimpleMaterial.h"

namespace OSG
{

namespace
{
SimpleMaterialUnrecPtr& defaultMaterial()
{
    static SimpleMaterialUnrecPtr material;
    return material;
}
} // namespace

SimpleMaterial* getDefaultMaterial()
{
    SimpleMaterialUnrecPtr& material = defaultMaterial();
    if(material == nullptr)
    {
        material = SimpleMaterial::create();
        // Nothing is cached on failure, so the next call tries again.
        if(material == nullptr)
            return nullptr;
        material->setDiffuse(Color3f(0.7f, 0.7f, 0.7f));
        material->setAmbient(Color3f(0.2f, 0.2f, 0.2f));
        material->setSpecular(Color3f(1.f, 1.f, 1.f));
        material->setShininess(20.f);
    }
    return material;
}

SimpleMaterial::SimpleMaterial() = default;

// The chunk pointers are not copied: the copy starts with null ones and builds its own, so the two
// never write into each other's chunks.
SimpleMaterial::SimpleMaterial(const SimpleMaterial& source) : Inherited(source) {}

SimpleMaterial::~SimpleMaterial() = default;

bool SimpleMaterial::isTransparentAuto() const
{
    return getTransparency() > 0.f || Inherited::isTransparentAuto();
}

void SimpleMaterial::addLocalChunks(State* state)
{
    Inherited::addLocalChunks(state);

    if(_materialChunk == nullptr)
        _materialChunk = MaterialChunk::createLocal();
    // Alpha is the reverse of transparency: 0.25 gives 0.75, put into all four colours.
    const Real32 alpha     = 1.f - getTransparency();
    auto         withAlpha = [alpha](const Color3f& c) { return Color4f(c[0], c[1], c[2], alpha); };
    _materialChunk->setDiffuse(withAlpha(getDiffuse()));
    _materialChunk->setAmbient(withAlpha(getAmbient()));
    _materialChunk->setSpecular(withAlpha(getSpecular()));
    _materialChunk->setEmission(withAlpha(getEmission()));
    _materialChunk->setShininess(getShininess());
    _materialChunk->setLit(getLit());
    _materialChunk->setColorMaterial(getColorMaterial());
    state->addChunk(_materialChunk);

    // Blend whenever the material is see-through: by its transparency, or (textured
    // materials) by an image with an alpha channel.
    if(isTransparentAuto())
    {
        // The factors never change, so they are set only at creation. If the material turns opaque
        // again, the chunk is kept but not added.
        if(_blendChunk == nullptr)
        {
            _blendChunk = BlendChunk::createLocal();
            _blendChunk->setSrcFactor(GL_SRC_ALPHA);
            _blendChunk->setDestFactor(GL_ONE_MINUS_SRC_ALPHA);
        }
        state->addChunk(_blendChunk);
    }
}

void SimpleMaterial::exitMethod(InitPhase ePhase)
{
    Inherited::exitMethod(ePhase);
    defaultMaterial() = nullptr;
}

} // namespace OSG
