// A GLSL program given by its vertex, geometry and fragment source texts, with its
// uniform variables. It belongs to the program chunk class, so it replaces a material's
// program when used as an override.
#pragma once

#include "OSGShaderProgramChunk.h"
#include "OSGSimpleSHLChunkBase.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING SimpleSHLChunk : public SimpleSHLChunkBase
{
  public:
    typedef SimpleSHLChunkBase Inherited;

    // Take a file's text as the source of one stage; false (source unchanged, warning)
    // when the file cannot be read.
    bool readVertexProgram(const Char8* fileName);
    bool readGeometryProgram(const Char8* fileName);
    bool readFragmentProgram(const Char8* fileName);

    // Uniforms: an add of an existing name updates it; the variables container is made
    // on the first add.
    bool addUniformVariable(const Char8* name, const ShaderVariable& value);
    bool updateUniformVariable(const Char8* name, const ShaderVariable& value);
    bool subUniformVariable(const Char8* name);

  protected:
    friend class FieldContainer;
    friend class SimpleSHLChunkBase;

    SimpleSHLChunk();
    SimpleSHLChunk(const SimpleSHLChunk& source);
    ~SimpleSHLChunk() override;
};

} // namespace OSG
