// framework/boot/ServiceInitializer.h — a service the boot starts and waits for before it loads
// the first playable scene. Its templates are prefabs named in the settings asset.
#pragma once

#include "engine/core/Component.h"

namespace framework {

class ILoadableService {
public:
    virtual ~ILoadableService() = default;
    // Remove the service's component, or its whole object, once it is loaded.
    virtual bool DestroyScriptInstance() const = 0;
    virtual bool DestroyObjectInstance() const = 0;
    // `caller` is the boot component, on which the service may run routines.
    virtual void StartLoad(engine::Component& caller) = 0;
    virtual bool IsLoaded() = 0;
};

class ServiceInitializer : public engine::Component, public ILoadableService {
public:
    bool DestroyScriptInstance() const override { return false; }
    bool DestroyObjectInstance() const override { return false; }
};

}  // namespace framework
