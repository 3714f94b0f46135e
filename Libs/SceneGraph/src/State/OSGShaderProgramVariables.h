// The named uniform variables of a program. Adding a name that exists updates its value
// and type (a stage that refreshes its uniforms by adding them again must reach the
// program). The location lists a chunk passes in are kept beside the variables: a new
// variable appends -1 (not looked up yet), a removed one erases its entry.
#pragma once

#include "OSGShaderProgramVariablesBase.h"

#include <string>
#include <unordered_set>

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ShaderProgramVariables : public ShaderProgramVariablesBase
{
  public:
    typedef ShaderProgramVariablesBase Inherited;

    // Adds `name` with `value`, or updates it when it exists. False for an empty name.
    bool addUniformVariable(const Char8* name, const ShaderVariable& value, MFInt32* pLocations = nullptr,
                            MFInt32* pProcLocations = nullptr);
    // Updates an existing variable (value and type); false when there is none.
    bool updateUniformVariable(const Char8* name, const ShaderVariable& value);
    // Removes the variable; false when there is none.
    bool subUniformVariable(const Char8* name, MFInt32* pLocations = nullptr, MFInt32* pProcLocations = nullptr);
    // The variable of that name, or null.
    const ShaderVariable* getUniformVariable(const Char8* name) const;
    // Its index in the variable list, or -1.
    Int32  findUniformVariable(const Char8* name) const;
    UInt32 getNUniformVariables() const { return static_cast<UInt32>(_mfVariables.size()); }
    void   clearUniformVariables(MFInt32* pLocations = nullptr, MFInt32* pProcLocations = nullptr);

    // The renderer sets `name` anew each frame from what the view shows (a camera's near and far
    // planes, a shadow's matrix): a change of such a value alone starts no new trial of the program
    // (OSGShaderTrial.h), whose draws the window bounds instead. Not kept in files: a file's values
    // are tried as they change.
    void markFollowsView(const Char8* name);
    bool followsView(const std::string& name) const { return _followsView.count(name) != 0; }

  protected:
    friend class FieldContainer;
    friend class ShaderProgramVariablesBase;

    ShaderProgramVariables();
    ShaderProgramVariables(const ShaderProgramVariables& source);
    ~ShaderProgramVariables() override;

  private:
    std::unordered_set<std::string> _followsView;
};

// The variables container of an owner (a shader, SimpleSHLChunk,
// ShaderProgramVariableChunk), made on the first use, dependent on the owner's name
// space; and adding to it with the owner's two location lists.
template <class ChunkT> ShaderProgramVariables* editVariablesOf(ChunkT* chunk)
{
    if(chunk->getVariables() == nullptr)
    {
        ShaderProgramVariablesUnrecPtr variables =
            ShaderProgramVariables::createDependent(chunk->getFieldFlags()->_bNamespaceMask);
        chunk->setVariables(variables);
    }
    return chunk->getVariables();
}

template <class ChunkT> bool addUniformVariableTo(ChunkT* chunk, const Char8* name, const ShaderVariable& value)
{
    ShaderProgramVariables* variables = editVariablesOf(chunk);
    if(variables == nullptr)
        return false;
    // A variable that is there keeps its location: the owner's location lists are edited
    // only for a new one, so a stage that sets its uniforms every frame records no change.
    if(variables->updateUniformVariable(name, value))
        return true;
    return variables->addUniformVariable(name, value, chunk->editMFVariableLocations(),
                                         chunk->editMFProceduralVariableLocations());
}

// Sets `name` of the chunk's (or shader's) variables to `value`, marked as following the view
// (ShaderProgramVariables::markFollowsView).
template <class ChunkT> bool setViewVariableOf(ChunkT* chunk, const Char8* name, const ShaderVariable& value)
{
    if(!chunk->addUniformVariable(name, value))
        return false;
    editVariablesOf(chunk)->markFollowsView(name);
    return true;
}

} // namespace OSG
