/*
 * Notes a leaving node's place and the count before the inherited unlink, which takes the node
 * out.
 */
#include "OSGReleaseProbeCore.h"
#include "OSGNode.h"

namespace OSG
{

bool ReleaseProbeCore::unlinkParent(FieldContainer* const pParent, UInt16 const parentFieldId)
{
    for(UInt32 i = 0; i < getNParents(); ++i)
    {
        if(getParentNode(i) == pParent)
            _releases.emplace_back(i, getNParents());
    }
    return Inherited::unlinkParent(pParent, parentFieldId);
}

} // namespace OSG
