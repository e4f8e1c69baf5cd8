#pragma once

namespace Content {

// Dimensions of the built trail features. Every profile runs along the feature's local +z, with
// its height along +y and its width across x; the local origin is on the ground where the rider
// first rolls onto it.

struct KickerSettings {
    float lipHeight = 1.2f;     // height of the lip above the ground it stands on (m)
    float lipAngle = 30.0f;     // slope of the riding surface at the lip (degrees)
    float width = 3.0f;         // across the riding direction (m)
    float backAngle = 50.0f;    // slope of the back face behind the lip (degrees)
    int arcSegments = 24;       // segments of the transition: the last chord lies 0.6 degrees under the lip angle
};

struct LandingSettings {
    float gap = 4.0f;            // from the kicker's lip to the landing's knuckle, along the ground (m)
    float height = 1.8f;         // deck height at the knuckle (m)
    float angle = 20.0f;         // slope of the landing face (degrees)
    float deckLength = 1.0f;     // flat top before the knuckle (m)
    float knuckleRadius = 2.0f;  // round-over from the deck into the landing face (m)
    float runOutRadius = 8.0f;   // transition from the landing face back to the ground (m)
    float backAngle = 50.0f;     // slope of the face towards the kicker (degrees)
    float width = 3.5f;          // (m)
};

// A straight plank ramp ending in a lip with a vertical back.
struct WoodenRampSettings {
    float height = 1.0f;  // (m)
    float angle = 18.0f;  // (degrees)
    float width = 2.0f;   // (m)
};

// A ramp up to a raised deck that ends in a vertical drop.
struct DropDeckSettings {
    float height = 1.5f;       // deck height, and so the drop (m)
    float rampAngle = 15.0f;   // (degrees)
    float deckLength = 4.0f;   // (m)
    float width = 2.0f;        // (m)
};

// A narrow plank raised above the ground with a ramp at each end.
struct BridgeSettings {
    float height = 0.8f;      // (m)
    float rampAngle = 14.0f;  // (degrees)
    float length = 8.0f;      // of the raised plank (m)
    float width = 0.5f;       // (m)
};

// A patch of half-buried rocks: one bumpy surface whose edges meet the ground.
struct RockGardenSettings {
    float length = 14.0f;        // along the trail (m)
    float width = 4.0f;          // (m)
    float cell = 0.15f;          // grid spacing of the surface (m)
    int rocks = 26;              // number of rocks
    float minRadius = 0.45f;     // footprint radius of a rock (m)
    float maxRadius = 1.0f;      // (m)
    float minHeight = 0.12f;     // how far a rock stands out of the ground (m)
    float maxHeight = 0.4f;      // (m)
};

}  // namespace Content
