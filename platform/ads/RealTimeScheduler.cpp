/*
 * Runs delayed callbacks from the engine's frame loop. A host component, made on first need, calls
 * Tick on each of its updates; Tick runs what is due and then the owner's frame hook. Scheduler
 * and host point at each other, and whichever goes first cuts the link: the destructor detaches
 * the host before destroying it, while a host that is destroyed first clears the timers and tells
 * the owner. A later Schedule then makes a new host.
 */
#include "platform/ads/RealTimeScheduler.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace platform {

class SchedulerHost final : public engine::Component {
public:
    explicit SchedulerHost(RealTimeScheduler* scheduler) : scheduler_(scheduler) {}
    SchedulerHost(const SchedulerHost&) = delete;

    void Detach() { scheduler_ = nullptr; }

    void Inspect(nlohmann::json& out) const override {
        Component::Inspect(out);
        if (scheduler_) scheduler_->Inspect(out);
    }

protected:
    void Update() override {
        if (scheduler_) scheduler_->Tick(engine::Time::RealTime(), engine::Time::FrameCount());
    }
    void OnDestroy() override {
        // The link is cut before the call, so this host reports its end at most once.
        if (RealTimeScheduler* scheduler = std::exchange(scheduler_, nullptr)) scheduler->OnHostDestroyed();
    }

private:
    RealTimeScheduler* scheduler_;
};

RealTimeScheduler::RealTimeScheduler(std::string hostName, Hooks hooks)
    : hostName_(std::move(hostName)), hooks_(std::move(hooks)) {}

RealTimeScheduler::~RealTimeScheduler() {
    if (SchedulerHost* host = host_.Get()) {
        // Detached first, or the host's OnDestroy would call back into a scheduler that is being
        // destroyed.
        host->Detach();
        engine::Destroy(host->gameObject());
    }
}

bool RealTimeScheduler::EnsureHost() {
    if (host_) return true;
    if (!engine::Engine::Exists()) {
        engine::Log::Errorf("{}: no engine is running; the request was dropped.", hostName_);
        return false;
    }
    engine::GameObject* object = engine::GameObject::Create(hostName_);
    host_ = object->AddComponent<SchedulerHost>(this);
    engine::DontDestroyOnLoad(object);
    return true;
}

double RealTimeScheduler::Now() const { return engine::Engine::Exists() ? engine::Engine::Current().RealTime() : 0.0; }

bool RealTimeScheduler::Schedule(double delaySeconds, std::function<void()> run) {
    if (!EnsureHost()) return false;
    // A negative delay counts as 0, and the stored frame still holds the work back until a later
    // one.
    timers_.push_back(Timer{Now() + std::max(0.0, delaySeconds), engine::Engine::Current().FrameCount(), order_++,
                            std::move(run)});
    return true;
}

void RealTimeScheduler::Tick(double realNow, std::int64_t frame) {
    // Timers added while this runs belong to this frame, so they wait and the loop ends.
    for (;;) {
        // Searched afresh each round, because a callback may add timers and so invalidate
        // iterators. At clock 2.1, due times 2.0 (order 5), 1.5 (order 7) and 2.0 (order 3) run as
        // 7, 3, 5.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->due > realNow || it->frame >= frame) continue;
            if (next == timers_.end() || it->due < next->due || (it->due == next->due && it->order < next->order)) next = it;
        }
        if (next == timers_.end()) break;
        // Taken out and erased before the call, so the callback may change the list.
        std::function<void()> run = std::move(next->run);
        timers_.erase(next);
        run();
    }
    if (hooks_.onFrame) hooks_.onFrame();
}

void RealTimeScheduler::OnHostDestroyed() {
    host_.Reset();
    timers_.clear();
    if (hooks_.onHostGone) hooks_.onHostGone();
}

void RealTimeScheduler::Inspect(nlohmann::json& out) const {
    out["pendingWork"] = timers_.size();
    if (hooks_.inspect) hooks_.inspect(out);
}

}  // namespace platform
