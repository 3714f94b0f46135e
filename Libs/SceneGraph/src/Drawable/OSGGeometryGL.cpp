/*
 * Draws geometries from OpenGL buffers, keeping one record of GL data per geometry, found by
 * container id. A change marks the record dirty; the next draw rebuilds its layout and primitive
 * runs, then has the window validate the GL object, whose handler fills the buffers of the current
 * context. Layout and runs are shared by the contexts, while the buffer names are looked up per
 * window. The draw then sets up the arrays, issues the runs, disables the arrays again and adds
 * the counts to the statistics. Draw functors hold a plain pointer to the record, so they must not
 * run after geometryGLDestroyed.
 */
#include "OSGGeometryGL.h"
#include "OSGDrawingOrigin.h"
#include "OSGGLDefineMapper.h"
#include "OSGShaderProgramChunkGL.h"

#include "OSGDrawable.h"
#include "OSGDrawEnv.h"
#include "OSGGeometry.h"
#include "OSGGL.h"
#include "OSGGLDebug.h"
#include "OSGLog.h"
#include "OSGName.h"
#include "OSGRenderActionBase.h"
#include "OSGStatCollector.h"
#include "OSGWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace OSG
{

StatElemDesc<StatIntElem> Drawable::statNTriangles("statNTriangles", "number of triangles drawn");
StatElemDesc<StatIntElem> Drawable::statNLines("statNLines", "number of lines drawn");
StatElemDesc<StatIntElem> Drawable::statNPoints("statNPoints", "number of points drawn");
// Counts vertices as the runs read them, so one shared through the index counts at each use: a
// quad of 4 positions drawn as two indexed triangles adds 6.
StatElemDesc<StatIntElem> Drawable::statNVertices("statNVertices", "number of vertices drawn");
StatElemDesc<StatIntElem> Drawable::statNDrawables("statNDrawables", "number of drawables drawn");

namespace
{

// Where one slot's values lie in the vertex buffer.
struct AttribLayout
{
    UInt16  slot;
    // In bytes from the start of the vertex buffer; the slots lie one after another, not
    // interleaved.
    UInt32  offset;
    GLenum  type;
    GLint   dim;
    GLsizei stride;
};

struct PrimitiveRun
{
    GLenum type;
    // Stream index of the run's first vertex: a place in the index list when the draw is indexed,
    // else directly in the arrays.
    UInt32 first;
    UInt32 count;
};

// What a geometry looks like to OpenGL, rebuilt when the geometry changes.
struct GeometryGLData
{
    const Geometry*           geo         = nullptr;
    // Starts true, so the first draw runs rebuild() before anything reads the layout.
    bool                      dirty       = true;
    UInt32                    glObject    = 0; // two ids: vertex buffer, index buffer
    bool                      indexed     = false;
    GLenum                    indexType   = GL_UNSIGNED_INT;
    UInt32                    indexSize   = 4;
    // True when each stream vertex gets its own copy of its values, so that the draw needs no
    // index buffer. Never true together with `indexed`.
    bool                      deindex     = false;
    UInt32                    vertexCount = 0; // values per slot in the buffer
    UInt32                    vertexBytes = 0;
    SizeT                     bufferBytes = 0; // of both buffers, as last uploaded
    std::vector<AttribLayout> attribs;
    std::vector<PrimitiveRun> runs;
    UInt32                    nTriangles = 0, nLines = 0, nPoints = 0, nVertices = 0;
    // What a shader program's trial draws for it (addDrawnPrimitives).
    UInt32 drawnMode       = 0;
    UInt64 drawnPrimitives = 0;
    // Subtracted from the positions in the buffer and added back to the model-view matrix in
    // double precision; zero unless the positions lie far out for their size.
    Vec3f origin;
};

// The GL data of each geometry by container id, in pages: ids grow in creation order,
// so a scene drawn in that order reads the table nearly in sequence.
class GeometryGLTable
{
  public:
    static const UInt32 PageSize = 4096;

    // Looks up without creating, so asking about a geometry that was never drawn allocates
    // nothing; null means there is no record.
    GeometryGLData* find(UInt32 id) const
    {
        // With pages of 4096 entries, id 5000 lies in page 1 at entry 904.
        const UInt32 page = id / PageSize;
        if(page >= _pages.size() || _pages[page] == nullptr)
            return nullptr;
        return (*_pages[page])[id % PageSize].get();
    }

    // Creates the page if needed, but not the record: the returned pointer may be null, and the
    // caller fills or resets it. Growing the table moves only the page pointers, so records and
    // entries stay at their addresses.
    std::unique_ptr<GeometryGLData>& slot(UInt32 id)
    {
        const UInt32 page = id / PageSize;
        if(page >= _pages.size())
            _pages.resize(page + 1);
        if(_pages[page] == nullptr)
            _pages[page].reset(new Page);
        return (*_pages[page])[id % PageSize];
    }

  private:
    typedef std::array<std::unique_ptr<GeometryGLData>, PageSize> Page;
    std::vector<std::unique_ptr<Page>>                            _pages;
};

GeometryGLTable& glDataTable()
{
    // Built on the first call, so its use does not depend on the order in which static objects are
    // initialised.
    static GeometryGLTable table;
    return table;
}

// Adds one run of `n` vertices to the statistics. Incomplete primitives are dropped by the integer
// divisions, as OpenGL drops them: 7 vertices of GL_LINES give 3 lines, 10 of GL_QUADS give 2
// quads and so 4 triangles.
void countPrimitive(GeometryGLData& data, GLenum type, UInt32 n)
{
    data.nVertices += n;
    switch(type)
    {
    case GL_POINTS:
        data.nPoints += n;
        break;
    case GL_LINES:
        data.nLines += n / 2;
        break;
    case GL_LINE_STRIP:
        // The test for n > 1 also keeps the unsigned subtraction from wrapping at 0.
        data.nLines += n > 1 ? n - 1 : 0;
        break;
    case GL_LINE_LOOP:
        // The closing segment makes a loop of n vertices n lines, one more than a strip.
        data.nLines += n > 1 ? n : 0;
        break;
    case GL_TRIANGLES:
        data.nTriangles += n / 3;
        break;
    case GL_QUADS:
        data.nTriangles += (n / 4) * 2;
        break;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
    case GL_QUAD_STRIP:
        // These all come to n - 2 triangles; a quad strip of 6 vertices is 2 quads, hence 4
        // triangles.
        data.nTriangles += n > 2 ? n - 2 : 0;
        break;
    // The adjacency types end here: they add to the vertex count alone.
    default:
        break;
    }
}

// The primitive types OpenGL draws without a tessellation stage.
// Whether OpenGL's array for a slot takes values of this many components of this type;
// an array it refuses would keep whatever pointer it had before, and an array read with
// more components than stored would run past the buffer.
bool fitsSlot(UInt16 slot, GLint dim, GLenum type)
{
    // A type in none of these three groups is refused for every slot.
    const bool floating    = type == GL_FLOAT || type == GL_DOUBLE;
    const bool signedInt   = type == GL_BYTE || type == GL_SHORT || type == GL_INT;
    const bool unsignedInt = type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_SHORT || type == GL_UNSIGNED_INT;
    switch(slot)
    {
    case Geometry::PositionsIndex:
        return dim >= 2 && dim <= 4 && (floating || type == GL_SHORT || type == GL_INT);
    case Geometry::NormalsIndex:
        // glNormalPointer has no size argument and reads three components, so no other dimension
        // will do.
        return dim == 3 && (floating || signedInt);
    case Geometry::ColorsIndex:
    case Geometry::SecondaryColorsIndex:
        return dim >= 3 && dim <= 4 && (floating || signedInt || unsignedInt);
    default:
        // Slots from TexCoordsIndex upwards go to the texture coordinate arrays, which take fewer
        // types than the generic attributes below.
        if(slot >= Geometry::TexCoordsIndex)
            return dim >= 1 && dim <= 4 && (floating || type == GL_SHORT || type == GL_INT);
        return dim >= 1 && dim <= 4 && (floating || signedInt || unsignedInt);
    }
}

// Filters the runs in rebuild(). The adjacency types pass, although countPrimitive() counts no
// primitives for them.
bool isDrawableType(UInt32 type)
{
    switch(type)
    {
    case GL_POINTS:
    case GL_LINES:
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_QUADS:
    case GL_QUAD_STRIP:
    case GL_POLYGON:
    case GL_LINES_ADJACENCY:
    case GL_LINE_STRIP_ADJACENCY:
    case GL_TRIANGLES_ADJACENCY:
    case GL_TRIANGLE_STRIP_ADJACENCY:
        return true;
    default:
        return false;
    }
}

// Returns the type to pass to glDrawElements and sets `size` to the bytes of one index, which
// drawData() needs to turn a run's first index into a byte offset. `index` must not be null.
GLenum indexTypeOf(const GeoIntegralProperty* index, UInt32& size)
{
    size = index->getFormatSize();
    switch(index->getFormat())
    {
    case GL_UNSIGNED_BYTE:
        return GL_UNSIGNED_BYTE;
    case GL_UNSIGNED_SHORT:
        return GL_UNSIGNED_SHORT;
    default:
        size = 4;
        return GL_UNSIGNED_INT;
    }
}

// The layout of the buffers and the primitive runs.
void rebuild(const Geometry* geo, GeometryGLData& data)
{
    // Cleared before the early returns, so a geometry with nothing to draw is not rebuilt at every
    // draw, only after its next change. The empty runs then make drawData() stop early.
    data.dirty = false;
    data.attribs.clear();
    data.runs.clear();
    data.nTriangles = data.nLines = data.nPoints = data.nVertices = 0;
    data.drawnMode                                                = 0;
    data.drawnPrimitives                                          = 0;
    data.vertexCount = data.vertexBytes = 0;
    data.indexed = data.deindex = false;

    const GeoVectorProperty* positions = geo->getPositions();
    if(positions == nullptr || positions->size() == 0 || geo->getTypes() == nullptr)
        return;

    // One past the last stream vertex that a kept run reads; skipped runs do not extend it beyond
    // the last kept one.
    UInt32 streamLength = 0;
    for(PrimitiveIterator it = geo->beginPrimitives(); !it.isAtEnd(); ++it)
    {
        if(it.getLength() == 0)
            continue;
        if(!isDrawableType(it.getType()))
        {
            // Handed to OpenGL it would only fail the frame with an anonymous error.
            warnOncePer(geo, "Geometry.unknownType",
                        "Geometry: the " + describeForLog(geo) + " has a primitive run of the unknown type " +
                            std::to_string(it.getType()) + "; it is not drawn.");
            continue;
        }
        data.runs.push_back(
            PrimitiveRun{static_cast<GLenum>(it.getType()), static_cast<UInt32>(it.getIndex(0u)), it.getLength()});
        // Counted here once per rebuild, so that a draw only has to add the finished sums.
        countPrimitive(data, it.getType(), it.getLength());
        addDrawnPrimitives(it.getType(), it.getLength(), data.drawnMode, data.drawnPrimitives);
        streamLength = std::max(streamLength, static_cast<UInt32>(it.getIndex(0u)) + it.getLength());
    }
    if(data.runs.empty())
        return;

    // OpenGL takes one index for all arrays, so slots with indices of their own have to be
    // expanded into a common stream.
    data.deindex                     = !geo->isSingleIndex();
    const GeoIntegralProperty* index = geo->getIndices();
    // Values OpenGL reads from each array: an index beyond a property's end, or a
    // property shorter than the stream, would make it read past the buffer; de-indexing
    // reads through the checked property indices instead (zeros where they fail).
    UInt32 needed = streamLength;
    if(!data.deindex && index != nullptr)
    {
        UInt32 maxIndex = 0;
        // Only the indices the runs can reach matter; entries after the stream's end do not force
        // de-indexing.
        for(SizeT i = 0; i < index->size() && i < streamLength; ++i)
            maxIndex = std::max(maxIndex, index->getValue<UInt32>(i));
        // With a largest index of 9 each array must hold 10 values. A colour property of 8 then
        // fails the test below, and the geometry is de-indexed, with zero colours for indices 8
        // and 9.
        needed = maxIndex + 1;
    }
    for(UInt16 slot = 0; slot < Geometry::MaxAttribs && !data.deindex; ++slot)
    {
        const GeoVectorProperty* prop = geo->getProperty(slot);
        // Empty slots do not count as too short: they get no array at all.
        if(prop != nullptr && prop->size() > 0 && prop->size() < needed)
            data.deindex = true;
    }
    if(!data.deindex && index != nullptr)
    {
        data.indexed   = true;
        data.indexType = indexTypeOf(index, data.indexSize);
    }

    UInt32 offset = 0;
    for(UInt16 slot = 0; slot < Geometry::MaxAttribs; ++slot)
    {
        const GeoVectorProperty* prop = geo->getProperty(slot);
        if(prop == nullptr || prop->size() == 0 || prop->getData() == nullptr)
            continue;
        if(!fitsSlot(slot, static_cast<GLint>(prop->getDimension()), prop->getFormat()))
        {
            warnOncePer(geo, "Geometry.slot" + std::to_string(slot),
                        "Geometry: the " + describeForLog(geo) + " has a property of " +
                            std::to_string(prop->getDimension()) + " components of type " +
                            GLDefineMapper::the()->toString(prop->getFormat()) + " in slot " + std::to_string(slot) +
                            ", which OpenGL cannot take there; the slot is left out.");
            continue;
        }
        // De-indexed slots all have one value per stream vertex: 4 positions used through the
        // indices 0 1 2 0 2 3 become 6 values. Otherwise the property is copied in its own length.
        const UInt32 count = data.deindex ? streamLength : static_cast<UInt32>(prop->size());
        AttribLayout layout;
        layout.slot   = slot;
        layout.offset = offset;
        layout.type   = prop->getFormat();
        layout.dim    = static_cast<GLint>(prop->getDimension());
        layout.stride = static_cast<GLsizei>(prop->getStride());
        data.attribs.push_back(layout);
        offset += count * prop->getStride();
        // Keep every array aligned for its components.
        offset = (offset + 3u) & ~3u;
    }
    data.vertexBytes = offset;
    data.vertexCount = data.deindex ? streamLength : static_cast<UInt32>(positions->size());
    data.origin      = drawingOrigin(positions);
}

// Fills the buffers of the current context from the geometry.
void upload(GeometryGLData& data, GLuint vbo, GLuint ibo)
{
    const Geometry* geo = data.geo;
    data.bufferBytes    = data.vertexBytes;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Allocates the whole buffer without data; each slot then fills its own range. Doing this
    // again for an existing name replaces the old storage, so a changed size needs no new buffer.
    glBufferData(GL_ARRAY_BUFFER, data.vertexBytes, nullptr, GL_STATIC_DRAW);
    for(const AttribLayout& layout : data.attribs)
    {
        const GeoVectorProperty* prop = geo->getProperty(layout.slot);
        if(prop == nullptr)
            continue;
        const UInt32 stride   = prop->getStride();
        // Only positions are shifted, and only for a nonzero origin; the other slots are uploaded
        // as they are.
        const bool   relative = layout.slot == Geometry::PositionsIndex && data.origin != Vec3f(0.f, 0.f, 0.f);
        if(!data.deindex && relative)
        {
            const std::vector<UInt8> values = relativePositions(prop->getData(), prop->size(), stride, data.origin);
            glBufferSubData(GL_ARRAY_BUFFER, layout.offset, static_cast<GLsizeiptr>(values.size()), values.data());
            continue;
        }
        if(!data.deindex)
        {
            glBufferSubData(GL_ARRAY_BUFFER, layout.offset, static_cast<GLsizeiptr>(prop->size() * stride),
                            prop->getData());
            continue;
        }
        // De-index: value k of the buffer is the slot's value at vertex k of the stream.
        std::vector<UInt8> values(static_cast<SizeT>(data.vertexCount) * stride, 0);
        const UInt8*       src = prop->getData();
        for(UInt32 k = 0; k < data.vertexCount; ++k)
        {
            // Resolves the slot's own index, so each slot may have a different one; -1 stands for
            // a missing value.
            const Int32 i = getGeoPropertyIndex(geo, layout.slot, k);
            if(i >= 0 && static_cast<SizeT>(i) < prop->size())
                std::memcpy(&values[static_cast<SizeT>(k) * stride], src + static_cast<SizeT>(i) * stride, stride);
        }
        // Shifted after the gathering, so that the zeros of missing positions are moved as well
        // and come back to zero once the matrix adds the origin.
        if(relative)
            values = relativePositions(values.data(), data.vertexCount, stride, data.origin);
        glBufferSubData(GL_ARRAY_BUFFER, layout.offset, static_cast<GLsizeiptr>(values.size()), values.data());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    if(data.indexed)
    {
        // The whole index is uploaded, so a run's first stream index can serve unchanged as its
        // place in this buffer.
        const GeoIntegralProperty* index      = geo->getIndices();
        const SizeT                indexBytes = index->size() * index->getStride();
        data.bufferBytes += indexBytes;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), index->getData(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// Called through the window for the current context. It makes the two buffer names when there are
// none yet, else keeps them and only refills the buffers.
UInt32 handleGL(GeometryGLData* data, DrawEnv* env, UInt32 osgId, Window::GLObjectStatusE mode)
{
    Window* win = env->getWindow();
    GLuint  vbo = win->getGLObjectId(osgId);
    GLuint  ibo = win->getGLObjectId(osgId + 1);
    if(mode == Window::initialize || vbo == 0)
    {
        GLuint ids[2] = {0, 0};
        glGenBuffers(2, ids);
        vbo = ids[0];
        ibo = ids[1];
        // The ids `osgId` and `osgId + 1` are the pair reserved in glDataOf(); drawData() reads
        // the names back in the same order, vertices first.
        win->setGLObjectId(osgId, vbo);
        win->setGLObjectId(osgId + 1, ibo);
    }
    upload(*data, vbo, ibo);
    return 0;
}

// Deletes a single buffer, as it is given one GL name and not the pair.
void destroyGL(DrawEnv*, UInt32 glId, Window::GLObjectStatusE)
{
    GLuint id = glId;
    if(id != 0)
        glDeleteBuffers(1, &id);
}

// Finds the geometry's record or creates it, registering two GL object ids along with it. No
// buffers are made here, so no context has to be current.
GeometryGLData& glDataOf(Geometry* geo)
{
    std::unique_ptr<GeometryGLData>& entry = glDataTable().slot(geo->getId());
    if(entry == nullptr)
    {
        entry.reset(new GeometryGLData);
        entry->geo          = geo;
        // The handler keeps this plain pointer. It stays valid while the table grows, since the
        // record has its own allocation, and ends when geometryGLDestroyed() resets the entry.
        GeometryGLData* raw = entry.get();
        entry->glObject     = Window::registerGLObject([raw](DrawEnv* env, UInt32 osgId, Window::GLObjectStatusE mode,
                                                         UInt64) { return handleGL(raw, env, osgId, mode); },
                                                   &destroyGL, 2);
    }
    return *entry;
}

void enableArray(const AttribLayout& layout)
{
    // While a buffer is bound to GL_ARRAY_BUFFER, the pointer argument is read as a byte offset
    // into it; drawData() must therefore bind the vertex buffer first.
    const GLvoid* ptr = reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(layout.offset));
    switch(layout.slot)
    {
    case Geometry::PositionsIndex:
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(layout.dim, layout.type, layout.stride, ptr);
        break;
    case Geometry::NormalsIndex:
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(layout.type, layout.stride, ptr);
        break;
    case Geometry::ColorsIndex:
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(layout.dim, layout.type, layout.stride, ptr);
        break;
    case Geometry::SecondaryColorsIndex:
        glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
        // Secondary colours have three components in OpenGL. With four stored ones the stride
        // still steps over the fourth.
        glSecondaryColorPointer(3, layout.type, layout.stride, ptr);
        break;
    default:
        if(layout.slot >= Geometry::TexCoordsIndex)
        {
            // Texture arrays are set for the active client unit: slot TexCoordsIndex + 2 selects
            // unit 2. Unit 0 is selected again afterwards, so that other code finds it active.
            glClientActiveTexture(GL_TEXTURE0 + (layout.slot - Geometry::TexCoordsIndex));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(layout.dim, layout.type, layout.stride, ptr);
            glClientActiveTexture(GL_TEXTURE0);
        }
        else
        {
            glEnableVertexAttribArray(layout.slot);
            // GL_FALSE passes integers on unscaled: an unsigned byte of 255 reaches the shader as
            // 255.0, not 1.0.
            glVertexAttribPointer(layout.slot, layout.dim, layout.type, GL_FALSE, layout.stride, ptr);
        }
        break;
    }
}

// Must choose by slot exactly as enableArray() does: an array left enabled would be read by the
// next draw, even one whose geometry lacks that slot.
void disableArray(const AttribLayout& layout)
{
    switch(layout.slot)
    {
    case Geometry::PositionsIndex:
        glDisableClientState(GL_VERTEX_ARRAY);
        break;
    case Geometry::NormalsIndex:
        glDisableClientState(GL_NORMAL_ARRAY);
        break;
    case Geometry::ColorsIndex:
        glDisableClientState(GL_COLOR_ARRAY);
        break;
    case Geometry::SecondaryColorsIndex:
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
        break;
    default:
        if(layout.slot >= Geometry::TexCoordsIndex)
        {
            glClientActiveTexture(GL_TEXTURE0 + (layout.slot - Geometry::TexCoordsIndex));
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glClientActiveTexture(GL_TEXTURE0);
        }
        else
            glDisableVertexAttribArray(layout.slot);
        break;
    }
}

} // namespace

void geometryGLChanged(const Geometry* geo)
{
    GeometryGLData* data = glDataTable().find(geo->getId());
    // The test of `geo` keeps a record from being touched for another geometry under the same id.
    // A record already dirty needs no second refresh, so a series of changes between two draws
    // costs little.
    if(data != nullptr && data->geo == geo && !data->dirty)
    {
        data->dirty = true;
        Window::refreshGLObject(data->glObject);
    }
}

void geometryGLReleased(const Geometry* geo)
{
    GeometryGLData* data = glDataTable().find(geo->getId());
    // The record and its ids stay, unlike in geometryGLDestroyed(), so existing draw functors can
    // go on using them.
    if(data != nullptr && data->geo == geo)
        Window::releaseGLObject(data->glObject, 2);
}

SizeT getGeometryGLBytes(const Geometry* geo)
{
    const GeometryGLData* data = glDataTable().find(geo->getId());
    if(data == nullptr || data->geo != geo)
        return 0;
    // The buffers have the same size in each context: 1200 bytes held by 2 contexts give 2400.
    return data->bufferBytes * Window::getNumGLObjectHolders(data->glObject);
}

void geometryGLDestroyed(const Geometry* geo)
{
    GeometryGLData* data = glDataTable().find(geo->getId());
    if(data == nullptr || data->geo != geo)
        return;
    // Must come before the reset, which frees the record that holds the ids.
    Window::destroyGLObject(data->glObject, 2);
    glDataTable().slot(geo->getId()).reset();
}

namespace
{
// `loadsModelView`: the draw loads the draw env's model-view matrix (a partition's object);
// else it draws with OpenGL's, shifting it for the draw where the positions are relative.
Action::ResultE drawData(GeometryGLData& data, DrawEnv* env, bool loadsModelView)
{
    if(env == nullptr || env->getWindow() == nullptr)
        return Action::Continue;
    // Rebuilt once for all contexts; the buffers themselves are filled in each context by the
    // validation below.
    if(data.dirty)
    {
        rebuild(data.geo, data);
        // Buffers filled under the old layout must be refilled before they are drawn, else the new
        // offsets would point at the wrong bytes.
        Window::refreshGLObject(data.glObject);
    }
    if(data.runs.empty() || data.attribs.empty())
        return Action::Continue;

    Window* win = env->getWindow();
    // Runs before the names are read, because the handler may only now create them.
    win->validateGLObject(data.glObject, env);
    const GLuint vbo = win->getGLObjectId(data.glObject);
    const GLuint ibo = win->getGLObjectId(data.glObject + 1);

    const bool relative = data.origin != Vec3f(0.f, 0.f, 0.f);
    // The program in use draws it where its trials speak for the draw (else it draws without it).
    if(shaderProgramMayDraw(env, data.drawnMode, data.drawnPrimitives))
        tellProgramTheOrigin(env, data.origin);
    if(loadsModelView)
        env->loadModelView(relative ? shiftedModelView(env, data.origin) : env->getModelView());
    else if(relative)
    {
        glMatrixMode(GL_MODELVIEW);
        // OpenGL's own matrix has to survive the draw, so it is saved here and restored by the
        // glPopMatrix below. Nothing in between may change the matrix mode.
        glPushMatrix();
        glLoadMatrixf(shiftedModelView(env, data.origin).getValues());
    }

    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for(const AttribLayout& layout : data.attribs)
        enableArray(layout);
    if(data.indexed)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        // The last argument is a byte offset into the bound index buffer: a run starting at index
        // 6 with 2-byte indices starts at byte 12.
        for(const PrimitiveRun& run : data.runs)
            glDrawElements(run.type, static_cast<GLsizei>(run.count), data.indexType,
                           reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(run.first) * data.indexSize));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    else
    {
        // Covers de-indexed geometry too, where a stream index is also the place of the value in
        // each array.
        for(const PrimitiveRun& run : data.runs)
            glDrawArrays(run.type, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    }
    for(const AttribLayout& layout : data.attribs)
        disableArray(layout);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if(relative && !loadsModelView)
        glPopMatrix();

    if(RenderActionBase* action = env->getAction())
    {
        if(StatCollector* stats = action->getStatCollector())
        {
            stats->getElem(Drawable::statNTriangles)->add(static_cast<Int32>(data.nTriangles));
            stats->getElem(Drawable::statNLines)->add(static_cast<Int32>(data.nLines));
            stats->getElem(Drawable::statNPoints)->add(static_cast<Int32>(data.nPoints));
            stats->getElem(Drawable::statNVertices)->add(static_cast<Int32>(data.nVertices));
            stats->getElem(Drawable::statNDrawables)->inc();
        }
    }
    return Action::Continue;
}
} // namespace

// Looks up the record at each call, and creates it at the first.
Action::ResultE drawGeometry(Geometry* geo, DrawEnv* env)
{
    if(geo == nullptr)
        return Action::Continue;
    GLDebug::Scope scope("draw", geo);
    return drawData(glDataOf(geo), env, false);
}

std::function<Action::ResultE(DrawEnv*)> makeGeometryDrawFunctor(Geometry* geo)
{
    if(geo == nullptr)
        return [](DrawEnv*) { return Action::Continue; };
    // Stays valid until geometryGLDestroyed() for this geometry; the functor does not keep the
    // geometry alive.
    GeometryGLData* data = &glDataOf(geo);
    return [data](DrawEnv* env) { return drawData(*data, env, true); };
}

} // namespace OSG
