// sdk/modules/LMModuleTemplate.h — the base of every publisher SDK module.
//
//   LMModuleTemplate<T>  identity (name, version, log colour), duplicate protection, start-up
//                        hooks and the tagged log: "[LM " + trimmed name + "] " + text
//   LMModuleMain<T>      a family's main module: starts the family from OnStart -> Initialize
//   LMModuleChild<T>     a back-end module: starts only through its family's start event
//
// At creation (Awake): log "Version : <version>"; if two or more live T exist, log "Module
// already initialized" and destroy this object; otherwise keep the object across scene changes,
// InitializeCallbacks() (subscribe to the family facade through `subscriptions`) and OnAwake().
// Before the first frame: OnStart(). Facade subscriptions are removed when the module goes.
// Log, LogWarning and LogError write nothing while LMDebugSettings::logEnabled is off.
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "sdk/modules/LMDebug.h"
#include "sdk/modules/LMDebugSettings.h"
#include "sdk/modules/LMSingleton.h"
#include "sdk/modules/LMSubscriptions.h"

namespace sdk {

// The module tag text: surrounding white space removed.
std::string TrimModuleName(std::string_view name);

template <class T>
class LMModuleTemplate : public LMSingleton<T> {
public:
    virtual std::string ModuleVersion() const = 0;
    virtual std::string ModuleName() const = 0;
    virtual glm::vec4 LogColor() const = 0;
    virtual void Initialize() = 0;

    void Log(std::string_view text) const {
        if (LMDebugSettings::settings().logEnabled) LMDebug::Log(FormatLog(text), LogColor());
    }
    void LogWarning(std::string_view text) const {
        if (LMDebugSettings::settings().logEnabled) engine::Log::Warning(FormatLog(text));
    }
    void LogError(std::string_view text) const {
        if (LMDebugSettings::settings().logEnabled) engine::Log::Error(FormatLog(text));
    }
    std::string FormatLog(std::string_view text) const {
        std::string line = "[LM " + TrimModuleName(ModuleName()) + "] ";
        line += text;
        return line;
    }

protected:
    virtual void InitializeCallbacks() = 0;
    virtual void OnAwake() = 0;
    virtual void OnStart() = 0;
    // After the facade subscriptions were removed; for modules that own more than those.
    virtual void OnModuleDestroy() {}

    void Awake() final {
        Log("Version : " + ModuleVersion());
        if (FindLiveComponents<T>().size() >= 2) {
            Log("Module already initialized");
            engine::Destroy(this->gameObject());
            return;
        }
        engine::DontDestroyOnLoad(this->gameObject());
        LMSingleton<T>::ClaimInstance(static_cast<T*>(this));
        InitializeCallbacks();
        OnAwake();
    }
    void Start() final { OnStart(); }
    void OnDestroy() final {
        subscriptions.Clear();
        OnModuleDestroy();
    }

    LMSubscriptions subscriptions;
};

template <class T>
class LMModuleMain : public LMModuleTemplate<T> {};

template <class T>
class LMModuleChild : public LMModuleTemplate<T> {
protected:
    void OnAwake() final {}
    void OnStart() final {}
};

}  // namespace sdk
