#pragma once

#include "game/colliders/SurfaceType.h"

namespace Scripts::Colliders {

// A key and the surface it stands for: a terrain paint-layer index or an object tag here, an audio
// clip for the rolling sounds.
template <class T>
struct SurfaceMapping {
    T Value{};
    SurfaceType Surface = SurfaceType::DEFAULT;
};

}  // namespace Scripts::Colliders
