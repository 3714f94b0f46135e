// What the tests that draw shader programs under a render action's frame budget share: trials of
// other bounds, a named program, a draw env drawing frames as a partition does, and a plane over a
// render fixture's view.
#pragma once

#include "GLTestSupport.h"
#include "TestNodes.h"

#include "OSGChunkMaterial.h"
#include "OSGMaterialChunk.h"
#include "OSGName.h"
#include "OSGNode.h"
#include "OSGRenderAction.h"
#include "OSGShaderTrial.h"
#include "OSGSimpleGeometry.h"
#include "OSGSimpleSHLChunk.h"
#include "OSGState.h"

#include <string>
#include <utility>
#include <vector>

namespace OSGTest
{

const char* const FixedTransformVertex = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";

// Trials of `trialSeconds` and 512 MiB for a test, the run's own afterwards.
class TrialBoundsForTest
{
  public:
    explicit TrialBoundsForTest(double trialSeconds)
    {
        OSG::ShaderTrial::setBoundsForTests(trialSeconds, OSG::UInt64(512) << 20, 0);
    }
    ~TrialBoundsForTest() { OSG::ShaderTrial::setBoundsForTests(0, 0, 0); }
    TrialBoundsForTest(const TrialBoundsForTest&)            = delete;
    TrialBoundsForTest& operator=(const TrialBoundsForTest&) = delete;
};

// A simple chunk named `name` of the texts given (what its lines name it by).
inline OSG::SimpleSHLChunkTransitPtr namedProgram(const std::string& name, const std::string& fragment,
                                                  const std::string& vertex   = FixedTransformVertex,
                                                  const std::string& geometry = "")
{
    OSG::SimpleSHLChunkTransitPtr shl = OSG::SimpleSHLChunk::create();
    OSG::setName(shl.get(), name);
    shl->setVertexProgram(vertex);
    shl->setGeometryProgram(geometry);
    shl->setFragmentProgram(fragment);
    return shl;
}

// A program draw env test whose env draws for a render action, as a partition's does: the action's
// frame budget bounds the programs' draws and builds in each frame.
class ActionDrawEnvTest : public ProgramDrawEnvTest
{
  protected:
    void SetUp() override
    {
        ProgramDrawEnvTest::SetUp();
        action = OSG::RenderAction::create();
        env.setAction(action);
    }

    void TearDown() override
    {
        env.setAction(nullptr);
        action = nullptr;
        ProgramDrawEnvTest::TearDown();
    }

    // The unlit white material, `program` and `variables` (where given).
    OSG::StateTransitPtr stateWith(OSG::StateChunk* program, OSG::StateChunk* variables = nullptr)
    {
        OSG::StateTransitPtr state = OSG::State::create();
        state->addChunk(material);
        state->addChunk(program);
        if(variables != nullptr)
            state->addChunk(variables);
        return state;
    }

    // One frame over blue: each state draws its geometry (the quad without one), built for the
    // geometry (or for `drawnFor` where given) as a partition builds it.
    void frame(const std::vector<std::pair<OSG::StateRecPtr, OSG::GeometryRecPtr>>& draws,
               OSG::Geometry*                                                       drawnFor = nullptr)
    {
        action->getFrameBudget().startFrame();
        clear(0.f, 0.f, 1.f);
        OSG::commitChanges();
        for(const auto& [state, geo] : draws)
        {
            OSG::Geometry* const drawn = geo != nullptr ? geo.get() : quad.get();
            env.setDrawnCore(drawnFor != nullptr ? drawnFor : drawn);
            env.activateState(state);
            OSG::drawGeometry(drawn, &env);
        }
        env.deactivateState();
        env.setDrawnCore(nullptr);
    }

    // One frame over blue: each of `states` draws `geo` (the quad without one).
    void frame(const std::vector<OSG::StateRecPtr>& states, OSG::Geometry* geo = nullptr)
    {
        std::vector<std::pair<OSG::StateRecPtr, OSG::GeometryRecPtr>> draws;
        for(const OSG::StateRecPtr& state : states)
            draws.emplace_back(state, geo);
        frame(draws);
    }

    OSG::RenderActionRefPtr action;
};

// An unlit white material with `program`: white where the window draws it with fixed function.
inline OSG::ChunkMaterialTransitPtr whiteMaterialWith(OSG::StateChunk* program)
{
    OSG::MaterialChunkRecPtr white = OSG::MaterialChunk::create();
    white->setLit(false);
    white->setDiffuse(OSG::Color4f(1.f, 1.f, 1.f, 1.f));
    OSG::ChunkMaterialTransitPtr material = OSG::ChunkMaterial::create();
    material->addChunk(white);
    material->addChunk(program);
    return material;
}

// A plane over the whole view of a render fixture, drawn with whiteMaterialWith(`program`).
inline OSG::NodeTransitPtr whitePlaneWith(OSG::StateChunk* program)
{
    OSG::GeometryRecPtr      plane    = OSG::makePlaneGeo(20.f, 20.f, 1, 1);
    OSG::ChunkMaterialRecPtr material = whiteMaterialWith(program);
    plane->setMaterial(material);
    return makeNodeWith(plane.get());
}

} // namespace OSGTest
