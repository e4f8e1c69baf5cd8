// The pose's four-lane arithmetic against glm's own operators: every result the same to the bit, so
// a pose worked out either way (and a ride replayed on it) is the same.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/PoseMath.h"

namespace {

using engine::Quat;
using engine::Vec3;

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The blend's normalised lerp as plain scalar arithmetic.
Quat PlainNlerp(const Quat& a, const Quat& b, float t) {
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0f : 1.0f;
    const Quat q(a.w + (sign * b.w - a.w) * t, a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
                 a.z + (sign * b.z - a.z) * t);
    return q * (1.0f / std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z));
}

TEST(PoseMath, EveryOperationGivesTheScalarResultToTheBitForUnitOddAndEdgeValues) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> exponent(-40.0f, 40.0f);
    // Plain values, values of every scale (down to denormals), and signed zeros, mixed per lane.
    const float edges[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-30f, -1e-38f, 1e-42f, 3e38f, -2.5e-7f};
    auto value = [&](int kind) {
        switch (kind) {
            case 0:
                return unit(rng);
            case 1:
                return unit(rng) * std::exp2(exponent(rng));
            default:
                return edges[rng() % std::size(edges)];
        }
    };
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const int kind = i % 3;
        Quat p(value(kind), value(kind), value(kind), value(kind));
        Quat q(value(kind), value(kind), value(kind), value(kind));
        if (i % 2 == 0) {  // unit rotations, as a pose holds
            p = engine::Normalize(p);
            q = engine::Normalize(q);
        }
        const Vec3 v(value(kind), value(kind), value(kind));
        const Vec3 origin(value(kind), value(kind), value(kind));
        const Quat product = engine::posemath::Multiply(p, q);
        const Vec3 moved = engine::posemath::MoveRotated(origin, p, v);
        ASSERT_TRUE(SameBits(product, p * q)) << "case " << i;
        ASSERT_TRUE(SameBits(moved, origin + p * v)) << "case " << i;
        ASSERT_TRUE(SameBits(engine::posemath::Rotate(p, v), p * v)) << "case " << i;
        ASSERT_TRUE(SameBits(engine::posemath::Inverse(p), glm::inverse(p))) << "case " << i;
        ASSERT_TRUE(SameBits(engine::posemath::Normalize(p), glm::normalize(p))) << "case " << i;
        const float t = i % 5 == 0 ? 1.0f : unit(rng) * 0.5f + 0.5f;
        ASSERT_TRUE(SameBits(engine::posemath::Nlerp(p, q, t), PlainNlerp(p, q, t))) << "case " << i;
        // Directions of every kind, and the same, opposite and nearly opposite ones.
        const Vec3 to = i % 7 == 0 ? v : i % 7 == 1 ? -v : i % 7 == 2 ? -v + Vec3(1e-4f, 0.0f, 0.0f) : origin;
        ASSERT_TRUE(SameBits(engine::posemath::FromToRotation(v, to), engine::FromToRotation(v, to)))
            << "case " << i;
        ++checked;
    }
    EXPECT_EQ(checked, 200000);
}

}  // namespace
