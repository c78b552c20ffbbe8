// Mesh data rules and material properties with per-renderer copies.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace {

using namespace engine;

// Covers mesh validation and editing, typed material properties, texture replacement pixels and
// sprite lookup without drawing anything. Triangle() supplies a small valid mesh, which the first
// two mesh tests break or edit; the flat-normal test builds its own so that vertices are shared.
// Where an error report is part of the result, a LogCapture has to be alive before the call that
// logs it.
MeshData Triangle() {
    MeshData d;
    d.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    d.normals.assign(3, glm::vec3(0, 0, 1));
    d.indices = {0, 1, 2};
    return d;
}

TEST(Mesh, ValidateNamesTheProblem) {
    struct Case {
        const char* name;
        void (*edit)(MeshData&);
        const char* expected;  // substring, empty when valid
    };
    // Each edit breaks a single rule. Triangle() has no colours or uvs, which is valid, so one
    // entry for three vertices is already too short. Index 3 is just past the last vertex, 2, and
    // a fourth index leaves an unfinished triangle.
    const Case cases[] = {
        {"valid", [](MeshData&) {}, ""},
        {"normals missing", [](MeshData& d) { d.normals.pop_back(); }, "normals"},
        {"colours short", [](MeshData& d) { d.colors = {glm::vec4(1)}; }, "colours"},
        {"uvs short", [](MeshData& d) { d.uvs = {glm::vec2(0)}; }, "uvs"},
        {"partial triangle", [](MeshData& d) { d.indices.push_back(0); }, "triangles"},
        {"index out of range", [](MeshData& d) { d.indices[2] = 3; }, "out of range"},
    };
    for (const Case& c : cases) {
        // A fresh triangle per case keeps one edit from leaking into the next.
        MeshData d = Triangle();
        c.edit(d);
        const std::string problem = Mesh(std::move(d)).Validate();
        // The valid case needs its own branch, because searching any message for an empty string
        // succeeds and would hide a real problem.
        if (c.expected[0] == '\0') EXPECT_TRUE(problem.empty()) << c.name << ": " << problem;
        else EXPECT_NE(problem.find(c.expected), std::string::npos) << c.name << ": " << problem;
    }
}

TEST(Mesh, EditsBumpTheVersionAndCopiesGetTheirOwnId) {
    Mesh m(Triangle());
    const auto version = m.Version();
    m.Edit().positions[0].x = -1.0f;
    EXPECT_GT(m.Version(), version);
    EXPECT_FLOAT_EQ(m.LocalBounds().min.x, -1.0f);  // bounds follow the edit
    const Mesh copy = m;
    EXPECT_NE(copy.Id(), m.Id());
    Mesh moved = std::move(m);
    EXPECT_NE(moved.Id(), m.Id());  // NOLINT: the moved-from mesh stays usable
}

TEST(Mesh, FlatNormalsSplitSharedVertices) {
    MeshData d;
    // Two triangles of a square folded along its diagonal, sharing two vertices.
    d.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    // Zero normals only satisfy the count; the recalculation has to replace them.
    d.normals.assign(4, glm::vec3(0));
    d.colors = {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 1), glm::vec4(0, 0, 1, 1), glm::vec4(1)};
    d.indices = {0, 1, 2, 0, 2, 3};
    Mesh m(std::move(d));
    m.RecalculateFlatNormals();
    // One vertex per index: the four shared vertices become six. The checks below index up to 4,
    // so a wrong count must stop the test here.
    ASSERT_EQ(m.VertexCount(), 6u);
    EXPECT_TRUE(m.Validate().empty());
    const MeshData& out = m.Data();
    EXPECT_EQ(out.normals[0], out.normals[2]);
    EXPECT_NEAR(out.normals[0].z, 1.0f, 1e-6f);
    // The first triangle lies flat and faces +z. The second has edges (1,1,0) and (0,1,1), whose
    // cross product is (1,-1,1), so its corners need another normal.
    EXPECT_NE(out.normals[3], out.normals[0]);
    // Corner 4 came from index 2, the blue vertex, so attributes must move along with the
    // positions.
    EXPECT_EQ(out.colors[4], glm::vec4(0, 0, 1, 1));
}

TEST(Material, PropertiesByNameAndType) {
    Material m(ShaderKind::LitFlat, "Rock");
    EXPECT_EQ(m.Color(), glm::vec4(1.0f));  // default white
    m.SetFloat("_DestroyAmount", 0.25f);
    m.SetInt("_DestroyStage", 3);
    m.SetColor("_OutlineColor", {0, 0, 0, 1});
    EXPECT_FLOAT_EQ(m.GetFloat("_DestroyAmount"), 0.25f);
    EXPECT_EQ(m.GetInt("_DestroyStage"), 3);
    EXPECT_EQ(m.GetColor("_OutlineColor"), glm::vec4(0, 0, 0, 1));
    // A wrong type or a missing name gives the fallback.
    EXPECT_EQ(m.GetInt("_DestroyAmount", -7), -7);
    EXPECT_FLOAT_EQ(m.GetFloat("_Missing", 2.0f), 2.0f);
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
    // Re-typing a property replaces it instead of keeping two.
    m.SetFloat("_DestroyStage", 1.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_DestroyStage"), 1.5f);
    EXPECT_FALSE(m.HasProperty("_DestroyStage", PropertyType::Int));
    // Amount, stage and outline colour make three; the default white read at the top is not stored
    // as a property.
    EXPECT_EQ(m.PropertyCount(), 3u);
    m.RemoveProperty("_DestroyStage");
    EXPECT_FALSE(m.HasProperty("_DestroyStage"));
}

TEST(Material, InstanceIsAnIndependentCopy) {
    auto texture = std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{1, 2, 3, 4});
    Material shared(ShaderKind::Transparent, "Miner");
    shared.SetColor({0.2f, 0.4f, 0.6f, 1.0f});
    shared.SetMainTexture(texture);
    // Two instances, so a change to one is checked against both the source and its sibling.
    const auto mine = shared.Instance();
    const auto yours = shared.Instance();
    mine->SetColor({1, 0, 0, 1});
    EXPECT_EQ(shared.Color(), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(yours->Color(), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(mine->Color(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(mine->MainTexture(), texture);  // textures are shared, not copied
    EXPECT_EQ(mine->Shader(), ShaderKind::Transparent);
    EXPECT_EQ(mine->Name(), "Miner (Instance)");
    EXPECT_TRUE(mine->IsTransparent());
}

TEST(Texture, WrongPixelCountShowsMagentaAndLogs) {
    render_test::LogCapture capture;
    // A 2×2 RGBA image needs 2 * 2 * 4 = 16 bytes; three are given.
    const Texture t(2, 2, std::vector<std::uint8_t>(3, 0));
    ASSERT_EQ(t.Pixels().size(), 16u);
    EXPECT_EQ(t.Pixels()[0], 255);
    EXPECT_EQ(t.Pixels()[1], 0);
    EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST(SpriteAtlas, FindsByNameAndReportsMissingOnce) {
    auto texture = std::make_shared<Texture>(8, 4, std::vector<std::uint8_t>(8 * 4 * 4, 255));
    SpriteAtlas atlas(texture);
    atlas.Add("coin", {4, 0}, {4, 4}, glm::vec4(1, 1, 1, 1));
    const Sprite* coin = atlas.Find("coin");
    ASSERT_NE(coin, nullptr);
    // Pixel rectangles become fractions of the 8×4 texture: x runs from 4/8 to 8/8 and y from 0/4
    // to 4/4.
    EXPECT_EQ(coin->uvMin, glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(coin->uvMax, glm::vec2(1.0f, 1.0f));
    EXPECT_TRUE(coin->HasBorder());
    render_test::LogCapture capture;
    EXPECT_EQ(atlas.Find("gem"), nullptr);
    // A repeated miss still returns null but adds no second error.
    EXPECT_EQ(atlas.Find("gem"), nullptr);
    EXPECT_EQ(capture.Errors().size(), 1u);
}

}  // namespace
