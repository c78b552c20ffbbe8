// platform/social/SocialSdk.h — the social network's SDK: the game only starts it and reports
// that the app was activated (the network counts installs and sessions from that).
//
// SocialSdk is the interface a phone build implements with the vendor's SDK. LocalSocialSdk is
// the desktop stand-in: Init answers on a later frame (never inside the call), like the real
// SDK, and ActivateApp is only counted and logged. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ads/RealTimeScheduler.h"

namespace platform {

class SocialSdk {
public:
    virtual ~SocialSdk() = default;

    virtual bool IsInitialized() const = 0;
    // `onInitComplete` runs once the SDK has started (it may still report not initialised when
    // the start failed; the caller asks again).
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;

    // The SDK the game uses: a LocalSocialSdk unless another is installed (the caller of
    // SetCurrent keeps ownership).
    static SocialSdk& Current();
    static void SetCurrent(SocialSdk* sdk);
};

class LocalSocialSdk final : public SocialSdk {
public:
    LocalSocialSdk();

    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override;

    std::uint32_t InitCalls() const { return initCalls_; }
    std::uint32_t Activations() const { return activations_; }
    // Test hook: the next `count` starts finish without initialising the SDK.
    void FailNextInits(std::uint32_t count) { failuresLeft_ = count; }

private:
    bool initialized_ = false;
    std::uint32_t initCalls_ = 0, activations_ = 0, failuresLeft_ = 0;
    RealTimeScheduler scheduler_;  // last: its host goes before the state it drives
};

}  // namespace platform
