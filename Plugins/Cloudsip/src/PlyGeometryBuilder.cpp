#include "PlyGeometryBuilder.h"

#include "Logger.h"
#include "OSGGeoProperties.h"
#include "OSGGL.h"
#include "OSGImage.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"

#include <cmath>
#include <vector>

namespace {

// The face lists grouped by primitive kind, in file order within each kind.
struct Primitives
{
    std::vector<std::uint32_t> points, lines, triangles, quads;
    std::uint32_t pointCount = 0, lineCount = 0, triangleCount = 0, quadCount = 0;
    // (u, v, 0, 0) of every triangle corner, in triangle order.
    std::vector<OSG::Vec4f> texCoords;
    bool pointCloud = false;
    // Every face is of one kind the geometry keeps and none is dropped: the kinds' lists were not
    // made, the file's index list is the geometry's.
    bool indicesInFileOrder = false;
};

void appendCorners(std::vector<std::uint32_t>& to, const std::uint32_t* indices, std::uint32_t count)
{
    to.insert(to.end(), indices, indices + count);
}

Primitives collectPrimitives(const PlyFaceStore& faces, bool textured)
{
    Primitives p;
    const std::uint32_t uniform = textured ? 0 : faces.uniformIndexCount();
    if (uniform >= 1 && uniform <= 4) {
        p.indicesInFileOrder = true;
        const auto count = static_cast<std::uint32_t>(faces.size());
        (uniform == 1   ? p.pointCount
         : uniform == 2 ? p.lineCount
         : uniform == 3 ? p.triangleCount
                        : p.quadCount) = count;
        return p;
    }
    faces.forEach([&](const PlyFace& face, const std::uint32_t* indices, const float* texCoords) {
        if (face.dropped)
            return;
        switch (face.indexCount) {
        case 1:
            ++p.pointCount;
            appendCorners(p.points, indices, 1);
            break;
        case 2:
            ++p.lineCount;
            appendCorners(p.lines, indices, 2);
            break;
        case 3:
            ++p.triangleCount;
            appendCorners(p.triangles, indices, 3);
            if (textured) {
                // A short list leaves the missing coordinates at 0.
                float t[6] = {0, 0, 0, 0, 0, 0};
                for (std::uint32_t k = 0; k < face.texCoordCount && k < 6; ++k)
                    t[k] = texCoords[k];
                for (int corner = 0; corner < 3; ++corner)
                    p.texCoords.emplace_back(t[2 * corner], t[2 * corner + 1], 0.0f, 0.0f);
            }
            break;
        case 4:
            ++p.quadCount;
            appendCorners(p.quads, indices, 4);
            break;
        default: // none, or five and more: left out
            break;
        }
    });
    return p;
}

// The geometry adopts the vertex arrays as they are, without a copy.
void adoptVertexArrays(const PlyGeometrySource& source, OSG::GeoPnt3fProperty* positions,
                       OSG::GeoVec3fProperty* normals, OSG::GeoColor3fProperty* colours3,
                       OSG::GeoColor4fProperty* colours4)
{
    PlyVertexArrays& vertices = source.vertices;
    if (source.flags.hasPositions)
        positions->editField().getValues().swap(vertices.positions);
    if (source.flags.hasNormals)
        normals->editField().getValues().swap(vertices.normals);
    if (colours4)
        colours4->editField().getValues().swap(vertices.coloursWithAlpha);
    else
        colours3->editField().getValues().swap(vertices.colours);
}

void addRun(OSG::GeoUInt8Property* types, OSG::GeoUInt32Property* lengths, OSG::UInt8 type, OSG::UInt32 length)
{
    types->push_back(type);
    lengths->push_back(length);
}

// Every corner of the runs gets a texture-coordinate index, so the texture index runs parallel to
// the vertex index: triangle corners their own, all other corners one extra (0, 0, 0, 0) entry.
void fillTexCoordIndex(const Primitives& p, OSG::GeoVec4fProperty* texCoords, OSG::GeoUInt32Property* texIndices)
{
    auto& coords = texCoords->editField().getValues();
    auto& index = texIndices->editField().getValues();
    coords = p.texCoords;
    const std::size_t others = p.points.size() + p.lines.size() + p.quads.size();
    const auto zero = static_cast<std::uint32_t>(coords.size());
    if (others != 0)
        coords.emplace_back(0.0f, 0.0f, 0.0f, 0.0f);
    index.reserve(others + p.triangles.size());
    index.insert(index.end(), p.points.size() + p.lines.size(), zero);
    for (std::uint32_t c = 0; c < p.triangles.size(); ++c)
        index.push_back(c);
    index.insert(index.end(), p.quads.size(), zero);
}

OSG::ImageRecPtr readTexture(const PlyGeometrySource& source)
{
    OSG::ImageRecPtr image = OSG::Image::create();
    if (source.textureFileName.empty())
        return image;
    const std::filesystem::path path = plyTexturePath(source.folder, source.textureFileName);
    if (path.empty()) {
        VLOG_WARN << "The texture '" << source.textureFileName << "' lies outside the folder " << source.folder.string()
                  << " of the PLY file; it is not read.";
        return image;
    }
    image->read(path.string().c_str());
    return image;
}

} // namespace

std::filesystem::path plyTexturePath(const std::filesystem::path& folder, const std::string& textureFileName)
{
    const std::filesystem::path name(textureFileName);
    if (textureFileName.empty() || name.has_root_path())
        return {};
    const std::filesystem::path relative = name.lexically_normal();
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return folder / relative;
}

OSG::GeometryRecPtr buildPlyGeometry(const PlyGeometrySource& source)
{
    const PlyHeaderFlags& flags = source.flags;
    const bool textured = flags.hasTextureFile && flags.hasFaceTexCoords;
    const std::size_t vertexCount = source.vertices.size();

    OSG::GeoUInt8PropertyRecPtr types = OSG::GeoUInt8Property::create();
    OSG::GeoUInt32PropertyRecPtr lengths = OSG::GeoUInt32Property::create();
    OSG::GeoUInt32PropertyRecPtr indices = OSG::GeoUInt32Property::create();
    OSG::GeoUInt32PropertyRecPtr texIndices = OSG::GeoUInt32Property::create();
    OSG::GeoPnt3fPropertyRecPtr positions = OSG::GeoPnt3fProperty::create();
    OSG::GeoVec3fPropertyRecPtr normals = OSG::GeoVec3fProperty::create();
    OSG::GeoVec4fPropertyRecPtr texCoords = OSG::GeoVec4fProperty::create();
    // With alpha in the file the colours keep it.
    OSG::GeoColor3fPropertyRecPtr colours3 = flags.hasAlpha ? nullptr : OSG::GeoColor3fProperty::create();
    OSG::GeoColor4fPropertyRecPtr colours4 = flags.hasAlpha ? OSG::GeoColor4fProperty::create() : nullptr;

    adoptVertexArrays(source, positions, normals, colours3, colours4);

    Primitives p = collectPrimitives(source.faces, textured);
    if (source.faces.size() == 0 && vertexCount != 0) {
        p.pointCloud = true;
        p.pointCount = static_cast<std::uint32_t>(vertexCount);
    }

    VLOG_INFO << "\n#Primitives found: ";
    VLOG_INFO << "Vertices:        " << vertexCount;
    VLOG_INFO << "Points:          " << p.pointCount;
    VLOG_INFO << "Lines:           " << p.lineCount;
    VLOG_INFO << "Triangles:       " << p.triangleCount;
    VLOG_INFO << "Quads:           " << p.quadCount;

    if (p.pointCount != 0 || p.pointCloud)
        addRun(types, lengths, GL_POINTS, p.pointCount);
    if (p.lineCount != 0)
        addRun(types, lengths, GL_LINES, 2 * p.lineCount);
    if (p.triangleCount != 0)
        addRun(types, lengths, GL_TRIANGLES, 3 * p.triangleCount);
    if (p.quadCount != 0)
        addRun(types, lengths, GL_QUADS, 4 * p.quadCount);

    if (p.indicesInFileOrder) {
        // Every face is of one kind: the file's index list is the geometry's, as it stands.
        indices->editField().getValues() = source.faces.takeIndices();
    } else {
        auto& all = indices->editField().getValues();
        all.reserve(p.points.size() + p.lines.size() + p.triangles.size() + p.quads.size());
        for (std::vector<std::uint32_t>* kind : {&p.points, &p.lines, &p.triangles, &p.quads}) {
            all.insert(all.end(), kind->begin(), kind->end());
        }
    }

    OSG::GeometryRecPtr geometry = OSG::Geometry::create();
    if (flags.hasPositions)
        geometry->setPositions(positions);
    geometry->setNormals(normals);
    if (colours4)
        geometry->setColors(colours4);
    else
        geometry->setColors(colours3);
    geometry->setTypes(types);
    geometry->setLengths(lengths);

    if (textured) {
        geometry->setTexCoords(texCoords);
        if (!p.pointCloud) {
            fillTexCoordIndex(p, texCoords, texIndices);
            geometry->setIndex(indices, OSG::Geometry::PositionsIndex);
            geometry->setIndex(indices, OSG::Geometry::ColorsIndex);
            geometry->setIndex(indices, OSG::Geometry::NormalsIndex);
            geometry->setIndex(texIndices, OSG::Geometry::TexCoordsIndex);
        }
        OSG::SimpleTexturedMaterialRecPtr material = OSG::SimpleTexturedMaterial::create();
        material->setColorMaterial(GL_NONE);
        material->setImage(readTexture(source));
        material->setMagFilter(GL_NEAREST);
        material->setEnvMode(GL_REPLACE);
        material->setLit(true);
        geometry->setMaterial(material);
    } else {
        if (!p.pointCloud)
            geometry->setIndices(indices);
        OSG::SimpleMaterialRecPtr material = OSG::SimpleMaterial::create();
        material->setLit(true);
        geometry->setMaterial(material);
    }
    return geometry;
}
