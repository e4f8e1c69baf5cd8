#pragma once

namespace engine {

// How combined values are formed when two colliders touch.
enum class MaterialCombine { Average, Minimum, Multiply, Maximum };

// Surface response of a collider.
struct PhysicMaterial {
    float dynamicFriction = 0.6f;  // Coulomb coefficient while sliding (-)
    float staticFriction = 0.6f;   // kept for content; the solver uses one coefficient, the dynamic one
    float bounciness = 0.0f;       // restitution 0..1: share of the normal approach speed returned
    MaterialCombine frictionCombine = MaterialCombine::Average;
    MaterialCombine bounceCombine = MaterialCombine::Average;
};

}  // namespace engine
