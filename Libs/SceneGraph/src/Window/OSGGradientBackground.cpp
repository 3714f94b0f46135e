/*
 * Keeps a gradient as two parallel fields, colours and positions, in which equal indices make one
 * line, so both must be appended to and cleared together.
 */
#include "OSGGradientBackground.h"

namespace OSG
{

GradientBackground::GradientBackground() = default;

GradientBackground::GradientBackground(const GradientBackground& source) : Inherited(source) {}

GradientBackground::~GradientBackground() = default;

void GradientBackground::addLine(const Color3f& color, Real32 position)
{
    editMFColor()->push_back(color);
    editMFPosition()->push_back(position);
}

void GradientBackground::clearLines()
{
    editMFColor()->clear();
    editMFPosition()->clear();
}

} // namespace OSG
