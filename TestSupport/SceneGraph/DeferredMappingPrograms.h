// The deferred-mapping programs the library ships as GLSL files (Media/shader), read the
// way an application sets the stage up: the G-buffer program writes position, normal and
// colour to targets 0, 1 and 2 (three float RGBA targets), and the ambient and light
// programs read them from texture units 0, 1 and 2. Shared by the stage's tests and its
// benchmark.
#pragma once

#include "OSGDeferredMappingStage.h"
#include "OSGShaderProgramChunk.h"

#include <string>

namespace StagesmithTest
{

// A program of the files `vertexFile` (none when empty) and `fragmentFile` in `folder`,
// the fragment shader with `defines` and the G-buffer samplers set.
inline OSG::ShaderProgramChunkTransitPtr deferredProgram(const std::string& folder, const std::string& vertexFile,
                                                         const std::string& fragmentFile,
                                                         const std::string& defines = "")
{
    using namespace OSG;
    ShaderProgramChunkTransitPtr program = ShaderProgramChunk::create();
    if(!vertexFile.empty())
    {
        ShaderProgramRecPtr vertex = ShaderProgram::createVertexShader();
        vertex->readProgram((folder + vertexFile).c_str());
        program->addShader(vertex);
    }
    ShaderProgramRecPtr fragment = ShaderProgram::createFragmentShader();
    fragment->readProgram((folder + fragmentFile).c_str());
    fragment->setDefines(defines);
    fragment->addUniformVariable("uPosition", ShaderVariable(Int32(0)));
    fragment->addUniformVariable("uNormal", ShaderVariable(Int32(1)));
    fragment->addUniformVariable("uColor", ShaderVariable(Int32(2)));
    program->addShader(fragment);
    return program;
}

// Three float RGBA targets and the G-buffer program; ambient light `ambient`.
inline void setUpDeferredStage(OSG::DeferredMappingStage* stage, const std::string& folder, const OSG::Vec3f& ambient)
{
    using namespace OSG;
    for(int i = 0; i < 3; ++i)
    {
        stage->editMFPixelFormats()->push_back(GL_RGBA);
        stage->editMFPixelTypes()->push_back(GL_FLOAT);
    }
    ShaderProgramChunkRecPtr gBuffer =
        deferredProgram(folder, "DeferredMappingStage_GBufferVS.glsl", "DeferredMappingStage_GBufferFS.glsl");
    stage->setGBufferProgram(gBuffer);
    ShaderProgramChunkRecPtr ambientProgram = deferredProgram(folder, "", "DeferredMappingStage_AmbientFS.glsl");
    ambientProgram->getFragmentShader(0)->addUniformVariable("uAmbient", ShaderVariable(ambient));
    stage->setAmbientProgram(ambientProgram);
}

// The light program; `shadowed` links in the light's shadow-map engine.
inline OSG::ShaderProgramChunkTransitPtr deferredLightProgram(const std::string& folder, bool shadowed = false)
{
    return deferredProgram(folder, "", "DeferredMappingStage_LightFS.glsl", shadowed ? "#define SHADOWED\n" : "");
}

} // namespace StagesmithTest
