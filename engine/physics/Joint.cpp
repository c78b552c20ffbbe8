/*
 * Enrols the joint in the physics world while it is enabled and reports its pin for inspection;
 * enabling may create that world, whereas disabling only leaves one that still exists, so teardown
 * builds nothing new.
 */
#include "engine/physics/Joint.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void Joint::OnEnable() { PhysicsWorld::Ensure().Register(*this); }

void Joint::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Unregister(*this);
}

void Joint::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["anchor"] = nlohmann::json::array({anchor.x, anchor.y, anchor.z});
    out["connectedAnchor"] = nlohmann::json::array({connectedAnchor.x, connectedAnchor.y, connectedAnchor.z});
    out["connectedBody"] = connectedBody ? connectedBody->gameObject()->Name() : std::string{};
}

}  // namespace engine
