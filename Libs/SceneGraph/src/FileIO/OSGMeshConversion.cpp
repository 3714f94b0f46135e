/*
 * Turns a model file into a scene graph by way of the Assimp library. import() calls
 * importScene(), which runs the import job, logs its messages and lends the resulting scene to a
 * callback; the callback here is convert(), which hands the scene to a MeshConverter. The
 * converter walks the node tree and converts meshes, their materials and their textures on first
 * use, keeping each so that later uses share it. The scene is valid only until importScene()
 * releases it, so conversion has to finish inside the callback. Problems are logged as warnings,
 * and a model that cannot be used gives a null node.
 */
#include "OSGMeshConversion.h"

#include "OSGGeometry.h"
#include "OSGGeoProperties.h"
#include "OSGImage.h"
#include "OSGImageFileHandler.h"
#include "OSGImagePixels.h"
#include "OSGLog.h"
#include "OSGMeshImport.h"
#include "OSGMeshMaterial.h"
#include "OSGName.h"
#include "OSGSimpleMaterial.h"
#include "OSGSimpleTexturedMaterial.h"
#include "OSGTransform.h"
#include "OSGTwoSidedLightingChunk.h"

#include <assimp/scene.h>

#include <algorithm>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace OSG
{

namespace MeshConversion
{

namespace
{

Color3f toColor3(const aiColor3D& c)
{
    return Color3f(c.r, c.g, c.b);
}

Matrix toMatrix(const aiMatrix4x4& m)
{
    // aiMatrix4x4 is row-major (a4 is the x translation); Matrix takes rows here.
    return Matrix(m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2, m.c3, m.c4, m.d1, m.d2, m.d3, m.d4);
}

// Each row of the material table: a row added to the table is a case to add here (the build
// warns of a row the switch leaves out), so the converter reads what the hand-off carries.
void convertProperties(const MeshMaterial::Values& values, SimpleMaterial* material)
{
    // A material without a positive shininess has no highlight (so the import library reads
    // its own materials; its STL material is one, with a white specular colour). Drawn with
    // OpenGL's exponent of 0 or 1 that colour would wash every lit facet white.
    const bool shiny = values.has(MeshMaterial::Shininess) && values.numbers[MeshMaterial::Shininess] > 0;
    for(const MeshMaterial::Property& p : MeshMaterial::Properties)
    {
        // A property the model does not set keeps the default of the new SimpleMaterial.
        if(!values.has(p.row))
            continue;
        switch(p.row)
        {
        case MeshMaterial::Name:
            setName(material, values.texts[p.row].C_Str());
            break;
        case MeshMaterial::Diffuse:
            material->setDiffuse(toColor3(values.colours[p.row]));
            break;
        case MeshMaterial::Ambient:
            material->setAmbient(toColor3(values.colours[p.row]));
            break;
        case MeshMaterial::Emissive:
            material->setEmission(toColor3(values.colours[p.row]));
            break;
        case MeshMaterial::Specular:
            if(shiny)
                material->setSpecular(toColor3(values.colours[p.row]));
            break;
        case MeshMaterial::Shininess:
            // OpenGL accepts exponents up to 128, so a model's 1000 becomes 128.
            if(shiny)
                material->setShininess(std::min(values.numbers[p.row], 128.0f));
            break;
        case MeshMaterial::Opacity:
            // Transparency is the complement of opacity: 0.25 gives 0.75. The clamp catches
            // opacities outside 0 to 1, such as 1.5, which would give -0.5 and becomes 0.
            material->setTransparency(std::min(std::max(1.0f - values.numbers[p.row], 0.0f), 1.0f));
            break;
        case MeshMaterial::DiffuseTexture:
        case MeshMaterial::BaseColourTexture:
            break; // the image, chosen before the material was made (diffuseTexture)
        }
    }
}

// The diffuse (or glTF base-colour) texture of a material, empty when it has none.
std::string diffuseTexture(const MeshMaterial::Values& values)
{
    // The order decides: the diffuse texture wins when a material has both.
    for(MeshMaterial::Row row : {MeshMaterial::DiffuseTexture, MeshMaterial::BaseColourTexture})
    {
        if(values.has(row))
            return values.texts[row].C_Str();
    }
    return std::string();
}

// An image embedded in the model: a whole image file in memory, or raw BGRA texels.
ImageTransitPtr embeddedImage(const aiTexture& texture, const std::string& name)
{
    ImageTransitPtr image = Image::create();
    // A height of 0 is Assimp's mark for a compressed image, whose mWidth is then the number of
    // bytes at pcData and not a width in texels.
    if(texture.mHeight == 0)
    {
        const bool read = ImageFileHandler::the()->read(image.get(), reinterpret_cast<const UInt8*>(texture.pcData),
                                                        texture.mWidth, texture.achFormatHint, name);
        return read ? image : ImageTransitPtr();
    }
    std::string reason;
    // The size is checked before the reservation below, which asks for memory by the declared
    // width and height.
    if(!ImagePixels::checkDeclaredSize(texture.mWidth, texture.mHeight, 4, 0, 0, reason))
    {
        SWARNING << "mesh importer: the embedded image '" << printableForLog(name) << "' is not used: " << reason << "."
                 << endLog;
        return ImageTransitPtr();
    }
    // Texels run top row first; the image's rows go bottom-up. They are copied once, into
    // the block the image takes over.
    const UInt32       w = texture.mWidth, h = texture.mHeight;
    std::vector<UInt8> rgba;
    // Widened before multiplying: 40000 * 30000 * 4 is 4.8 billion, past the range of a UInt32.
    rgba.reserve(static_cast<size_t>(w) * h * 4);
    for(UInt32 y = 0; y < h; ++y)
    {
        // With h = 3, the rows 2, 1 and 0 of the source become rows 0, 1 and 2 of the image.
        const aiTexel* row = texture.pcData + static_cast<size_t>(h - 1 - y) * w;
        // The channels are picked by name, which turns the BGRA order in memory into RGBA.
        for(UInt32 x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {row[x].r, row[x].g, row[x].b, row[x].a});
    }
    if(!image->setPixels(Image::OSG_RGBA_PF, static_cast<Int32>(w), static_cast<Int32>(h), std::move(rgba)))
        return ImageTransitPtr();
    return image;
}

// Creates a property of `count` values, each made by `convert` from the source element at the same
// place. The source must hold at least `count` elements; with a count of 0 it is not read.
template <class PropertyT, class ValueT, class SourceT, class ConvertF>
TransitPtr<PropertyT> convertArray(const SourceT* source, UInt32 count, ConvertF convert)
{
    TransitPtr<PropertyT> property = PropertyT::create();
    std::vector<ValueT>&  values   = property->editField().getValues();
    values.reserve(count);
    for(UInt32 i = 0; i < count; ++i)
        values.push_back(convert(source[i]));
    return property;
}

// Converts one scene, once. It keeps a reference to the scene, which must outlive it, and its
// tables are what lets several nodes share a geometry and several meshes share a material or an
// image.
class MeshConverter
{
  public:
    MeshConverter(const aiScene& scene, const std::string& path)
        : _scene(scene), _path(path), _folder(modelFolder(path))
    {}

    NodeTransitPtr convert();

  private:
    // The lookups that return a plain pointer hand out objects owned by the tables below; null
    // means there is nothing to use.
    Geometry*                geometry(UInt32 meshIndex);
    GeometryTransitPtr       convertMesh(const aiMesh& mesh);
    Material*                material(UInt32 materialIndex);
    SimpleMaterialTransitPtr convertMaterial(const aiMaterial& source);
    Image*                   texture(const std::string& reference);

    const aiScene&                     _scene;
    std::string                        _path;
    std::string                        _folder; // the model's, with a trailing '/'
    // By mesh index, null until a node first uses the mesh; convert() gives it the scene's size
    // before any lookup.
    std::vector<GeometryRecPtr>        _geometries;
    // By material index, filled on demand in the same way.
    std::vector<SimpleMaterialRecPtr>  _materials;
    std::map<std::string, ImageRecPtr> _textures; // by reference, null for one that failed
    // Counted while meshes are converted, so a mesh that many nodes share adds its faces once.
    UInt32                             _droppedFaces = 0;
    TwoSidedLightingChunkRecPtr        _twoSidedLighting; // shared by the materials
};

// Textured materials modulate the lit colour by the image, as the model's viewer would.
SimpleMaterialTransitPtr MeshConverter::convertMaterial(const aiMaterial& source)
{
    const MeshMaterial::Values values    = MeshMaterial::read(source);
    const std::string          reference = diffuseTexture(values);
    // The image is looked up first because it decides the class of the material; one that failed
    // to load leaves an ordinary SimpleMaterial with the model's colours.
    Image*                     image     = reference.empty() ? nullptr : texture(reference);
    SimpleMaterialTransitPtr   material;
    if(image != nullptr)
    {
        SimpleTexturedMaterialTransitPtr textured = SimpleTexturedMaterial::create();
        textured->setImage(image);
        textured->setEnvMode(GL_MODULATE);
        // Held by its base type, so that the colours and lighting below are set the same way for
        // both kinds.
        material = SimpleMaterialTransitPtr(textured.get());
    }
    else
        material = SimpleMaterial::create();
    convertProperties(values, material.get());
    // Models wind some faces, or all, away from where they are seen (inside out, mirrored,
    // faces of both sides): lit on one side only, such a face would be black from the side
    // a viewer looks at.
    if(_twoSidedLighting == nullptr)
        _twoSidedLighting = TwoSidedLightingChunk::create();
    material->addChunk(_twoSidedLighting);
    return material;
}

// Images come from the model itself or from files of its own folder, like every file the
// model refers to.
Image* MeshConverter::texture(const std::string& reference)
{
    // A null entry is a hit too: an image that failed is neither tried nor warned about again.
    const auto known = _textures.find(reference);
    if(known != _textures.end())
        return known->second.get();

    // This adds a null entry at once, so each early return below leaves the failure on record. The
    // reference stays valid because a std::map does not move its elements.
    ImageRecPtr& image = _textures[reference];
    // Asked for first, so an image inside the model is preferred to a file of the same name.
    if(const aiTexture* embedded = _scene.GetEmbeddedTexture(reference.c_str()))
    {
        image = embeddedImage(*embedded, reference);
        return image.get();
    }
    // Models written on other systems may separate folders with backslashes.
    std::string relative = reference;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // With the folder "/models/car/", the reference "tex\a.png" becomes "/models/car/tex/a.png". A
    // path that starts with '/' is kept whole, and the folder test below applies to it as well.
    const std::string file = !relative.empty() && relative[0] == '/' ? relative : _folder + relative;
    struct stat       info;
    // Tested before the folder so that a missing file gets a message of its own.
    if(stat(file.c_str(), &info) != 0)
    {
        SWARNING << "mesh importer: the texture '" << printableForLog(reference) << "' of " << printableForLog(_path)
                 << " does not exist." << endLog;
        return nullptr;
    }
    if(!insideFolder(_folder, file.c_str()))
    {
        SWARNING << "mesh importer: not reading the texture '" << printableForLog(reference) << "' of "
                 << printableForLog(_path) << ": files a model refers to are read from its folder only." << endLog;
        return nullptr;
    }
    image = Image::create();
    // The map's entry is cleared when reading fails, so that a partly read image is not handed out
    // now or on a later lookup.
    if(!ImageFileHandler::the()->read(image.get(), file.c_str()))
        image = nullptr;
    return image.get();
}

// Builds the tree depth first from a list of work. Each source node becomes a node with a
// Transform core, and each of its meshes a child node with the shared geometry as core, placed
// before the children that come from source nodes.
NodeTransitPtr MeshConverter::convert()
{
    // The tables get their size here because geometry() and material() index them directly.
    _geometries.resize(_scene.mNumMeshes);
    _materials.resize(_scene.mNumMaterials);

    // Without recursion: a deep node tree must not exhaust the stack.
    NodeRecPtr                                   root;
    // Each entry is a source node and the converted parent it goes under. The plain parent
    // pointers stay valid because a node is attached to its parent, or kept as the root, before
    // its children are listed.
    std::vector<std::pair<const aiNode*, Node*>> work{{_scene.mRootNode, nullptr}};
    while(!work.empty())
    {
        // Both pointers are copied out first, since the pop destroys the entry they come from.
        const aiNode* source = work.back().first;
        Node*         parent = work.back().second;
        work.pop_back();

        TransformRecPtr transform = Transform::create();
        transform->setMatrix(toMatrix(source->mTransformation));
        NodeRecPtr node = Node::create();
        node->setCore(transform);
        if(source->mName.length > 0)
            setName(node, source->mName.C_Str());
        if(parent != nullptr)
            parent->addChild(node);
        else
            root = node;

        for(UInt32 i = 0; i < source->mNumMeshes; ++i)
        {
            // Null for a mesh index outside the scene or an empty slot; the node is then kept
            // without that mesh.
            Geometry* geo = geometry(source->mMeshes[i]);
            if(geo == nullptr)
                continue;
            // A fresh node for every use: the name and the place in the tree belong to the use,
            // the geometry to the mesh.
            NodeRecPtr meshNode = Node::create();
            meshNode->setCore(geo);
            // The index was checked by geometry(), which would have returned null otherwise.
            const aiMesh* mesh = _scene.mMeshes[source->mMeshes[i]];
            if(mesh->mName.length > 0)
                setName(meshNode, mesh->mName.C_Str());
            node->addChild(meshNode);
        }
        // Listed last to first, since the work is taken from the end: children A, B, C go in as C,
        // B, A, so A is attached first and the model's order is kept.
        for(UInt32 i = source->mNumChildren; i > 0; --i)
        {
            if(source->mChildren[i - 1] != nullptr)
                work.emplace_back(source->mChildren[i - 1], node.get());
        }
    }
    // One warning for the whole model instead of one for each face.
    if(_droppedFaces > 0)
        SWARNING << "mesh importer: " << printableForLog(_path) << ": " << _droppedFaces
                 << " faces with indices past their vertices were left out." << endLog;
    return NodeTransitPtr(root.get());
}

// Converts the mesh on the first call for its index. Meshes that no node refers to are never
// converted, and neither are materials that only they use.
Geometry* MeshConverter::geometry(UInt32 meshIndex)
{
    if(meshIndex >= _scene.mNumMeshes || _scene.mMeshes[meshIndex] == nullptr)
        return nullptr;
    if(_geometries[meshIndex] == nullptr)
        _geometries[meshIndex] = convertMesh(*_scene.mMeshes[meshIndex]);
    return _geometries[meshIndex];
}

Material* MeshConverter::material(UInt32 materialIndex)
{
    // The index comes from the mesh and may lie outside the scene; the geometry is then given a
    // null material.
    if(materialIndex >= _scene.mNumMaterials || _scene.mMaterials[materialIndex] == nullptr)
        return nullptr;
    if(_materials[materialIndex] == nullptr)
        _materials[materialIndex] = convertMaterial(*_scene.mMaterials[materialIndex]);
    return _materials[materialIndex];
}

// Copies the vertex arrays as they are and regroups the faces by their number of corners. One
// index list serves positions, normals, colours and texture coordinates alike, so every array made
// here has n entries.
GeometryTransitPtr MeshConverter::convertMesh(const aiMesh& mesh)
{
    const UInt32       n   = mesh.mNumVertices;
    GeometryTransitPtr geo = Geometry::create();
    geo->setPositions(GeoPnt3fPropertyRecPtr(convertArray<GeoPnt3fProperty, Pnt3f>(
        mesh.mVertices, n, [](const aiVector3D& v) { return Pnt3f(v.x, v.y, v.z); })));
    if(mesh.HasNormals())
        geo->setNormals(GeoVec3fPropertyRecPtr(convertArray<GeoVec3fProperty, Vec3f>(
            mesh.mNormals, n, [](const aiVector3D& v) { return Vec3f(v.x, v.y, v.z); })));
    // Only the first colour set is carried over.
    if(mesh.HasVertexColors(0))
        geo->setColors(GeoColor4fPropertyRecPtr(convertArray<GeoColor4fProperty, Color4f>(
            mesh.mColors[0], n, [](const aiColor4D& c) { return Color4f(c.r, c.g, c.b, c.a); })));
    // Eight sets at most, or fewer if the import library is built with a smaller limit.
    for(UInt32 set = 0; set < 8 && set < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++set)
    {
        if(!mesh.HasTextureCoords(set))
            continue;
        GeoVectorPropertyRecPtr coords;
        // Three-component coordinates keep their third value; sets of any other component count
        // are stored as pairs.
        if(mesh.mNumUVComponents[set] == 3)
            coords = convertArray<GeoVec3fProperty, Vec3f>(mesh.mTextureCoords[set], n,
                                                           [](const aiVector3D& v) { return Vec3f(v.x, v.y, v.z); });
        else
            coords = convertArray<GeoVec2fProperty, Vec2f>(mesh.mTextureCoords[set], n,
                                                           [](const aiVector3D& v) { return Vec2f(v.x, v.y); });
        // The slot follows the set's own number, so a gap stays a gap: sets 0 and 2 go to slots 0
        // and 2.
        geo->setProperty(coords, static_cast<UInt16>(Geometry::TexCoordsIndex + set));
    }

    // After triangulation and sorting by type a mesh holds points, lines or triangles
    // only; each kind becomes one primitive run.
    GeoUInt8PropertyRecPtr  types   = GeoUInt8Property::create();
    // One entry for each run, counting indices and not faces.
    GeoUInt32PropertyRecPtr lengths = GeoUInt32Property::create();
    GeoUInt32PropertyRecPtr indices = GeoUInt32Property::create();
    std::vector<UInt32>&    index   = indices->editField().getValues();
    // Looked up by corners - 1. The values are stored as UInt8 below, which OpenGL's 0, 1 and 4
    // fit.
    const UInt32            kinds[] = {GL_POINTS, GL_LINES, GL_TRIANGLES};
    // One pass for each kind, which puts its indices next to each other. A mesh of one line and
    // two triangles ends with the types GL_LINES and GL_TRIANGLES, the lengths 2 and 6, and 8
    // indices.
    for(UInt32 corners = 1; corners <= 3; ++corners)
    {
        SizeT start = index.size();
        for(UInt32 f = 0; f < mesh.mNumFaces; ++f)
        {
            const aiFace& face = mesh.mFaces[f];
            // Faces with no corners or more than three match none of the passes and are skipped
            // without being counted as dropped.
            if(face.mNumIndices != corners)
                continue;
            bool valid = true;
            // An index must lie below the vertex count, as it would otherwise address values past
            // the end of the arrays. One bad corner drops the whole face.
            for(UInt32 c = 0; c < corners; ++c)
                valid = valid && face.mIndices[c] < n;
            if(!valid)
            {
                ++_droppedFaces;
                continue;
            }
            index.insert(index.end(), face.mIndices, face.mIndices + corners);
        }
        // A kind without usable faces gets no run, so no length is ever 0.
        if(index.size() > start)
        {
            types->push_back(static_cast<UInt8>(kinds[corners - 1]));
            lengths->push_back(static_cast<UInt32>(index.size() - start));
        }
    }
    geo->setTypes(types);
    geo->setLengths(lengths);
    geo->setIndices(indices);
    geo->setMaterial(material(mesh.mMaterialIndex));
    return geo;
}

} // namespace

// The converted scene under one root node, or null if the model could not be read or holds no
// meshes; the reason is in the log by then.
NodeTransitPtr import(const std::string& path, UInt64 maxFileBytes,
                      const std::function<void(UInt64 bytes, UInt64 materials)>& filesOpened)
{
    NodeRecPtr root;
    // When the import fails the callback is not run and root stays null, so the result of
    // importScene() need not be looked at.
    importScene(path, maxFileBytes, filesOpened, [&root, &path](const aiScene& scene) { root = convert(scene, path); });
    return NodeTransitPtr(root.get());
}

// Runs the import and calls `use` once, on the caller's own stack, if there is a scene. The return
// value tells whether the model was read, not whether the callback could do anything with it. The
// callback must not keep the reference, as the scene is released when it returns.
bool importScene(const std::string& path, UInt64 maxFileBytes,
                 const std::function<void(UInt64 bytes, UInt64 materials)>& filesOpened,
                 const std::function<void(const aiScene& scene)>&           use)
{
    MeshImport job(path, maxFileBytes, filesOpened);
    runOnDeepStack([&job] { job.run(); });
    // Refusals and the library's own messages are logged before the result is looked at, so they
    // appear for failed and successful imports alike.
    for(const std::string& refusal : job.getRefusals())
        SWARNING << "mesh importer: " << refusal << "." << endLog;
    for(const std::string& line : job.getLibraryLines())
        SWARNING << "mesh importer: '" << printableForLog(path) << "': " << line << "." << endLog;
    const aiScene* scene = job.getScene();
    if(scene == nullptr)
    {
        SWARNING << "mesh importer: cannot read '" << printableForLog(path) << "': " << job.getError() << endLog;
        return false;
    }
    use(*scene);
    // Releasing a scene recurses through its nodes, hence the deep stack here as for the import.
    // `scene` dangles from here on.
    runOnDeepStack([&job] { job.release(); });
    return true;
}

// Also usable by itself with a scene the caller holds; `path` finds the model's textures and
// appears in messages.
NodeTransitPtr convert(const aiScene& scene, const std::string& path)
{
    // A tree of nodes without a single mesh counts as a failure.
    if(scene.mRootNode == nullptr || scene.mNumMeshes == 0)
    {
        SWARNING << "mesh importer: '" << printableForLog(path) << "' holds no meshes." << endLog;
        return NodeTransitPtr();
    }
    // A standard exception, such as one for memory running out, ends as a warning and a null node.
    // What was converted so far is dropped with the converter's tables and the local root.
    try
    {
        MeshConverter converter(scene, path);
        return converter.convert();
    }
    catch(const std::exception& error)
    {
        SWARNING << "mesh importer: cannot read '" << printableForLog(path) << "': " << printableForLog(error.what())
                 << endLog;
    }
    return NodeTransitPtr();
}

} // namespace MeshConversion

} // namespace OSG
