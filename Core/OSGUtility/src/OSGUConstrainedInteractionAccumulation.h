#pragma once
// Several constrained interactions acting on one transform node (the arrows and rings of a
// manipulator): pointer input goes to all of them, a drag to the first that takes it, and their
// combined result is written into the node's transform.

#include "OSGUConstrainedInteraction.h"

#include <vector>

namespace OSGU {

class ConstrainedInteractionAccumulation : public IConstrainedInteractionMethods
{
public:
    explicit ConstrainedInteractionAccumulation(OSG::NodeRecPtr transformNode);
    // Destroys the interactions added as owned.
    ~ConstrainedInteractionAccumulation() override;
    ConstrainedInteractionAccumulation(const ConstrainedInteractionAccumulation&) = delete;
    ConstrainedInteractionAccumulation& operator=(const ConstrainedInteractionAccumulation&) = delete;

    // Appends an interaction; an owned one is destroyed with the accumulation.
    void add(IConstrainedInteraction* interaction, bool owned);
    // Takes the interaction out of the list (a handle that left the scene must no longer take
    // pointer input); an owned one is destroyed. False when it was not listed.
    bool remove(IConstrainedInteraction* interaction);
    // Sets the flag of every rotate interaction.
    void setTangentialOnly(bool tangentialOnly);

    // Hit and changed of any interaction.
    std::pair<bool, bool> updateHighlight(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport,
                                          OSG::Node* root) override;
    // True when any interaction started a drag.
    bool beginDrag(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport, OSG::Node* root) override;
    // The first interaction whose drag goes on takes the step; the later ones are not asked.
    bool drag(OSG::Int32 x, OSG::Int32 y, OSG::Viewport* viewport, OSG::Node* target) override;
    bool endDrag() override;

    // The node's translation and rotation (its scale dropped) with every interaction's translation
    // added and rotation multiplied on, in order; written into the node's transform when it has one.
    // The parts go to the outputs that are given.
    OSG::Matrix updateTransformMatrix(OSG::Vec3f* translation = nullptr, OSG::Quaternion* rotation = nullptr);

private:
    struct Entry
    {
        IConstrainedInteraction* interaction;
        bool owned;
    };

    std::vector<Entry> m_entries;
    OSG::NodeRecPtr m_transformNode;
};

} // namespace OSGU
