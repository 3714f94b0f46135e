// The properties of an imported material that the conversion into nodes reads, as one table:
// the converter reads a material only through it, the hand-off between the mesh import helper
// and its caller carries each of its rows, and the fuzzing's seeds set each of them. A property
// added here reaches the conversion through the helper as it does in an import in the program.
#pragma once

#include "OSGBaseTypes.h"

#include <assimp/material.h>

#include <iterator>

namespace OSG
{

namespace MeshMaterial
{

// A row of the table, in the order the hand-off holds them; the hand-off flags a row a
// material holds with the bit 1 << row.
enum Row : UInt32
{
    Name,
    Diffuse,
    Ambient,
    Emissive,
    Specular,
    Shininess,
    Opacity,
    DiffuseTexture,
    BaseColourTexture
};

// How a row's value is held: a text, a colour, a number, or a text that names an image (a
// file of the model's folder, or "*<n>" for its n-th embedded image).
enum class Kind
{
    Text,
    Colour,
    Number,
    Texture
};

// A row and where the import library keeps its value.
struct Property
{
    Row          row;
    Kind         kind;
    const char*  key;
    unsigned int type;
    unsigned int index;
};

inline constexpr Property Properties[] = {
    {Name, Kind::Text, AI_MATKEY_NAME},
    {Diffuse, Kind::Colour, AI_MATKEY_COLOR_DIFFUSE},
    {Ambient, Kind::Colour, AI_MATKEY_COLOR_AMBIENT},
    {Emissive, Kind::Colour, AI_MATKEY_COLOR_EMISSIVE},
    {Specular, Kind::Colour, AI_MATKEY_COLOR_SPECULAR},
    {Shininess, Kind::Number, AI_MATKEY_SHININESS},
    {Opacity, Kind::Number, AI_MATKEY_OPACITY},
    // The first texture of each kind.
    {DiffuseTexture, Kind::Texture, AI_MATKEY_TEXTURE(aiTextureType_DIFFUSE, 0)},
    {BaseColourTexture, Kind::Texture, AI_MATKEY_TEXTURE(aiTextureType_BASE_COLOR, 0)},
};

inline constexpr UInt32 Rows = static_cast<UInt32>(std::size(Properties));

constexpr bool rowsInOrder()
{
    for(UInt32 i = 0; i < Rows; ++i)
    {
        if(Properties[i].row != i)
            return false;
    }
    return true;
}
static_assert(rowsInOrder(), "each row of the table stands at its own number");
static_assert(Rows <= 32, "the hand-off flags the rows in 32 bits");

// The values of a material's rows, each only where the import set it (a text only when it is
// not empty).
struct Values
{
    UInt32    present = 0;
    aiString  texts[Rows]; // of the Text and Texture rows
    aiColor3D colours[Rows];
    float     numbers[Rows] = {};

    bool has(Row row) const { return (present >> row & 1) != 0; }
};

OSG_SYSTEM_DLLMAPPING Values read(const aiMaterial& material);
// Adds the rows `values` holds to `material`, as the import library keeps them.
OSG_SYSTEM_DLLMAPPING void add(const Values& values, aiMaterial& material);

} // namespace MeshMaterial

} // namespace OSG
