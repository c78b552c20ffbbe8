// A reused list filled from a hierarchy keeps its memory: the lookups play makes every frame
// (a block's pieces when it breaks) stay off the heap.
#include <gtest/gtest.h>

#include <vector>

#include "support/CountingAllocator.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;

struct Piece : Component {};
struct Other : Component {};

class HeapFreeLookups : public testsupport::EngineTest {};

TEST_F(HeapFreeLookups, ComponentsInChildrenFillAReusedListWithoutAllocating) {
    // Pieces on the root, on children and grandchildren, among other components and one
    // inactive child whose piece is found only when asked for.
    GameObject* root = GameObject::Create("block");
    root->AddComponent<Piece>();
    for (int i = 0; i < 6; ++i) {
        GameObject* child = GameObject::Create("piece" + std::to_string(i), root);
        child->AddComponent<Other>();
        child->AddComponent<Piece>();
        GameObject::Create("shard", child)->AddComponent<Piece>();
    }
    GameObject* hidden = GameObject::Create("hidden", root);
    hidden->AddComponent<Piece>();
    hidden->SetActive(false);

    std::vector<Piece*> found;
    root->GetComponentsInChildren(found, true);
    ASSERT_EQ(found.size(), 14u);
    EXPECT_EQ(found.front(), root->GetComponent<Piece>()) << "this object first";

    const std::uint64_t before = testsupport::AllocationCount();
    for (int round = 0; round < 3; ++round) {
        found.clear();
        root->GetComponentsInChildren(found, round == 2);
    }
    EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
    EXPECT_EQ(found.size(), 14u);
    found.clear();
    root->GetComponentsInChildren(found, false);
    EXPECT_EQ(found.size(), 13u) << "the inactive child is left out by default";
}

}  // namespace
