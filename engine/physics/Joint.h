// engine/physics/Joint.h — a ball joint that keeps a point of a body on a point of another body
// or of its parent object, so ragdoll parts hang together while they swing and tumble.
//
// The joint sits next to a Rigidbody. It pins `anchor` (in this object's local space) to
// `connectedAnchor` (in the connected body's local space; without a connected body, in the parent
// object's space, or in world space for a root object). Rotation is free, so parts swing about
// the pin. A part pinned to its parent object follows that object wherever it is moved (a thrown
// boss's tweened root carries its ragdoll along).
//
// With `autoConfigureConnectedAnchor`, the connected anchor is taken from the pose at the first
// step in which the body is dynamic: the joint holds the parts where they were when the ragdoll
// switched on. Kinematic bodies ignore their joints. The world solves joints after integrating
// the bodies and before collisions.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class Rigidbody;

class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    glm::vec3 anchor{0.0f};
    glm::vec3 connectedAnchor{0.0f};
    bool autoConfigureConnectedAnchor = true;

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    struct Link {  // a copy is not registered and configures afresh
        int slot = -1;
        bool configured = false;
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) { return *this; }
    };
    Link link_;
};

}  // namespace engine
