// framework/pools/PoolsManager.h — a registry of pools keyed by the type text of their templates.
//
// At creation the manager makes one pool (an object named "Pool", a child of the manager's
// object) per template of `_templatesForPooling` and files it under the template's
// ITypedElement::TypeAsString. It must start without children: with any, it disables itself and
// registers nothing. Look-ups with an unregistered type text log an error and give nullptr;
// Return and Remove turn every failure into false.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "framework/helpers/EnumExtensions.h"
#include "framework/pools/Pool.h"

namespace framework {

class IPoolsManager {
public:
    virtual ~IPoolsManager() = default;
    virtual std::vector<std::string> AvailableTypes() const = 0;
    virtual engine::GameObject* Get(std::string_view typeAsString) = 0;
    template <class T>
    T* Get(std::string_view typeAsString) {
        engine::GameObject* copy = Get(typeAsString);
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    // Keyed by the text form of `type`: an enumeration member's name (EnumTraits), else fmt's.
    template <class T, class E>
    T* Get(E type) {
        if constexpr (std::is_enum_v<E>) {
            return Get<T>(std::string_view(EnumToString(type)));
        } else {
            const std::string text = fmt::format("{}", type);
            return Get<T>(std::string_view(text));
        }
    }
    virtual engine::GameObject* GetTemplate(std::string_view typeAsString) const = 0;
    virtual bool Remove(engine::GameObject* object) = 0;
    virtual void RemoveAll() = 0;
    virtual bool Return(engine::GameObject* object) = 0;
    virtual void ReturnAll() = 0;
};

class PoolsManager : public engine::Component, public IPoolsManager {
public:
    // Editor-style set-up, before the object is activated.
    void SetTemplatesForPooling(std::vector<engine::GameObject*> templates);
    void SetInitialCountPerType(int count) { _initialCountPerType = count; }

    std::vector<std::string> AvailableTypes() const override;
    using IPoolsManager::Get;
    engine::GameObject* Get(std::string_view typeAsString) override;
    engine::GameObject* GetTemplate(std::string_view typeAsString) const override;
    bool Remove(engine::GameObject* object) override;
    void RemoveAll() override;
    bool Return(engine::GameObject* object) override;
    void ReturnAll() override;

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    Pool* Find(std::string_view typeAsString) const;
    Pool* PoolOf(engine::GameObject* object) const;

    std::vector<engine::Ref<engine::GameObject>> _templatesForPooling;
    int _initialCountPerType = 4;
    std::vector<std::pair<std::string, engine::Ref<Pool>>> _pools;  // registration order
};

}  // namespace framework
