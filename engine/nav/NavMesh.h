// engine/nav/NavMesh.h — a walkable mesh baked from the solid colliders of a scene, and paths
// over it.
//
// Contents: NavMeshBuildSettings, NavMesh, NavMeshSurface.
//
// The mesh is a grid of square cells over a rectangle of the ground plane (XZ): a cell is
// walkable when a ray straight down finds ground (a solid collider facing up, no higher than a
// step above `groundY`) and an agent's capsule standing there, `agentRadius` wide and
// `agentHeight` tall, touches no solid collider besides that ground. Moving things (character
// controllers, colliders with a body) are left out of the bake. The walkable cells are the mesh's
// faces; FindPath runs A* over them (eight neighbours, a diagonal only where both sides are
// free) and pulls the cell path taut into the few corners an agent walks between.
//
// Bake once when the scene's static colliders stand (NavMeshSurface does it before its first
// frame); queries then allocate nothing beyond the caller's corner list growing. A scene loaded
// again (the village at every visit) bakes the same colliders again: the process keeps its last
// few bakes with a list of everything the bake reads (the settings, and the shape, layer and
// order of every solid collider that stands still), and a bake whose list matches, value for
// value, takes the kept cells instead of casting its rays again.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace engine {

struct NavMeshBuildSettings {
    glm::vec2 min{-10.0f, -10.0f};  // the baked rectangle on the ground (x, z)
    glm::vec2 max{10.0f, 10.0f};
    float cellSize = 0.3f;
    float agentRadius = 0.35f;
    float agentHeight = 1.8f;
    float groundY = 0.0f;     // the ground's usual height
    float maxStep = 0.3f;     // ground up to this much higher still counts
    std::uint32_t layers = kAllLayers;
};

class NavMesh {
public:
    // Reads the current physics world. False (and an empty mesh) for a degenerate rectangle.
    bool Bake(const NavMeshBuildSettings& settings);
    void Clear();

    bool IsBaked() const { return columns_ > 0; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int WalkableCellCount() const { return walkableCount_; }
    const NavMeshBuildSettings& Settings() const { return settings_; }

    bool IsWalkable(glm::vec3 position) const;
    // The nearest point on a walkable cell (the point itself when it is walkable); false when the
    // mesh has no walkable cell at all.
    bool ClosestWalkable(glm::vec3 position, glm::vec3& out) const;
    // The corners from `from` to `to` (both moved onto the mesh first), `to`'s point last;
    // `corners` is cleared first. False when the two are not connected (corners stay empty).
    bool FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners);
    // True when the straight line between the two stays on walkable cells.
    bool Raycast(glm::vec3 from, glm::vec3 to) const;

private:
    // The cells from the world's own ray and capsule queries, one of each per cell; and the same
    // cells from those tests narrowed to the colliders near each row (what a bake uses; the
    // frame caches' switch turns the narrowing off, so tests can compare the two).
    void BakeCellsByQueries(const class PhysicsWorld& world);
    void BakeCells(const class PhysicsWorld& world);
    int CellOf(glm::vec3 p) const;  // -1 outside the grid
    glm::vec3 CentreOf(int cell) const;
    bool Walkable(int cell) const { return cell >= 0 && walkable_[static_cast<std::size_t>(cell)] != 0; }
    int NearestWalkableCell(int cell) const;

    NavMeshBuildSettings settings_;
    int columns_ = 0, rows_ = 0, walkableCount_ = 0;
    std::vector<std::uint8_t> walkable_;
    std::vector<float> height_;  // ground height per cell

    // A* scratch, sized at bake.
    std::vector<float> cost_;
    std::vector<int> parent_;
    std::vector<std::uint32_t> visited_;  // search stamp that last touched a cell
    std::vector<std::uint32_t> closed_;
    std::uint32_t stamp_ = 0;
    struct Open {
        float score;
        int cell;
    };
    std::vector<Open> open_;
    std::vector<int> cells_;  // the found cell path, start to end
};

// The scene's navigation mesh: bakes over its rectangle before its first frame (or on Bake()).
// Agents use the first enabled surface (NavMeshSurface::Active()).
class NavMeshSurface final : public Component {
public:
    NavMeshBuildSettings settings;

    NavMesh& Mesh() { return mesh_; }
    const NavMesh& Mesh() const { return mesh_; }
    void Bake();
    static NavMeshSurface* Active();

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    NavMesh mesh_;
};

}  // namespace engine
