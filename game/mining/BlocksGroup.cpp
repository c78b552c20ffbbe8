/*
 * Runs a level's stack from the first unmined block to the last. Awake collects the blocks, picks
 * the starting index and listens to each block's OnDestroyed. Every break then comes back through
 * AssignNewBlock, which saves the progress, moves the index and announces either a new block or
 * the end.
 */
#include "game/mining/BlocksGroup.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "framework/prefs/StoredNumbers.h"
#include "game/mining/Block.h"
#include "game/mining/DeveloperSettings.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"

namespace game {

Block* BlocksGroup::CurrentBlock() const { return currentBlock_.Get(); }

const std::string& BlocksGroup::DestroyedBlocksKey() const {
    const int level = CompletedLevels();
    // The key follows the completed-level count: with 4 completed it is "level4_destroyed_blocks".
    // Once a win has been counted, reads and writes go to the next level's key.
    if (level != destroyedBlocksKeyLevel_) {
        destroyedBlocksKeyLevel_ = level;
        destroyedBlocksKey_ = engine::FormatComposite("level{0}_destroyed_blocks", {level});
    }
    return destroyedBlocksKey_;
}

int BlocksGroup::destroyedBlocks() const {
    const std::string& key = DestroyedBlocksKey();
    return framework::ClampStored(key, engine::KeyValueStore::Current().GetInt(key, 0), 0, framework::kMaxStoredCount);
}
void BlocksGroup::SetDestroyedBlocks(int value) { engine::KeyValueStore::Current().SetInt(DestroyedBlocksKey(), value); }

void BlocksGroup::Awake() {
    std::vector<Block*> found;
    gameObject()->GetComponentsInChildren(found, false);
    blocks_.assign(found.begin(), found.end());

    const LevelManager* level = LevelManager::Instance();
    // The level manager's type wins over the editor flag, which counts only when there is no
    // manager.
    const bool bonus = level ? level->CurrentLevelType == LevelType::Bonus : isBonusLevel;
    if (!bonus) blockIndex = destroyedBlocks();
    if (blocks_.empty()) {
        engine::Log::Errorf("BlocksGroup '{}' holds no blocks.", gameObject()->Name());
        blockIndex = 0;
        return;
    }
    // A damaged or edited save must not point outside the stack.
    blockIndex = std::clamp(blockIndex, 0, static_cast<int>(blocks_.size()) - 1);
    currentBlock_ = blocks_[static_cast<std::size_t>(blockIndex)];

    const LevelSettings* settings = level ? level->Settings() : nullptr;
    const LevelSettings defaults;
    const LevelSettings& s = settings ? *settings : defaults;
    const float maxHealth = bonus ? s.bonusPlatformHealth : s.basePlatformHealth;

    totalBlocksHealth_ = 0.0f;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        Block* block = blocks_[i].Get();
        block->OnDestroyed.Add(this, &BlocksGroup::AssignNewBlock);
        // Mined blocks count here too, while CurrentBlocksHealth leaves them at 0. With 10 blocks
        // of health 5 and index 4, the total is 50 and the current sum 30.
        totalBlocksHealth_ += maxHealth;
        if (static_cast<int>(i) < blockIndex) {
            block->Setup(0.0f, maxHealth);
            block->gameObject()->SetActive(false);  // mined before the restart
        } else {
            block->Setup(maxHealth, maxHealth);
        }
    }
}

void BlocksGroup::Update() {
    if (DeveloperSettings::enabled && engine::Engine::Current().GetInput().KeyDown(engine::Key::Q)) DestroyBlocks(3);
}

float BlocksGroup::CurrentBlocksHealth() const {
    float sum = 0.0f;
    for (const auto& ref : blocks_)
        if (const Block* block = ref.Get()) sum += static_cast<float>(block->CurrentHealth());
    return sum;
}

void BlocksGroup::AssignNewBlock() {
    const int count = static_cast<int>(blocks_.size());
    // Saved before any listener runs. In a stack of 10, breaking index 3 saves 4; breaking index 9
    // would give 10 and is held at 9, while blockIndex itself goes on to 10.
    SetDestroyedBlocks(std::clamp(blockIndex + 1, 0, std::max(count - 1, 0)));
    ++blockIndex;
    if (blockIndex < count) {
        currentBlock_ = blocks_[static_cast<std::size_t>(blockIndex)];
        OnBlockChanged.Raise();
    } else {
        // Cleared before the event, so listeners already find no current block.
        currentBlock_.Reset();
        OnBlocksEnded.Raise();
    }
}

void BlocksGroup::DestroyBlocks(int count) {
    for (int i = 0; i < count; ++i) {
        Block* block = CurrentBlock();
        if (!block) return;
        // Damage equal to the remaining health breaks the block within this call, and its
        // OnDestroyed has moved currentBlock_ on by the next pass.
        block->TakeDamage(block->CurrentHealth());
    }
}

void BlocksGroup::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["isBonusLevel"] = isBonusLevel;
    out["blockIndex"] = blockIndex;
    out["blocks"] = blocks_.size();
    out["totalBlocksHealth"] = totalBlocksHealth_;
    out["currentBlocksHealth"] = CurrentBlocksHealth();
    if (const Block* block = CurrentBlock()) out["currentBlock"] = block->gameObject()->Name();
}

}  // namespace game
