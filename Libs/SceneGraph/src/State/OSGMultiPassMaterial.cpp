#include "OSGMultiPassMaterial.h"

#include <unordered_set>
#include <vector>

namespace OSG
{

namespace
{

// Calls `visit` once for every material the multi-pass material reaches through its
// passes (and the passes of the multi-pass materials among them whose `enter` says so),
// itself left out. A file may list one material in several passes, and the materials of
// those passes may do the same: walked once per material, not once per path, the work
// stays linear in the file's size (forty levels each listing the next twice would be
// 2^40 paths). A material that lists itself, built so through the interface, is not
// entered again.
template <class Enter, class Visit> void forEachReached(const MultiPassMaterial* top, Enter enter, Visit visit)
{
    std::unordered_set<const Material*>   seen{top};
    std::vector<const MultiPassMaterial*> work{top};
    while(!work.empty())
    {
        const MultiPassMaterial* material = work.back();
        work.pop_back();
        for(UInt32 i = 0; i < material->getMFMaterials()->size(); ++i)
        {
            Material* pass = material->getMaterials(i);
            if(pass == nullptr || !seen.insert(pass).second)
                continue;
            visit(pass);
            const auto* multi = dynamic_cast<const MultiPassMaterial*>(pass);
            if(multi != nullptr && enter(multi))
                work.push_back(multi);
        }
    }
}

} // namespace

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
    // The first pass of a multi-pass material in a pass is its first pass's, and so on
    // down the chain; a chain that comes back to a material it passed has no state. Asked
    // for every pass of every node drawn with the material: the materials passed are only
    // gathered when a pass is a multi-pass material itself.
    Material*                           material = index < _mfMaterials.size() ? _mfMaterials[index] : nullptr;
    std::unordered_set<const Material*> seen;
    while(auto* multi = dynamic_cast<MultiPassMaterial*>(material))
    {
        if(seen.empty())
            seen.insert(this);
        if(!seen.insert(multi).second)
            return nullptr;
        material = multi->getMFMaterials()->size() > 0 ? multi->getMaterials(0) : nullptr;
    }
    return material != nullptr ? material->getState(0) : nullptr;
}

UInt32 MultiPassMaterial::getNPasses()
{
    return static_cast<UInt32>(_mfMaterials.size());
}

void MultiPassMaterial::rebuildState()
{
    forEachReached(
        this, [](const MultiPassMaterial*) { return true; },
        [](const Material* material) {
            if(dynamic_cast<const MultiPassMaterial*>(material) == nullptr)
                const_cast<Material*>(material)->rebuildState();
        });
}

bool MultiPassMaterial::isTransparentAuto() const
{
    // A pass answers for itself unless it is a multi-pass material that detects its
    // transparency from its own passes: those are looked into instead.
    bool transparent = false;
    forEachReached(
        this, [](const MultiPassMaterial* multi) { return multi->getTransparencyMode() == TransparencyAutoDetection; },
        [&transparent](const Material* material) {
            const auto* multi = dynamic_cast<const MultiPassMaterial*>(material);
            if(multi == nullptr || multi->getTransparencyMode() != TransparencyAutoDetection)
                transparent = transparent || material->isTransparent();
        });
    return transparent;
}

} // namespace OSG
