#include "OSGMultiPassMaterial.h"

namespace OSG
{

MultiPassMaterial::MultiPassMaterial() = default;

MultiPassMaterial::MultiPassMaterial(const MultiPassMaterial& source) : Inherited(source) {}

MultiPassMaterial::~MultiPassMaterial() = default;

void MultiPassMaterial::addMaterial(Material* material)
{
    if(material != nullptr)
        pushToMaterials(material);
}

bool MultiPassMaterial::subMaterial(Material* material)
{
    if(material == nullptr || !hasMaterial(material))
        return false;
    removeObjFromMaterials(material);
    return true;
}

State* MultiPassMaterial::getState(UInt32 index)
{
    Material* material = _mfMaterials.at(index);
    return material != nullptr ? material->getState(0) : nullptr;
}

UInt32 MultiPassMaterial::getNPasses()
{
    return static_cast<UInt32>(_mfMaterials.size());
}

void MultiPassMaterial::rebuildState()
{
    for(UInt32 i = 0; i < _mfMaterials.size(); ++i)
    {
        if(_mfMaterials[i] != nullptr)
            _mfMaterials[i]->rebuildState();
    }
}

bool MultiPassMaterial::isTransparentAuto() const
{
    for(UInt32 i = 0; i < _mfMaterials.size(); ++i)
    {
        if(_mfMaterials[i] != nullptr && _mfMaterials[i]->isTransparent())
            return true;
    }
    return false;
}

} // namespace OSG
