// A fixed-function light in the chunk's slot (GL_LIGHT0 + slot), placed by its beacon
// under the partition camera's viewing matrix.
#include "OSGLightChunk.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGNode.h"

namespace OSG
{

namespace
{
void loadLight(const LightChunk* chunk, DrawEnv* env, GLenum light)
{
    // World to eye first, then beacon to world on its right, so the light's values are read in the
    // beacon's space; without a beacon they are in world space.
    Matrix m = env != nullptr ? env->getCameraViewing() : Matrix();
    if(Node* beacon = chunk->getBeacon())
        m.mult(beacon->getToWorld());
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // OpenGL transforms position and spot direction by the modelview matrix current when they are
    // set, so this load must come before them.
    glLoadMatrixf(m.getValues());
    glLightfv(light, GL_DIFFUSE, chunk->getDiffuse().getValues());
    glLightfv(light, GL_AMBIENT, chunk->getAmbient().getValues());
    glLightfv(light, GL_SPECULAR, chunk->getSpecular().getValues());
    glLightfv(light, GL_POSITION, chunk->getPosition().getValues());
    glLightf(light, GL_CONSTANT_ATTENUATION, chunk->getConstantAttenuation());
    glLightf(light, GL_LINEAR_ATTENUATION, chunk->getLinearAttenuation());
    glLightf(light, GL_QUADRATIC_ATTENUATION, chunk->getQuadraticAttenuation());
    // OpenGL accepts a cutoff of 0 to 90 or exactly 180, which means no spot: 120 becomes 180.
    glLightf(light, GL_SPOT_CUTOFF, chunk->getCutoff() <= 90.f ? chunk->getCutoff() : 180.f);
    if(chunk->getCutoff() <= 90.f)
    {
        glLightfv(light, GL_SPOT_DIRECTION, chunk->getDirection().getValues());
        glLightf(light, GL_SPOT_EXPONENT, chunk->getExponent());
    }
    glPopMatrix();
}
} // namespace

void LightChunk::activate(DrawEnv* pEnv, UInt32 index)
{
    loadLight(this, pEnv, GL_LIGHT0 + index);
    glEnable(GL_LIGHT0 + index);
}

void LightChunk::changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index)
{
    if(old == this)
        return;
    if(dynamic_cast<LightChunk*>(old) != nullptr)
    {
        // The old light left this slot enabled, so overwriting its values is enough and the slot
        // is never switched off between the two.
        loadLight(this, pEnv, GL_LIGHT0 + index);
        return;
    }
    Inherited::changeFrom(pEnv, old, index);
}

void LightChunk::deactivate(DrawEnv*, UInt32 index)
{
    glDisable(GL_LIGHT0 + index);
}

} // namespace OSG
