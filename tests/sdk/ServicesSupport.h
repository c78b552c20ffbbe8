// tests/sdk/ServicesSupport.h — the loopback publisher services for the SDK's tests.
#pragma once

#include <memory>

#include "engine/core/Device.h"
#include "sdk/SdkTestSupport.h"
#include "tools/publisher-services/PublisherServices.h"

namespace sdktest {

// The loopback publisher services, keyed like the game, serving this application's id.
inline std::unique_ptr<tools::PublisherServices> StartServices() {
    tools::PublisherServicesConfig config;
    config.keyMaterial = kKeyMaterial;
    config.secret = kSecret;
    config.appId = engine::Device::ApplicationIdentifier();
    auto services = std::make_unique<tools::PublisherServices>(std::move(config));
    if (!services->Start()) return nullptr;
    return services;
}

}  // namespace sdktest
