// game/mining/BlocksGroup.h — a level's stack of blocks: which block is mined, the saved
// progress of a default level, and the announcements of each new block and of the end.
//
// The group is the root of a level template; the level manager places a copy. At creation it
// collects its active Block descendants in hierarchy order (the mining order), restores the
// saved index of a default level (blocks before it start inactive with no health) and gives every
// block the level's health. Progress is saved after every break under "level{0}_destroyed_blocks"
// with the number of completed levels, and never past the last block: a level left after its last
// block broke resumes at that block with full health.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
}

namespace game {

class Block;

class BlocksGroup final : public engine::Component {
public:
    // ---- Editor fields ----
    bool isBonusLevel = false;
    engine::Ref<engine::GameObject> keys;       // the key pick-ups' container
    engine::Ref<engine::GameObject> bg;         // the level's background
    engine::Ref<engine::GameObject> lastBlock;  // the finish point of tools, camera and boss
    engine::Ref<engine::Component> finishBoss;  // the boss finish of a default level
    // A bonus level's first block; a default level overwrites it with the saved progress.
    int blockIndex = 0;

    engine::Event<> OnBlockChanged;  // a new current block was assigned
    engine::Event<> OnBlocksEnded;   // the last block broke

    Block* CurrentBlock() const;
    float TotalBlocksHealth() const { return totalBlocksHealth_; }
    // Sum of the blocks' current (integer) health.
    float CurrentBlocksHealth() const;
    const std::vector<engine::Ref<Block>>& Blocks() const { return blocks_; }
    engine::GameObject* Keys() const { return keys.Get(); }
    engine::GameObject* Bg() const { return bg.Get(); }
    engine::GameObject* LastBlock() const { return lastBlock.Get(); }
    engine::Component* FinishBoss() const { return finishBoss.Get(); }

    // The saved progress of the current level number.
    int destroyedBlocks() const;
    void SetDestroyedBlocks(int value);

    // Breaks up to `count` blocks at once, one after the other; stops when none is left.
    void DestroyBlocks(int count);
    // Moves on after a break (every block's OnDestroyed).
    void AssignNewBlock();

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Update() override;

private:
    // The store key of the current level number (the text is kept, never the value).
    const std::string& DestroyedBlocksKey() const;

    std::vector<engine::Ref<Block>> blocks_;
    engine::Ref<Block> currentBlock_;
    float totalBlocksHealth_ = 0.0f;
    mutable std::string destroyedBlocksKey_;
    mutable int destroyedBlocksKeyLevel_ = -1;
};

}  // namespace game
