#pragma once
// The vertices of a binary PLY file whose vertex properties are all scalars, decoded whole records at
// a time: where each property lies in a record, how it is decoded and where its values go are worked
// out once from the header, and every run of records the parser hands over is decoded column by
// column straight into the vertex arrays and the custom values, with no call per value.

#include "PlyBodyReader.h"

#include <cstddef>
#include <memory>
#include <vector>

class PlyVertexRecordDecoder
{
public:
    // Has the parser hand the records of the first "vertex" element to a new decoder, which fills the
    // parse records with what the registered properties' read callbacks would store. Null, and the
    // values keep arriving by their callbacks, when the body is ASCII, the element has a list or a
    // registered property lies in another element.
    static std::unique_ptr<PlyVertexRecordDecoder>
    attach(p_ply ply, const std::vector<PlyBodyReader::VertexRegistration>& registrations, PlyParseRecords& records);
    ~PlyVertexRecordDecoder();
    PlyVertexRecordDecoder(const PlyVertexRecordDecoder&) = delete;
    PlyVertexRecordDecoder& operator=(const PlyVertexRecordDecoder&) = delete;

    // The arrays a chunk of vertices is decoded into, each from the chunk's first vertex on (null
    // when not in use); the custom values vertex after vertex.
    struct Chunk
    {
        OSG::Pnt3f* positions = nullptr;
        OSG::Vec3f* normals = nullptr;
        OSG::Color3f* colours = nullptr;
        OSG::Color4f* coloursWithAlpha = nullptr;
        double* custom = nullptr;
        std::size_t customEntries = 0;
    };
    // Decodes the values of one property of count records (the first at values, the next a record
    // size on) into the given component, or custom entry, of the chunk's vertices.
    using ColumnDecoder = void (*)(const char* values, std::size_t recordSize, std::size_t count, const Chunk& chunk,
                                   std::size_t slot);

private:
    // A property whose values land somewhere.
    struct Column
    {
        std::size_t offset; // of its value in a record
        ColumnDecoder decode;
        std::size_t slot;
    };

    explicit PlyVertexRecordDecoder(PlyParseRecords& records);
    static int takeRecords(const char* records, long first, long count, void* pdata, long idata);
    bool decode(const char* records, std::size_t first, std::size_t count);

    PlyParseRecords& m_records;
    std::vector<Column> m_columns;
    std::size_t m_recordSize = 0;
    bool m_drawsProgress = false; // "x" is read: its vertices draw the progress line
    bool m_custom = false;
};
