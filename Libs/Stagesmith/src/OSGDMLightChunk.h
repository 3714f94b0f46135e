// The light of one deferred shading pass: loads its parameters into the fixed-function
// OpenGL light GL_LIGHT0 + slot, placed under the viewing matrix of the viewport's camera
// (the pass itself draws with an identity viewing matrix), so the pass's program reads
// the light from the OpenGL light state. Its own chunk class "DMLight" keeps it apart
// from the scene's light chunks.
#pragma once

#include "OSGDMLightChunkBase.h"
#include "OSGStagesmithDef.h"

namespace OSG
{

class OSG_STAGESMITH_DLLMAPPING DMLightChunk : public DMLightChunkBase
{
  public:
    typedef DMLightChunkBase Inherited;

    OSG_STATE_CHUNK_CLASS_DECL

    void activate(DrawEnv* pEnv, UInt32 index = 0) override;
    // Reloads the light parameters (the light is on already) unless `old` is this chunk.
    void changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index = 0) override;
    void deactivate(DrawEnv* pEnv, UInt32 index = 0) override;

    Real32 switchCost(StateChunk* chunk) override;
    bool   operator<(const StateChunk& other) const override;
    // Same light: colours, position and direction within 1e-6, attenuations, cut-off
    // and exponent exactly, and the same beacon. effectiveRange is not compared.
    bool operator==(const StateChunk& other) const override;
    bool operator!=(const StateChunk& other) const override;

  protected:
    friend class FieldContainer;
    friend class DMLightChunkBase;

    DMLightChunk();
    DMLightChunk(const DMLightChunk& source);
    ~DMLightChunk() override;

    // The matrix the light is given under: the viewport camera's viewing matrix times the
    // beacon's world matrix (identity without a living beacon).
    void calcModelView(DrawEnv* pEnv, Matrix& result) const;

  private:
    // The light's parameters, in the order OpenGL receives them.
    void loadLight(GLenum light) const;
};

} // namespace OSG
