// A piece of OpenGL state that a State activates. Chunks belong to a StateChunkClass,
// whose slots (texture units, lights) a State fills. The OpenGL side (activate,
// changeFrom, deactivate) is the renderer's; here the chunk is data.
#pragma once

#include "OSGGL.h"
#include "OSGStateChunkBase.h"
#include "OSGStateChunkClass.h"

namespace OSG
{

class DrawEnv;

class OSG_SYSTEM_DLLMAPPING StateChunk : public StateChunkBase
{
  public:
    typedef StateChunkBase Inherited;

    // The virtual operations, in this order (derived chunks of other libraries rely on it).
    virtual const StateChunkClass* getClass() const = 0;
    // A number identifying this chunk among all chunks (its container id): the key by
    // which states are sorted.
    virtual UInt32 getChunkId();
    // OpenGL: make the chunk's state current in slot `index` of its class, switch from
    // `old` (a chunk of the same class) to this one, and restore the default state. The
    // base does nothing on activate/deactivate; changeFrom deactivates `old` and
    // activates this chunk.
    virtual void activate(DrawEnv* pEnv, UInt32 index = 0);
    virtual void changeFrom(DrawEnv* pEnv, StateChunk* old, UInt32 index = 0);
    virtual void deactivate(DrawEnv* pEnv, UInt32 index = 0);
    // Whether geometry with this chunk must be sorted with the transparent objects.
    virtual bool isTransparent() const;
    // The cost of switching from `chunk` to this one (0: not estimated).
    virtual Real32 switchCost(StateChunk* chunk);
    // Ordering by address, for sorted containers of chunks.
    virtual bool operator<(const StateChunk& other) const;
    // Same type and equal values in every field the type adds to StateChunk.
    virtual bool operator==(const StateChunk& other) const;
    virtual bool operator!=(const StateChunk& other) const;

    UInt32 getClassId() const { return getClass()->getId(); }

  protected:
    friend class FieldContainer;
    friend class StateChunkBase;

    StateChunk();
    StateChunk(const StateChunk& source);
    ~StateChunk() override;

    // The comparison of operator==, for chunks whose own comparison adds to it.
    bool equalFields(const StateChunk& other) const;
};

// Declares the chunk class of a concrete chunk type in its class body: the static class
// object (defined in the type's source, `StateChunkClass X::_class(name, slots,
// priority)`) and its accessors. Leaves the body in the public section.
#define OSG_STATE_CHUNK_CLASS_DECL                                                                                     \
  public:                                                                                                              \
    static const StateChunkClass* getStaticClass()                                                                     \
    {                                                                                                                  \
        return &_class;                                                                                                \
    }                                                                                                                  \
    static UInt32 getStaticClassId()                                                                                   \
    {                                                                                                                  \
        return _class.getId();                                                                                         \
    }                                                                                                                  \
    const StateChunkClass* getClass() const override                                                                   \
    {                                                                                                                  \
        return &_class;                                                                                                \
    }                                                                                                                  \
                                                                                                                       \
  private:                                                                                                             \
    static StateChunkClass _class;                                                                                     \
                                                                                                                       \
  public:
} // namespace OSG
