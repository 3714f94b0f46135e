#pragma once
// Phase one of a PLY read after the header: registers the read callbacks for the properties the
// header announced and the user mapped, and reads the body into the parse records.

#include "PlyHeader.h"
#include "PlyParser.h"
#include "PlyProgress.h"
#include "PlyPropertyMapping.h"
#include "PlyRecords.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class PlyVertexRecordDecoder;

// The records of one read and the instance counts they were sized from.
struct PlyParseRecords
{
    PlyVertexArrays vertices;
    PlyFaceStore faces;
    PlyCustomValues customValues;
    long vertexCount = 0;
    long faceCount = 0;
    // Set when the records could not grow: the read stops.
    bool outOfMemory = false;
    // "Processing Vertices", as the vertices' values arrive.
    PlyProgressLine progress;
};

class PlyBodyReader
{
public:
    // How the vertex values are read: the vertices of a binary file whose vertex properties are all
    // scalars whole records at a time where they can be (every other element, and every other file,
    // value by value), or every value by its callback (which the tests compare with).
    enum class Decoding
    {
        WholeRecords,
        ValueByValue
    };

    // Empties the records, registers the callbacks and makes room in the records for the instance
    // counts. Throws std::bad_alloc when there is no room for the vertices.
    PlyBodyReader(p_ply ply, const PlyHeader& header, const PlyPropertyMapping& mapping, PlyParseRecords& records,
                  Decoding decoding = Decoding::WholeRecords);
    ~PlyBodyReader();
    PlyBodyReader(const PlyBodyReader&) = delete;
    PlyBodyReader& operator=(const PlyBodyReader&) = delete;

    // Reads the whole body; false when the parser failed (it has reported why) or the records ran
    // out of memory (outOfMemory).
    // Every vertex then has its entry in each array in use.
    bool read();
    // Whether the vertices are read whole records at a time.
    bool readsWholeRecords() const { return m_decoder != nullptr; }

    // Which array of the vertex arrays a registered vertex property fills.
    enum class Array
    {
        None,
        Positions,
        Normals,
        Colours, // with or without alpha, as the file has it
    };

    // Where one registered property's values go.
    struct Target
    {
        PlyParseRecords* records = nullptr;
        Array array = Array::None;
        int component = 0;
        bool floatColour = false; // a colour stored as float or double, in 0 .. 1
        bool custom = false;      // a mapped custom property: its values go to customEntry
        std::size_t customEntry = 0;
    };

    // A vertex property registered for its values, in the order of registration.
    struct VertexRegistration
    {
        p_ply_property property; // the first of the name in an element named "vertex"
        const Target* target;
        bool startsVertex; // "x": its values draw the progress line
        bool registered;   // the parser took the callback (for an element with instances)
    };

private:
    void registerVertex(const char* name, long kind, std::size_t customEntry = 0);
    long registerFace(const char* name, long kind);

    p_ply m_ply;
    PlyParseRecords& m_records;
    std::deque<Target> m_targets; // registered by address: never moved
    std::vector<VertexRegistration> m_vertexRegistrations;
    std::unique_ptr<PlyVertexRecordDecoder> m_decoder;
};
