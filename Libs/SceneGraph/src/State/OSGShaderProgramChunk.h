// A GLSL program made of vertex, geometry and fragment shaders. The shader objects are
// shared: copies of the chunk, and chunks built from another's shaders, hold the same
// objects. Its chunk class ("ShaderProgram") is the key of program overrides.
#pragma once

#include "OSGShaderProgram.h"
#include "OSGShaderProgramChunkBase.h"

namespace OSG
{

class Window;

class OSG_SYSTEM_DLLMAPPING ShaderProgramChunk : public ShaderProgramChunkBase
{
  public:
    typedef ShaderProgramChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // Appends the shader to the list of its type; false (with a warning) for a shader
    // without a known type, false for null.
    bool addShader(ShaderProgram* shader);
    bool addVertexShader(ShaderProgram* shader);
    bool addGeometryShader(ShaderProgram* shader);
    bool addFragmentShader(ShaderProgram* shader);
    // Removes the shader from the list of its type; false when it is not there.
    bool subShader(ShaderProgram* shader);
    void clearVertexShaders() { clearVertexShader(); }
    void clearGeometryShaders() { clearGeometryShader(); }
    void clearFragmentShaders() { clearFragmentShader(); }

    // OpenGL side (OSGShaderProgramChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;
    // Whether `win` draws with fixed function wherever this chunk is used, until its shaders change:
    // its program, built there of its present shaders, does not compile or link, or its trial or
    // the window refused it. False before the program is built there, once its shaders changed
    // until the next build, and for a chunk without shaders.
    bool isRefusedIn(Window* win) const;

    void changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details) override;

  protected:
    friend class FieldContainer;
    friend class ShaderProgramChunkBase;

    ShaderProgramChunk();
    ShaderProgramChunk(const ShaderProgramChunk& source);
    ~ShaderProgramChunk() override;
};

} // namespace OSG
