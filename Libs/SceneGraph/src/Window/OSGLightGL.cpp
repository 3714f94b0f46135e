/*
 * Loads a light of the scene into one of the fixed-function light slots and switches it on, or
 * switches a slot off again. Both functions check the index against the same limit, so a light
 * that was left out on activation is also skipped on deactivation. The caller chooses the index
 * and passes the beacon's matrix.
 */
#include "OSGLightGL.h"

#include "OSGBaseFunctions.h"
#include "OSGDirectionalLight.h"
#include "OSGDrawEnv.h"
#include "OSGGL.h"
#include "OSGLog.h"
#include "OSGSpotLight.h"
#include "OSGWindow.h"

namespace OSG
{

namespace
{
// Falls back to 8, the least number of lights OpenGL guarantees, when there is no window or its
// value is not positive.
UInt32 maxLights(DrawEnv& env)
{
    Window*      win = env.getWindow();
    const Real32 n   = win != nullptr ? win->getConstantValue(GL_MAX_LIGHTS) : 8.f;
    return n > 0.f ? static_cast<UInt32>(n) : 8u;
}
} // namespace

void activateLightGL(Light* light, UInt32 index, DrawEnv& env, const Matrix& beaconToWorld)
{
    if(light == nullptr)
        return;
    if(index >= maxLights(env))
    {
        // Static, so the warning appears once per process and not for every light in every frame.
        static bool reported = false;
        if(!reported)
        {
            reported = true;
            SWARNING << "Light: more lights on a subtree than the context has (" << maxLights(env)
                     << "); the others are left out." << std::endl;
        }
        return;
    }
    const GLenum L = GL_LIGHT0 + index;
    Matrix       m = env.getCameraViewing();
    // OpenGL transforms a light's position and spot direction by the modelview matrix current at
    // the glLight call. Beacon-to-world followed by world-to-eye must therefore be loaded before
    // those calls and popped only after them.
    m.mult(beaconToWorld);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(m.getValues());

    glLightfv(L, GL_AMBIENT, light->getAmbient().getValues());
    glLightfv(L, GL_DIFFUSE, light->getDiffuse().getValues());
    glLightfv(L, GL_SPECULAR, light->getSpecular().getValues());
    glLightf(L, GL_CONSTANT_ATTENUATION, light->getConstantAttenuation());
    glLightf(L, GL_LINEAR_ATTENUATION, light->getLinearAttenuation());
    glLightf(L, GL_QUADRATIC_ATTENUATION, light->getQuadraticAttenuation());

    // A light of neither type below keeps these values and shines from the beacon's +z direction
    // without a cone.
    GLfloat position[4] = {0.f, 0.f, 1.f, 0.f};
    GLfloat cutoff      = 180.f;
    if(DirectionalLight* dir = dynamic_cast<DirectionalLight*>(light))
    {
        // The direction points towards the light; w = 0 makes it a direction.
        position[0] = dir->getDirection()[0];
        position[1] = dir->getDirection()[1];
        position[2] = dir->getDirection()[2];
    }
    else if(PointLight* point = dynamic_cast<PointLight*>(light))
    {
        position[0] = point->getPosition()[0];
        position[1] = point->getPosition()[1];
        position[2] = point->getPosition()[2];
        position[3] = 1.f;
        if(SpotLight* spot = dynamic_cast<SpotLight*>(light))
        {
            // OpenGL takes 0..90 degrees or 180 (no cone).
            cutoff = osgRad2Degree(spot->getSpotCutOff());
            // For example, 0.785 radians give about 45 degrees and stay, while 1.745 give about
            // 100 and become 180, which lights all around.
            if(cutoff < 0.f)
                cutoff = 0.f;
            if(cutoff > 90.f)
                cutoff = 180.f;
            glLightfv(L, GL_SPOT_DIRECTION, spot->getDirection().getValues());
            glLightf(L, GL_SPOT_EXPONENT, spot->getSpotExponent());
        }
    }
    glLightfv(L, GL_POSITION, position);
    // Written for every type, because a slot keeps its state: 180 removes the cone a spot light
    // may have left there.
    glLightf(L, GL_SPOT_CUTOFF, cutoff);
    glPopMatrix();
    glEnable(L);
}

void deactivateLightGL(UInt32 index, DrawEnv& env)
{
    if(index < maxLights(env))
        glDisable(GL_LIGHT0 + index);
}

} // namespace OSG
