/*
 * Keeps a list of named shader variables that is searched from the front by name. Adding tries an
 * update first, so it does not enter a name twice. Callers may pass a list of locations that runs
 * parallel to the variables by index; adding, removing and clearing change both, so that an index
 * keeps meaning the same variable in each.
 */
#include "OSGShaderProgramVariables.h"

#include "OSGLog.h"

#include <cstring>

namespace OSG
{

ShaderProgramVariables::ShaderProgramVariables() = default;

ShaderProgramVariables::ShaderProgramVariables(const ShaderProgramVariables& source) : Inherited(source) {}

ShaderProgramVariables::~ShaderProgramVariables() = default;

Int32 ShaderProgramVariables::findUniformVariable(const Char8* name) const
{
    if(name == nullptr)
        return -1;
    for(UInt32 i = 0; i < _mfVariables.size(); ++i)
    {
        if(_mfVariables[i].getName() == name)
            return static_cast<Int32>(i);
    }
    return -1;
}

bool ShaderProgramVariables::addUniformVariable(const Char8* name, const ShaderVariable& value, MFInt32* pLocations,
                                                MFInt32* pProcLocations)
{
    if(name == nullptr || *name == '\0')
    {
        SWARNING << "ShaderProgramVariables::addUniformVariable: a variable needs a name." << std::endl;
        return false;
    }
    if(updateUniformVariable(name, value))
        return true;

    ShaderVariable variable(value);
    // The entry is stored under the name passed in, whatever name the value carried.
    variable.setName(name);
    editMFVariables()->push_back(variable);
    if(pLocations != nullptr)
    {
        // The new variable is already counted, so size() - 1 is the number before it. A short list
        // is padded with -1 first: for a third variable and an empty list, two entries plus the
        // one pushed make three.
        pLocations->resize(_mfVariables.size() - 1, -1);
        pLocations->push_back(-1);
    }
    (void)pProcLocations; // no procedural variables are added here
    return true;
}

bool ShaderProgramVariables::updateUniformVariable(const Char8* name, const ShaderVariable& value)
{
    const Int32 index = findUniformVariable(name);
    if(index < 0)
        return false;
    // An unchanged value records no change (stages refresh their uniforms every frame).
    if(_mfVariables[index].equalValue(value))
        return true;
    editVariables(static_cast<UInt32>(index)).assignValue(value);
    return true;
}

void ShaderProgramVariables::markFollowsView(const Char8* name)
{
    if(name != nullptr)
        _followsView.insert(name);
}

bool ShaderProgramVariables::subUniformVariable(const Char8* name, MFInt32* pLocations, MFInt32* pProcLocations)
{
    const Int32 index = findUniformVariable(name);
    if(index < 0)
        return false;
    editMFVariables()->erase(static_cast<MFShaderVariable::size_type>(index));
    // The locations may be fewer than the variables, hence the bounds check. Erasing the same
    // index keeps later entries paired: removing 1 moves 2 down to 1 in both.
    if(pLocations != nullptr && static_cast<UInt32>(index) < pLocations->size())
        pLocations->erase(static_cast<MFInt32::size_type>(index));
    (void)pProcLocations;
    return true;
}

const ShaderVariable* ShaderProgramVariables::getUniformVariable(const Char8* name) const
{
    const Int32 index = findUniformVariable(name);
    // Points into the list, so it must not be kept across an add, removal or clear.
    return index < 0 ? nullptr : &_mfVariables[index];
}

void ShaderProgramVariables::clearUniformVariables(MFInt32* pLocations, MFInt32* pProcLocations)
{
    editMFVariables()->clear();
    if(pLocations != nullptr)
        pLocations->clear();
    if(pProcLocations != nullptr)
        pProcLocations->clear();
}

} // namespace OSG
