#pragma once
// A selection of state chunks (see SelectionSet).

#include "OSGStateChunk.h"
#include "SelectionSet.h"

class SetOfChunks : public SelectionSet<OSG::StateChunkRecPtr>
{
public:
    friend std::ostream& operator<<(std::ostream& out, const SetOfChunks& set)
    {
        return set.write(out, "SelectedChunks:");
    }
};
