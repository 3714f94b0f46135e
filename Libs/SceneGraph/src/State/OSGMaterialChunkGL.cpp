// Fixed-function material: colours, shininess, lighting on or off, colour material.
#include "OSGMaterialChunk.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"

namespace OSG
{

void MaterialChunk::activate(DrawEnv*, UInt32)
{
    // The current colour is what unlit geometry without colours shows, and what colour
    // material takes over when it is switched on below.
    glColor4fv(getDiffuse().getValues());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, getDiffuse().getValues());
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, getAmbient().getValues());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, getSpecular().getValues());
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, getEmission().getValues());
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, getShininess() < 128.f ? getShininess() : 128.f);
    if(getColorMaterial() != GL_NONE)
    {
        glColorMaterial(GL_FRONT_AND_BACK, getColorMaterial());
        glEnable(GL_COLOR_MATERIAL);
    }
    else
        glDisable(GL_COLOR_MATERIAL);
    if(getLit())
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void MaterialChunk::changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index)
{
    if(old == this)
        return;
    // Every value is set anew: no need to undo the old material first.
    if(dynamic_cast<MaterialChunk*>(old) != nullptr)
        activate(pEnv, index);
    else
        Inherited::changeFrom(pEnv, old, index);
}

void MaterialChunk::deactivate(DrawEnv*, UInt32)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glColor4f(1.f, 1.f, 1.f, 1.f);
}

} // namespace OSG
