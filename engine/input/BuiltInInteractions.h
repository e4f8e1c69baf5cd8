#pragma once

#include "engine/input/InputInteraction.h"

namespace engine {

class InputRegistry;

// The interactions every definition can name. Defaults (what a definition gets when it names the
// interaction without a parameter):
//   Press     pressPoint 0.5; behavior 0 = on press only: started and performed when the control
//             reaches the press point, then back to waiting on release without a callback;
//             behavior 1 = on release only: started on press, performed on release.
//   Tap       duration 0.2 s, pressPoint 0.5: started on press, performed on a release within
//             `duration`, canceled when the press lasts longer.
//   MultiTap  tapCount 2, tapTime 0.2 s (longest press of one tap), tapDelay 0.75 s (longest gap
//             between a release and the next press), pressPoint 0.5: started on the first press,
//             performed on the release of the last tap, canceled when a press or a gap is too long.
// A button binding that names no interaction presses by default: started and performed on press,
// canceled on release.

class PressInteraction : public InputInteraction {
public:
    float pressPoint = 0.5f;
    int behavior = 0;
    void Process(InputInteractionContext& context) override;
    std::vector<InputParameter> Parameters() override { return {{"pressPoint", &pressPoint, 0.0, 1.0}, {"behavior", &behavior, 0.0, 2.0}}; }
};

class TapInteraction : public InputInteraction {
public:
    float duration = 0.2f;
    float pressPoint = 0.5f;
    void Process(InputInteractionContext& context) override;
    std::vector<InputParameter> Parameters() override { return {{"duration", &duration, 0.0}, {"pressPoint", &pressPoint, 0.0, 1.0}}; }
};

class MultiTapInteraction : public InputInteraction {
public:
    int tapCount = 2;
    float tapTime = 0.2f;
    float tapDelay = 0.75f;
    float pressPoint = 0.5f;
    void Process(InputInteractionContext& context) override;
    void Reset() override;
    std::vector<InputParameter> Parameters() override {
        return {{"tapCount", &tapCount, 1.0},
                {"tapTime", &tapTime, 0.0},
                {"tapDelay", &tapDelay, 0.0},
                {"pressPoint", &pressPoint, 0.0, 1.0}};
    }

private:
    int _tapsDone = 0;
    bool _awaitingRelease = false;
};

// The behaviour of a button binding without interactions.
class DefaultPressInteraction : public InputInteraction {
public:
    void Process(InputInteractionContext& context) override;
};

void RegisterBuiltInInteractions(InputRegistry& registry);

}  // namespace engine
