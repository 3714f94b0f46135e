// createSingleIndex and createSharedIndex.
#include "OSGGeoFunctions.h"

#include "OSGGeoStream.h"

namespace OSG
{

Int32 createSingleIndex(Geometry* geo)
{
    if(!GeoStream::usable(geo, "createSingleIndex"))
        return -1;
    if(geo->isSingleIndex())
        return Int32(geo->getPositions()->size());

    const UInt32 n = GeoStream::streamLengthOrWarn(geo, "createSingleIndex");
    // An empty stream leaves the geometry untouched and answers with its position count.
    if(n == 0)
        return Int32(geo->getPositions()->size());
    // ids.first holds one stream vertex for each distinct vertex, so its size is the new vertex
    // count.
    const GeoStream::VertexIds ids = GeoStream::identifyByIndices(geo, n);
    GeoStream::storeSingleIndexed(geo, n, ids);
    return Int32(ids.first.size());
}

UInt32 createSharedIndex(Geometry* geo)
{
    if(!GeoStream::usable(geo, "createSharedIndex"))
        return 0;

    const UInt32 n = GeoStream::streamLengthOrWarn(geo, "createSharedIndex");
    if(n == 0)
        return UInt32(geo->getPositions()->size());
    // Compares data, not indices, so a geometry that already has a single index can still shrink
    // here.
    const GeoStream::VertexIds ids = GeoStream::identifyByValues(geo, n);
    GeoStream::storeSingleIndexed(geo, n, ids);
    return UInt32(ids.first.size());
}

} // namespace OSG
