#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

constexpr float kDiagonal = 1.41421356f;
constexpr int kMaxCells = 4'000'000;  // a bake larger than this is a mistake in the settings

// Colliders that move are not part of the ground or the walls.
bool Moves(const Collider& c) { return c.attachedRigidbody() != nullptr || c.IsCharacterController(); }

float Octile(int dx, int dz) {
    const int a = std::abs(dx), b = std::abs(dz);
    return static_cast<float>(std::max(a, b) - std::min(a, b)) + kDiagonal * static_cast<float>(std::min(a, b));
}

// Everything a bake reads, in the order it reads it. Two bakes with equal inputs cast the same
// rays against the same shapes and so find the same cells.
class BakeInputs {
public:
    void Add(float v) { std::uint32_t bits; std::memcpy(&bits, &v, sizeof bits); words_.push_back(bits); }
    void Add(std::uint32_t v) { words_.push_back(v); }
    void Add(glm::vec2 v) { Add(v.x), Add(v.y); }
    void Add(glm::vec3 v) { Add(v.x), Add(v.y), Add(v.z); }
    bool operator==(const BakeInputs&) const = default;
    bool Empty() const { return words_.empty(); }

private:
    std::vector<std::uint32_t> words_;
};

struct KeptBake {
    BakeInputs inputs;
    int walkableCount = 0;
    std::vector<std::uint8_t> walkable;
    std::vector<float> height;
};

std::vector<KeptBake>& KeptBakes() {  // main thread only, newest last
    static std::vector<KeptBake> kept;
    return kept;
}
constexpr std::size_t kKeptBakes = 4;

std::vector<NavMeshSurface*>& Surfaces() {
    static std::vector<NavMeshSurface*> surfaces;
    return surfaces;
}

}  // namespace

// ---- NavMesh -----------------------------------------------------------------------------------

void NavMesh::Clear() {
    columns_ = rows_ = walkableCount_ = 0;
    walkable_.clear();
    height_.clear();
}

bool NavMesh::Bake(const NavMeshBuildSettings& settings) {
    Clear();
    settings_ = settings;
    const glm::vec2 size = settings.max - settings.min;
    if (!(settings.cellSize > 0.0f) || !(size.x > 0.0f) || !(size.y > 0.0f)) {
        Log::Error("NavMesh: the bake rectangle or the cell size is empty; nothing is walkable.");
        return false;
    }
    const int columns = static_cast<int>(std::ceil(size.x / settings.cellSize));
    const int rows = static_cast<int>(std::ceil(size.y / settings.cellSize));
    if (static_cast<long long>(columns) * rows > kMaxCells) {
        Log::Errorf("NavMesh: {} × {} cells is more than a bake may hold; nothing is walkable.", columns, rows);
        return false;
    }
    columns_ = columns;
    rows_ = rows;
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    walkable_.assign(count, 0);
    height_.assign(count, settings.groundY);
    cost_.assign(count, 0.0f);
    parent_.assign(count, -1);
    visited_.assign(count, 0);
    closed_.assign(count, 0);
    stamp_ = 0;
    open_.reserve(count);
    cells_.reserve(std::min<std::size_t>(count, 4096));

    const PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return true;
    if (!FrameCaches::Enabled()) {
        BakeCellsByQueries(*world);
        return true;
    }
    // The inputs: the settings, then every solid collider that stands still (moving ones are
    // passed over by the rays and the capsule tests alike), in the world's order (a capsule test
    // keeps the first 16 overlaps in that order), with its rank by age (equal ray distances are
    // ordered by it).
    BakeInputs inputs;
    inputs.Add(settings.min), inputs.Add(settings.max), inputs.Add(settings.cellSize), inputs.Add(settings.agentRadius);
    inputs.Add(settings.agentHeight), inputs.Add(settings.groundY), inputs.Add(settings.maxStep), inputs.Add(settings.layers);
    auto baked = [](const Collider* c) { return c && c->IsAlive() && !c->isTrigger && !Moves(*c); };
    std::vector<std::uint32_t> ages;
    for (const Collider* c : world->colliders_)
        if (baked(c)) ages.push_back(c->Handle().index);
    std::sort(ages.begin(), ages.end());
    for (const Collider* c : world->colliders_) {
        if (!baked(c)) continue;
        inputs.Add(static_cast<std::uint32_t>(std::lower_bound(ages.begin(), ages.end(), c->Handle().index) - ages.begin()));
        inputs.Add(c->LayerBit());
        const physics_detail::WorldShape& shape = c->Shape();
        inputs.Add(static_cast<std::uint32_t>(shape.kind));
        inputs.Add(shape.center);
        for (int i = 0; i < 3; ++i) inputs.Add(shape.axes[i]);
        inputs.Add(shape.halfExtents), inputs.Add(shape.radius), inputs.Add(shape.p0), inputs.Add(shape.p1);
    }
    auto& kept = KeptBakes();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (!(it->inputs == inputs)) continue;
        walkable_ = it->walkable;
        height_ = it->height;
        walkableCount_ = it->walkableCount;
        std::rotate(it, it + 1, kept.end());  // the newest last
        return true;
    }
    BakeCells(*world);
    if (kept.size() == kKeptBakes) kept.erase(kept.begin());
    kept.push_back({std::move(inputs), walkableCount_, walkable_, height_});
    return true;
}

void NavMesh::BakeCells(const PhysicsWorld& world) {
    const NavMeshBuildSettings& settings = settings_;
    const int columns = columns_, rows = rows_;
    const float r = std::max(settings.agentRadius, 0.01f);
    const float lift = settings.maxStep + 0.02f;  // the capsule clears ground up to a step high
    const float top = settings.groundY + settings.maxStep + settings.agentHeight + 1.0f;
    const float reach = top - settings.groundY + 0.5f;
    // What the world's ray and capsule queries would go through, narrowed down: only solid
    // colliders that stand still can be ground or block (a moving one is passed over by both),
    // and only those whose box reaches a row can touch its rays or capsules. The narrowing is
    // wider than the queries' own box tests by a margin, so it never drops a collider that they
    // would test; the queries' order and tests are kept, so the cells come out the same.
    struct Solid {
        const Collider* collider;
        physics_detail::Aabb box;
    };
    std::vector<Solid> solids;  // in the world's order
    for (const Collider* c : world.colliders_)
        if (c && c->IsAlive() && !c->isTrigger && !Moves(*c)) solids.push_back({c, physics_detail::ShapeAabb(c->Shape())});
    constexpr float kMargin = 0.05f;
    std::vector<const Solid*> row;
    for (int z = 0; z < rows; ++z) {
        const float cz = CentreOf(z * columns).z;
        row.clear();
        for (const Solid& s : solids)
            if (s.box.min.z - kMargin <= cz + r && s.box.max.z + kMargin >= cz - r) row.push_back(&s);
        for (int x = 0; x < columns; ++x) {
            const int cell = z * columns + x;
            const glm::vec3 centre = CentreOf(cell);
            // Ground: the nearest solid surface straight down (ties to the older collider, as the
            // world's ray query sorts its hits), if it faces up and is no higher than a step.
            const glm::vec3 origin{centre.x, top, centre.z}, down{0.0f, -1.0f, 0.0f};
            const Collider* nearest = nullptr;
            float nearestDistance = 0.0f;
            glm::vec3 nearestNormal{0.0f};
            for (const Solid* s : row) {
                const Collider& c = *s->collider;
                if ((c.LayerBit() & settings.layers) == 0) continue;
                if (centre.x < s->box.min.x - kMargin || centre.x > s->box.max.x + kMargin) continue;
                if (centre.z < s->box.min.z - kMargin || centre.z > s->box.max.z + kMargin) continue;
                float distance;
                glm::vec3 normal;
                if (!physics_detail::RaycastShape(c.Shape(), origin, down, reach, distance, normal)) continue;
                if (nearest && (distance > nearestDistance ||
                                (distance == nearestDistance && c.Handle().index > nearest->Handle().index)))
                    continue;
                nearest = &c;
                nearestDistance = distance;
                nearestNormal = normal;
            }
            if (!nearest) continue;
            const glm::vec3 point = origin + down * nearestDistance;
            if (point.y > settings.groundY + settings.maxStep + 1e-3f) continue;  // something higher than a step stands over it
            if (!(nearestNormal.y > 0.7f)) continue;
            const float groundAt = point.y;
            const glm::vec3 feet(centre.x, groundAt, centre.z);
            const float bottom = r + lift, head = std::max(settings.agentHeight - r, bottom);
            const auto shape = physics_detail::WorldShape::Capsule(feet + glm::vec3(0, bottom, 0), feet + glm::vec3(0, head, 0), r);
            // The capsule: blocked by any of the first 16 solid overlaps (in the world's order)
            // on the baked layers that goes deeper than a hair.
            const physics_detail::Aabb box = physics_detail::ShapeAabb(shape);
            std::size_t overlaps = 0;
            bool blocked = false;
            for (const Solid* s : row) {
                if (overlaps == 16 || blocked) break;
                if (!box.Overlaps(s->box)) continue;
                glm::vec3 n;
                float depth;
                if (!physics_detail::ComputePenetration(shape, s->collider->Shape(), n, depth)) continue;
                ++overlaps;
                blocked = (s->collider->LayerBit() & settings.layers) != 0 && depth > 1e-4f;
            }
            if (blocked) continue;
            walkable_[static_cast<std::size_t>(cell)] = 1;
            height_[static_cast<std::size_t>(cell)] = groundAt;
            ++walkableCount_;
        }
    }
}

void NavMesh::BakeCellsByQueries(const PhysicsWorld& world) {
    const NavMeshBuildSettings& settings = settings_;
    const int columns = columns_, rows = rows_;
    std::vector<RaycastHit> hits;
    PhysicsWorld::Penetration pushes[16];
    const float r = std::max(settings.agentRadius, 0.01f);
    const float lift = settings.maxStep + 0.02f;  // the capsule clears ground up to a step high
    const float top = settings.groundY + settings.maxStep + settings.agentHeight + 1.0f;
    for (int z = 0; z < rows; ++z) {
        for (int x = 0; x < columns; ++x) {
            const int cell = z * columns + x;
            const glm::vec3 centre = CentreOf(cell);
            // Ground: the highest solid, upward-facing surface under the cell within a step.
            world.RaycastAll({centre.x, top, centre.z}, {0.0f, -1.0f, 0.0f}, top - settings.groundY + 0.5f, hits, settings.layers, false);
            bool ground = false;
            float groundAt = settings.groundY;
            for (const RaycastHit& h : hits) {
                if (Moves(*h.collider)) continue;
                if (h.point.y > settings.groundY + settings.maxStep + 1e-3f) {
                    ground = false;  // something stands over the cell higher than a step
                    break;
                }
                if (h.normal.y > 0.7f) {
                    ground = true;
                    groundAt = h.point.y;
                }
                break;
            }
            if (!ground) continue;
            const glm::vec3 feet(centre.x, groundAt, centre.z);
            const float bottom = r + lift, head = std::max(settings.agentHeight - r, bottom);
            const auto shape = physics_detail::WorldShape::Capsule(feet + glm::vec3(0, bottom, 0), feet + glm::vec3(0, head, 0), r);
            // Moving colliders never block (and take none of the 16 places either).
            const std::size_t n = world.ComputePenetrations(shape, nullptr, pushes, std::size(pushes), &Moves);
            bool blocked = false;
            for (std::size_t i = 0; i < n && !blocked; ++i)
                blocked = (pushes[i].collider->LayerBit() & settings.layers) != 0 && pushes[i].depth > 1e-4f;
            if (blocked) continue;
            walkable_[static_cast<std::size_t>(cell)] = 1;
            height_[static_cast<std::size_t>(cell)] = groundAt;
            ++walkableCount_;
        }
    }
}

int NavMesh::CellOf(glm::vec3 p) const {
    if (!IsBaked()) return -1;
    const float fx = (p.x - settings_.min.x) / settings_.cellSize, fz = (p.z - settings_.min.y) / settings_.cellSize;
    if (!(fx >= 0.0f) || !(fz >= 0.0f)) return -1;
    const int x = static_cast<int>(fx), z = static_cast<int>(fz);
    if (x >= columns_ || z >= rows_) return -1;
    return z * columns_ + x;
}

glm::vec3 NavMesh::CentreOf(int cell) const {
    const int x = cell % columns_, z = cell / columns_;
    const float h = height_.empty() ? settings_.groundY : height_[static_cast<std::size_t>(cell)];
    return {settings_.min.x + (static_cast<float>(x) + 0.5f) * settings_.cellSize, h,
            settings_.min.y + (static_cast<float>(z) + 0.5f) * settings_.cellSize};
}

bool NavMesh::IsWalkable(glm::vec3 position) const { return Walkable(CellOf(position)); }

int NavMesh::NearestWalkableCell(int cell) const {
    if (Walkable(cell)) return cell;
    if (walkableCount_ == 0 || cell < 0) return -1;
    const int cx = cell % columns_, cz = cell / columns_;
    // Square rings outwards; the first ring with a walkable cell holds the nearest (by rings).
    const int limit = std::max(columns_, rows_);
    for (int ring = 1; ring <= limit; ++ring) {
        int best = -1;
        float bestDistance = 0.0f;
        for (int dz = -ring; dz <= ring; ++dz)
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::abs(dx), std::abs(dz)) != ring) continue;
                const int x = cx + dx, z = cz + dz;
                if (x < 0 || z < 0 || x >= columns_ || z >= rows_) continue;
                const int c = z * columns_ + x;
                if (!Walkable(c)) continue;
                const float d = static_cast<float>(dx * dx + dz * dz);
                if (best < 0 || d < bestDistance) best = c, bestDistance = d;
            }
        if (best >= 0) return best;
    }
    return -1;
}

bool NavMesh::ClosestWalkable(glm::vec3 position, glm::vec3& out) const {
    if (!IsBaked() || walkableCount_ == 0) return false;
    int cell = CellOf(position);
    if (cell < 0) {
        // Outside the grid: start from the nearest edge cell.
        const float fx = std::clamp((position.x - settings_.min.x) / settings_.cellSize, 0.0f, static_cast<float>(columns_ - 1));
        const float fz = std::clamp((position.z - settings_.min.y) / settings_.cellSize, 0.0f, static_cast<float>(rows_ - 1));
        cell = static_cast<int>(fz) * columns_ + static_cast<int>(fx);
    }
    if (Walkable(cell) && CellOf(position) == cell) {
        out = {position.x, height_[static_cast<std::size_t>(cell)], position.z};
        return true;
    }
    const int nearest = NearestWalkableCell(cell);
    if (nearest < 0) return false;
    out = CentreOf(nearest);
    return true;
}

bool NavMesh::Raycast(glm::vec3 from, glm::vec3 to) const {
    const glm::vec2 a(from.x, from.z), b(to.x, to.z);
    const float length = glm::length(b - a);
    const int samples = std::max(1, static_cast<int>(std::ceil(length / (settings_.cellSize * 0.25f))));
    for (int i = 0; i <= samples; ++i) {
        const glm::vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(samples));
        if (!Walkable(CellOf({p.x, 0.0f, p.y}))) return false;
    }
    return true;
}

bool NavMesh::FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) {
    corners.clear();
    glm::vec3 start, goal;
    if (!ClosestWalkable(from, start) || !ClosestWalkable(to, goal)) return false;
    const int startCell = CellOf(start), goalCell = CellOf(goal);
    if (startCell < 0 || goalCell < 0) return false;

    if (++stamp_ == 0) {  // the stamps wrapped: start every cell afresh
        std::fill(visited_.begin(), visited_.end(), 0u);
        std::fill(closed_.begin(), closed_.end(), 0u);
        stamp_ = 1;
    }
    const int gx = goalCell % columns_, gz = goalCell / columns_;
    auto heuristic = [&](int cell) { return Octile(cell % columns_ - gx, cell / columns_ - gz); };
    auto greater = [](const Open& a, const Open& b) { return a.score > b.score; };
    open_.clear();
    cost_[static_cast<std::size_t>(startCell)] = 0.0f;
    parent_[static_cast<std::size_t>(startCell)] = -1;
    visited_[static_cast<std::size_t>(startCell)] = stamp_;
    open_.push_back({heuristic(startCell), startCell});
    bool found = false;
    static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    static constexpr int kDz[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), greater);
        const int cell = open_.back().cell;
        open_.pop_back();
        const auto ci = static_cast<std::size_t>(cell);
        if (closed_[ci] == stamp_) continue;
        closed_[ci] = stamp_;
        if (cell == goalCell) {
            found = true;
            break;
        }
        const int x = cell % columns_, z = cell / columns_;
        for (int k = 0; k < 8; ++k) {
            const int nx = x + kDx[k], nz = z + kDz[k];
            if (nx < 0 || nz < 0 || nx >= columns_ || nz >= rows_) continue;
            const int next = nz * columns_ + nx;
            if (!Walkable(next) || closed_[static_cast<std::size_t>(next)] == stamp_) continue;
            // No corner cutting: a diagonal needs both of its sides free.
            if (k >= 4 && (!Walkable(z * columns_ + nx) || !Walkable(nz * columns_ + x))) continue;
            const float g = cost_[ci] + (k >= 4 ? kDiagonal : 1.0f);
            const auto ni = static_cast<std::size_t>(next);
            if (visited_[ni] == stamp_ && g >= cost_[ni]) continue;
            visited_[ni] = stamp_;
            cost_[ni] = g;
            parent_[ni] = cell;
            open_.push_back({g + heuristic(next), next});
            std::push_heap(open_.begin(), open_.end(), greater);
        }
    }
    if (!found) return false;

    cells_.clear();
    for (int c = goalCell; c >= 0; c = parent_[static_cast<std::size_t>(c)]) cells_.push_back(c);
    std::reverse(cells_.begin(), cells_.end());
    // Pull the path taut: from each corner, on to the furthest cell still in plain sight.
    glm::vec3 at = start;
    std::size_t i = 0;
    while (i + 1 < cells_.size()) {
        std::size_t far = i + 1;
        for (std::size_t j = cells_.size() - 1; j > i + 1; --j) {
            const glm::vec3 target = j + 1 == cells_.size() ? goal : CentreOf(cells_[j]);
            if (Raycast(at, target)) {
                far = j;
                break;
            }
        }
        at = far + 1 == cells_.size() ? goal : CentreOf(cells_[far]);
        corners.push_back(at);
        i = far;
    }
    if (corners.empty() || corners.back() != goal) corners.push_back(goal);
    return true;
}

// ---- NavMeshSurface ----------------------------------------------------------------------------

NavMeshSurface* NavMeshSurface::Active() {
    auto& all = Surfaces();
    return all.empty() ? nullptr : all.front();
}

void NavMeshSurface::OnEnable() {
    auto& all = Surfaces();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void NavMeshSurface::OnDisable() { std::erase(Surfaces(), this); }

void NavMeshSurface::Start() {
    if (!mesh_.IsBaked()) Bake();
}

void NavMeshSurface::Bake() {
    mesh_.Bake(settings);
    Log::Infof("NavMeshSurface '{}': {} of {} cells walkable.", gameObject()->Name(), mesh_.WalkableCellCount(),
               mesh_.Columns() * mesh_.Rows());
}

void NavMeshSurface::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["columns"] = mesh_.Columns();
    out["rows"] = mesh_.Rows();
    out["walkableCells"] = mesh_.WalkableCellCount();
}

}  // namespace engine
