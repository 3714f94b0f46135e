/*
 * Reads the option map once, at construction, into switches and parameters, and keeps a choice it
 * cannot map as an error text that prepare turns into a refusal. A redo then walks the nodes,
 * stores what each geometry core refers to just before its first run, and passes the core through
 * the enabled functions in a fixed order. Undo hands those stored references back and empties the
 * records, so the next redo takes them afresh. The records also tell heldParts which former
 * containers this command still keeps.
 */
#include "GeometryOptimize.h"

#include "ExecuteCommand.h"
#include "Logger.h"
#include "OSGGeoFunctions.h"

#include <algorithm>
#include <cmath>

namespace MODCMD {

namespace {

// A switch is set by the value 1 exactly; a missing key leaves it off.
bool switchSet(const std::map<std::string, double>& options, const char* key)
{
    auto found = options.find(key);
    return found != options.end() && found->second == 1.0;
}

// A flag is set by any value but 0; a missing key leaves it off.
bool flagSet(const std::map<std::string, double>& options, const char* key)
{
    auto found = options.find(key);
    return found != options.end() && found->second != 0.0;
}

// A count, cut toward zero; a missing key (or a value no count can hold) keeps the default.
OSG::UInt32 countOr(const std::map<std::string, double>& options, const char* key, OSG::UInt32 fallback)
{
    auto found = options.find(key);
    // Written as a negated >= so that NaN also falls back, as every comparison with NaN is false.
    // The upper bound is the largest 32-bit count; converting a larger double would be undefined
    // behaviour. So 2.9 gives 2, while -1 gives the fallback.
    if (found == options.end() || !(found->second >= 0.0) || found->second > 4294967295.0)
        return fallback;
    return static_cast<OSG::UInt32>(found->second);
}

} // namespace

// Takes counted references to the containers and copies no vertex data. Position i in each vector
// matches slot i of the geometry, and an empty slot is stored as null, because the slot number
// decides what a property means.
GeometryOptimize::GeometryData GeometryOptimize::GeometryData::of(const OSG::Geometry* geometry)
{
    GeometryData data;
    data.types = geometry->getTypes();
    data.lengths = geometry->getLengths();
    for (OSG::UInt32 i = 0; i < geometry->getMFProperties()->size(); ++i)
        data.properties.emplace_back(geometry->getProperties(i));
    for (OSG::UInt32 i = 0; i < geometry->getMFPropIndices()->size(); ++i)
        data.indices.emplace_back(geometry->getPropIndices(i));
    return data;
}

void GeometryOptimize::GeometryData::restore(OSG::Geometry* geometry) const
{
    geometry->setTypes(types);
    geometry->setLengths(lengths);
    // Pushing appends, so the present slots must go first; otherwise the saved properties would
    // land behind them under wrong slot numbers. The same holds for the indices below.
    geometry->clearProperties();
    for (const OSG::GeoVectorPropertyRecPtr& property : properties)
        geometry->pushToProperties(property);
    geometry->clearPropIndices();
    for (const OSG::GeoIntegralPropertyRecPtr& index : indices)
        geometry->pushToPropIndices(index);
}

std::vector<const OSG::FieldContainer*> GeometryOptimize::GeometryData::containers() const
{
    std::vector<const OSG::FieldContainer*> all{types, lengths};
    all.insert(all.end(), properties.begin(), properties.end());
    all.insert(all.end(), indices.begin(), indices.end());
    // Unset slots and missing types or lengths are stored as null, and callers want real
    // containers only. A container used in several slots stays listed once for each of them.
    all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
    return all;
}

GeometryOptimize::GeometryOptimize(std::map<std::string, double> options, SetOfNodes nodes, bool recurse)
    : m_nodes(std::move(nodes))
    , m_recurse(recurse)
{
    setText(QObject::tr("Optimize Geometry"));
    // The call is virtual, but during construction it runs this class's version, not an override
    // in a derived class. A bad option cannot stop the construction; it waits in m_configError for
    // prepare.
    parseConfig(std::move(options));
    VLOG_INFO << "GeometryOptimize:Parsing Config finished!";
}

GeometryOptimize::~GeometryOptimize() = default;

bool GeometryOptimize::isUndoable()
{
    return true;
}

// Maps a dialog choice to a geometry slot through the table: choice 4 gives slot 8, and 11 gives
// 15. A missing key is no error and yields the texture coordinate slot.
OSG::UInt32 GeometryOptimize::propertyIndex(const std::map<std::string, double>& options, const char* key)
{
    auto found = options.find(key);
    if (found == options.end())
        return OSG::Geometry::TexCoordsIndex;
    // The fraction is cut before the range check, so 11.9 still selects the last entry while 12 is
    // refused. NaN fails both comparisons and ends up as an error too.
    const double choice = std::trunc(found->second);
    if (choice >= 0.0 && choice < static_cast<double>(m_propertyIndexTable.size()))
        return m_propertyIndexTable[static_cast<std::size_t>(choice)];
    // The first bad choice is the one reported; later ones do not overwrite it.
    if (m_configError.empty())
        m_configError = std::string("the property choice ") + std::to_string(found->second) + " of \"" + key
                        + "\" lies outside 0..11";
    return OSG::Geometry::TexCoordsIndex;
}

void GeometryOptimize::parseConfig(std::map<std::string, double> options)
{
    // Parsing again starts without the error of an earlier option map, which would otherwise keep
    // prepare refusing.
    m_configError.clear();
    m_vertexNormals = switchSet(options, "calcVertexNormals");
    // This option counts by its presence in the map, whatever its value, and only together with
    // vertex normals. Without a "creaseAngle" entry the angle is 0.
    m_creaseAngle = m_vertexNormals && options.count("hasCreaseAngle") > 0;
    if (m_creaseAngle) {
        auto angle = options.find("creaseAngle");
        m_creaseAngleValue = angle != options.end() ? angle->second : 0.0;
    }
    m_faceNormals = switchSet(options, "calcFaceNormals");
    m_texCoords2D = switchSet(options, "calcVertexTexCoordsProp2D");
    // Property choices are read only for a function that is switched on, so a bad choice belonging
    // to a disabled function does not make prepare refuse the command.
    if (m_texCoords2D)
        m_texCoordProperty = propertyIndex(options, "calcVertexTexCoordsProp2DIndex");
    m_tangents = switchSet(options, "calcVertexTangentsProp");
    if (m_tangents) {
        m_srcTexProperty = propertyIndex(options, "srcTexProp");
        m_srcNormalProperty = propertyIndex(options, "srcNormalProp");
        m_dstTangentProperty = propertyIndex(options, "dstPropTan");
        m_dstBinormalProperty = propertyIndex(options, "dstPropBin");
    }
    m_optimizedPrimitives = switchSet(options, "createOptimizedPrimitivesCB");
    if (m_optimizedPrimitives) {
        m_iterations = countOr(options, "opIterations", 1);
        m_createStrips = flagSet(options, "opCreateStrips");
        m_createFans = flagSet(options, "opCreateFans");
        m_minFanEdgeCount = countOr(options, "opMinFanEdgeCount", 16);
        m_colorCode = flagSet(options, "opColorCode");
        m_stitchStrips = flagSet(options, "opStitchStrips");
    }
    m_convexPrimitives = switchSet(options, "createConvexPrimitivesCB");
    m_sharedIndex = switchSet(options, "createSharedIndexCB");
    m_singleIndex = switchSet(options, "createSingleIndexCB");
}

bool GeometryOptimize::prepare()
{
    if (!m_configError.empty())
        VLOG_WARN << "GeometryOptimize::prepare: Nothing optimised: " << m_configError << ".";
    return m_configError.empty();
}

void GeometryOptimize::optimizeGeometry(OSG::GeometryRecPtr geometry)
{
    // The order of these steps matters, since they all work on the same core and each one sees the
    // result of those before. The index functions come first and the primitive functions last.
    if (m_singleIndex)
        OSG::createSingleIndex(geometry);
    if (m_sharedIndex)
        OSG::createSharedIndex(geometry);
    if (m_vertexNormals) {
        if (m_creaseAngle)
            OSG::calcVertexNormals(geometry, static_cast<OSG::Real32>(m_creaseAngleValue));
        else
            OSG::calcVertexNormals(geometry);
    }
    if (m_faceNormals)
        OSG::calcFaceNormals(geometry);
    // Runs after the vertex normals because tangents are derived from a normal property: if the
    // source is the slot just recalculated, the new normals are used.
    if (m_tangents)
        OSG::calcVertexTangentsProp(geometry, m_srcTexProperty, m_srcNormalProperty, m_dstTangentProperty,
                                    m_dstBinormalProperty);
    if (m_texCoords2D)
        OSG::calcVertexTexCoordsProp2D(geometry, m_texCoordProperty);
    if (m_optimizedPrimitives)
        OSG::createOptimizedPrimitives(geometry, m_iterations, m_createStrips, m_createFans, m_minFanEdgeCount,
                                       m_colorCode, m_stitchStrips);
    if (m_convexPrimitives)
        OSG::createConvexPrimitives(geometry);
}

void GeometryOptimize::optimizeNode(OSG::NodeRecPtr node)
{
    if (!node)
        return;
    // A node with another kind of core, such as a plain group, is not recorded or changed, but its
    // children are still visited when recursing.
    if (auto* geometry = dynamic_cast<OSG::Geometry*>(node->getCore())) {
        // A core reached twice (shared, or its node selected twice) is recorded once, with the data it
        // held before the first run, which is what undo must bring back.
        if (m_recordedCores.insert(geometry).second)
            m_records.push_back({node, geometry, GeometryData::of(geometry)});
        // Runs each time the core is reached, also when it is already recorded. With recursion, a
        // selected node below another selected node is therefore processed twice but undone in one
        // step.
        optimizeGeometry(geometry);
    }
    if (m_recurse)
        for (OSG::UInt32 i = 0; i < node->getNChildren(); ++i)
            optimizeNode(node->getChild(i));
}

void GeometryOptimize::applyRedoChanges()
{
    // Both containers must be emptied together. The set holds bare pointers, and the references in
    // the records keep those cores alive, so an address in the set cannot come to stand for a
    // different core.
    m_records.clear();
    m_recordedCores.clear();
    for (const OSG::NodeRecPtr& node : m_nodes)
        optimizeNode(node);
}

void GeometryOptimize::applyUndoChanges()
{
    // Goes backwards through the order of recording. The node's core is set again only if the node
    // no longer carries the recorded one.
    for (auto record = m_records.rbegin(); record != m_records.rend(); ++record) {
        record->data.restore(record->geometry);
        if (record->node->getCore() != record->geometry)
            record->node->setCore(record->geometry);
    }
    // With the records gone, a second undo changes nothing and heldParts reports nothing.
    m_records.clear();
    m_recordedCores.clear();
}

// Compares the saved containers with those the core uses now and returns the difference. If a run
// replaced just one property, only the former one is returned, as the others are still part of the
// scene. The result is empty before the first redo.
std::vector<const OSG::FieldContainer*> GeometryOptimize::heldParts() const
{
    std::vector<const OSG::FieldContainer*> former;
    for (const Record& record : m_records) {
        const std::vector<const OSG::FieldContainer*> used = GeometryData::of(record.geometry).containers();
        for (const OSG::FieldContainer* saved : record.data.containers())
            if (std::find(used.begin(), used.end(), saved) == used.end())
                former.push_back(saved);
    }
    return former;
}

bool executeGeometryOptimize(IOSGModel* model, std::map<std::string, double> options, SetOfNodes nodes, bool recurse)
{
    return executeNew<GeometryOptimize>(model, "executeGeometryOptimize", std::move(options), std::move(nodes),
                                        recurse);
}

} // namespace MODCMD
