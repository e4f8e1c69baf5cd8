#pragma once

#include "engine/render/MeshData.h"

namespace Content::Visuals {

// Shapes the bike and the park are assembled from, each appended to a mesh so that one object
// draws many parts in one call. Colours go into the vertex colours; the parts share one material.
class MeshKit {
public:
    // A round tube from `a` to `b` (open ends are capped).
    static void Tube(engine::MeshData& mesh, const engine::Vec3& a, const engine::Vec3& b, float radius,
                     const engine::Color& color, int segments = 8);
    // A box centred at `centre`, turned by `rotation`.
    static void Block(engine::MeshData& mesh, const engine::Vec3& centre, const engine::Vec3& size,
                      const engine::Color& color, const engine::Quat& rotation = engine::Identity());
    static void Ball(engine::MeshData& mesh, const engine::Vec3& centre, float radius, const engine::Color& color,
                     int segments = 12);
    // A ring about the x axis (a tyre): `major` from the axle to the tube's centre, `minor` the
    // tube's radius.
    static void Torus(engine::MeshData& mesh, float major, float minor, const engine::Color& color, int around = 32,
                      int tube = 8);
    // A flat disc about the x axis at x = `x`, `thickness` wide (a chainring, a brake rotor).
    static void Disc(engine::MeshData& mesh, float x, float radius, float thickness, const engine::Color& color,
                     int segments = 24);
};

}  // namespace Content::Visuals
