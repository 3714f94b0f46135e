#include "OSGSystemState.h"

namespace OSG
{

SystemState GlobalSystemState = Startup;

} // namespace OSG
