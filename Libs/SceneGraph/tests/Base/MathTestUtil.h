// Tolerant comparisons for the math tests, reporting the values on failure.
#pragma once

#include "OSGMatrix.h"
#include "OSGQuaternion.h"

#include <gtest/gtest.h>

#include <sstream>

namespace OSGTest
{

// Returns an AssertionResult instead of a bool, so that EXPECT_TRUE prints both values. It fits
// types that have equals() and can be streamed.
template <class VecT>::testing::AssertionResult near(const VecT& actual, const VecT& expected, float tol = 1e-5f)
{
    if(actual.equals(expected, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual << "), expected (" << expected << ")";
}

// Separate from near() because a matrix prints as whole rows, each with its line end.
inline ::testing::AssertionResult nearMatrix(const OSG::Matrix& actual, const OSG::Matrix& expected, float tol = 1e-5f)
{
    if(actual.equals(expected, tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got\n" << actual << "expected\n" << expected;
}

// q and -q are the same rotation.
inline ::testing::AssertionResult sameRotation(const OSG::Quaternion& actual, const OSG::Quaternion& expected,
                                               float tol = 1e-5f)
{
    // For unit quaternions this is the cosine of half the angle between them, and -1 for q against
    // -q. Rotations 0.01 radians apart give 1 - 0.0000125, just outside the default tolerance.
    float dot = 0.f;
    for(unsigned i = 0; i < 4; ++i)
        dot += actual[i] * expected[i];
    if(std::abs(std::abs(dot) - 1.f) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual << "), expected (" << expected << ")";
}

inline OSG::Matrix rotation(const OSG::Vec3f& axis, float radians)
{
    OSG::Matrix m;
    // Sets the matrix from the rotation alone.
    m.setTransform(OSG::Quaternion(axis, radians));
    return m;
}

} // namespace OSGTest
