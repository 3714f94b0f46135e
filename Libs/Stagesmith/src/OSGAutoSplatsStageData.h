// Per-viewport state of the splatting stage: the sizes and reciprocals the passes hand to
// their programs, the two counters of the running schedule, and the stage's frame buffers,
// programs and materials. Made by the stage at its first render into a viewport.
#pragma once

#include "OSGAutoSplatsStageDataBase.h"
#include "OSGStagesmithDef.h"

#include <string>
#include <vector>

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING AutoSplatsStageData : public AutoSplatsStageDataBase
{
  public:
    typedef AutoSplatsStageDataBase Inherited;

    // Whether the programs of a camera type were found to build: not checked yet, all of
    // them compile and link, or one of them does not (the stage then draws plain points).
    enum ProgramState
    {
        ProgramsUnchecked,
        ProgramsUsable,
        ProgramsBroken
    };

    ProgramState getProgramState(UInt32 cameraType) const;
    void         setProgramState(UInt32 cameraType, ProgramState state);

    // Why program files of a camera type could not be read when the data was made, one
    // text per file, naming it.
    const std::vector<std::string>& getUnreadableFiles(UInt32 cameraType) const;
    void                            addUnreadableFile(UInt32 cameraType, const std::string& reason);

  protected:
    friend class FieldContainer;
    friend class AutoSplatsStageDataBase;

    AutoSplatsStageData();
    AutoSplatsStageData(const AutoSplatsStageData& source);
    ~AutoSplatsStageData() override;

  private:
    ProgramState             _programState[2] = {ProgramsUnchecked, ProgramsUnchecked};
    std::vector<std::string> _unreadableFiles[2];
};

} // namespace OSG
