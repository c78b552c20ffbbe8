/*
 * Builds the village's meshes, materials, building plans, cash prefab and villager bodies out of
 * scaled primitives. A building starts as a Mass, a grid whose predicates say which cells exist
 * and which wall cells are open. Raise turns it into an ordered list of blocks, and FillOpenings
 * puts doors and panes into the cells Raise left out, so both must be given the same Mass and
 * block size. Roofs, trimmings and those fillings are collected in a Model and baked into one
 * details mesh, while box colliders are written by hand beside them. Fixed meshes and shared
 * materials live in function statics; meshes shaped by caller-given sizes are mostly built anew on
 * each call.
 */
#include "content/village/VillageArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

#include <glm/gtc/constants.hpp>

#include "content/meshes/Meshes.h"
#include "content/mining/MinerTemplates.h"
#include "content/mining/MiningArt.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/MeshRenderer.h"
#include "framework/audio/SFXManager.h"
#include "game/village/MoneyPile.h"

namespace content::village {

namespace {

using mining::Scatter;
using mining::Share;
using Vec4 = glm::vec4;

constexpr const char* kCashPrefab = "Village/Cash";
// Block heights, wall tops and the floor tile mesh derive from this value, but the hall's carpet
// and floor collider use literal heights that must be changed along with it.
constexpr float kFloorTile = 0.2f;  // floor tiles are this thick; walls stand on them

const Vec4 kWood{0.58f, 0.38f, 0.20f, 1.0f};
const Vec4 kDarkWood{0.40f, 0.25f, 0.13f, 1.0f};
const Vec4 kStone{0.74f, 0.72f, 0.68f, 1.0f};
const Vec4 kGlass{0.62f, 0.86f, 1.0f, 1.0f};
const Vec4 kWhite{0.96f, 0.95f, 0.92f, 1.0f};

// One unit cube serves all rounded parts and is stretched by each part's size, so the rounding
// stretches too: a roof slab 0.14 thick keeps only about 0.011 of rounding along its thickness.
const std::shared_ptr<const engine::Mesh>& UnitBox() {
    static const auto box = Share(CreateRoundedBox(glm::vec3(1.0f), 0.08f));
    return box;
}
const std::shared_ptr<const engine::Mesh>& FlatBox() {
    static const auto box = Share(CreateBox(glm::vec3(1.0f)));
    return box;
}

glm::vec4 Shade(glm::vec4 c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// ---- Building masses ---------------------------------------------------------------------------

struct Mass {
    // Width and depth count cells along x and z. Layers count wall courses from 1, because the
    // floor tiles lie below them as a course of their own.
    int w = 4, d = 4, layers = 3;
    // Grid tests the bounds before it calls this, so a building's predicate only has to cut cells
    // away from the rectangle.
    std::function<bool(int, int)> inside = [](int, int) { return true; };
    // Takes column, row and layer. It must also answer for the layer just above the walls, because
    // FillOpenings asks about that one when it looks for doors.
    std::function<bool(int, int, int)> opening = [](int, int, int) { return false; };
    Vec4 wall{0.9f, 0.8f, 0.6f, 1.0f}, corner = kDarkWood, trim = kDarkWood, floor = kStone;
};

struct Grid {
    // Held by reference, so the Mass must outlive the Grid.
    const Mass& m;
    float b;
    // The bounds come first, so neighbours such as column -1 count as outside and the outermost
    // cells become walls.
    bool In(int i, int j) const { return i >= 0 && j >= 0 && i < m.w && j < m.d && m.inside(i, j); }
    // Centres the grid on the building's root. With four columns of 0.7, column 0 lies at (0 -
    // 1.5) × 0.7 = -1.05 and column 3 at 1.05.
    glm::vec2 Centre(int i, int j) const {
        return {(static_cast<float>(i) - static_cast<float>(m.w - 1) * 0.5f) * b,
                (static_cast<float>(j) - static_cast<float>(m.d - 1) * 0.5f) * b};
    }
    // A cell carries wall when at least one of its four side neighbours is outside. Diagonal
    // neighbours are not asked, so the cell at the inner bend of an L-shaped plan counts as
    // interior.
    bool Edge(int i, int j) const { return In(i, j) && (!In(i - 1, j) || !In(i + 1, j) || !In(i, j - 1) || !In(i, j + 1)); }
    // Needs a missing neighbour on both axes; a cell in a straight run of wall lacks one on a
    // single axis and keeps the wall colour.
    bool Corner(int i, int j) const {
        return Edge(i, j) && (!In(i - 1, j) || !In(i + 1, j)) && (!In(i, j - 1) || !In(i, j + 1));
    }
};

// Gives the centre height of a course, not its base. Layer 1 with 0.7 blocks sits at 0.2 + 0.35 =
// 0.55 and so rests exactly on the floor tiles.
float LayerY(int layer, float b) { return kFloorTile + (static_cast<float>(layer) - 0.5f) * b; }

// Floor tiles, then the walls layer by layer, each layer swept round its centre.
std::vector<BlockPlan> Raise(const Mass& m, float b, int forwardRow) {
    const Grid g{m, b};
    std::vector<BlockPlan> out;
    auto sweep = [](std::vector<BlockPlan>& layer) {
        // The angle runs from -π to π, so a course starts at the -x side, passes the front (-z),
        // then +x and the back. This works because the positions are relative to the building's
        // centre.
        std::sort(layer.begin(), layer.end(), [](const BlockPlan& x, const BlockPlan& y) {
            return std::atan2(x.local.z, x.local.x) < std::atan2(y.local.z, y.local.x);
        });
    };
    std::vector<BlockPlan> layer;
    for (int j = 0; j < m.d; ++j)
        for (int i = 0; i < m.w; ++i)
            if (g.In(i, j)) {
                const glm::vec2 c = g.Centre(i, j);
                // Tiles alternate like a chessboard by the parity of column plus row, and the flag
                // lets the user of the plan pick the thin tile mesh.
                layer.push_back({.local = {c.x, kFloorTile * 0.5f, c.y}, .colour = (i + j) % 2 ? m.floor : Shade(m.floor, 0.9f), .floor = true});
            }
    // Floors spread from the middle outwards.
    std::sort(layer.begin(), layer.end(), [](const BlockPlan& x, const BlockPlan& y) {
        return glm::length(glm::vec2(x.local.x, x.local.z)) < glm::length(glm::vec2(y.local.x, y.local.z));
    });
    out.insert(out.end(), layer.begin(), layer.end());
    for (int l = 1; l <= m.layers; ++l) {
        layer.clear();
        for (int j = 0; j < m.d; ++j)
            for (int i = 0; i < m.w; ++i) {
                // Cells skipped here as open are the very ones FillOpenings fills, since both use
                // the same Edge and opening tests. A wall cell therefore gets either a block or a
                // filling, not both.
                if (!g.Edge(i, j) || m.opening(i, j, l)) continue;
                const glm::vec2 c = g.Centre(i, j);
                // Corners win over the top trim, and the trim wins over the wall colour. Plain
                // wall blocks take one of three shades, 0.94, 1.00 or 1.06, from their position
                // alone: column 1, row 0, layer 1 gives 8 % 3 = 2, hence 1.06.
                Vec4 colour = g.Corner(i, j) ? m.corner : l == m.layers ? m.trim : Shade(m.wall, 0.94f + 0.06f * static_cast<float>((i * 7 + j * 3 + l) % 3));
                // A forwardRow of -1 matches no row, which is how buildings that are not rooms
                // leave every block unmarked.
                layer.push_back({.local = {c.x, LayerY(l, b), c.y}, .colour = colour, .forward = j == forwardRow});
            }
        // Sorting one course at a time keeps the lower course complete before the next begins; one
        // sort over the whole list would mix the heights.
        sweep(layer);
        out.insert(out.end(), layer.begin(), layer.end());
    }
    return out;
}

// The primitives are one unit in size, so size is the part's real extent in the building's space.
// Angles are in degrees.
void AddPart(Model& model, const std::shared_ptr<const engine::Mesh>& mesh, Vec4 colour, glm::vec3 at, glm::vec3 size,
             glm::vec3 euler = glm::vec3(0.0f)) {
    model.Add("Part", mesh, colour, PartTransform(at, euler, size));
}

// A gable roof along z over a w × d footprint whose walls end at `top`.
void GableRoof(Model& model, float width, float depth, float top, Vec4 colour, glm::vec3 offset = glm::vec3(0.0f), bool alongX = false) {
    const float angle = 33.0f;
    // The extra 0.25 is the eave that hangs over each side wall. For the cottage, 2.8 wide, half
    // is 1.65, the sloping slab 1.65 / cos 33° ≈ 1.97 and the rise 1.65 × tan 33° ≈ 1.07.
    const float half = width * 0.5f + 0.25f;
    const float slab = half / std::cos(glm::radians(angle));
    const float rise = half * std::tan(glm::radians(angle));
    for (const float side : {-1.0f, 1.0f}) {
        // Each slab is centred halfway out and halfway up its slope, so the two meet over the
        // middle. The small lift makes up for part of the slab's thickness.
        glm::vec3 at(side * half * 0.5f, top + rise * 0.5f + 0.06f, 0.0f);
        glm::vec3 euler(0.0f, 0.0f, -side * angle);
        glm::vec3 size(slab, 0.14f, depth + 0.5f);
        // Turns the roof a quarter: width is then measured along z and depth along x. The tilt
        // changes sign as well as axis, because a positive turn about x lowers the +z end while a
        // positive turn about z raises the +x end.
        if (alongX) {
            at = {0.0f, at.y, side * half * 0.5f};
            euler = {side * angle, 0.0f, 0.0f};
            size = {depth + 0.5f, 0.14f, slab};
        }
        AddPart(model, UnitBox(), side > 0 ? colour : Shade(colour, 0.85f), offset + at, size, euler);
    }
    // The gable ends: stacked strips narrowing to the ridge.
    for (int s = 0; s < 4; ++s) {
        // The strips are 1, 0.75, 0.5 and 0.25 of the wall's width from bottom to top, a stepped
        // triangle whose steps lie under the slabs.
        const float f = 1.0f - static_cast<float>(s) / 4.0f;
        const float y = top + rise * (static_cast<float>(s) + 0.5f) / 4.0f;
        for (const float end : {-1.0f, 1.0f}) {
            // A strip is 0.12 thick and set in by 0.05, so its outer face stands 0.01 proud of the
            // footprint.
            glm::vec3 at(0.0f, y, end * (depth * 0.5f - 0.05f));
            glm::vec3 size(width * f, rise / 4.0f, 0.12f);
            if (alongX) {
                at = {end * (depth * 0.5f - 0.05f), y, 0.0f};
                size = {0.12f, rise / 4.0f, width * f};
            }
            AddPart(model, FlatBox(), kWhite, offset + at, size);
        }
    }
}

// Glass panes and a door in the openings of the walls.
void FillOpenings(Model& model, const Mass& m, float b) {
    const Grid g{m, b};
    for (int l = 1; l <= m.layers; ++l)
        for (int j = 0; j < m.d; ++j)
            for (int i = 0; i < m.w; ++i) {
                if (!g.Edge(i, j) || !m.opening(i, j, l)) continue;
                const glm::vec2 c = g.Centre(i, j);
                // Front-row openings in the two lowest courses are closed with dark wood and the
                // rest with glass. An opening that would still be open above the top course is a
                // gap in the wall, not a door, and gets glass.
                const bool door = l <= 2 && (j == 0) && !m.opening(i, j, m.layers + 1);
                AddPart(model, FlatBox(), door ? kDarkWood : kGlass, {c.x, LayerY(l, b), c.y}, glm::vec3(b * (door ? 0.9f : 0.7f)));
            }
}

BuildingShape Cottage() {
    const float b = 0.7f;
    Mass m;
    m.w = 4, m.d = 4, m.layers = 3;
    m.wall = {0.96f, 0.86f, 0.66f, 1.0f};
    // The door is column 1 of the front row, two courses high; the windows sit in the second
    // course of both side walls. Row 0 is the front in all the buildings and faces -z.
    m.opening = [](int i, int j, int l) { return (j == 0 && i == 1 && l <= 2) || (l == 2 && (i == 0 || i == 3) && j == 2); };
    BuildingShape s;
    s.blockSize = b;
    s.footprint = {m.w * b, m.d * b};
    s.height = kFloorTile + m.layers * b;
    s.blocks = Raise(m, b, -1);
    // One solid box fills the whole footprint, so nobody can walk in and the door is only for
    // show.
    s.walls = {{{0.0f, 1.5f, 0.0f}, {s.footprint.x, 3.0f, s.footprint.y}}};
    Model d;
    GableRoof(d, s.footprint.x, s.footprint.y, s.height, {0.85f, 0.30f, 0.24f, 1.0f});
    AddPart(d, UnitBox(), kStone, {0.7f, s.height + 0.8f, 0.5f}, {0.32f, 0.9f, 0.32f});
    FillOpenings(d, m, b);
    AddPart(d, UnitBox(), {0.95f, 0.55f, 0.65f, 1.0f}, {0.35f, 1.0f, -s.footprint.y * 0.5f - 0.12f}, {0.5f, 0.16f, 0.16f});
    s.details = Share(BakeModel(d));
    return s;
}

BuildingShape Shop() {
    const float b = 0.7f;
    Mass m;
    m.w = 5, m.d = 4, m.layers = 3;
    m.wall = {0.62f, 0.80f, 0.95f, 1.0f};
    m.trim = {0.95f, 0.95f, 0.98f, 1.0f};
    m.opening = [](int i, int j, int l) { return j == 0 && l <= 2 && (i == 2 || ((i == 1 || i == 3) && l == 2)); };
    BuildingShape s;
    s.blockSize = b;
    s.footprint = {m.w * b, m.d * b};
    s.height = kFloorTile + m.layers * b;
    s.blocks = Raise(m, b, -1);
    // A parapet of every other block along the top.
    const Grid g{m, b};
    for (int j = 0; j < m.d; ++j)
        for (int i = 0; i < m.w; ++i)
            if (g.Edge(i, j) && (i + j) % 2 == 0) {
                const glm::vec2 c = g.Centre(i, j);
                s.blocks.push_back({.local = {c.x, LayerY(m.layers + 1, b), c.y}, .colour = {0.95f, 0.78f, 0.30f, 1.0f}});
            }
    s.walls = {{{0.0f, 1.5f, 0.0f}, {s.footprint.x, 3.0f, s.footprint.y}}};
    Model d;
    AddPart(d, UnitBox(), {0.90f, 0.88f, 0.84f, 1.0f}, {0.0f, s.height + 0.05f, 0.0f}, {s.footprint.x - 0.1f, 0.12f, s.footprint.y - 0.1f});
    // The striped awning over the front.
    for (int i = 0; i < 7; ++i) {
        // The front is 3.5 wide, so the seven stripes are 0.5 each. Odd ones are white, which
        // leaves red at both ends, and the negative tilt lowers the outer edge.
        const float x = (static_cast<float>(i) - 3.0f) * s.footprint.x / 7.0f;
        AddPart(d, FlatBox(), i % 2 ? kWhite : Vec4(0.90f, 0.25f, 0.25f, 1.0f), {x, s.height - 0.55f, -s.footprint.y * 0.5f - 0.45f},
                {s.footprint.x / 7.0f, 0.08f, 0.95f}, {-22.0f, 0.0f, 0.0f});
    }
    AddPart(d, UnitBox(), {1.0f, 0.82f, 0.22f, 1.0f}, {0.0f, s.height + 0.55f, -s.footprint.y * 0.5f + 0.05f}, {1.6f, 0.5f, 0.1f});
    FillOpenings(d, m, b);
    s.details = Share(BakeModel(d));
    return s;
}

BuildingShape Farmhouse() {
    const float b = 0.7f;
    Mass m;
    m.w = 6, m.d = 5, m.layers = 3;
    m.wall = {0.86f, 0.42f, 0.32f, 1.0f};  // red barn boards
    m.corner = kWhite;
    m.trim = kWhite;
    // Cuts the 2 × 2 cells at the back right, leaving an L: three full rows in front and a wing
    // four cells wide behind them.
    m.inside = [](int i, int j) { return !(i >= 4 && j >= 3); };
    m.opening = [](int i, int j, int l) { return (j == 0 && (i == 2 || i == 3) && l <= 2) || (l == 2 && i == 0 && (j == 1 || j == 3)); };
    BuildingShape s;
    s.blockSize = b;
    s.footprint = {m.w * b, m.d * b};
    s.height = kFloorTile + m.layers * b;
    s.blocks = Raise(m, b, -1);
    const float x0 = -s.footprint.x * 0.5f, z0 = -s.footprint.y * 0.5f;
    // Two boxes cover the L without blocking the cut-out. They repeat the split of the inside
    // test, rows 0 to 2 and then columns 0 to 3 of rows 3 and 4, so all three must change
    // together.
    s.walls = {{{0.0f, 1.5f, z0 + 1.5f * b}, {s.footprint.x, 3.0f, 3.0f * b}}, {{x0 + 2.0f * b, 1.5f, z0 + 4.0f * b}, {4.0f * b, 3.0f, 2.0f * b}}};
    Model d;
    // One roof per wing. The front one has its ridge along x, so its width argument is the three
    // rows of depth and its depth argument the full width of the house.
    GableRoof(d, 3.0f * b, s.footprint.x, s.height, {0.28f, 0.56f, 0.52f, 1.0f}, {0.0f, 0.0f, z0 + 1.5f * b}, true);
    GableRoof(d, 4.0f * b, 2.0f * b, s.height, {0.28f, 0.56f, 0.52f, 1.0f}, {x0 + 2.0f * b, 0.0f, z0 + 4.0f * b});
    FillOpenings(d, m, b);
    // Hay bales by the door.
    AddPart(d, UnitBox(), {0.95f, 0.82f, 0.40f, 1.0f}, {1.6f, 0.3f, z0 - 0.45f}, {0.7f, 0.55f, 0.5f});
    s.details = Share(BakeModel(d));
    return s;
}

BuildingShape Tower() {
    const float b = 0.7f;
    Mass m;
    m.w = 3, m.d = 3, m.layers = 10;
    m.wall = {0.78f, 0.76f, 0.80f, 1.0f};
    m.corner = {0.62f, 0.60f, 0.66f, 1.0f};
    m.trim = {0.55f, 0.52f, 0.60f, 1.0f};
    m.opening = [](int i, int j, int l) {
        // True for the four cells in the middle of a side and false for the corners and the
        // centre, which gives a window on each side in courses 5 and 8.
        const bool middle = (i == 1) != (j == 1);
        return (j == 0 && i == 1 && l <= 2) || (middle && (l == 5 || l == 8));
    };
    BuildingShape s;
    s.blockSize = b;
    s.footprint = {m.w * b, m.d * b};
    s.blocks = Raise(m, b, -1);
    const Grid g{m, b};
    for (int j = 0; j < m.d; ++j)
        for (int i = 0; i < m.w; ++i) {
            const glm::vec2 c = g.Centre(i, j);
            // A full 3 × 3 deck, not just the rim, closes the hollow shaft.
            s.blocks.push_back({.local = {c.x, LayerY(m.layers + 1, b), c.y}, .colour = m.trim});
        }
    // Stepping by two hits only the four corners of the 3 × 3 plan, which form the battlements.
    for (int j = 0; j < m.d; j += 2)
        for (int i = 0; i < m.w; i += 2) {
            const glm::vec2 c = g.Centre(i, j);
            s.blocks.push_back({.local = {c.x, LayerY(m.layers + 2, b), c.y}, .colour = m.corner});
        }
    // Counts the deck and the battlements, 0.2 + 12 × 0.7 = 8.6, because the spire and flag are
    // placed from this height.
    s.height = kFloorTile + (m.layers + 2) * b;
    s.walls = {{{0.0f, 4.0f, 0.0f}, {s.footprint.x, 8.0f, s.footprint.y}}};
    Model d;
    AddPart(d, Share(CreateCone(0.5f, 1.0f, 8)), {0.30f, 0.45f, 0.85f, 1.0f}, {0.0f, s.height + 0.9f, 0.0f}, {2.4f, 1.8f, 2.4f});
    AddPart(d, FlatBox(), kDarkWood, {0.0f, s.height + 2.2f, 0.0f}, {0.06f, 1.0f, 0.06f});
    AddPart(d, FlatBox(), {1.0f, 0.82f, 0.22f, 1.0f}, {0.3f, s.height + 2.5f, 0.0f}, {0.55f, 0.32f, 0.03f});
    FillOpenings(d, m, b);
    s.details = Share(BakeModel(d));
    return s;
}

BuildingShape Hall() {
    const float b = 0.7f;
    Mass m;
    m.w = 7, m.d = 6, m.layers = 4;
    m.wall = {0.92f, 0.78f, 0.55f, 1.0f};
    m.floor = {0.70f, 0.50f, 0.32f, 1.0f};
    m.opening = [](int i, int j, int l) {
        return (j == 0 && i >= 2 && i <= 4 && l <= 3) || ((i == 0 || i == 6) && (j == 2 || j == 3) && (l == 2 || l == 3));
    };
    BuildingShape s;
    s.room = true;
    s.blockSize = b;
    s.footprint = {m.w * b, m.d * b};
    s.height = kFloorTile + m.layers * b;
    // Row 0 is marked as forward, since this is the building the camera looks into and its front
    // wall stands in the way.
    s.blocks = Raise(m, b, 0);
    // A long table with benches inside.
    for (const float x : {-0.7f, 0.0f, 0.7f}) s.blocks.push_back({.local = {x, LayerY(1, b), 0.7f}, .colour = kWood});
    for (const float x : {-0.7f, 0.7f})
        for (const float z : {-0.1f, 1.5f}) s.blocks.push_back({.local = {x, kFloorTile + 0.2f, z}, .colour = kDarkWood});
    const float hx = s.footprint.x * 0.5f, hz = s.footprint.y * 0.5f;
    // Half of the three open columns, 1.05. With hx at 2.45, that leaves 1.4 of wall on either
    // side, so the colliders keep a gap 2.1 wide that must match the columns in the opening test.
    const float doorHalf = 1.5f * b;
    const float side = hx - doorHalf;
    s.walls = {
        {{0.0f, 1.5f, hz - b * 0.5f}, {s.footprint.x, 3.0f, b}},
        {{-hx + b * 0.5f, 1.5f, 0.0f}, {b, 3.0f, s.footprint.y}},
        {{hx - b * 0.5f, 1.5f, 0.0f}, {b, 3.0f, s.footprint.y}},
        {{-hx + side * 0.5f, 1.5f, -hz + b * 0.5f}, {side, 3.0f, b}},
        {{hx - side * 0.5f, 1.5f, -hz + b * 0.5f}, {side, 3.0f, b}},
        // The floor: a low step up from the grass.
        {{0.0f, 0.13f, 0.0f}, {s.footprint.x, 0.26f, s.footprint.y}},
    };
    Model d;
    // The carpet's underside is at 0.20, exactly the top of the floor tiles.
    AddPart(d, FlatBox(), {0.85f, 0.20f, 0.28f, 1.0f}, {0.0f, 0.21f, 0.2f}, {1.2f, 0.02f, 2.6f});  // the carpet
    for (const float x : {-doorHalf - 0.45f, doorHalf + 0.45f}) {
        AddPart(d, FlatBox(), kDarkWood, {x, 0.9f, -hz - 0.35f}, {0.1f, 1.8f, 0.1f});
        AddPart(d, UnitBox(), {1.0f, 0.85f, 0.45f, 1.0f}, {x, 1.9f, -hz - 0.35f}, {0.26f, 0.3f, 0.26f});
    }
    AddPart(d, FlatBox(), {0.30f, 0.45f, 0.85f, 1.0f}, {0.0f, s.height - 0.35f, -hz - 0.08f}, {2.2f, 0.5f, 0.06f});  // the banner
    FillOpenings(d, m, b);
    s.details = Share(BakeModel(d));
    return s;
}

}  // namespace

// ---- Materials ---------------------------------------------------------------------------------

std::shared_ptr<engine::Material> VillageMaterial() {
    static const auto m = mining::VertexLitMaterial("Village");
    return m;
}

// Makes a fresh material on each call, so colouring it cannot change the shared village material.
// Callers that want to share one must keep the result.
std::shared_ptr<engine::Material> SolidColour(std::string_view name, glm::vec4 colour) {
    auto m = mining::VertexLitMaterial(name);
    m->SetColor(colour);
    return m;
}

std::shared_ptr<engine::Material> GhostMaterial() {
    // Bright enough that dark parts (a slate roof) still read as the same see-through blue.
    static const auto m = [] {
        auto ghost = mining::TransparentMaterial("VillageGhost", {0.75f, 1.0f, 1.35f, 0.42f});
        ghost->SetColor("_EmissionColor", glm::vec4(0.22f, 0.42f, 0.70f, 1.0f));
        return ghost;
    }();
    return m;
}

std::shared_ptr<engine::Material> WaterMaterial() {
    static const auto m = mining::EmissiveMaterial("Water", {0.22f, 0.55f, 0.85f, 1.0f}, {0.03f, 0.10f, 0.16f});
    return m;
}

// ---- Island ------------------------------------------------------------------------------------

std::shared_ptr<const engine::Mesh> WaterMesh() {
    static const auto mesh = [] {
        Model m;
        Scatter s(5);
        // The slab is white because WaterMaterial brings the blue; the ripples go above 1 to stand
        // out from it.
        AddPart(m, FlatBox(), {1, 1, 1, 1}, glm::vec3(0.0f), {90.0f, 0.1f, 110.0f});
        // Pale ripples on the water.
        for (int i = 0; i < 90; ++i) {
            const glm::vec3 at(s.Range(-40.0f, 40.0f), 0.06f, s.Range(-45.0f, 60.0f));
            // Leaves out ripples in the rectangle around the middle, so fewer than 90 may remain.
            if (std::abs(at.x) < 15.0f && at.z > -24.0f && at.z < 33.0f) continue;
            AddPart(m, FlatBox(), {1.4f, 1.5f, 1.5f, 1}, at, {s.Range(0.6f, 1.8f), 0.02f, 0.08f});
        }
        return Share(BakeModel(m));
    }();
    return mesh;
}

std::shared_ptr<const engine::Mesh> GrassMesh(float width, float depth) {
    Model m;
    AddPart(m, UnitBox(), {0.42f, 0.72f, 0.32f, 1.0f}, glm::vec3(0.0f), {width, 0.5f, depth});
    Scatter s(17);
    for (int i = 0; i < 60; ++i) {
        // The slab's top is at 0.25. A patch 0.004 thick centred at 0.252 lies right on it, with
        // its visible face just high enough not to flicker against the grass.
        const glm::vec3 at(s.Range(-width * 0.45f, width * 0.45f), 0.252f, s.Range(-depth * 0.45f, depth * 0.45f));
        const float size = s.Range(1.0f, 3.0f);
        AddPart(m, FlatBox(), s.Next() < 0.5f ? Vec4(0.38f, 0.66f, 0.29f, 1.0f) : Vec4(0.47f, 0.77f, 0.36f, 1.0f), at, {size, 0.004f, size * s.Range(0.6f, 1.2f)});
    }
    return Share(BakeModel(m));
}

std::shared_ptr<const engine::Mesh> PathMesh(glm::vec2 size, std::uint32_t seed) {
    Model m;
    Scatter s(seed);
    const float tile = 0.55f;
    // Rounding down makes the tiles slightly larger so that they fill the area exactly: a width of
    // 3 gives 5 tiles with a pitch of 0.6, each 0.55 wide after the joint. The minimum of one
    // keeps narrow paths from dividing by zero.
    const int nx = std::max(1, static_cast<int>(size.x / tile)), nz = std::max(1, static_cast<int>(size.y / tile));
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            const glm::vec3 at((static_cast<float>(x) - static_cast<float>(nx - 1) * 0.5f) * size.x / static_cast<float>(nx), 0.0f,
                               (static_cast<float>(z) - static_cast<float>(nz - 1) * 0.5f) * size.y / static_cast<float>(nz));
            const float shade = s.Range(0.88f, 1.04f);
            AddPart(m, UnitBox(), Shade({0.80f, 0.75f, 0.66f, 1.0f}, shade), at,
                    {size.x / static_cast<float>(nx) - 0.05f, 0.04f, size.y / static_cast<float>(nz) - 0.05f});
        }
    return Share(BakeModel(m));
}

std::shared_ptr<const engine::Mesh> PierMesh() {
    static const auto mesh = [] {
        Model m;
        // The origin is the first plank and the pier grows towards +z, so it is placed by its
        // shore end and not by its middle.
        for (int i = 0; i < 10; ++i)
            AddPart(m, UnitBox(), i % 2 ? kWood : Shade(kWood, 0.9f), {0.0f, 0.0f, static_cast<float>(i) * 0.35f}, {1.8f, 0.1f, 0.32f});
        for (const float x : {-0.85f, 0.85f})
            for (const float z : {0.0f, 1.6f, 3.2f}) AddPart(m, FlatBox(), kDarkWood, {x, -0.3f, z}, {0.14f, 0.8f, 0.14f});
        return Share(BakeModel(m));
    }();
    return mesh;
}

std::shared_ptr<const engine::Mesh> FenceMesh(float length) {
    Model m;
    // At least two posts, so both ends are held and the division by posts - 1 stays valid. A
    // length of 5 gives 5 posts, 1.25 apart.
    const int posts = std::max(2, static_cast<int>(length / 1.2f) + 1);
    for (int i = 0; i < posts; ++i) {
        const float z = -length * 0.5f + length * static_cast<float>(i) / static_cast<float>(posts - 1);
        AddPart(m, UnitBox(), kWhite, {0.0f, 0.5f, z}, {0.14f, 1.0f, 0.14f});
    }
    for (const float y : {0.4f, 0.8f}) AddPart(m, FlatBox(), Shade(kWhite, 0.92f), {0.0f, y, 0.0f}, {0.06f, 0.1f, length});
    return Share(BakeModel(m));
}

std::shared_ptr<const engine::Mesh> TreeMesh(int variant) {
    static std::map<int, std::shared_ptr<const engine::Mesh>> cache;
    // Larger variants wrap onto three trees, each baked once. The variant must be zero or more,
    // because the key also picks the greens.
    const int key = variant % 3;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Model m;
    AddPart(m, Share(CreateCylinder(0.5f, 1.0f, 6)), kDarkWood, {0.0f, 0.6f, 0.0f}, {0.3f, 1.2f, 0.3f});
    const auto cone = Share(CreateCone(0.5f, 1.0f, 7));
    const auto ball = Share(CreateSphere(0.5f, 1));
    const Vec4 greens[] = {{0.25f, 0.58f, 0.28f, 1.0f}, {0.32f, 0.66f, 0.30f, 1.0f}, {0.20f, 0.50f, 0.30f, 1.0f}};
    if (key == 1) {
        AddPart(m, ball, greens[1], {0.0f, 1.8f, 0.0f}, {1.6f, 1.4f, 1.6f});
        AddPart(m, ball, greens[0], {0.3f, 2.3f, 0.2f}, {1.0f, 0.9f, 1.0f});
    } else {
        for (int i = 0; i < 3; ++i)
            AddPart(m, cone, greens[(i + key) % 3], {0.0f, 1.3f + 0.6f * static_cast<float>(i), 0.0f},
                    glm::vec3(1.7f - 0.4f * static_cast<float>(i), 1.0f, 1.7f - 0.4f * static_cast<float>(i)));
    }
    return cache[key] = Share(BakeModel(m));
}

std::shared_ptr<const engine::Mesh> RockMesh(int variant) {
    static std::map<int, std::shared_ptr<const engine::Mesh>> cache;
    const int key = variant % 2;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Model m;
    const auto rock = Share(CreateSphere(0.5f, 0));
    AddPart(m, rock, {0.56f, 0.56f, 0.58f, 1.0f}, {0.0f, 0.3f, 0.0f}, {1.3f, 0.8f, 1.1f});
    // The variants differ only in the side on which the small stone leans.
    AddPart(m, rock, {0.66f, 0.65f, 0.66f, 1.0f}, {key ? 0.45f : -0.4f, 0.2f, 0.3f}, {0.6f, 0.45f, 0.6f});
    return cache[key] = Share(BakeModel(m));
}

std::shared_ptr<const engine::Mesh> FlowersMesh(float minX, float maxX, float minZ, float maxZ) {
    Model m;
    Scatter s(23);
    const auto ball = Share(CreateSphere(0.5f, 0));
    const Vec4 colours[] = {{1.0f, 0.45f, 0.55f, 1.0f}, {1.0f, 0.85f, 0.30f, 1.0f}, {0.75f, 0.55f, 1.0f, 1.0f}, kWhite};
    for (int i = 0; i < 160; ++i) {
        const float x = s.Range(minX, maxX), z = s.Range(minZ, maxZ);
        // Only along the fences and the shore, away from the road and the sites.
        if (std::abs(x) < 9.0f && z < 27.0f) continue;
        const bool bush = s.Next() < 0.3f;
        if (bush)
            AddPart(m, ball, {0.30f, 0.62f, 0.30f, 1.0f}, {x, 0.25f, z}, {0.7f, 0.5f, 0.7f});
        else
            AddPart(m, ball, colours[i % 4], {x, 0.12f, z}, glm::vec3(0.16f));
    }
    return Share(BakeModel(m));
}

// ---- Buildings ---------------------------------------------------------------------------------

BuildingShape ShapeFor(std::string_view name) {
    // The plan is rebuilt and its details baked on each call, so callers should keep the shape
    // while they use it.
    if (name == "Shop") return Shop();
    if (name == "Farmhouse") return Farmhouse();
    if (name == "Tower") return Tower();
    if (name == "Hall") return Hall();
    return Cottage();
}

std::shared_ptr<const engine::Mesh> BlockMesh(glm::vec4 colour, float size, bool floor) {
    static std::map<std::tuple<int, int, int, int, bool>, std::shared_ptr<const engine::Mesh>> cache;
    // Whole numbers make the key, so nearly equal colours share the mesh of whichever came first.
    // Alpha is not part of it: two colours that differ only there get the same mesh.
    const auto key = std::make_tuple(static_cast<int>(colour.r * 255), static_cast<int>(colour.g * 255), static_cast<int>(colour.b * 255),
                                     static_cast<int>(size * 100), floor);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Model m;
    // Slightly smaller than the grid pitch so that joints show: a 0.7 block becomes 0.672 and
    // leaves 0.028 to its neighbour. Floor tiles keep their full thickness, since the walls stand
    // on them.
    const glm::vec3 extent = floor ? glm::vec3(size * 0.97f, kFloorTile, size * 0.97f) : glm::vec3(size * 0.96f);
    AddPart(m, Share(CreateRoundedBox(glm::vec3(1.0f), floor ? 0.04f : 0.1f)), colour, glm::vec3(0.0f), extent);
    return cache[key] = Share(BakeModel(m));
}

// ---- Sites -------------------------------------------------------------------------------------

std::shared_ptr<const engine::Mesh> PadMesh() {
    static const auto mesh = [] {
        Model m;
        AddPart(m, Share(CreateCylinder(0.5f, 1.0f, 24)), {0.30f, 0.80f, 0.40f, 1.0f}, glm::vec3(0.0f), {1.5f, 0.05f, 1.5f});
        // The ring's outer radius equals the disc's, 0.75, and it lies 0.005 above the disc's top
        // so that the two do not flicker.
        AddPart(m, Share(CreateRing(0.55f, 0.75f, 24)), kWhite, {0.0f, 0.03f, 0.0f}, glm::vec3(1.0f));
        return Share(BakeModel(m));
    }();
    return mesh;
}

std::shared_ptr<const engine::Mesh> OutlineMesh(glm::vec2 size) {
    Model m;
    const float dash = 0.4f, gap = 0.25f;
    auto line = [&](glm::vec3 from, glm::vec3 dir, float length) {
        // Only whole dashes are drawn; the small tolerance keeps a last dash that fits exactly
        // from being lost to float rounding. A side of 2.8 gets dashes at 0, 0.65, 1.3 and 1.95
        // and stays bare after 2.35.
        for (float t = 0.0f; t + dash <= length + 1e-3f; t += dash + gap) {
            const glm::vec3 at = from + dir * (t + dash * 0.5f);
            // Picks the dash's long axis from the direction, so lines must run along x or z with a
            // unit direction.
            const glm::vec3 extent = std::abs(dir.x) > 0.5f ? glm::vec3(dash, 0.03f, 0.1f) : glm::vec3(0.1f, 0.03f, dash);
            AddPart(m, FlatBox(), kWhite, at, extent);
        }
    };
    const float hx = size.x * 0.5f, hz = size.y * 0.5f;
    line({-hx, 0.0f, -hz}, {1, 0, 0}, size.x);
    line({-hx, 0.0f, hz}, {1, 0, 0}, size.x);
    line({-hx, 0.0f, -hz}, {0, 0, 1}, size.y);
    line({hx, 0.0f, -hz}, {0, 0, 1}, size.y);
    return Share(BakeModel(m));
}

std::shared_ptr<const engine::Mesh> SignMesh() {
    static const auto mesh = [] {
        Model m;
        AddPart(m, FlatBox(), kDarkWood, {0.0f, 0.5f, 0.0f}, {0.1f, 1.0f, 0.1f});
        AddPart(m, UnitBox(), kWood, {0.0f, 1.0f, -0.06f}, {0.8f, 0.5f, 0.08f});
        // The plate sits just in front of the board's -z face, which is at -0.10, so the sign
        // reads from the front.
        AddPart(m, FlatBox(), {1.0f, 0.82f, 0.22f, 1.0f}, {0.0f, 1.0f, -0.11f}, {0.5f, 0.2f, 0.01f});
        return Share(BakeModel(m));
    }();
    return mesh;
}

std::shared_ptr<const engine::Mesh> PileBaseMesh() {
    static const auto mesh = [] {
        Model m;
        AddPart(m, Share(CreateCylinder(0.5f, 1.0f, 10)), {0.30f, 0.62f, 0.32f, 1.0f}, {0.0f, 0.02f, 0.0f}, {1.1f, 0.04f, 1.1f});
        AddPart(m, Share(CreateRing(0.42f, 0.55f, 20)), {1.0f, 0.85f, 0.3f, 1.0f}, {0.0f, 0.045f, 0.0f}, glm::vec3(1.0f));
        return Share(BakeModel(m));
    }();
    return mesh;
}

std::shared_ptr<const engine::Mesh> CashMesh() {
    static const auto mesh = [] {
        Model m;
        AddPart(m, UnitBox(), {0.36f, 0.75f, 0.36f, 1.0f}, glm::vec3(0.0f), {0.5f, 0.14f, 0.26f});
        // The band is 0.01 larger than the bundle in height and depth, so it shows on all four
        // faces it wraps.
        AddPart(m, FlatBox(), {0.92f, 0.95f, 0.85f, 1.0f}, glm::vec3(0.0f), {0.12f, 0.15f, 0.27f});
        return Share(BakeModel(m));
    }();
    return mesh;
}

engine::GameObject* CashTemplate() {
    static std::once_flag once;
    // The builder is registered once per process and before the first lookup, while the prefab
    // itself is fetched from the current engine on each call.
    std::call_once(once, [] {
        engine::Engine::RegisterPrefabBuilder(kCashPrefab, [](engine::GameObject& prefab) {
            prefab.AddComponent<engine::MeshRenderer>(CashMesh(), VillageMaterial());
            prefab.AddComponent<game::Cash>()->moveDuration = 0.35f;
        });
    });
    return engine::Engine::Current().GetPrefab(kCashPrefab);
}

// ---- People ------------------------------------------------------------------------------------

std::shared_ptr<const engine::AnimatorController> WalkerController() {
    static const auto controller = [] {
        auto idle = std::make_shared<engine::AnimationClip>("Idle", 1.2f, true);
        idle->Scale("Model/Upper", {{0.0f, {1, 1, 1}}, {0.6f, {1.0f, 1.035f, 1.0f}}, {1.2f, {1, 1, 1}}}, engine::Interpolation::Smooth);
        idle->EulerAngles("Model/Upper/ArmPivot", {{0.0f, {-20, 0, 0}}, {0.6f, {-24, 0, 0}}, {1.2f, {-20, 0, 0}}}, engine::Interpolation::Smooth);
        // A constant track: it gives the body a resting height to blend to when the walk's bob
        // ends. The walk's constant scale does the same for the breathing.
        idle->Position("Model", {{0.0f, {0, 0, 0}}, {1.2f, {0, 0, 0}}});
        // Two steps per loop: a bob, a sway and the arms swinging.
        auto walk = std::make_shared<engine::AnimationClip>("Walk", 0.5f, true);
        walk->Position("Model", {{0.0f, {0, 0, 0}}, {0.125f, {0, 0.07f, 0}}, {0.25f, {0, 0, 0}}, {0.375f, {0, 0.07f, 0}}, {0.5f, {0, 0, 0}}},
                       engine::Interpolation::Smooth);
        walk->EulerAngles("Model/Upper", {{0.0f, {6, 0, -5}}, {0.25f, {6, 0, 5}}, {0.5f, {6, 0, -5}}}, engine::Interpolation::Smooth);
        walk->EulerAngles("Model/Upper/ArmPivot", {{0.0f, {-45, 0, 0}}, {0.25f, {-5, 0, 0}}, {0.5f, {-45, 0, 0}}}, engine::Interpolation::Smooth);
        walk->Scale("Model/Upper", {{0.0f, {1, 1, 1}}, {0.5f, {1, 1, 1}}});
        walk->Event(0.25f, "Step");  // a foot down at each low point of the bob
        walk->Event(0.75f, "Step");
        auto c = std::make_shared<engine::AnimatorController>();
        c->AddFloat("MoveSpeed", 0.0f);
        c->AddState("Idle", idle);
        // The same float starts the walk and sets its playback speed, so the steps follow the pace
        // of the mover.
        c->AddState("Walk", walk).speedParameter = "MoveSpeed";
        // Both comparisons are strict, so at exactly 0.1 the current state stays.
        c->AddTransition("Idle", "Walk").When("MoveSpeed", engine::AnimatorConditionMode::Greater, 0.1f).Duration(0.15f);
        c->AddTransition("Walk", "Idle").When("MoveSpeed", engine::AnimatorConditionMode::Less, 0.1f).Duration(0.2f);
        return c;
    }();
    return controller;
}

void BuildVillagerBody(engine::GameObject& root, std::uint32_t seed, bool carriesPickaxe) {
    static const Vec4 clothes[] = {{0.90f, 0.35f, 0.35f, 1.0f}, {0.35f, 0.60f, 0.92f, 1.0f}, {0.98f, 0.75f, 0.25f, 1.0f},
                                   {0.55f, 0.80f, 0.40f, 1.0f}, {0.75f, 0.45f, 0.85f, 1.0f}, {0.95f, 0.55f, 0.75f, 1.0f}};
    static std::map<std::uint32_t, std::shared_ptr<engine::Material>> materials;
    // The body must be built first: the animator, the tool and the torso looked up below are part
    // of it, and the clips address the same paths.
    mining::BuildMiner(root, carriesPickaxe ? 1 : 1 + static_cast<int>(seed % 4));
    // Discards any position the root had, so the caller must place the person after this call.
    root.transform().SetLocalPosition(glm::vec3(0.0f));
    if (auto* animator = root.GetComponent<engine::Animator>()) animator->SetController(WalkerController());
    if (carriesPickaxe) {
        root.AddComponent<framework::StepsSounds>();  // the player's footsteps; villagers walk quietly
        // The player ends here, keeping the tool and the miner's own clothes; the seed has no
        // effect on this path.
        return;
    }
    if (engine::GameObject* tool = root.FindPath("Model/Upper/ArmPivot/Pickaxe")) tool->SetActive(false);
    // Body and clothes come from different remainders of the seed, so the pairs repeat after 12
    // seeds. Seed 7 gives body value 4 and clothes 1.
    const std::uint32_t look = seed % 6;
    // At most six materials are made, one per clothes colour, and villagers with the same look
    // share one; changing it would recolour them all.
    auto& material = materials[look];
    if (!material) material = mining::EmissiveMaterial("Villager" + std::to_string(look), clothes[look], glm::vec3(0.0f));
    if (engine::GameObject* torso = root.FindPath("Model/Upper/Torso"))
        if (auto* renderer = torso->GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(material);
}

}  // namespace content::village
