/*
 * Carries the material properties that one table, Properties, lists from an aiMaterial into a
 * Values and from there into another. Both ways take the array from a property's kind and the slot
 * from its row.
 */
#include "OSGMeshMaterial.h"

namespace OSG
{

namespace MeshMaterial
{

Values read(const aiMaterial& material)
{
    Values values;
    for(const Property& p : Properties)
    {
        bool found = false;
        switch(p.kind)
        {
        case Kind::Text:
        case Kind::Texture:
            // An empty string counts as not found, though its key exists; the length is looked at
            // only after Get succeeds.
            found = material.Get(p.key, p.type, p.index, values.texts[p.row]) == AI_SUCCESS &&
                    values.texts[p.row].length > 0;
            break;
        case Kind::Colour:
            found = material.Get(p.key, p.type, p.index, values.colours[p.row]) == AI_SUCCESS;
            break;
        case Kind::Number:
            found = material.Get(p.key, p.type, p.index, values.numbers[p.row]) == AI_SUCCESS;
            break;
        }
        // Row 3 sets bit 8, so rows must be unique and below 32.
        if(found)
            values.present |= 1u << p.row;
    }
    return values;
}

void add(const Values& values, aiMaterial& material)
{
    for(const Property& p : Properties)
    {
        // Skipped, so the material gets no made-up value for it.
        if(!values.has(p.row))
            continue;
        switch(p.kind)
        {
        case Kind::Text:
        case Kind::Texture:
            material.AddProperty(&values.texts[p.row], p.key, p.type, p.index);
            break;
        case Kind::Colour:
            // The 1 counts whole colours, not their channels.
            material.AddProperty(&values.colours[p.row], 1, p.key, p.type, p.index);
            break;
        case Kind::Number:
            material.AddProperty(&values.numbers[p.row], 1, p.key, p.type, p.index);
            break;
        }
    }
}

} // namespace MeshMaterial

} // namespace OSG
