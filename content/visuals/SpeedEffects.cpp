/*
 * Makes the bike's surroundings react to its riding: grass is pushed aside round it, and dust
 * rises from wheels that roll fast or slip on dirt. Each frame OnFrame passes the bike's position
 * to the shaders, spawns puffs into a fixed pool, then ages, moves and draws the live ones as
 * instances of one mesh. A puff is live while its age is below its life, and dead slots simply
 * wait to be used again. AttachSpeedEffects sets up the object and the pointers this relies on.
 */
#include "content/visuals/SpeedEffects.h"

#include <algorithm>
#include <cmath>

#include "content/park/SeededRandom.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/InstancedRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Runtime.h"
#include "engine/vehicle/SimWheel.h"
#include "game/vehicle/WheelSurfaceDetector.h"

namespace Content::Visuals {

using engine::Vec3;

// The last output is the seed of the next draw, so one number is all the state. The shift leaves
// the top 24 bits, which a float holds exactly; divided by 2^24 they give 0 up to just below 1.
float SpeedEffects::Random01() {
    SeededRandom r(_random);
    _random = r.NextBits();
    return static_cast<float>(_random >> 40) * (1.0f / 16777216.0f);
}

int SpeedEffects::LivePuffs() const {
    int n = 0;
    for (const Puff& p : _puffs) n += p.age < p.life ? 1 : 0;
    return n;
}

void SpeedEffects::OnFrame() {
    const float dt = GetRuntime().GetTime().DeltaTime();
    auto* renderer = GetRuntime().FindService<engine::Renderer>();
    // Without a body nothing moves on, dust in the air included.
    if (!Body) return;
    const Vec3 position = Body->Position();
    const Vec3 velocity = Body->Velocity();
    const float speed = glm::length(velocity);
    if (renderer) renderer->Globals().SetVector("_GrassPusher", engine::Vec4(position, PusherReach));

    // The pool gets its size on the first frame and keeps it, which the wrap of `_next` counts on.
    if (_puffs.empty()) _puffs.resize(96);
    // While time stands still no dust is made, but the live puffs are still drawn below.
    if (dt > 0.0f) {
        for (const Wheel& w : Wheels) {
            if (!w.wheel || !w.wheel->IsGrounded()) continue;
            // A wheel without a surface detector counts as being on dirt.
            if (w.surface && w.surface->MainSurface() != Scripts::Colliders::SurfaceType::DIRT) continue;
            const float slip = std::max(std::abs(w.wheel->NormalizedLateralSlip()), std::abs(w.wheel->NormalizedLongitudinalSlip()));
            // Speed and slip each ramp from 0 at their threshold to 1 at twice it, and the
            // stronger one counts. At one and a half times DustSpeed without slip the rate is 0.5.
            // Neither threshold may be zero.
            const float rate = std::max(std::clamp((speed - DustSpeed) / DustSpeed, 0.0f, 1.0f),
                                        std::clamp((slip - SkidSlip) / SkidSlip, 0.0f, 1.0f));
            if (rate <= 0.0f) continue;
            // Carries fractions of a puff over to later frames, shared by the wheels. With a third
            // of a puff owed per frame, one appears about every third frame, so the amount does
            // not hang on the frame rate.
            _owed += rate * PuffsPerSecond * dt;
            while (_owed >= 1.0f) {
                _owed -= 1.0f;
                Puff& p = _puffs[_next];
                // Wraps round, so when the pool is full the oldest puff is replaced, even if still
                // live.
                _next = (_next + 1) % _puffs.size();
                p.position = w.wheel->ContactPoint() + Vec3(Random01() - 0.5f, 0.05f, Random01() - 0.5f) * 0.3f;
                // Thrown up and back off the tyre, then slowed by the air.
                p.velocity = -velocity * 0.25f + Vec3(Random01() - 0.5f, 0.6f + Random01(), Random01() - 0.5f) * 0.8f;
                p.age = 0.0f;
                p.life = PuffLife * (0.7f + 0.6f * Random01());
                p.size = 0.18f + 0.2f * Random01() + 0.15f * rate;
            }
        }
    }
    if (!Dust) return;
    std::vector<engine::Mat4> matrices;
    std::vector<engine::Color> colours;
    for (Puff& p : _puffs) {
        if (p.age >= p.life) continue;
        p.age += dt;
        // Exponential decay slows a puff equally at any frame rate: after one second about 8% of
        // its speed is left.
        p.velocity *= std::exp(-2.5f * dt);
        p.position += p.velocity * dt;
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        // Grows fast, then shrinks to nothing: no puff appears or vanishes at full size.
        const float s = p.size * std::sin(t * engine::kPi) * (0.6f + 0.8f * t);
        // At half its life a puff is exactly p.size; near both ends the sine is close to 0 and it
        // is left out.
        if (s <= 1e-3f) continue;
        matrices.push_back(glm::translate(engine::Mat4(1.0f), p.position) * glm::scale(engine::Mat4(1.0f), Vec3(s)));
        const float v = 0.9f + 0.2f * (1.0f - t);
        colours.push_back(engine::Color{v, v, v, 1.0f});
    }
    // Also called with empty lists, so the last puffs leave the picture.
    Dust->SetInstances(std::move(matrices), std::move(colours));
}

SpeedEffects& AttachSpeedEffects(engine::SceneObject& bike, std::shared_ptr<engine::Material> material) {
    // An object of the scene rather than a child of the bike, so dust stays where it was raised as
    // the bike rides on.
    engine::SceneObject& dust = bike.GetScene().CreateObject("Dust");
    auto& puffs = dust.AddComponent<engine::InstancedRenderer>();
    puffs.mesh = std::make_shared<engine::Mesh>(engine::MeshBuilder::Sphere(1.0f, 6, 4, {0.62f, 0.50f, 0.36f, 1.0f}), "dust puff");
    puffs.material = std::move(material);
    puffs.castShadows = false;
    auto& effects = dust.AddComponent<SpeedEffects>();
    effects.Body = bike.GetComponent<engine::RigidBody>();
    effects.Dust = &puffs;
    for (auto* w : bike.GetComponentsInChildren<engine::SimWheel>()) {
        effects.Wheels.push_back({w, w->Object().GetComponent<Scripts::Vehicle::WheelSurfaceDetector>()});
    }
    return effects;
}

}  // namespace Content::Visuals
