// Test node core that notes, each time a node lets it go, where that node stood among the
// nodes using it and how many they were.
#pragma once

#include "OSGReleaseProbeCoreBase.h"

#include <utility>
#include <vector>

namespace OSG
{

class ReleaseProbeCore : public ReleaseProbeCoreBase
{
  public:
    typedef ReleaseProbeCoreBase Inherited;

    // (position, count) per node let go, in order.
    const std::vector<std::pair<UInt32, UInt32>>& getReleases() const { return _releases; }

    bool unlinkParent(FieldContainer* const pParent, UInt16 const parentFieldId) override;

  protected:
    friend class FieldContainer;
    friend class ReleaseProbeCoreBase;

    ReleaseProbeCore() = default;
    ReleaseProbeCore(const ReleaseProbeCore& source) : Inherited(source) {}
    ~ReleaseProbeCore() override = default;

  private:
    std::vector<std::pair<UInt32, UInt32>> _releases;
};

} // namespace OSG
