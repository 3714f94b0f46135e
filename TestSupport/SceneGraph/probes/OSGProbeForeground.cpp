/*
 * Records each draw as an unowned pointer, then clears its rectangle.
 */
#include "OSGProbeForeground.h"

#include "OSGDrawEnv.h"
#include "OSGGL.h"

namespace OSG
{

std::vector<ProbeForeground*> ProbeForeground::drawn;

void ProbeForeground::draw(DrawEnv* pEnv)
{
    drawn.push_back(this);
    glScissor(pEnv->getPixelLeft(), pEnv->getPixelBottom(), pEnv->getPixelWidth(), pEnv->getPixelHeight());
    // glClear ignores the viewport; only the scissor test confines it to the rectangle.
    glEnable(GL_SCISSOR_TEST);
    glClearColor(getColor()[0], getColor()[1], getColor()[2], 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace OSG
