// Uniform variables set on whatever program is active: a partition puts it in as a state
// override so that every object's program gets the values.
#pragma once

#include "OSGShaderProgramVariableChunkBase.h"
#include "OSGShaderProgramVariables.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ShaderProgramVariableChunk : public ShaderProgramVariableChunkBase
{
  public:
    typedef ShaderProgramVariableChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    // An add of an existing name updates it; the variables container is made on the
    // first add.
    bool addUniformVariable(const Char8* name, const ShaderVariable& value);
    bool updateUniformVariable(const Char8* name, const ShaderVariable& value);

    // OpenGL side (OSGShaderProgramVariableChunkGL.cpp).
    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    void changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

  protected:
    friend class FieldContainer;
    friend class ShaderProgramVariableChunkBase;

    ShaderProgramVariableChunk();
    ShaderProgramVariableChunk(const ShaderProgramVariableChunk& source);
    ~ShaderProgramVariableChunk() override;
};

} // namespace OSG
