/*
 * Turns runs of raw binary vertex records into the vertex arrays and custom values, one property
 * at a time. Setup walks the header once, works out each property's byte offset and picks a decode
 * function already specialised for its number type, byte order and destination. It then registers
 * a callback with the parser, and when anything does not fit it returns null instead. Each run of
 * records the callback receives is split into chunks: the arrays grow first, then every column is
 * decoded into the new rows, then the finished vertices are normalised and progress is reported.
 * Runs must arrive in order, without gaps.
 */
#include "PlyVertexRecordDecoder.h"

#include "PlyDecode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

namespace {

using Chunk = PlyVertexRecordDecoder::Chunk;
using ColumnDecoder = PlyVertexRecordDecoder::ColumnDecoder;

// Vertices decoded at a time: the chunk's records and its part of the arrays stay in the cache while
// every column passes over them.
constexpr std::size_t chunkVertices = 1024;

// Where the values of a property land.
enum class Into
{
    Positions,
    Normals,
    Colours,
    ColoursWithAlpha,
    Custom
};

// Every value as the read callbacks store it (PlyBodyReader), from the same decoded double.
template <Ply::Kind K, bool Swap, Into I>
void decodeColumn(const char* values, std::size_t recordSize, std::size_t count, const Chunk& chunk, std::size_t slot)
{
    const auto component = static_cast<OSG::UInt32>(slot);
    for (std::size_t r = 0; r < count; ++r, values += recordSize) {
        if constexpr (I == Into::Custom) {
            // Custom values stay doubles and lie row by row: with 3 entries per vertex, entry 1 of
            // the chunk's vertex 2 goes to index 2 * 3 + 1 = 7.
            chunk.custom[r * chunk.customEntries + slot] = Ply::decodeAs<K, Swap>(values);
        } else if constexpr (I == Into::Positions) {
            chunk.positions[r][component] = plyValueToFloat(Ply::decodeAs<K, Swap>(values));
        } else if constexpr (I == Into::Normals) {
            chunk.normals[r][component] = plyValueToFloat(Ply::decodeAs<K, Swap>(values));
        } else {
            float colour = 0.0f;
            if constexpr (K == Ply::Kind::UInt8) // a byte as it stands
                colour = plyColourByteFractions[static_cast<std::uint8_t>(*values)];
            else
                colour = plyValueToColour(Ply::decodeAs<K, Swap>(values), !Ply::isInteger(K));
            if constexpr (I == Into::Colours)
                chunk.colours[r][component] = colour;
            else
                chunk.coloursWithAlpha[r][component] = colour;
        }
    }
}

template <Into I>
ColumnDecoder columnDecoderInto(Ply::Kind kind, bool swap)
{
    // The visitor passes the kind as a type, so K is a compile-time constant and the choice of
    // kind and byte order is made once per column, not once per value.
    return Ply::visitKind(kind, [swap](auto k) -> ColumnDecoder {
        constexpr Ply::Kind K = decltype(k)::value;
        return swap ? decodeColumn<K, true, I> : decodeColumn<K, false, I>;
    });
}

ColumnDecoder columnDecoder(Into into, Ply::Kind kind, bool swap)
{
    switch (into) {
    case Into::Positions:
        return columnDecoderInto<Into::Positions>(kind, swap);
    case Into::Normals:
        return columnDecoderInto<Into::Normals>(kind, swap);
    case Into::Colours:
        return columnDecoderInto<Into::Colours>(kind, swap);
    case Into::ColoursWithAlpha:
        return columnDecoderInto<Into::ColoursWithAlpha>(kind, swap);
    // Leaves the switch for the return below it, so the function returns a decoder on every path.
    case Into::Custom:
        break;
    }
    return columnDecoderInto<Into::Custom>(kind, swap);
}

// Where a registered property's values land in the arrays in use; false when nowhere (the read
// callbacks would gather them in a vertex record that drops them).
bool landing(const PlyBodyReader::Target& target, const PlyParseRecords& records, Into& into)
{
    const PlyVertexArrays& vertices = records.vertices;
    if (target.custom) {
        into = Into::Custom;
        // An entry at or past the entry count would be written into the next vertex's row, or past
        // the end for the last one.
        return target.customEntry < records.customValues.entryCount();
    }
    switch (target.array) {
    case PlyBodyReader::Array::Positions:
        into = Into::Positions;
        return true;
    case PlyBodyReader::Array::Normals:
        into = Into::Normals;
        return vertices.withNormals();
    case PlyBodyReader::Array::Colours:
        into = vertices.withAlpha() ? Into::ColoursWithAlpha : Into::Colours;
        // Without alpha the colours have three components, so component 3 has no place to go and
        // is dropped.
        return vertices.withAlpha() || target.component < 3;
    case PlyBodyReader::Array::None:
        break;
    }
    return false;
}

bool named(const char* name, const char* wanted)
{
    return name && std::strcmp(name, wanted) == 0;
}

// The only element of the name, or null. Names are compared as the read callbacks were registered
// by them; a name that holds a NUL looks like its beginning, so two alike are not told apart.
p_ply_element onlyElement(p_ply ply, const char* elementName)
{
    p_ply_element found = nullptr;
    for (p_ply_element element = ply_get_next_element(ply, nullptr); element;
         element = ply_get_next_element(ply, element)) {
        const char* name = nullptr;
        ply_get_element_info(element, &name, nullptr);
        if (named(name, elementName)) {
            // A second match makes the name ambiguous, and the records callback is later
            // registered by name alone.
            if (found)
                return nullptr;
            found = element;
        }
    }
    return found;
}

} // namespace

PlyVertexRecordDecoder::PlyVertexRecordDecoder(PlyParseRecords& records)
    : m_records(records)
{}

PlyVertexRecordDecoder::~PlyVertexRecordDecoder() = default;

std::unique_ptr<PlyVertexRecordDecoder>
PlyVertexRecordDecoder::attach(p_ply ply, const std::vector<PlyBodyReader::VertexRegistration>& registrations,
                               PlyParseRecords& records)
{
    // Only where the registrations say for certain which property each value comes from.
    e_ply_format format = PLY_FORMAT_ASCII;
    const p_ply_element element = onlyElement(ply, "vertex");
    long instances = 0;
    // ASCII values have no fixed width, so there are no records of equal size to step over.
    if (!element || !ply_get_format(ply, &format) || format == PLY_FORMAT_ASCII
        || !ply_get_element_info(element, nullptr, &instances) || instances == 0)
        return nullptr;

    // The properties in declaration order, each with the kind and offset of its value in a record.
    std::vector<p_ply_property> properties;
    std::vector<Ply::Kind> kinds;
    std::vector<std::size_t> offsets;
    std::unordered_set<std::string_view> names;
    std::size_t recordSize = 0;
    for (p_ply_property property = ply_get_next_property(element, nullptr); property;
         property = ply_get_next_property(element, property)) {
        const char* name = nullptr;
        // Starting from the list type means a property whose type is not filled in is refused
        // below.
        e_ply_type type = PLY_LIST;
        ply_get_property_info(property, &name, &type, nullptr, nullptr);
        // A repeated name is refused as well as a list: insert reports false in second when the
        // name is already in the set.
        if (type == PLY_LIST || !name || !names.insert(name).second)
            return nullptr;
        properties.push_back(property);
        kinds.push_back(Ply::kindOf(type));
        // Values are packed without padding: three 4-byte floats and one byte give offsets 0, 4, 8
        // and 12 and a record size of 13.
        offsets.push_back(recordSize);
        recordSize += Ply::sizeOf(kinds.back());
    }
    // The registration each property's values follow: the last made for it, as the parser keeps the
    // last callback registered.
    std::vector<const PlyBodyReader::VertexRegistration*> registrationOf(properties.size(), nullptr);
    for (const PlyBodyReader::VertexRegistration& registration : registrations) {
        const auto at = std::find(properties.begin(), properties.end(), registration.property);
        if (at == properties.end() || !registration.registered)
            return nullptr;
        // A later registration for the same property overwrites the earlier one.
        registrationOf[static_cast<std::size_t>(at - properties.begin())] = &registration;
    }

    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<PlyVertexRecordDecoder> decoder(new PlyVertexRecordDecoder(records));
    const bool swap = Ply::needsSwap(format);
    for (std::size_t k = 0; k < properties.size(); ++k) {
        const PlyBodyReader::VertexRegistration* registration = registrationOf[k];
        Into into = Into::Positions;
        // A skipped property gets no column, but its bytes are already counted in the offsets and
        // the record size, so the columns after it still read from the right place.
        if (!registration || !landing(*registration->target, records, into))
            continue;
        const PlyBodyReader::Target& target = *registration->target;
        decoder->m_columns.push_back(
            {offsets[k], columnDecoder(into, kinds[k], swap),
             into == Into::Custom ? target.customEntry : static_cast<std::size_t>(target.component)});
        decoder->m_custom = decoder->m_custom || into == Into::Custom;
        decoder->m_drawsProgress = decoder->m_drawsProgress || registration->startsVertex;
    }
    decoder->m_recordSize = recordSize;
    // The parser is given a plain pointer to the decoder, so the caller must keep the returned
    // object alive while the body is read. The size returned must equal the one summed here, or
    // the offsets would not match the records.
    if (ply_set_records_cb(ply, "vertex", takeRecords, decoder.get(), 0) != static_cast<long>(recordSize)) {
        // Withdraws the callback before the decoder it points to is destroyed on return.
        ply_set_records_cb(ply, "vertex", nullptr, nullptr, 0);
        return nullptr;
    }
    return decoder;
}

int PlyVertexRecordDecoder::takeRecords(const char* records, long first, long count, void* pdata, long)
{
    auto& decoder = *static_cast<PlyVertexRecordDecoder*>(pdata);
    // No exception may unwind through the parser.
    try {
        return decoder.decode(records, static_cast<std::size_t>(first), static_cast<std::size_t>(count)) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        // The flag sets running out of memory apart from the other failures, which also return 0.
        decoder.m_records.outOfMemory = true;
        return 0;
    }
}

bool PlyVertexRecordDecoder::decode(const char* records, std::size_t first, std::size_t count)
{
    PlyVertexArrays& vertices = m_records.vertices;
    // The run must begin right after the last vertex stored, since rows are only ever appended.
    if (first != vertices.positions.size())
        return false;
    for (std::size_t done = 0; done < count;) {
        // A run of 2500 records is decoded as 1024, 1024 and 452.
        const std::size_t n = std::min(chunkVertices, count - done);
        const std::size_t at = first + done;
        // Rows are added with defaults first, so a component that no column writes still has a
        // value.
        if (!vertices.appendDefaults(n))
            return false;
        // The pointers are taken anew for each chunk, after the arrays have grown, because growth
        // may move their storage.
        Chunk chunk;
        chunk.positions = vertices.positions.data() + at;
        if (vertices.withNormals())
            chunk.normals = vertices.normals.data() + at;
        if (vertices.withAlpha())
            chunk.coloursWithAlpha = vertices.coloursWithAlpha.data() + at;
        else
            chunk.colours = vertices.colours.data() + at;
        if (m_custom) {
            // Keeps the custom rows in step with the vertices; null here ends the decoding as a
            // failure.
            chunk.custom = m_records.customValues.appendZeros(n);
            chunk.customEntries = m_records.customValues.entryCount();
            if (!chunk.custom)
                return false;
        }
        const char* chunkRecords = records + done * m_recordSize;
        for (const Column& column : m_columns)
            column.decode(chunkRecords + column.offset, m_recordSize, n, chunk, column.slot);
        // Has to wait for all columns, as the components of one vertex are written in separate
        // passes.
        vertices.normaliseFrom(at);
        // Progress moves once per chunk, over the range of vertices just finished.
        if (m_drawsProgress)
            m_records.progress.advance(static_cast<long>(at), static_cast<long>(at + n));
        done += n;
    }
    return true;
}
