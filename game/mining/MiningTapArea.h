// game/mining/MiningTapArea.h — the play area's tap: a press anywhere on the level that no miner
// and no screen element takes speeds every miner up (a default level) or strikes once with the
// bonus tool (a bonus level). Sits on a large collider behind the stack.
#pragma once

#include "engine/core/Component.h"

namespace game {

class MiningTapArea final : public engine::Component {
public:
    void OnPointerDown(engine::PointerEventData& e) override;
    // What a tap does.
    static void Tap();
};

}  // namespace game
