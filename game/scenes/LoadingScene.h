#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace Scripts::Scenes {

// A spinner: its first child turns a full circle every cycle, eased, with an optional pause
// between turns. Game time.
class CircularIndeterminateProgressIndicator : public engine::Component {
public:
    float _cycleDuration = 2.0f;
    float _timeBetweenCycles = 0.0f;
    engine::Easing _ease = engine::Easing::InOutExpo;

    void StartProgress();

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnCreate() override;
    void OnDestroy() override { _rotationTween.Kill(); }

private:
    engine::Routine Cycle();
    engine::Transform* _movingRect = nullptr;
    engine::Quat _defaultRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Tween _rotationTween;
};

// The loading screen: starts the spinner and shows the tips one after another, each fading in,
// staying `_tipDuration` seconds and fading out. Game time.
class LoadingScene : public engine::Component {
public:
    engine::Text* _tipsText = nullptr;
    CircularIndeterminateProgressIndicator* _progressIndicator = nullptr;
    std::vector<std::string> _tips;
    float _tipDuration = 3.0f;
    float _tipFadeDuration = 0.5f;
    float _tipTextAlpha = 1.0f;
    // The first tip shown; when negative a random one.
    int _firstTip = -1;

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine Tips();
    void SetTextAlpha(float alpha);
    engine::Tween _tipsFadeIn;
    engine::Tween _tipsFadeOut;
};

}  // namespace Scripts::Scenes
