/*
 * Keeps a material's shader settings as a list of named, typed properties, searched linearly by
 * name hash. Setters go through one find-or-add step that also raises a version number, which lets
 * a holder of an older number notice a change. Getters never convert between types: a missing name
 * or a different type gives the fallback.
 */
#include "engine/render/Material.h"

#include "engine/render/Texture.h"

namespace engine {

Material::Material(ShaderKind shader, std::string name) : shader_(shader), name_(std::move(name)) {}

const Material::Property* Material::Find(std::string_view name) const {
    const std::uint32_t h = HashPropertyName(name);
    // The hash rejects most mismatches cheaply; the name comparison settles collisions.
    for (const Property& p : properties_)
        if (p.hash == h && p.name == name) return &p;
    return nullptr;
}

Material::Property& Material::FindOrAdd(std::string_view name, PropertyType type) {
    // Raised before the lookup, so setting an identical value also counts as a change.
    ++version_;
    const std::uint32_t h = HashPropertyName(name);
    for (Property& p : properties_) {
        if (p.hash == h && p.name == name) {
            // Clearing the old contents keeps a property that turns from Color to Float from
            // carrying stale components, and releases a texture it held.
            if (p.type != type) {
                p.type = type;
                p.value = glm::vec4(0.0f);
                p.intValue = 0;
                p.texture.reset();
            }
            return p;
        }
    }
    Property& p = properties_.emplace_back();
    p.name = std::string(name);
    p.hash = h;
    p.type = type;
    return p;
}

void Material::SetFloat(std::string_view name, float value) { FindOrAdd(name, PropertyType::Float).value.x = value; }

void Material::SetInt(std::string_view name, int value) { FindOrAdd(name, PropertyType::Int).intValue = value; }

void Material::SetColor(std::string_view name, glm::vec4 value) { FindOrAdd(name, PropertyType::Color).value = value; }

void Material::SetTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
    FindOrAdd(name, PropertyType::Texture).texture = std::move(texture);
}

float Material::GetFloat(std::string_view name, float fallback) const {
    const Property* p = Find(name);
    return p && p->type == PropertyType::Float ? p->value.x : fallback;
}

int Material::GetInt(std::string_view name, int fallback) const {
    const Property* p = Find(name);
    return p && p->type == PropertyType::Int ? p->intValue : fallback;
}

glm::vec4 Material::GetColor(std::string_view name, glm::vec4 fallback) const {
    const Property* p = Find(name);
    return p && p->type == PropertyType::Color ? p->value : fallback;
}

const std::shared_ptr<const Texture>& Material::GetTexture(std::string_view name) const {
    // Gives the returned reference something to point at when the lookup fails.
    static const std::shared_ptr<const Texture> none;
    const Property* p = Find(name);
    return p && p->type == PropertyType::Texture ? p->texture : none;
}

bool Material::HasProperty(std::string_view name, PropertyType type) const {
    const Property* p = Find(name);
    return p && p->type == type;
}

void Material::RemoveProperty(std::string_view name) {
    const std::uint32_t h = HashPropertyName(name);
    // Names are unique because FindOrAdd appends just when no match exists, so the first hit is
    // the one to erase. An unknown name leaves the version alone.
    for (auto it = properties_.begin(); it != properties_.end(); ++it) {
        if (it->hash == h && it->name == name) {
            properties_.erase(it);
            ++version_;
            return;
        }
    }
}

std::shared_ptr<Material> Material::Instance() const {
    // Later property changes on either material don't affect the other, but both point at the same
    // textures. The version restarts at 1, so it can't be compared with the source's.
    auto copy = std::make_shared<Material>(*this);
    copy->name_ = name_ + " (Instance)";
    copy->version_ = 1;
    return copy;
}

}  // namespace engine
