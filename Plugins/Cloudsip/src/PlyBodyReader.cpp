#include "PlyBodyReader.h"

#include "PlyVertexRecordDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Read-callback user data: which property a vertex value belongs to, and which list of a face.
enum : long
{
    VertexStart = 0,    // "x": a vertex begins
    VertexStandard = 1, // another standard property
    VertexCustom = 2,   // a mapped custom property
    FaceIndices = 0,
    FaceTexCoords = 1,
};

// The property the parser registers for (element, property): the first of that name in any
// element of that name, as the parser searches.
p_ply_property findProperty(p_ply ply, const char* elementName, const char* propertyName)
{
    for (p_ply_element element = ply_get_next_element(ply, nullptr); element;
         element = ply_get_next_element(ply, element)) {
        const char* name = nullptr;
        ply_get_element_info(element, &name, nullptr);
        if (!name || std::strcmp(name, elementName) != 0)
            continue;
        for (p_ply_property property = ply_get_next_property(element, nullptr); property;
             property = ply_get_next_property(element, property)) {
            const char* pname = nullptr;
            ply_get_property_info(property, &pname, nullptr, nullptr, nullptr);
            if (pname && std::strcmp(pname, propertyName) == 0)
                return property;
        }
    }
    return nullptr;
}

bool isFloatProperty(p_ply_property property)
{
    e_ply_type type = PLY_UINT8;
    e_ply_type valueType = PLY_UINT8;
    if (!property || !ply_get_property_info(property, nullptr, &type, nullptr, &valueType))
        return false;
    if (type == PLY_LIST)
        type = valueType;
    return type == PLY_FLOAT32 || type == PLY_FLOAT64 || type == PLY_FLOAT || type == PLY_DOUBLE;
}

// A face index that fits no unsigned 32-bit integer names no vertex.
std::uint32_t toIndex(double value)
{
    if (value >= 0.0 && value <= 4294967295.0)
        return static_cast<std::uint32_t>(value);
    return std::numeric_limits<std::uint32_t>::max();
}

// What a read callback is told about one value.
struct Value
{
    const PlyBodyReader::Target* target = nullptr;
    long kind = 0;
    long instance = 0;
    long valueIndex = 0; // -1 for the length of a list
};

Value unpack(p_ply_argument argument)
{
    Value v;
    void* pdata = nullptr;
    long length = 0;
    ply_get_argument_user_data(argument, &pdata, &v.kind);
    ply_get_argument_element(argument, nullptr, &v.instance);
    ply_get_argument_property(argument, nullptr, &length, &v.valueIndex);
    v.target = static_cast<const PlyBodyReader::Target*>(pdata);
    return v;
}

// No exception may unwind through the parser: running out of memory stops the read instead.
template <int (*store)(p_ply_argument, const Value&)>
int guarded(p_ply_argument argument)
{
    const Value v = unpack(argument);
    try {
        return store(argument, v);
    } catch (const std::bad_alloc&) {
        v.target->records->outOfMemory = true;
        return 0;
    }
}

// One value of a vertex property that fills the given array.
template <PlyBodyReader::Array A>
int storeVertexValue(p_ply_argument argument, const Value& v)
{
    PlyParseRecords& records = *v.target->records;
    // A list-valued vertex property gives its first value.
    if (v.valueIndex != 0 || v.instance < 0 || v.instance >= records.vertexCount)
        return 1;
    const double value = ply_get_argument_value(argument);
    const auto i = static_cast<std::size_t>(v.instance);
    const int c = v.target->component;
    if constexpr (A == PlyBodyReader::Array::Positions) {
        if (v.kind == VertexStart)
            records.progress.advance(v.instance, v.instance + 1);
        records.vertices.vertex(i).position[c] = plyValueToFloat(value);
    } else if constexpr (A == PlyBodyReader::Array::Normals) {
        records.vertices.vertex(i).normal[c] = plyValueToFloat(value);
    } else if constexpr (A == PlyBodyReader::Array::Colours) {
        records.vertices.vertex(i).colour[c] = plyValueToColour(value, v.target->floatColour);
    }
    if (v.kind == VertexCustom)
        records.customValues.set(i, v.target->customEntry, value);
    return 1;
}

// The full path of a vertex value, out of line so that the short one below stays short.
template <PlyBodyReader::Array A>
[[gnu::noinline]] int storeVertexValueFully(p_ply_argument argument)
{
    return guarded<storeVertexValue<A>>(argument);
}

// The common case of a standard value, kept short: a value of the vertex whose values are arriving,
// as it stands. Everything else (the first value of a vertex, "x", list values, custom properties,
// float colours, colour values out of the byte range) takes the full path.
template <PlyBodyReader::Array A>
int storeArrivingVertexValue(p_ply_argument argument)
{
    void* pdata = nullptr;
    long kind = 0;
    long instance = 0;
    long length = 0;
    long valueIndex = 0;
    ply_get_argument_user_data(argument, &pdata, &kind);
    ply_get_argument_element(argument, nullptr, &instance);
    ply_get_argument_property(argument, nullptr, &length, &valueIndex);
    const auto* target = static_cast<const PlyBodyReader::Target*>(pdata);
    PlyVertexArrays::Vertex* vertex = kind == VertexStandard && valueIndex == 0 && instance >= 0
                                          ? target->records->vertices.arrivingVertex(static_cast<std::size_t>(instance))
                                          : nullptr;
    const double value = ply_get_argument_value(argument);
    if constexpr (A == PlyBodyReader::Array::Positions) {
        if (vertex) {
            vertex->position[target->component] = plyValueToFloat(value);
            return 1;
        }
    } else if constexpr (A == PlyBodyReader::Array::Normals) {
        if (vertex) {
            vertex->normal[target->component] = plyValueToFloat(value);
            return 1;
        }
    } else if constexpr (A == PlyBodyReader::Array::Colours) {
        if (vertex && !target->floatColour && value >= 0.0 && value < 256.0) {
            vertex->colour[target->component] = plyColourByteFractions[static_cast<std::size_t>(value)];
            return 1;
        }
    }
    return storeVertexValueFully<A>(argument);
}

// The most values per face the first face's list reserves room for in every face.
constexpr double maxReservedPerFace = 8.0;

int storeFaceValue(p_ply_argument argument, const Value& v)
{
    PlyParseRecords& records = *v.target->records;
    PlyFaceStore& faces = records.faces;
    if (v.instance < 0 || v.instance >= records.faceCount)
        return 1;
    // Instances arrive in order: the first value of the next instance begins its face.
    const auto face = static_cast<std::size_t>(v.instance);
    if (face == faces.size())
        faces.beginFace();
    else if (face + 1 != faces.size())
        return 1;
    const double value = ply_get_argument_value(argument);
    if (v.valueIndex < 0) { // the list length; the count is that of the values that arrive
        // The first face's lists make room for the faces' values, as most files have faces of one
        // kind (a hint only: lists of more than a few values find their room as they arrive).
        if (face == 0 && value <= maxReservedPerFace) {
            if (v.kind == FaceIndices)
                faces.reserveIndices(static_cast<std::size_t>(value));
            else
                faces.reserveTexCoords(static_cast<std::size_t>(value));
        }
        return 1;
    }
    if (v.kind == FaceIndices)
        faces.addIndex(toIndex(value));
    else
        faces.addTexCoord(plyValueToFloat(value));
    return 1;
}

// The full path of a face value, out of line so that the short one below stays short.
[[gnu::noinline]] int storeFaceValueFully(p_ply_argument argument)
{
    return guarded<storeFaceValue>(argument);
}

// The common case of a face value, kept short: a value of the list of the face whose values are
// arriving, or the first list length of a face after the first, which begins that face.
template <long Kind>
int storeArrivingFaceValue(p_ply_argument argument)
{
    void* pdata = nullptr;
    long instance = 0;
    long length = 0;
    long valueIndex = 0;
    ply_get_argument_user_data(argument, &pdata, nullptr);
    ply_get_argument_element(argument, nullptr, &instance);
    ply_get_argument_property(argument, nullptr, &length, &valueIndex);
    PlyParseRecords& records = *static_cast<const PlyBodyReader::Target*>(pdata)->records;
    const std::size_t face = static_cast<std::size_t>(instance);
    const bool next = valueIndex < 0 && instance > 0 && instance < records.faceCount && face == records.faces.size();
    if (!next && (valueIndex < 0 || instance < 0 || face + 1 != records.faces.size()))
        return storeFaceValueFully(argument);
    const double value = ply_get_argument_value(argument);
    try {
        if (next) // the length of the first list of a face after the first: the face begins
            records.faces.beginFace();
        else if constexpr (Kind == FaceIndices)
            records.faces.addIndex(toIndex(value));
        else
            records.faces.addTexCoord(plyValueToFloat(value));
    } catch (const std::bad_alloc&) {
        records.outOfMemory = true;
        return 0;
    }
    return 1;
}

struct StandardField
{
    const char* name;
    PlyBodyReader::Array array;
    int component;
};

const StandardField standardFields[] = {
    {"x", PlyBodyReader::Array::Positions, 0},     {"y", PlyBodyReader::Array::Positions, 1},
    {"z", PlyBodyReader::Array::Positions, 2},     {"nx", PlyBodyReader::Array::Normals, 0},
    {"normalx", PlyBodyReader::Array::Normals, 0}, {"ny", PlyBodyReader::Array::Normals, 1},
    {"normaly", PlyBodyReader::Array::Normals, 1}, {"nz", PlyBodyReader::Array::Normals, 2},
    {"normalz", PlyBodyReader::Array::Normals, 2}, {"red", PlyBodyReader::Array::Colours, 0},
    {"green", PlyBodyReader::Array::Colours, 1},   {"blue", PlyBodyReader::Array::Colours, 2},
    {"alpha", PlyBodyReader::Array::Colours, 3},
};

p_ply_read_cb vertexCallback(PlyBodyReader::Array array)
{
    switch (array) {
    case PlyBodyReader::Array::Positions:
        return storeArrivingVertexValue<PlyBodyReader::Array::Positions>;
    case PlyBodyReader::Array::Normals:
        return storeArrivingVertexValue<PlyBodyReader::Array::Normals>;
    case PlyBodyReader::Array::Colours:
        return storeArrivingVertexValue<PlyBodyReader::Array::Colours>;
    case PlyBodyReader::Array::None:
        break;
    }
    return guarded<storeVertexValue<PlyBodyReader::Array::None>>;
}

} // namespace

PlyBodyReader::PlyBodyReader(p_ply ply, const PlyHeader& header, const PlyPropertyMapping& mapping,
                             PlyParseRecords& records, Decoding decoding)
    : m_ply(ply)
    , m_records(records)
{
    const PlyHeaderFlags& flags = header.flags;
    m_records.vertexCount = header.vertexCount;
    m_records.faceCount = 0;
    m_records.progress = PlyProgressLine("Processing Vertices", header.vertexCount);
    // Normals are computed from the faces when the file has none.
    m_records.vertices.reset(static_cast<std::size_t>(header.vertexCount), flags.hasNormals, flags.hasAlpha,
                             header.hasRgb, flags.hasFaces);
    m_records.faces.reset();
    m_records.customValues.reset(flags.hasCustomProperties ? static_cast<std::size_t>(header.vertexCount) : 0,
                                 flags.hasCustomProperties ? mapping.size() : 0);

    if (flags.hasPositions) {
        registerVertex("x", VertexStart);
        registerVertex("y", VertexStandard);
        registerVertex("z", VertexStandard);
    }
    if (flags.hasNormals)
        for (const char* name : {"normalx", "normaly", "normalz", "nx", "ny", "nz"})
            registerVertex(name, VertexStandard);
    if (flags.hasColors || flags.hasAlpha) {
        for (const char* name : {"red", "green", "blue"})
            registerVertex(name, VertexStandard);
        if (flags.hasAlpha)
            registerVertex("alpha", VertexStandard);
    }
    if (flags.hasCustomProperties)
        for (std::size_t k = 0; k < mapping.size(); ++k)
            registerVertex(mapping[k].property.c_str(), VertexCustom, k);

    if (flags.hasFaces) {
        m_records.faceCount = registerFace("vertex_indices", FaceIndices);
        if (m_records.faceCount == 0)
            m_records.faceCount = registerFace("vertex_index", FaceIndices);
    }
    if (flags.hasFaceTexCoords)
        registerFace("texcoord", FaceTexCoords);
    m_records.faces.reset(static_cast<std::size_t>(std::max(0L, m_records.faceCount)));

    if (decoding == Decoding::WholeRecords)
        m_decoder = PlyVertexRecordDecoder::attach(m_ply, m_vertexRegistrations, m_records);
}

PlyBodyReader::~PlyBodyReader() = default;

void PlyBodyReader::registerVertex(const char* name, long kind, std::size_t customEntry)
{
    Target target;
    target.records = &m_records;
    target.custom = kind == VertexCustom;
    target.customEntry = customEntry;
    const p_ply_property property = findProperty(m_ply, "vertex", name);
    if (!target.custom) {
        for (const StandardField& field : standardFields) {
            if (std::strcmp(field.name, name) == 0) {
                target.array = field.array;
                target.component = field.component;
            }
        }
        if (target.array == Array::Colours)
            target.floatColour = isFloatProperty(property);
    }
    m_targets.push_back(target);
    const long count = ply_set_read_cb(m_ply, "vertex", name, vertexCallback(target.array), &m_targets.back(), kind);
    if (property)
        m_vertexRegistrations.push_back({property, &m_targets.back(), kind == VertexStart, count != 0});
}

long PlyBodyReader::registerFace(const char* name, long kind)
{
    Target target;
    target.records = &m_records;
    m_targets.push_back(target);
    return ply_set_read_cb(m_ply, "face", name,
                           kind == FaceIndices ? storeArrivingFaceValue<FaceIndices>
                                               : storeArrivingFaceValue<FaceTexCoords>,
                           &m_targets.back(), kind);
}

bool PlyBodyReader::read()
{
    if (ply_read(m_ply) != 1)
        return false;
    m_records.vertices.complete();
    m_records.customValues.complete();
    return true;
}
