// A test foreground: it fills the rectangle it is drawn in with its colour and appends
// itself to a list, so tests see order and place of the foregrounds.
#pragma once

#include "OSGProbeForegroundBase.h"

#include <vector>

namespace OSG
{

class ProbeForeground : public ProbeForegroundBase
{
  public:
    typedef ProbeForegroundBase Inherited;

    static std::vector<ProbeForeground*> drawn;

    void draw(DrawEnv* pEnv) override;

  protected:
    friend class FieldContainer;
    friend class ProbeForegroundBase;

    ProbeForeground() = default;
    ProbeForeground(const ProbeForeground& source) : Inherited(source) {}
    ~ProbeForeground() override = default;
};

} // namespace OSG
