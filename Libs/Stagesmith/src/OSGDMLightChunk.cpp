/*
 * Sends one light to the fixed-function slot GL_LIGHT0 + index, placed by the viewport camera and
 * the light's beacon. Both activate and changeFrom compute that matrix first, hold it on the
 * modelview stack through a scope object and load the parameters while it is in place; activate
 * then enables the light, and deactivate disables it. Equality goes by parameter values, ordering
 * by address.
 */
#include "OSGDMLightChunk.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGNode.h"

namespace OSG
{

StateChunkClass DMLightChunk::_class("DMLight", 1, 170);

namespace
{
// Components within 1e-6 of each other; a NaN is never near anything.
template <class VecT> bool nearlyEqual(const VecT& a, const VecT& b, UInt32 size)
{
    const Real32 tolerance = 1e-6f;
    for(UInt32 i = 0; i < size; ++i)
    {
        // The negated form is what makes NaN fail. Equal infinities fail too, as their difference
        // is NaN. 0.5 and 0.5000005 count as equal, 0.5 and 0.50001 do not.
        if(!(a[i] - b[i] <= tolerance && b[i] - a[i] <= tolerance))
            return false;
    }
    return true;
}
// OpenGL transforms a light's position and direction by the modelview matrix, so the
// light's matrix goes onto the modelview stack whatever stack the caller had current;
// the caller's matrix and matrix mode come back when the scope ends.
class LightMatrixScope
{
  public:
    explicit LightMatrixScope(const Matrix& modelView)
    {
        glGetIntegerv(GL_MATRIX_MODE, &_mode);
        if(_mode != GL_MODELVIEW)
            glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadMatrixf(modelView.getValues());
    }
    ~LightMatrixScope()
    {
        // The pop has to come before the mode is put back: glPopMatrix works on the current stack,
        // which must still be the modelview stack that was pushed.
        glPopMatrix();
        if(_mode != GL_MODELVIEW)
            glMatrixMode(static_cast<GLenum>(_mode));
    }

    // A copy would pop the same matrix a second time.
    LightMatrixScope(const LightMatrixScope&)            = delete;
    LightMatrixScope& operator=(const LightMatrixScope&) = delete;

  private:
    GLint _mode = GL_MODELVIEW;
};
} // namespace

DMLightChunk::DMLightChunk() = default;

DMLightChunk::DMLightChunk(const DMLightChunk& source) : Inherited(source) {}

DMLightChunk::~DMLightChunk() = default;

void DMLightChunk::calcModelView(DrawEnv* pEnv, Matrix& result) const
{
    // The product takes a light position from the beacon's space to world space and then to eye
    // space. Without an environment the viewing part is the identity, which leaves world space.
    result = pEnv != nullptr ? pEnv->getVPCameraViewing() : Matrix();
    // The weak beacon reads null once its node is gone.
    if(Node* beacon = getBeacon())
        result.mult(beacon->getToWorld());
}

void DMLightChunk::loadLight(GLenum light) const
{
    glLightfv(light, GL_DIFFUSE, getDiffuse().getValues());
    glLightfv(light, GL_AMBIENT, getAmbient().getValues());
    glLightfv(light, GL_SPECULAR, getSpecular().getValues());
    glLightfv(light, GL_POSITION, getPosition().getValues());
    glLightf(light, GL_CONSTANT_ATTENUATION, getConstantAttenuation());
    glLightf(light, GL_LINEAR_ATTENUATION, getLinearAttenuation());
    glLightf(light, GL_QUADRATIC_ATTENUATION, getQuadraticAttenuation());
    glLightf(light, GL_SPOT_CUTOFF, getCutoff());
    // A cut-off of 180 means no cone, so fixed-function lighting ignores direction and exponent
    // and they need not be sent.
    if(getCutoff() < 180.f)
    {
        glLightfv(light, GL_SPOT_DIRECTION, getDirection().getValues());
        glLightf(light, GL_SPOT_EXPONENT, getExponent());
    }
}

void DMLightChunk::activate(DrawEnv* pEnv, UInt32 index)
{
    const GLenum light = GL_LIGHT0 + index;
    Matrix       modelView;
    calcModelView(pEnv, modelView);
    LightMatrixScope scope(modelView);
    loadLight(light);
    glEnable(light);
}

void DMLightChunk::changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index)
{
    if(old == this)
        return;
    Matrix modelView;
    calcModelView(pEnv, modelView);
    LightMatrixScope scope(modelView);
    loadLight(GL_LIGHT0 + index);
}

void DMLightChunk::deactivate(DrawEnv*, UInt32 index)
{
    glDisable(GL_LIGHT0 + index);
}

Real32 DMLightChunk::switchCost(StateChunk*)
{
    return 0.f;
}

bool DMLightChunk::operator<(const StateChunk& other) const
{
    // Two chunks that compare equal by value are still ordered one before the other here.
    return this < &other;
}

bool DMLightChunk::operator==(const StateChunk& other) const
{
    const DMLightChunk* tother = dynamic_cast<const DMLightChunk*>(&other);
    if(tother == nullptr)
        return false;
    if(tother == this)
        return true;
    if(!nearlyEqual(getAmbient(), tother->getAmbient(), 4) || !nearlyEqual(getDiffuse(), tother->getDiffuse(), 4) ||
       !nearlyEqual(getSpecular(), tother->getSpecular(), 4) || !nearlyEqual(getPosition(), tother->getPosition(), 4) ||
       !nearlyEqual(getDirection(), tother->getDirection(), 3))
        return false;
    // Two lights at different beacons stand in different places.
    return getConstantAttenuation() == tother->getConstantAttenuation() &&
           getLinearAttenuation() == tother->getLinearAttenuation() &&
           getQuadraticAttenuation() == tother->getQuadraticAttenuation() && getCutoff() == tother->getCutoff() &&
           getExponent() == tother->getExponent() && getBeacon() == tother->getBeacon();
}

bool DMLightChunk::operator!=(const StateChunk& other) const
{
    return !(*this == other);
}

} // namespace OSG
