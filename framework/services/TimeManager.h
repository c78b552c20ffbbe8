// framework/services/TimeManager.h — the game's global time scale and a pause switch that
// freezes it. A scale set during a pause is remembered and applied when the pause ends.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace framework {

class ITimeManager {
public:
    virtual ~ITimeManager() = default;
    // The scale to restore when the pause ends, and the last scale requested.
    virtual float LastTimeScale() const = 0;
    virtual float Timescale() const = 0;
    virtual void SetTimescale(float scale) = 0;
    virtual bool IsPaused() const = 0;
    virtual void SetPaused(bool paused) = 0;

    engine::Event<bool> OnPauseEvent;
    engine::Event<float> OnTimescaleChangedEvent;
};

class TimeManager : public engine::Component, public ITimeManager {
public:
    static ITimeManager* Instance() { return instance_.Get(); }

    float LastTimeScale() const override { return lastTimeScale_; }
    // The engine's time scale (0 while paused).
    float Timescale() const override;
    // Applies at once unless paused; always remembered and announced.
    void SetTimescale(float scale) override;
    bool IsPaused() const override { return _isPaused; }
    // Nothing happens when the value does not change.
    void SetPaused(bool paused) override;

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    bool _isPaused = false;
    float lastTimeScale_ = 1.0f;
    static engine::Ref<TimeManager> instance_;
};

}  // namespace framework
