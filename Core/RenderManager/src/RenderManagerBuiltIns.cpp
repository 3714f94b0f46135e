// The built-in render modes, registered by every render manager in this order.

#include "RenderManager.h"
#include "RenderPipelineForward.h"
#include "RenderPipelineTesting.h"

void RenderManager::registerBuiltInFactories()
{
    registerFactory("FORWARD", &createRenderPipelineForward);
    registerFactory("TESTING", &createRenderPipelineTesting);
}
