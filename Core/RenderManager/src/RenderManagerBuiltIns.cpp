// The built-in render modes, registered by every render manager in this order.

#include "RenderManager.h"
#include "RenderPipelineColorMapping.h"
#include "RenderPipelineForward.h"
#include "RenderPipelineHDR.h"
#include "RenderPipelineTesting.h"

void RenderManager::registerBuiltInFactories()
{
    registerFactory("FORWARD", &createRenderPipelineForward);
    registerFactory("COLOR_MAPPING", &createRenderPipelineColorMapping);
    registerFactory("HDR", &createRenderPipelineHDR);
    registerFactory("TESTING", &createRenderPipelineTesting);
}
