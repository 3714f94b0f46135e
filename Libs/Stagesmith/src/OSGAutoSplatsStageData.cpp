#include "OSGAutoSplatsStageData.h"

#include "OSGLog.h"

namespace OSG
{

AutoSplatsStageData::AutoSplatsStageData() = default;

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
    return _unreadableFiles[cameraType < 2 ? cameraType : 0];
}

void AutoSplatsStageData::addUnreadableFile(UInt32 cameraType, const std::string& file)
{
    if(cameraType < 2)
        _unreadableFiles[cameraType].push_back(file);
}

void AutoSplatsStageData::changed(ConstFieldMaskArg whichField, UInt32 origin, BitVector details)
{
    Inherited::changed(whichField, origin, details);
}

void AutoSplatsStageData::dump(UInt32, const BitVector) const
{
    SLOG << "Dump AutoSplatsStageData NI" << std::endl;
}

void AutoSplatsStageData::initMethod(InitPhase ePhase)
{
    Inherited::initMethod(ePhase);
}

} // namespace OSG
