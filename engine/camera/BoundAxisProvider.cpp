/*
 * Keeps one callable per axis and calls it afresh on each query; the range check in HasAxisSource
 * guards the array access, so unbound or out-of-range axes read 0.
 */
#include "engine/camera/BoundAxisProvider.h"

namespace engine {

void BoundAxisProvider::SetAxisSource(int axis, Source source) {
    if (axis < 0 || axis >= kAxisCount) return;
    _sources[static_cast<size_t>(axis)] = std::move(source);
}

bool BoundAxisProvider::HasAxisSource(int axis) const {
    return axis >= 0 && axis < kAxisCount && static_cast<bool>(_sources[static_cast<size_t>(axis)]);
}

float BoundAxisProvider::GetAxisValue(int axis) {
    if (!HasAxisSource(axis)) return 0.0f;
    return _sources[static_cast<size_t>(axis)]();
}

}  // namespace engine
