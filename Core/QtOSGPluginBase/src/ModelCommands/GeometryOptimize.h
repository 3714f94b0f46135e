#pragma once
// Runs a configured series of the scene graph's geometry functions (index creation, normals,
// tangents, texture coordinates, primitive optimisation) on the geometry cores of a set of nodes,
// optionally through their whole subtrees, undoably. The configuration is the optimize dialog's
// option map (text key to number). Undo gives every touched geometry core back its properties,
// indices, types and lengths as they were before the redo: the geometry functions replace those
// objects instead of editing them, so keeping the former ones is an exact copy of the former data.
// Posts one model event of kind 0 after redo and undo.
//
// A key that is missing from the map counts as off; a property choice outside 0..11 makes the
// model refuse the command (logged).

#include "ContentChangeCommand.h"

#include "OSGGeometry.h"
#include "SetOfNodes.h"

#include <array>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

class IOSGModel;

namespace MODCMD {

class GeometryOptimize : public ContentChangeCommand
{
public:
    GeometryOptimize(std::map<std::string, double> options, SetOfNodes nodes, bool recurse);
    ~GeometryOptimize() override;

    bool isUndoable() override;
    // False (logged) when the options hold a property choice outside the table.
    bool prepare() override;
    void applyRedoChanges() override;
    void applyUndoChanges() override;
    // The former properties, indices, types and lengths that the touched cores no longer use.
    std::vector<const OSG::FieldContainer*> heldParts() const override;

    virtual void parseConfig(std::map<std::string, double> options);
    // Applies the configured functions to one geometry core, in place.
    virtual void optimizeGeometry(OSG::GeometryRecPtr geometry);
    // Records and optimises the node's geometry core, then, with recurse, its children.
    virtual void optimizeNode(OSG::NodeRecPtr node);

    // What a geometry core holds besides its material: put back by undo.
    struct GeometryData
    {
        OSG::GeoIntegralPropertyRecPtr types;
        OSG::GeoIntegralPropertyRecPtr lengths;
        std::vector<OSG::GeoVectorPropertyRecPtr> properties;
        std::vector<OSG::GeoIntegralPropertyRecPtr> indices;

        static GeometryData of(const OSG::Geometry* geometry);
        void restore(OSG::Geometry* geometry) const;
        // Every container listed, nulls left out.
        std::vector<const OSG::FieldContainer*> containers() const;
    };

private:
    // A property choice 0..11 as a geometry slot; records an error for one outside.
    OSG::UInt32 propertyIndex(const std::map<std::string, double>& options, const char* key);

    struct Record
    {
        OSG::NodeRecPtr node;
        OSG::GeometryRecPtr geometry;
        GeometryData data;
    };

    const std::array<OSG::UInt16, 12> m_propertyIndexTable{0, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15};
    SetOfNodes m_nodes;
    bool m_recurse = false;
    // One entry per geometry core the last redo touched, with the data it held before.
    std::vector<Record> m_records;
    std::unordered_set<const OSG::Geometry*> m_recordedCores;
    std::string m_configError;

    bool m_vertexNormals = false;
    bool m_creaseAngle = false;
    bool m_faceNormals = false;
    bool m_texCoords2D = false;
    bool m_tangents = false;
    bool m_optimizedPrimitives = false;
    bool m_convexPrimitives = false;
    bool m_sharedIndex = false;
    bool m_singleIndex = false;

    double m_creaseAngleValue = 0;
    OSG::UInt32 m_texCoordProperty = OSG::Geometry::TexCoordsIndex;
    OSG::UInt32 m_srcTexProperty = OSG::Geometry::TexCoordsIndex;
    OSG::UInt32 m_srcNormalProperty = OSG::Geometry::NormalsIndex;
    OSG::UInt32 m_dstTangentProperty = OSG::Geometry::TexCoords1Index;
    OSG::UInt32 m_dstBinormalProperty = OSG::Geometry::TexCoords2Index;
    OSG::UInt32 m_iterations = 1;
    OSG::UInt32 m_minFanEdgeCount = 16;
    bool m_createStrips = false;
    bool m_createFans = false;
    bool m_colorCode = false;
    bool m_stitchStrips = false;
};

bool executeGeometryOptimize(IOSGModel* model, std::map<std::string, double> options, SetOfNodes nodes, bool recurse);

} // namespace MODCMD
