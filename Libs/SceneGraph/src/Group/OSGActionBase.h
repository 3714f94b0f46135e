// The results a traversal callback returns: go on into the children, skip them, or end
// the traversal. Actions derive from ActionBase.
#pragma once

#include "OSGBaseTypes.h"

namespace OSG
{

class OSG_SYSTEM_DLLMAPPING ActionBase
{
  public:
    enum ResultE
    {
        Continue = 0,
        Skip     = 1,
        Quit     = 2
    };

    virtual ~ActionBase();
};

} // namespace OSG
