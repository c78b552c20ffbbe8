#include "platform/social/SocialSdk.h"

#include <utility>

#include "engine/core/Log.h"

namespace platform {

namespace {

SocialSdk*& Installed() {
    static SocialSdk* sdk = nullptr;
    return sdk;
}

}  // namespace

SocialSdk& SocialSdk::Current() {
    static auto* fallback = new LocalSocialSdk();  // never destroyed: callbacks may outlive statics
    SocialSdk* sdk = Installed();
    return sdk ? *sdk : *fallback;
}

// Null brings the local fallback back.
void SocialSdk::SetCurrent(SocialSdk* sdk) { Installed() = sdk; }

LocalSocialSdk::LocalSocialSdk() : scheduler_("~SocialSdk", {}) {}

void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
    ++initCalls_;
    scheduler_.Schedule(0.0, [this, done = std::move(onInitComplete)] {
        // After FailNextInits(1) the first task lowers the count to 0 and leaves initialized_
        // false; the second start succeeds.
        if (failuresLeft_ > 0) {
            --failuresLeft_;
            engine::Log::Warning("Social SDK: the start failed.");
        } else {
            initialized_ = true;
        }
        if (done) done();
    });
}

void LocalSocialSdk::ActivateApp() {
    if (!initialized_) {
        engine::Log::Warning("Social SDK: ActivateApp before the SDK started; ignored.");
        return;
    }
    ++activations_;
    engine::Log::Info("Social SDK: app activated.");
}

}  // namespace platform
