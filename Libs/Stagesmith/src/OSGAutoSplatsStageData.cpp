/*
 * Holds program states and file-reading errors for two camera types, 0 and 1, checking every
 * index.
 */
#include "OSGAutoSplatsStageData.h"

namespace OSG
{

AutoSplatsStageData::AutoSplatsStageData() = default;

// The copy starts with unchecked programs and empty lists, because only the base part is taken
// from the source.
AutoSplatsStageData::AutoSplatsStageData(const AutoSplatsStageData& source) : Inherited(source) {}

AutoSplatsStageData::~AutoSplatsStageData() = default;

AutoSplatsStageData::ProgramState AutoSplatsStageData::getProgramState(UInt32 cameraType) const
{
    return cameraType < 2 ? _programState[cameraType] : ProgramsBroken;
}

void AutoSplatsStageData::setProgramState(UInt32 cameraType, ProgramState state)
{
    if(cameraType < 2)
        _programState[cameraType] = state;
}

const std::vector<std::string>& AutoSplatsStageData::getUnreadableFiles(UInt32 cameraType) const
{
    // An index beyond 1 reads the list of type 0.
    return _unreadableFiles[cameraType < 2 ? cameraType : 0];
}

void AutoSplatsStageData::addUnreadableFile(UInt32 cameraType, const std::string& reason)
{
    if(cameraType < 2)
        _unreadableFiles[cameraType].push_back(reason);
}

} // namespace OSG
