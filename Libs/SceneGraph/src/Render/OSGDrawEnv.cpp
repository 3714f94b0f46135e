/*
 * Holds what draw calls read while a partition is executed and derives the combined matrices from
 * the parts it is given. setupProjection and setupViewing each rebuild world-to-screen from their
 * own argument and what the other stored last, so either may come first. Both also copy their
 * results to the viewport's camera until setVPCameraMatrices fixes that one; reset undoes this.
 */
#include "OSGDrawEnv.h"

#include "OSGGL.h"

#include <algorithm>
#include <cstring>

namespace OSG
{

DrawEnv::DrawEnv()
    : _pWindow(nullptr), _pAction(nullptr), _pixLeft(0), _pixBottom(0), _pixRight(-1), _pixTop(-1), _full(true),
      _cameraNear(0.1f), _cameraFar(100.f), _vpSet(false), _modelViewLoaded(false), _tileFullSize(0u, 0u),
      _tileRegion(0.f, 1.f, 0.f, 1.f), _pActiveState(nullptr), _pActiveOverride(nullptr), _numStateChanges(0),
      _numChunkChanges(0), _numShaderChanges(0), _numShaderParamChanges(0), _activeShader(0)
{}

DrawEnv::~DrawEnv() = default;

void DrawEnv::reset()
{
    _pixLeft = _pixBottom = 0;
    // Right and top of -1 against left and bottom of 0 make an empty rectangle: -1 - 0 + 1 = 0
    // pixels.
    _pixRight = _pixTop = -1;
    _full               = true;
    _cameraFullProjection.setIdentity();
    _cameraProjection.setIdentity();
    _cameraProjectionTrans.setIdentity();
    _cameraViewing.setIdentity();
    _cameraToWorld.setIdentity();
    _worldToScreen.setIdentity();
    _cameraNear = 0.1f;
    _cameraFar  = 100.f;
    _vpSet      = false;
    _vpFullProjection.setIdentity();
    _vpProjection.setIdentity();
    _vpProjectionTrans.setIdentity();
    _vpViewing.setIdentity();
    _vpToWorld.setIdentity();
    _vpWorldToScreen.setIdentity();
    _objectToWorld.setIdentity();
    _modelView.setIdentity();
    // Makes the next loadModelView reach OpenGL, whatever matrix was loaded before.
    _modelViewLoaded = false;
    _tileFullSize.setValues(0u, 0u);
    _tileRegion.setValues(0.f, 1.f, 0.f, 1.f);
    _pActiveState    = nullptr;
    _pActiveOverride = nullptr;
    _activeChunks.clear();
    _activeShader = 0;
    clearStatistics();
}

// Multiplies the viewing by the object's matrix, column by column: element 13 is column 3, row 1.
// Summing in double keeps digits that single precision would round off when large translations
// nearly cancel.
void DrawEnv::calcModelView(Real64 (&modelView)[16]) const
{
    for(UInt32 c = 0; c < 4; ++c)
        for(UInt32 r = 0; r < 4; ++r)
        {
            Real64 sum = 0.0;
            for(UInt32 k = 0; k < 4; ++k)
                sum += Real64(_cameraViewing[k][r]) * Real64(_objectToWorld[c][k]);
            modelView[4 * c + r] = sum;
        }
}

void DrawEnv::loadModelView(const Matrix& m)
{
    // Compared bit for bit, so 0 and -0 count as different and merely cost a load. A skipped call
    // leaves the matrix mode as it was, too.
    if(_modelViewLoaded && std::memcmp(_loadedModelView.getValues(), m.getValues(), 16 * sizeof(Real32)) == 0)
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m.getValues());
    _loadedModelView = m;
    _modelViewLoaded = true;
}

void DrawEnv::setViewportDimension(Int32 left, Int32 bottom, Int32 right, Int32 top, bool full)
{
    // Edges a scene sets in pixels may be anything an Int32 holds.
    auto edge  = [](Int32 value) { return std::clamp(value, -MaxPixelEdge, MaxPixelEdge); };
    // With edges held to 16777216 either way, the widest rectangle is 33554433 pixels, which still
    // fits an Int32.
    _pixLeft   = edge(left);
    _pixBottom = edge(bottom);
    _pixRight  = edge(right);
    _pixTop    = edge(top);
    _full      = full;
}

void DrawEnv::setupProjection(const Matrix& projection, const Matrix& translation)
{
    _cameraProjection      = projection;
    _cameraProjectionTrans = translation;
    _cameraFullProjection  = projection;
    _cameraFullProjection.mult(translation);
    _worldToScreen = _cameraFullProjection;
    _worldToScreen.mult(_cameraViewing);
    if(!_vpSet)
    {
        _vpFullProjection  = _cameraFullProjection;
        _vpProjection      = _cameraProjection;
        _vpProjectionTrans = _cameraProjectionTrans;
        _vpWorldToScreen   = _worldToScreen;
    }
}

void DrawEnv::setupViewing(const Matrix& viewing)
{
    _cameraViewing = viewing;
    _cameraViewing.inverse(_cameraToWorld);
    _worldToScreen = _cameraFullProjection;
    _worldToScreen.mult(_cameraViewing);
    if(!_vpSet)
    {
        _vpViewing       = _cameraViewing;
        _vpToWorld       = _cameraToWorld;
        _vpWorldToScreen = _worldToScreen;
    }
}

void DrawEnv::setVPCameraMatrices(const Matrix& fullProj, const Matrix& proj, const Matrix& projTrans,
                                  const Matrix& viewing, const Matrix& toWorld, const Matrix& worldToScreen)
{
    // From here on setupProjection and setupViewing leave these six matrices alone, until reset
    // clears the flag.
    _vpSet             = true;
    _vpFullProjection  = fullProj;
    _vpProjection      = proj;
    _vpProjectionTrans = projTrans;
    _vpViewing         = viewing;
    _vpToWorld         = toWorld;
    _vpWorldToScreen   = worldToScreen;
}

void DrawEnv::clearStatistics()
{
    _numStateChanges       = 0;
    _numChunkChanges       = 0;
    _numShaderChanges      = 0;
    _numShaderParamChanges = 0;
}

StateChunk* DrawEnv::getActiveChunk(UInt32 id) const
{
    // The vector may be shorter than the number of slots; an id past its end reads as no chunk.
    return id < _activeChunks.size() ? _activeChunks[id] : nullptr;
}

} // namespace OSG
