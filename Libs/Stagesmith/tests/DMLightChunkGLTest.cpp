// The light the deferred-mapping light chunk loads into OpenGL, read back with glGet:
// placed under the viewport camera's viewing matrix and its beacon, in whatever matrix
// mode the caller was, spot parameters only for spot lights, and reloaded only when the
// chunk changes.
#include "GLTestSupport.h"

#include "OSGDMLightChunk.h"

using namespace OSG;
using namespace OSGTest;

namespace
{

// Reads back one parameter of light 0. A parameter with three components, such as the spot
// direction, leaves the fourth at the zero set here, so the tests expect w = 0 for it. OpenGL
// stores a position in eye coordinates, so GL_POSITION returns the value after the modelview
// matrix in force at loading.
Vec4f lightVector(GLenum what)
{
    GLfloat v[4] = {0.f, 0.f, 0.f, 0.f};
    glGetLightfv(GL_LIGHT0, what, v);
    return Vec4f(v[0], v[1], v[2], v[3]);
}

class DMLightChunkGLTest : public DrawEnvTest
{
  protected:
    void SetUp() override
    {
        DrawEnvTest::SetUp();
        // The viewport camera looks from (0, 0, 10): its viewing matrix moves the world
        // by -10 along z.
        viewing.setTranslate(0.f, 0.f, -10.f);
        env.setVPCameraMatrices(Matrix(), Matrix(), Matrix(), viewing, Matrix(), Matrix());
        light = DMLightChunk::create();
        light->setPosition(Vec4f(0.f, 0.f, 0.f, 1.f));
        light->setDiffuse(Color4f(0.5f, 0.25f, 1.f, 1.f));
        // Light 0 starts switched off and without a cone, whatever ran before. The spot test
        // relies on the direction (0, 0, -1) to tell that nothing was loaded over it.
        glDisable(GL_LIGHT0);
        glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.f);
        glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, Vec3f(0.f, 0.f, -1.f).getValues());
    }

    void TearDown() override
    {
        glDisable(GL_LIGHT0);
        // One test leaves GL_PROJECTION current.
        glMatrixMode(GL_MODELVIEW);
        light  = nullptr;
        beacon = nullptr;
        DrawEnvTest::TearDown();
    }

    // A beacon node translating by (0, 0, -5).
    void addBeacon()
    {
        TransformRecPtr t = Transform::create();
        Matrix          m;
        m.setTranslate(0.f, 0.f, -5.f);
        t->setMatrix(m);
        // The member is what keeps the node alive; the first test clears it to make the light's
        // beacon go away.
        beacon = makeNodeWith(t.get());
        light->setBeacon(beacon);
    }

    Matrix             viewing;
    DMLightChunkRecPtr light;
    NodeRecPtr         beacon;
};

TEST_F(DMLightChunkGLTest, TheLightIsPlacedUnderTheViewportCameraAndItsBeacon)
{
    const GLint depth = glInt(GL_MODELVIEW_STACK_DEPTH);
    light->activate(&env, 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(lightVector(GL_POSITION), Vec4f(0.f, 0.f, -10.f, 1.f));
    EXPECT_EQ(lightVector(GL_DIFFUSE), Vec4f(0.5f, 0.25f, 1.f, 1.f));
    // Each matrix pushed for placing the light has to be popped again.
    EXPECT_EQ(glInt(GL_MODELVIEW_STACK_DEPTH), depth);

    addBeacon();
    DMLightChunkRecPtr other = DMLightChunk::create();
    // Changing from a different chunk loads the light again: the camera's -10 and the beacon's -5
    // add up to -15 along z.
    light->changeFrom(&env, other, 0);
    EXPECT_EQ(lightVector(GL_POSITION), Vec4f(0.f, 0.f, -15.f, 1.f));

    // A beacon that is gone places the light as none.
    beacon = nullptr;
    light->activate(&env, 0);
    EXPECT_EQ(lightVector(GL_POSITION), Vec4f(0.f, 0.f, -10.f, 1.f));

    light->deactivate(&env, 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DMLightChunkGLTest, TheLightGoesOntoTheModelviewStackWhateverMatrixModeIsCurrent)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A scale of 2 makes the projection matrix recognisable, so a matrix loaded over it would show
    // in its first element.
    glScalef(2.f, 2.f, 2.f);
    const GLint projectionDepth = glInt(GL_PROJECTION_STACK_DEPTH);

    light->activate(&env, 0);
    EXPECT_EQ(glInt(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_EQ(glInt(GL_PROJECTION_STACK_DEPTH), projectionDepth);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.f);
    // OpenGL transforms a light's position by the modelview matrix alone, so -10 shows that the
    // viewing matrix reached that stack although GL_PROJECTION was current.
    EXPECT_EQ(lightVector(GL_POSITION), Vec4f(0.f, 0.f, -10.f, 1.f));

    // A new colour tells the values changeFrom loads from those activate left behind.
    light->setDiffuse(Color4f(1.f, 0.f, 0.f, 1.f));
    DMLightChunkRecPtr other = DMLightChunk::create();
    light->changeFrom(&env, other, 0);
    EXPECT_EQ(glInt(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_EQ(lightVector(GL_DIFFUSE), Vec4f(1.f, 0.f, 0.f, 1.f));
}

TEST_F(DMLightChunkGLTest, SpotParametersAreSetOnlyForSpotLights)
{
    light->setDirection(Vec3f(1.f, 0.f, 0.f));
    light->setExponent(8.f);
    // A cutoff of 180 means no cone, so the direction and exponent set above must not reach
    // OpenGL.
    light->setCutoff(180.f);
    light->activate(&env, 0);
    EXPECT_EQ(lightVector(GL_SPOT_DIRECTION), Vec4f(0.f, 0.f, -1.f, 0.f));

    light->setCutoff(45.f);
    light->activate(&env, 0);
    // The viewing matrix only translates, which leaves a direction as it is.
    EXPECT_EQ(lightVector(GL_SPOT_DIRECTION), Vec4f(1.f, 0.f, 0.f, 0.f));
    GLfloat value = 0.f;
    glGetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, &value);
    EXPECT_FLOAT_EQ(value, 8.f);
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &value);
    EXPECT_FLOAT_EQ(value, 45.f);
}

TEST_F(DMLightChunkGLTest, AChangeReloadsTheLightWithoutSwitchingItOn)
{
    light->activate(&env, 0);
    glDisable(GL_LIGHT0);
    // Green, set past the chunk, serves as a marker: it stays as long as nothing is loaded and
    // gives way to the chunk's own colour on a reload.
    glLightfv(GL_LIGHT0, GL_DIFFUSE, Color4f(0.f, 1.f, 0.f, 1.f).getValues());

    // From itself: nothing happens.
    light->changeFrom(&env, light, 0);
    EXPECT_EQ(lightVector(GL_DIFFUSE), Vec4f(0.f, 1.f, 0.f, 1.f));

    DMLightChunkRecPtr other = DMLightChunk::create();
    light->changeFrom(&env, other, 0);
    EXPECT_EQ(lightVector(GL_DIFFUSE), Vec4f(0.5f, 0.25f, 1.f, 1.f));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
}

} // namespace
