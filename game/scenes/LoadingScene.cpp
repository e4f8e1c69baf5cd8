/*
 * Two endless routines drive this screen: one turns a child object, the other swaps and fades a
 * text. Each waits for the tween it has just started before moving on, so the parts of a cycle run
 * strictly one after another. The tweens are kept in members so that destruction can stop them, as
 * the tips' fades call back into this object.
 */
#include "game/scenes/LoadingScene.h"

#include <random>

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"

namespace Scripts::Scenes {

void CircularIndeterminateProgressIndicator::OnCreate() {
    if (Object().Children().empty()) return;
    _movingRect = &Object().Children().front()->transform;
    _defaultRotation = _movingRect->LocalRotation();
}

void CircularIndeterminateProgressIndicator::StartProgress() {
    if (_movingRect) StartRoutine(Cycle());
}

engine::Routine CircularIndeterminateProgressIndicator::Cycle() {
    while (true) {
        // The turn is relative, so starting each one from the stored rotation keeps small errors
        // from adding up over the cycles.
        _movingRect->SetLocalRotation(_defaultRotation);
        _rotationTween = engine::Tweens::Of(GetRuntime())
                             .LocalRotateBy(*_movingRect, engine::Vec3(0.0f, 0.0f, 1.0f), 360.0f, _cycleDuration)
                             .SetEasing(_ease);
        co_await _rotationTween.Wait();
        if (_timeBetweenCycles > 0.0f) co_await engine::WaitSeconds{_timeBetweenCycles};
    }
}

void LoadingScene::OnStart() {
    if (_progressIndicator) _progressIndicator->StartProgress();
    if (_tipsText && !_tips.empty()) StartRoutine(Tips());
}

void LoadingScene::OnDestroy() {
    _tipsFadeIn.Kill();
    _tipsFadeOut.Kill();
}

void LoadingScene::SetTextAlpha(float alpha) { _tipsText->color.a = alpha; }

engine::Routine LoadingScene::Tips() {
    size_t i = 0;
    if (_firstTip >= 0) {
        // A setting past the end wraps round: with 5 tips, 7 starts at index 2. OnStart starts
        // this routine only with a non-empty list, which this modulo and the range below both
        // need.
        i = static_cast<size_t>(_firstTip) % _tips.size();
    } else {
        std::random_device seed;
        i = std::uniform_int_distribution<size_t>(0, _tips.size() - 1)(seed);
    }
    while (true) {
        _tipsText->text = _tips[i];
        i = (i + 1) % _tips.size();
        _tipsFadeIn = engine::Tweens::Of(GetRuntime()).To<float>(_tipsText->color.a, _tipTextAlpha, _tipFadeDuration,
                                                               [this](const float& a) { SetTextAlpha(a); });
        co_await _tipsFadeIn.Wait();
        co_await engine::WaitSeconds{_tipDuration};
        _tipsFadeOut = engine::Tweens::Of(GetRuntime()).To<float>(_tipsText->color.a, 0.0f, _tipFadeDuration,
                                                                [this](const float& a) { SetTextAlpha(a); });
        co_await _tipsFadeOut.Wait();
    }
}

}  // namespace Scripts::Scenes
