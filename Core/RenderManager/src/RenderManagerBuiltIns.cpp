// The built-in render modes. Each pipeline registers its factory here when it is added to this
// library: "FORWARD", "COLOR_MAPPING", "HDR" and "TESTING", in that order.

#include "RenderManager.h"

void RenderManager::registerBuiltInFactories() {}
