#pragma once

#include <array>
#include <memory>

#include "engine/camera/CameraStage.h"

namespace engine {

// The body, aim and noise stages of one camera (or one orbit rig), run in that order.
class CameraStages {
public:
    // Puts a new stage of type T into the slot T declares, replacing the one there.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto stage = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *stage;
        _slots[Index(ref.Slot())] = std::move(stage);
        return ref;
    }
    void Remove(StageSlot slot) { _slots[Index(slot)].reset(); }

    CameraStage* Get(StageSlot slot) const { return _slots[Index(slot)].get(); }

    // Runs the stages from `first` on, in order.
    void Run(ShotState& shot, const StageContext& context, StageSlot first = StageSlot::Body) {
        for (size_t i = Index(first); i < _slots.size(); ++i) {
            if (_slots[i]) _slots[i]->Mutate(shot, context);
        }
    }
    void Reset() {
        for (auto& s : _slots) {
            if (s) s->Reset();
        }
    }

private:
    static size_t Index(StageSlot slot) { return static_cast<size_t>(slot); }
    std::array<std::unique_ptr<CameraStage>, 3> _slots;
};

}  // namespace engine
