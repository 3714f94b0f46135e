// Polygonal geometry as data: vertex properties in numbered slots, per-slot indices,
// primitive types and lengths. Its volume is the box of its positions.
//
// Vertex k of the primitives (the k-th entry of the stream the lengths cut into
// primitives) reads slot s at index[s][k], where index[s] is the slot's own index, else
// the positions' index; without either, at k itself. So one index set with setIndices
// serves every slot, and setIndex gives single slots their own (multi-index).
// Primitive types are the OpenGL values GL_POINTS (0) ... GL_POLYGON (9).
#pragma once

#include "OSGGeometryBase.h"

#include "OSGGeoIntegralProperty.h"
#include "OSGGeoVectorProperty.h"
#include "OSGGL.h"
#include "OSGPrimitiveIterator.h"
#include "OSGTriangleIterator.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING Geometry : public GeometryBase
{
  public:
    typedef GeometryBase Inherited;

    // Property slots.
    static constexpr UInt16 PositionsIndex       = 0;
    static constexpr UInt16 NormalsIndex         = 2;
    static constexpr UInt16 ColorsIndex          = 3;
    static constexpr UInt16 SecondaryColorsIndex = 4;
    static constexpr UInt16 TexCoordsIndex       = 8;
    static constexpr UInt16 TexCoords1Index      = 9;
    static constexpr UInt16 TexCoords2Index      = 10;
    static constexpr UInt16 TexCoords3Index      = 11;
    static constexpr UInt16 TexCoords4Index      = 12;
    static constexpr UInt16 TexCoords5Index      = 13;
    static constexpr UInt16 TexCoords6Index      = 14;
    static constexpr UInt16 TexCoords7Index      = 15;
    // Slots 0 .. MaxAttribs - 1 can be set.
    static constexpr UInt16 MaxAttribs = 16;

    // ---- slots; out-of-range slots read null, and setting one is refused with a warning
    GeoVectorProperty* getProperty(UInt16 slot) const;
    void               setProperty(GeoVectorProperty* value, UInt16 slot);
    // The slot's own index (null when it has none).
    GeoIntegralProperty* getIndex(UInt16 slot) const;
    void                 setIndex(GeoIntegralProperty* value, UInt16 slot);
    // The positions' index, which every slot without its own uses.
    GeoIntegralProperty* getIndices() const { return getIndex(PositionsIndex); }
    // One index for all slots: the slots' own indices are removed.
    void setIndices(GeoIntegralProperty* value);

    // The index slot `slot` is read through (its own, else the positions'); null when
    // the slot is not indexed.
    GeoIntegralProperty* getEffectiveIndex(UInt16 slot) const;
    // True when every slot holding a property is read through the same index (or none),
    // so the geometry can be drawn from one index without de-indexing.
    bool isSingleIndex() const;

    GeoVectorProperty* getPositions() const { return getProperty(PositionsIndex); }
    GeoVectorProperty* getNormals() const { return getProperty(NormalsIndex); }
    GeoVectorProperty* getColors() const { return getProperty(ColorsIndex); }
    GeoVectorProperty* getSecondaryColors() const { return getProperty(SecondaryColorsIndex); }
    GeoVectorProperty* getTexCoords() const { return getProperty(TexCoordsIndex); }
    GeoVectorProperty* getTexCoords1() const { return getProperty(TexCoords1Index); }
    GeoVectorProperty* getTexCoords2() const { return getProperty(TexCoords2Index); }
    GeoVectorProperty* getTexCoords3() const { return getProperty(TexCoords3Index); }
    GeoVectorProperty* getTexCoords4() const { return getProperty(TexCoords4Index); }
    GeoVectorProperty* getTexCoords5() const { return getProperty(TexCoords5Index); }
    GeoVectorProperty* getTexCoords6() const { return getProperty(TexCoords6Index); }
    GeoVectorProperty* getTexCoords7() const { return getProperty(TexCoords7Index); }

    void setPositions(GeoVectorProperty* value) { setProperty(value, PositionsIndex); }
    void setNormals(GeoVectorProperty* value) { setProperty(value, NormalsIndex); }
    void setColors(GeoVectorProperty* value) { setProperty(value, ColorsIndex); }
    void setSecondaryColors(GeoVectorProperty* value) { setProperty(value, SecondaryColorsIndex); }
    void setTexCoords(GeoVectorProperty* value) { setProperty(value, TexCoordsIndex); }
    void setTexCoords1(GeoVectorProperty* value) { setProperty(value, TexCoords1Index); }
    void setTexCoords2(GeoVectorProperty* value) { setProperty(value, TexCoords2Index); }
    void setTexCoords3(GeoVectorProperty* value) { setProperty(value, TexCoords3Index); }
    void setTexCoords4(GeoVectorProperty* value) { setProperty(value, TexCoords4Index); }
    void setTexCoords5(GeoVectorProperty* value) { setProperty(value, TexCoords5Index); }
    void setTexCoords6(GeoVectorProperty* value) { setProperty(value, TexCoords6Index); }
    void setTexCoords7(GeoVectorProperty* value) { setProperty(value, TexCoords7Index); }

    // ---- walking the primitives
    PrimitiveIterator beginPrimitives() const { return PrimitiveIterator(this); }
    PrimitiveIterator endPrimitives() const { return PrimitiveIterator(); }
    // Every triangle of the polygonal primitives (points and lines are skipped).
    TriangleIterator beginTriangles() const { return TriangleIterator(this); }
    TriangleIterator endTriangles() const { return TriangleIterator(); }

    // Extends the volume by every position.
    void adjustVolume(Volume& volume) override;

    // Called by a property of this geometry when its values were edited: records an
    // edit of the field holding it (types, lengths, properties or propIndices).
    void propertyEdited(UInt16 fieldId);

    void dump(UInt32 uiIndent = 0, const BitVector bvFlags = 0) const override;

  protected:
    friend class FieldContainer;
    friend class GeometryBase;

    Geometry();
    Geometry(const Geometry& source);
    ~Geometry() override;

    BitVector getVolumeFieldMask() const override { return PropertiesFieldMask; }
    void      onFieldsEdited(ConstFieldMaskArg whichField) override;
};

} // namespace OSG
