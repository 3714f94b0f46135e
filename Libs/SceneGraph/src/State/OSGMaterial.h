// The appearance of geometry: one State per render pass, and whether it is transparent
// (drawn after the opaque objects, back to front).
#pragma once

#include "OSGMaterialBase.h"
#include "OSGStateFields.h"

namespace OSG
{

class State;

class OSG_SYSTEM_DLLMAPPING Material : public MaterialBase
{
  public:
    typedef MaterialBase Inherited;

    // Values of transparencyMode.
    enum TransparencyMode
    {
        TransparencyAutoDetection    = 0,
        TransparencyForceTransparent = 1,
        TransparencyForceOpaque      = 2
    };

    // The state of render pass `index` (null past the last pass), rebuilt first when the
    // material changed since it was last built.
    virtual State* getState(UInt32 index = 0) = 0;
    virtual UInt32 getNPasses();
    // Rebuilds the states from the material's values now.
    virtual void rebuildState() = 0;
    // The transparency mode's answer; in auto-detection, whether a state is transparent.
    bool isTransparent() const;

  protected:
    friend class FieldContainer;
    friend class MaterialBase;

    Material();
    Material(const Material& source);
    ~Material() override;

    // Transparency as found from the material's own values and chunks.
    virtual bool isTransparentAuto() const = 0;
};

} // namespace OSG
