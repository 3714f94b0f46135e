#include "OSGMeshNormals.h"

#include "OSGMeshCorners.h"

#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace OSG
{

namespace MeshNormals
{

namespace
{

const unsigned int None = ~0u;

constexpr UInt32 Cells = 6 * CellsPerEdge * CellsPerEdge;

bool sameBits(const aiVector3D& a, const aiVector3D& b)
{
    return std::memcmp(&a, &b, sizeof(aiVector3D)) == 0;
}

bool isZero(const aiVector3D& v)
{
    return v.x == 0.f && v.y == 0.f && v.z == 0.f;
}

// (x, y, z) made of unit length, zero for a vector of no length (or out of range). In double:
// the square of a long (or short) float vector passes (or falls below) what a float holds.
aiVector3D unitOf(double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    if(!(length > 0.) || !std::isfinite(length))
        return aiVector3D();
    return aiVector3D(static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length));
}

// The unit normal of a face, zero for one without (no area, or coordinates out of range): the sum of
// the cross products of the fan from its first corner, which is twice its area along its normal
// (Newell's normal) whatever its shape, concave or not; for a triangle its one cross product.
aiVector3D faceNormal(const aiVector3D* positions, const aiFace& face)
{
    const aiVector3D& a  = positions[face.mIndices[0]];
    const aiVector3D& b  = positions[face.mIndices[1]];
    double            ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    double            x = 0., y = 0., z = 0.;
    for(unsigned int i = 2; i < face.mNumIndices; ++i)
    {
        const aiVector3D& c  = positions[face.mIndices[i]];
        const double      vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
        x += uy * vz - uz * vy;
        y += uz * vx - ux * vz;
        z += ux * vy - uy * vx;
        ux = vx;
        uy = vy;
        uz = vz;
    }
    return unitOf(x, y, z);
}

aiVector3D normalised(const aiVector3D& sum)
{
    return unitOf(sum.x, sum.y, sum.z);
}

std::uint64_t mixed(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t positionKey(const aiVector3D& p)
{
    std::uint64_t key = 0;
    for(float value : {p.x, p.y, p.z})
    {
        // Zero and negative zero are one position.
        const float   same = value == 0.f ? 0.f : value;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &same, sizeof(bits));
        key = mixed(key ^ bits);
    }
    return key;
}

// The position of each vertex as a number, one per distinct position: vertices whose coordinates
// are equal share it, in the order of the vertices. Found through a table of open addressing, so
// in time linear in the vertices.
std::vector<unsigned int> positionNumbers(const aiMesh& mesh, unsigned int& count, std::vector<unsigned int>& table)
{
    const unsigned int vertices = mesh.mNumVertices;
    size_t             slots    = 16;
    while(slots < size_t(vertices) * 2)
        slots *= 2;
    table.assign(slots, None); // a vertex of each position
    std::vector<unsigned int> number(vertices);
    count = 0;
    for(unsigned int v = 0; v < vertices; ++v)
    {
        const aiVector3D& p = mesh.mVertices[v];
        for(size_t slot = positionKey(p) & (slots - 1);; slot = (slot + 1) & (slots - 1))
        {
            const unsigned int other = table[slot];
            if(other == None)
            {
                table[slot] = v;
                number[v]   = count++;
                break;
            }
            if(mesh.mVertices[other] == p)
            {
                number[v] = number[other];
                break;
            }
        }
    }
    return number;
}

// Positions closer than this part of a mesh's size are one position, as the import library's
// normals step takes them (the duplicates of a seam are often written a hair apart) ...
const double NearPart = 1e-4;
// ... if they are also closer than this part of the shortest edge at either: vertices of a fine
// part of a large model stay apart.
const float NearEdgePart = 0.25f;
// The positions compared in a cell of the grid that finds them, at most.
const unsigned int NearCandidates = 64;

// Joins the numbers of positions a hair apart (NearPart, NearEdgePart), through a grid of cells
// eight such distances wide, so in time linear in the positions; numbers stay in the order of the
// vertices.
// `head`: room for a table of twice the positions, or more.
void joinNearPositions(const aiMesh& mesh, std::vector<unsigned int>& number, unsigned int& count,
                       std::vector<unsigned int>& head)
{
    if(count < 2)
        return;
    std::vector<unsigned int> first(count, None); // a vertex of each position
    for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
    {
        if(first[number[v]] == None)
            first[number[v]] = v;
    }
    aiVector3D low = mesh.mVertices[0], high = low;
    for(unsigned int v = 0; v < mesh.mNumVertices; ++v)
    {
        const aiVector3D& p = mesh.mVertices[v];
        low                 = aiVector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high                = aiVector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const double near = double((high - low).Length()) * NearPart;
    if(!(near > 0.0) || !std::isfinite(near))
        return;
    // How near each position's neighbours may be: 0 for one no face lists.
    std::vector<float> reach(count, 0.f);
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        const aiFace& face = mesh.mFaces[f];
        for(unsigned int i = 0; i < face.mNumIndices; ++i)
        {
            const unsigned int a = face.mIndices[i], b = face.mIndices[(i + 1) % face.mNumIndices];
            const float        edge = (mesh.mVertices[a] - mesh.mVertices[b]).Length() * NearEdgePart;
            for(unsigned int end : {a, b})
            {
                float& r = reach[number[end]];
                if(edge > 0.f && (r == 0.f || edge < r))
                    r = edge;
            }
        }
    }
    const double cell   = 8.0 * near;
    const auto   gridOf = [cell](float value) {
        return std::int64_t(std::max(-4e18, std::min(4e18, std::floor(double(value) / cell))));
    };
    const auto cellKey = [](std::int64_t x, std::int64_t y, std::int64_t z) {
        return mixed(mixed(mixed(std::uint64_t(x)) ^ std::uint64_t(y)) ^ std::uint64_t(z));
    };
    size_t slots = 16;
    while(slots < size_t(count) * 2)
        slots *= 2;
    // A chain of the positions of each cell, from its slot on: cells whose keys are alike share
    // one, which costs only comparisons.
    head.assign(slots, None);
    std::vector<unsigned int> next(count, None), root(count), keyOf(count);
    for(unsigned int p = 0; p < count; ++p)
        root[p] = p;
    const auto top = [&root](unsigned int p) {
        while(root[p] != p)
            p = root[p] = root[root[p]];
        return p;
    };
    const auto slotOf = [&](std::uint64_t key) {
        size_t slot = key & (slots - 1);
        while(head[slot] != None && keyOf[head[slot]] != static_cast<unsigned int>(key >> 32))
            slot = (slot + 1) & (slots - 1);
        return slot;
    };
    for(unsigned int p = 0; p < count; ++p)
    {
        const aiVector3D&  at   = mesh.mVertices[first[p]];
        const std::int64_t c[3] = {gridOf(at.x), gridOf(at.y), gridOf(at.z)};
        const float        r    = std::min(reach[p], float(near));
        if(r > 0.f)
        {
            // The cells within reach of the position: its own, and those across a near side.
            int span[3][2];
            for(int axis = 0; axis < 3; ++axis)
            {
                const double value = double(at[axis]), start = double(c[axis]) * cell;
                span[axis][0] = value - start < r ? -1 : 0;
                span[axis][1] = start + cell - value < r ? 1 : 0;
            }
            for(int dx = span[0][0]; dx <= span[0][1]; ++dx)
                for(int dy = span[1][0]; dy <= span[1][1]; ++dy)
                    for(int dz = span[2][0]; dz <= span[2][1]; ++dz)
                    {
                        unsigned int q = head[slotOf(cellKey(c[0] + dx, c[1] + dy, c[2] + dz))];
                        for(unsigned int seen = 0; q != None && seen < NearCandidates; q = next[q], ++seen)
                        {
                            const float within = std::min(r, std::min(reach[q], float(near)));
                            if((mesh.mVertices[first[q]] - at).Length() <= within)
                            {
                                const unsigned int a = top(p), b = top(q);
                                root[std::max(a, b)] = std::min(a, b);
                            }
                        }
                    }
        }
        const std::uint64_t key      = cellKey(c[0], c[1], c[2]);
        unsigned int&       cellHead = head[slotOf(key)];
        keyOf[p]                     = static_cast<unsigned int>(key >> 32);
        next[p]                      = cellHead;
        cellHead                     = p;
    }
    // One number per joined position, in the order of the vertices.
    std::vector<unsigned int>& joined = first;
    joined.assign(count, None);
    unsigned int joinedCount = 0;
    for(unsigned int& n : number)
    {
        unsigned int& j = joined[top(n)];
        if(j == None)
            j = joinedCount++;
        n = j;
    }
    count = joinedCount;
}

// Which face of a cube about the origin a unit vector points through, and where on it, in
// CellsPerEdge x CellsPerEdge cells of equal angles.
UInt32 cellOf(const aiVector3D& normal)
{
    const float x = std::fabs(normal.x), y = std::fabs(normal.y), z = std::fabs(normal.z);
    UInt32      side  = 0;
    float       major = 0.f, u = 0.f, v = 0.f;
    if(x >= y && x >= z)
    {
        side  = normal.x > 0.f ? 0 : 1;
        major = x;
        u     = normal.y;
        v     = normal.z;
    }
    else if(y >= z)
    {
        side  = normal.y > 0.f ? 2 : 3;
        major = y;
        u     = normal.z;
        v     = normal.x;
    }
    else
    {
        side  = normal.z > 0.f ? 4 : 5;
        major = z;
        u     = normal.x;
        v     = normal.y;
    }
    const auto step = [major](float across) {
        // The angle from the side's middle, -45 to 45 degrees, as 0 to 1.
        const float at = std::atan(across / major) * float(2.0 / M_PI) + 0.5f;
        return std::min(static_cast<UInt32>(std::max(at, 0.f) * float(CellsPerEdge)), CellsPerEdge - 1);
    };
    return (side * CellsPerEdge + step(u)) * CellsPerEdge + step(v);
}

// The work of one mesh: the corners of each position, and what is made of them.
class NormalMaker
{
  public:
    NormalMaker(aiMesh& mesh, float smoothingDegrees)
        : _mesh(mesh), _limit(std::cos(smoothingDegrees * float(M_PI / 180.0)))
    {}

    bool run();

  private:
    void groupCorners(size_t corners);
    void normalsOfPosition(const unsigned int* corners, size_t count);
    void exactNormals(const unsigned int* corners, size_t count);
    void cellNormals(const unsigned int* corners, size_t count);
    void newVertices(const unsigned int* corners, size_t count);

    // Corners are counted through the faces in order: those of a mesh of triangles by arithmetic,
    // those of polygons through tables.
    unsigned int faceOf(unsigned int corner) const { return _cornerFace.empty() ? corner / 3 : _cornerFace[corner]; }
    unsigned int vertexOf(unsigned int corner) const
    {
        const unsigned int face = faceOf(corner);
        return _mesh.mFaces[face].mIndices[corner - (_faceStart.empty() ? 3 * face : _faceStart[face])];
    }

    aiMesh& _mesh;
    float   _limit; // the cosine of the smoothing angle

    std::vector<aiVector3D>   _faceNormals;
    std::vector<unsigned int> _faceStart;  // of a mesh of polygons: each face's first corner
    std::vector<unsigned int> _cornerFace; // of a mesh of polygons: each corner's face

    std::vector<unsigned int> _firstCorner; // of each position in _positionCorners
    std::vector<unsigned int> _positionCorners;
    std::vector<unsigned int> _cornerVertex; // the new vertex of each corner; first a made one

    // The vertices made, each a vertex of the mesh and a normal, in the order they were made.
    std::vector<unsigned int> _madeSource;
    std::vector<aiVector3D>   _madeNormals;

    // Per position, reused: each corner's normal as a number among the position's normals.
    std::vector<unsigned int> _cornerNormal;
    std::vector<aiVector3D>   _normals;
    std::vector<unsigned int> _sameNormal;      // of each normal made, the first of the same value
    std::vector<aiVector3D>   _faceNormalsHere; // the distinct face normals
    std::vector<unsigned int> _cellNumber;      // of each cell, None for a cell without corners
    std::vector<unsigned int> _cellsUsed;
    std::vector<aiVector3D>   _cellSums;
    std::vector<unsigned int> _madeOfNormal; // the vertex made for a normal, for a position of one vertex
    struct Made
    {
        unsigned int vertex, normal, made;
    };
    std::vector<Made> _madeTable; // the vertices made for a position of several vertices
};

bool NormalMaker::run()
{
    aiMesh& mesh = _mesh;
    if(mesh.mNormals != nullptr || mesh.mVertices == nullptr || mesh.mFaces == nullptr || mesh.mNumFaces == 0)
        return false;
    size_t corners   = 0;
    bool   triangles = true;
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
    {
        const aiFace& face = mesh.mFaces[f];
        if(face.mNumIndices < 3 || face.mIndices == nullptr)
            return false;
        for(unsigned int i = 0; i < face.mNumIndices; ++i)
        {
            if(face.mIndices[i] >= mesh.mNumVertices)
                return false;
        }
        corners += face.mNumIndices;
        triangles = triangles && face.mNumIndices == 3;
    }
    if(corners >= None)
        return false;
    if(!triangles)
    {
        _faceStart.resize(mesh.mNumFaces);
        _cornerFace.resize(corners);
        unsigned int corner = 0;
        for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
        {
            _faceStart[f] = corner;
            for(unsigned int i = 0; i < mesh.mFaces[f].mNumIndices; ++i)
                _cornerFace[corner++] = f;
        }
    }

    _faceNormals.resize(mesh.mNumFaces);
    for(unsigned int f = 0; f < mesh.mNumFaces; ++f)
        _faceNormals[f] = faceNormal(mesh.mVertices, mesh.mFaces[f]);
    groupCorners(corners);
    _cornerVertex.assign(corners, None);
    _madeSource.reserve(mesh.mNumVertices);
    _madeNormals.reserve(mesh.mNumVertices);
    for(size_t position = 0; position + 1 < _firstCorner.size(); ++position)
    {
        const unsigned int* here  = _positionCorners.data() + _firstCorner[position];
        const size_t        count = _firstCorner[position + 1] - _firstCorner[position];
        if(count == 0)
            continue; // vertices no face lists
        normalsOfPosition(here, count);
        newVertices(here, count);
    }
    std::vector<aiVector3D>().swap(_faceNormals);
    std::vector<unsigned int>().swap(_firstCorner);
    std::vector<unsigned int>().swap(_positionCorners);
    std::vector<unsigned int>().swap(_faceStart);
    std::vector<unsigned int>().swap(_cornerFace);

    // The made vertices in the order the faces first list them.
    std::vector<unsigned int> order(_madeSource.size(), None);
    std::vector<unsigned int> source;
    source.reserve(_madeSource.size());
    std::unique_ptr<aiVector3D[]> normals(new aiVector3D[_madeSource.size()]);
    for(unsigned int& vertex : _cornerVertex)
    {
        if(order[vertex] == None)
        {
            order[vertex]          = static_cast<unsigned int>(source.size());
            normals[source.size()] = _madeNormals[vertex];
            source.push_back(_madeSource[vertex]);
        }
        vertex = order[vertex];
    }
    std::vector<unsigned int>().swap(order);
    std::vector<aiVector3D>().swap(_madeNormals);
    std::vector<unsigned int>().swap(_madeSource);

    // A mesh whose faces list each of its vertices with one normal, in order, keeps them.
    bool kept = source.size() == mesh.mNumVertices;
    for(size_t k = 0; kept && k < source.size(); ++k)
        kept = source[k] == k;
    if(!kept && !replaceVertices(mesh, source, _cornerVertex))
        return false;
    mesh.mNormals = normals.release();
    return true;
}

// _positionCorners lists the corners of each position in turn, those of position p from
// _firstCorner[p] on, in face order.
void NormalMaker::groupCorners(size_t corners)
{
    unsigned int              positions = 0;
    std::vector<unsigned int> table;
    std::vector<unsigned int> number = positionNumbers(_mesh, positions, table);
    joinNearPositions(_mesh, number, positions, table);
    _firstCorner.assign(size_t(positions) + 1, 0);
    for(unsigned int f = 0; f < _mesh.mNumFaces; ++f)
    {
        const aiFace& face = _mesh.mFaces[f];
        for(unsigned int i = 0; i < face.mNumIndices; ++i)
            ++_firstCorner[number[face.mIndices[i]] + 1];
    }
    for(unsigned int p = 0; p < positions; ++p)
        _firstCorner[p + 1] += _firstCorner[p];
    _positionCorners.resize(corners);
    // The table's room, already in use, holds where each position's next corner goes.
    std::vector<unsigned int>& next = table;
    next.assign(_firstCorner.begin(), _firstCorner.end() - 1);
    unsigned int corner = 0;
    for(unsigned int f = 0; f < _mesh.mNumFaces; ++f)
    {
        const aiFace& face = _mesh.mFaces[f];
        for(unsigned int i = 0; i < face.mNumIndices; ++i)
            _positionCorners[next[number[face.mIndices[i]]]++] = corner++;
    }
}

// _normals: the distinct normals of the corners at one position; _cornerNormal: each corner's.
void NormalMaker::normalsOfPosition(const unsigned int* corners, size_t count)
{
    _normals.clear();
    _cornerNormal.resize(count);
    if(count <= ExactCorners)
        exactNormals(corners, count);
    else
        cellNormals(corners, count);
    // Faces that differ may still give a corner the same normal (all of them, where the surface
    // is smooth): such corners share it.
    size_t distinct = 0;
    _sameNormal.resize(std::max(_sameNormal.size(), _normals.size()));
    for(size_t n = 0; n < _normals.size(); ++n)
    {
        size_t same = 0;
        while(same < distinct && !sameBits(_normals[same], _normals[n]))
            ++same;
        if(same == distinct)
            _normals[distinct++] = _normals[n];
        _sameNormal[n] = static_cast<unsigned int>(same);
    }
    for(unsigned int& normal : _cornerNormal)
        normal = _sameNormal[normal];
    _normals.resize(distinct);
}

// Each face with each other: a corner sums the faces around it whose normals lie within the
// smoothing angle of its own face's, in face order.
void NormalMaker::exactNormals(const unsigned int* corners, size_t count)
{
    // Corners of faces of the same normal (flat parts, the two triangles of a flat quad) get the
    // same: each distinct face normal is summed once.
    _faceNormalsHere.clear();
    for(size_t c = 0; c < count; ++c)
    {
        const aiVector3D& own  = _faceNormals[faceOf(corners[c])];
        size_t            same = 0;
        while(same < _faceNormalsHere.size() && !sameBits(_faceNormalsHere[same], own))
            ++same;
        if(same == _faceNormalsHere.size())
            _faceNormalsHere.push_back(own);
        _cornerNormal[c] = static_cast<unsigned int>(same);
    }
    for(size_t n = 0; n < _faceNormalsHere.size(); ++n)
    {
        const aiVector3D& own = _faceNormalsHere[n];
        aiVector3D        sum;
        // A face without a normal (no area) adds nothing, nor gets anything added.
        for(size_t c = 0; !isZero(own) && c < count; ++c)
        {
            const aiVector3D& other = _faceNormalsHere[_cornerNormal[c]];
            if(_cornerNormal[c] == n || other * own >= _limit)
                sum += other;
        }
        _normals.push_back(normalised(sum));
    }
}

// The faces in cells of their normals' directions, the cells compared by their mean normals: a
// corner takes the sum of the cells within the smoothing angle of its own face's cell.
void NormalMaker::cellNormals(const unsigned int* corners, size_t count)
{
    if(_cellNumber.empty())
        _cellNumber.assign(Cells, None);
    _cellsUsed.clear();
    _cellSums.clear();
    unsigned int none = None; // the number of the corners of faces without a normal
    for(size_t c = 0; c < count; ++c)
    {
        const aiVector3D& own = _faceNormals[faceOf(corners[c])];
        if(isZero(own))
        {
            if(none == None)
            {
                none = static_cast<unsigned int>(_cellSums.size());
                _cellsUsed.push_back(None);
                _cellSums.emplace_back();
            }
            _cornerNormal[c] = none;
            continue;
        }
        const UInt32 cell = cellOf(own);
        if(_cellNumber[cell] == None)
        {
            _cellNumber[cell] = static_cast<unsigned int>(_cellSums.size());
            _cellsUsed.push_back(cell);
            _cellSums.emplace_back();
        }
        _cellSums[_cellNumber[cell]] += own;
        _cornerNormal[c] = _cellNumber[cell];
    }
    std::vector<aiVector3D>& means = _faceNormalsHere;
    means.clear();
    for(const aiVector3D& sum : _cellSums)
        means.push_back(normalised(sum));
    for(size_t n = 0; n < _cellSums.size(); ++n)
    {
        aiVector3D sum;
        for(size_t other = 0; n != none && other < _cellSums.size(); ++other)
        {
            if(other == n || means[other] * means[n] >= _limit)
                sum += _cellSums[other];
        }
        _normals.push_back(normalised(sum));
    }
    for(unsigned int cell : _cellsUsed)
    {
        if(cell != None)
            _cellNumber[cell] = None;
    }
}

// One vertex for each vertex and normal of the corners at one position.
void NormalMaker::newVertices(const unsigned int* corners, size_t count)
{
    const auto make = [this](unsigned int vertex, unsigned int normal) {
        _madeSource.push_back(vertex);
        _madeNormals.push_back(_normals[normal]);
        return static_cast<unsigned int>(_madeSource.size() - 1);
    };
    const unsigned int first = vertexOf(corners[0]);
    size_t             c     = 1;
    while(c < count && vertexOf(corners[c]) == first)
        ++c;
    if(c == count)
    {
        // One vertex (a position without a seam): its corners' normals tell its new vertices apart.
        _madeOfNormal.assign(_normals.size(), None);
        for(c = 0; c < count; ++c)
        {
            unsigned int& made = _madeOfNormal[_cornerNormal[c]];
            if(made == None)
                made = make(first, _cornerNormal[c]);
            _cornerVertex[corners[c]] = made;
        }
        return;
    }
    // Several vertices: a table of open addressing over the vertex and normal.
    size_t slots = 16;
    while(slots < count * 2)
        slots *= 2;
    _madeTable.assign(slots, Made{None, None, None});
    for(c = 0; c < count; ++c)
    {
        const unsigned int vertex = vertexOf(corners[c]), normal = _cornerNormal[c];
        size_t slot = (std::uint64_t(vertex) * 0x9E3779B97F4A7C15ull + normal * 0xC2B2AE3D27D4EB4Full) >> 20;
        for(slot &= slots - 1;; slot = (slot + 1) & (slots - 1))
        {
            Made& entry = _madeTable[slot];
            if(entry.made == None)
                entry = Made{vertex, normal, make(vertex, normal)};
            if(entry.vertex == vertex && entry.normal == normal)
            {
                _cornerVertex[corners[c]] = entry.made;
                break;
            }
        }
    }
}

} // namespace

bool makeNormals(aiMesh& mesh, float smoothingDegrees)
{
    NormalMaker maker(mesh, smoothingDegrees);
    return maker.run();
}

std::vector<aiMesh*> makeMissingNormals(aiScene& scene, float smoothingDegrees)
{
    std::vector<aiMesh*> made;
    for(unsigned int m = 0; scene.mMeshes != nullptr && m < scene.mNumMeshes; ++m)
    {
        aiMesh* mesh = scene.mMeshes[m];
        if(mesh != nullptr && mesh->mNormals == nullptr && makeNormals(*mesh, smoothingDegrees))
            made.push_back(mesh);
    }
    return made;
}

} // namespace MeshNormals

} // namespace OSG
