#pragma once
// A selection of scene nodes (see SelectionSet).

#include "OSGNode.h"
#include "SelectionSet.h"

class SetOfNodes : public SelectionSet<OSG::NodeRecPtr>
{
public:
    friend std::ostream& operator<<(std::ostream& out, const SetOfNodes& set)
    {
        return set.write(out, "SelectedNodes:");
    }
};
