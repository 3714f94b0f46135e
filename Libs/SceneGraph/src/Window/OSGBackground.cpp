/*
 * Gives the base background a clear that leaves the frame buffer untouched.
 */
#include "OSGBackground.h"

namespace OSG
{

Background::Background() = default;

Background::Background(const Background& source) : Inherited(source) {}

Background::~Background() = default;

void Background::clear(DrawEnv*) {}

} // namespace OSG
