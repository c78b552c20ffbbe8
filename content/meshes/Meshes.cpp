/*
 * Generates simple shapes as triangle meshes and merges coloured parts into a single mesh. The
 * shape functions work out corner points and hand them to a FaceBuilder, which settles each face's
 * winding from an outward direction, gives the face its own vertices and one normal, and at the
 * end moves the arrays into an engine::Mesh. Cylinders, cones and capsules take a detour through
 * Lathe, which spins a profile line round the Y axis. Finished meshes can then be placed in a
 * Model with PartTransform, and BakeModel writes transformed copies of them into one vertex and
 * index list. Nothing is cached between calls, so a caller that wants to reuse a mesh has to keep
 * it.
 */
#include "content/meshes/Meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace content {

namespace {

// Collects flat faces. Every shape here is convex around its centre (or given an explicit
// outward direction), so each face's winding is settled by comparing its normal with the
// direction from the centre: no hand-ordered vertex lists to get wrong.
class FaceBuilder {
public:
    // The centre is the reference point for Triangle and Quad only; the Facing variants are told
    // their direction and ignore it.
    explicit FaceBuilder(glm::vec3 center = glm::vec3(0.0f)) : center_(center) {}

    // Takes the vector from the builder's centre to the triangle's centroid as outward, which
    // holds for a convex shape with the centre inside it.
    void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec2 ua = {}, glm::vec2 ub = {}, glm::vec2 uc = {}) {
        Face({a, b, c}, {ua, ub, uc}, (a + b + c) / 3.0f - center_);
    }
    // For faces whose direction is known beforehand, such as the end caps of a lathe; the uvs are
    // all zero.
    void TriangleFacing(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
        Face({a, b, c}, {glm::vec2(0.0f), glm::vec2(0.0f), glm::vec2(0.0f)}, outward);
    }
    // a, b, c, d around the quad's edge (either direction).
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 ua = {0, 0}, glm::vec2 ub = {1, 0},
              glm::vec2 uc = {1, 1}, glm::vec2 ud = {0, 1}) {
        QuadFacing(a, b, c, d, (a + b + c + d) * 0.25f - center_, ua, ub, uc, ud);
    }
    // Flat shapes that pass through the builder's centre need this variant: there the vector from
    // the centre to the face lies in the face's own plane, so it cannot tell front from back.
    void QuadFacing(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward, glm::vec2 ua = {0, 0},
                    glm::vec2 ub = {1, 0}, glm::vec2 uc = {1, 1}, glm::vec2 ud = {0, 1}) {
        // The cross product of the two diagonals is normal to a flat quad and twice its area long.
        // It stays usable when two neighbouring corners coincide, where a product of edges could
        // be zero.
        glm::vec3 n = glm::cross(c - a, d - b);
        // Swapping b and d walks the ring the other way but keeps a and c in place, so the quad is
        // still split along the same diagonal. The uvs are swapped too, so each stays with its
        // corner.
        if (glm::dot(n, outward) < 0.0f) {
            std::swap(b, d);
            std::swap(ub, ud);
            n = -n;
        }
        const float len = glm::length(n);
        // A quad without area has no direction to normalise, so it is dropped before any vertex is
        // written.
        if (len < 1e-12f) return;
        n /= len;
        const auto base = static_cast<std::uint32_t>(data_.positions.size());
        const glm::vec3 p[4] = {a, b, c, d};
        const glm::vec2 uv[4] = {ua, ub, uc, ud};
        for (int i = 0; i < 4; ++i) {
            data_.positions.push_back(p[i]);
            data_.normals.push_back(n);
            data_.uvs.push_back(uv[i]);
        }
        // Both triangles share the a–c diagonal and the four vertices pushed above, so a quad
        // costs four vertices and six indices.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) data_.indices.push_back(base + i);
    }

    // Moves the collected data out, so a builder yields one mesh and should not be used
    // afterwards.
    engine::Mesh Build(std::string name) { return engine::Mesh(std::move(data_), std::move(name)); }

private:
    // Takes the corners by value because it may swap two of them to reverse the winding. The
    // winding rule matches QuadFacing: cross(p1 - p0, p2 - p0) points to the front.
    void Face(std::array<glm::vec3, 3> p, std::array<glm::vec2, 3> uv, glm::vec3 outward) {
        glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        if (glm::dot(n, outward) < 0.0f) {
            std::swap(p[1], p[2]);
            std::swap(uv[1], uv[2]);
            n = -n;
        }
        const float len = glm::length(n);
        if (len < 1e-12f) return;  // degenerate (a pole of a lathe): nothing to draw
        n /= len;
        const auto base = static_cast<std::uint32_t>(data_.positions.size());
        for (int i = 0; i < 3; ++i) {
            data_.positions.push_back(p[static_cast<std::size_t>(i)]);
            data_.normals.push_back(n);
            data_.uvs.push_back(uv[static_cast<std::size_t>(i)]);
            data_.indices.push_back(base + static_cast<std::uint32_t>(i));
        }
    }

    glm::vec3 center_;
    engine::MeshData data_;
};

// A surface of revolution around Y from a profile of (radius, y) points, bottom to top.
// Points with radius 0 close the shape (poles); a profile that starts or ends away from the
// axis gets a flat cap.
engine::Mesh Lathe(const std::vector<glm::vec2>& profile, int sides, std::string name) {
    // Fewer than three sides would enclose no volume.
    sides = std::max(3, sides);
    // Reads the first point before any check, so the profile must not be empty. Halfway between
    // the lowest and highest point lies inside a convex shape, which makes it a fit centre for the
    // winding test.
    float yMin = profile.front().y, yMax = profile.front().y;
    for (const glm::vec2& p : profile) yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
    FaceBuilder b(glm::vec3(0.0f, (yMin + yMax) * 0.5f, 0.0f));
    // Side `sides` comes out at a full turn, the same place as side 0 up to rounding, so the last
    // strip closes the ring without wrapping the index.
    const auto at = [&](glm::vec2 rp, int side) {
        const float a = glm::two_pi<float>() * static_cast<float>(side) / static_cast<float>(sides);
        return glm::vec3(std::cos(a) * rp.x, rp.y, std::sin(a) * rp.x);
    };
    // Each pair of neighbouring profile points makes one band of `sides` faces. Two equal
    // neighbours make a band without area, which FaceBuilder drops.
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int s = 0; s < sides; ++s) {
            const glm::vec3 a = at(profile[i], s), c = at(profile[i + 1], s + 1);
            const glm::vec3 bq = at(profile[i], s + 1), d = at(profile[i + 1], s);
            // At a pole both corners on that ring fall together, so one triangle replaces the
            // quad: a and bq coincide at the bottom, c and d at the top.
            if (profile[i].x <= 0.0f) b.Triangle(a, c, d);
            else if (profile[i + 1].x <= 0.0f) b.Triangle(a, bq, c);
            else b.Quad(a, bq, c, d);
        }
    }
    // Closes an open end with a fan of triangles round the axis; an end on the axis is already
    // closed and gets none.
    const auto cap = [&](glm::vec2 rp, float dir) {
        if (rp.x <= 0.0f) return;
        const glm::vec3 center(0.0f, rp.y, 0.0f);
        for (int s = 0; s < sides; ++s) b.TriangleFacing(center, at(rp, s), at(rp, s + 1), glm::vec3(0.0f, dir, 0.0f));
    };
    cap(profile.front(), -1.0f);
    cap(profile.back(), 1.0f);
    return b.Build(std::move(name));
}

}  // namespace

// A bevel of zero makes CreateRoundedBox stop after the six main faces.
engine::Mesh CreateBox(glm::vec3 size) { return CreateRoundedBox(size, 0.0f); }

engine::Mesh CreateRoundedBox(glm::vec3 size, float bevel) {
    // Half extents; a negative size gives the same box as its positive counterpart.
    const glm::vec3 h = glm::abs(size) * 0.5f;
    // Two thirds of the smallest half extent is a third of the smallest side. For a box of 1.4 ×
    // 0.16 × 1.2 the limit is 0.08 × 2 / 3 ≈ 0.053, so a requested bevel of 0.08 is cut down and
    // the thin sides keep a flat strip.
    const float b = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}) * 2.0f / 3.0f);
    const glm::vec3 inner = h - glm::vec3(b);
    FaceBuilder fb;
    // The six main faces.
    for (int axis = 0; axis < 3; ++axis) {
        // The other two axes in cyclic order: 1 and 2 for axis 0, 2 and 0 for axis 1, 0 and 1 for
        // axis 2.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 corners[4];
            // The signs walk round the face's edge, as Quad requires; a zigzag order would give
            // crossed corners. The main faces reach only to `inner`, leaving room for the bevels.
            const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i) {
                corners[i][axis] = sign * h[axis];
                corners[i][u] = us[i] * inner[u];
                corners[i][v] = vs[i] * inner[v];
            }
            fb.Quad(corners[0], corners[1], corners[2], corners[3]);
        }
    }
    // Without a bevel `inner` equals `h`, and the edge and corner faces would all have no area.
    if (b <= 0.0f) return fb.Build("Box");
    // Twelve edge bevels.
    for (int a = 0; a < 3; ++a) {
        // The pairs (0,1), (0,2) and (1,2) with four sign combinations give the twelve edges;
        // `along` is the remaining axis, in which the edge runs, since the three axis numbers add
        // up to 3.
        for (int c2 = a + 1; c2 < 3; ++c2) {
            const int along = 3 - a - c2;
            for (float sa : {-1.0f, 1.0f}) {
                for (float sc : {-1.0f, 1.0f}) {
                    glm::vec3 p[4];
                    for (int i = 0; i < 4; ++i) {
                        // Points 0 and 1 lie on the rim of the face across `a`, points 2 and 3 on
                        // the rim of the face across `c2`. The sign along the edge goes -, +, +,
                        // -, which keeps the four in ring order.
                        const bool onA = i < 2;
                        p[i][a] = sa * (onA ? h[a] : inner[a]);
                        p[i][c2] = sc * (onA ? inner[c2] : h[c2]);
                        p[i][along] = (i == 0 || i == 3 ? -1.0f : 1.0f) * inner[along];
                    }
                    fb.Quad(p[0], p[1], p[2], p[3]);
                }
            }
        }
    }
    // Eight corner triangles.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                fb.Triangle({sx * h.x, sy * inner.y, sz * inner.z}, {sx * inner.x, sy * h.y, sz * inner.z},
                            {sx * inner.x, sy * inner.y, sz * h.z});
    // With a bevel the box has 18 quads and 8 triangles: 44 triangles on 96 vertices.
    return fb.Build("RoundedBox");
}

engine::Mesh CreateSphere(float radius, int subdivisions) {
    // The golden ratio: corners at (±1, ±t, 0) and the same with the axes rotated form a regular
    // icosahedron.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<glm::vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<std::uint32_t, 3>> faces = {
        {0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
        {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    // From here on the points lie on the unit sphere; the radius is applied only when the faces
    // are emitted.
    for (glm::vec3& p : v) p = glm::normalize(p);
    // Each pass multiplies the faces by four, so the cap of 5 stops at 20 × 1024 = 20480 faces.
    subdivisions = std::clamp(subdivisions, 0, 5);
    for (int s = 0; s < subdivisions; ++s) {
        // Two triangles share each edge, and this map lets the second one reuse the first one's
        // midpoint. The first pass thus adds 30 points to the 12, not 60. Edges are all split
        // within a pass, so the map starts empty each time.
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;
        const auto mid = [&](std::uint32_t a, std::uint32_t b) {
            // Ordering the pair makes edge a–b and edge b–a one key. minmax returns references to
            // the parameters, so the key must not outlive this call.
            const auto key = std::minmax(a, b);
            auto it = midpoints.find(key);
            if (it != midpoints.end()) return it->second;
            v.push_back(glm::normalize(v[a] + v[b]));
            const auto index = static_cast<std::uint32_t>(v.size() - 1);
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<std::array<std::uint32_t, 3>> next;
        next.reserve(faces.size() * 4);
        for (const auto& f : faces) {
            const std::uint32_t ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
            // One triangle at each old corner and one in the middle, joining the three midpoints.
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    FaceBuilder fb;
    for (const auto& f : faces) fb.Triangle(v[f[0]] * radius, v[f[1]] * radius, v[f[2]] * radius);
    return fb.Build("Sphere");
}

engine::Mesh CreateCylinder(float radius, float height, int sides) {
    const float h = height * 0.5f;
    // Both profile ends are off the axis, so Lathe adds the two caps.
    return Lathe({{radius, -h}, {radius, h}}, sides, "Cylinder");
}

engine::Mesh CreateCapsule(float radius, float height, int sides, int capRings) {
    capRings = std::max(1, capRings);
    // Half the length of the straight wall. With radius 0.5 and height 2 it is 0.5; a height below
    // two radii gives 0, so the result is a plain sphere shape of the full radius.
    const float straight = std::max(0.0f, height - 2.0f * radius) * 0.5f;
    std::vector<glm::vec2> profile;
    for (int i = 0; i <= capRings; ++i) {  // bottom pole to equator
        const float a = -glm::half_pi<float>() + glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(capRings);
        profile.push_back({std::cos(a) * radius, std::sin(a) * radius - straight});
    }
    // The equator is entered a second time, raised by the straight part, so the band between the
    // two copies becomes the wall. If that part is 0 the band has no area and disappears.
    for (int i = 0; i <= capRings; ++i) {  // equator to top pole
        const float a = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(capRings);
        profile.push_back({std::cos(a) * radius, std::sin(a) * radius + straight});
    }
    // The cosine of ±90° is not exactly zero in floats. Exact zeros make Lathe treat the ends as
    // poles, with triangles and no caps.
    profile.front().x = 0.0f;
    profile.back().x = 0.0f;
    return Lathe(profile, sides, "Capsule");
}

engine::Mesh CreateCone(float radius, float height, int sides) {
    const float h = height * 0.5f;
    // The tip has radius 0, so the single band is made of triangles and only the base gets a cap.
    return Lathe({{radius, -h}, {0.0f, h}}, sides, "Cone");
}

engine::Mesh CreateWedge(glm::vec3 size) {
    const glm::vec3 h = glm::abs(size) * 0.5f;
    FaceBuilder fb;
    const glm::vec3 blf(-h.x, -h.y, -h.z), brf(h.x, -h.y, -h.z), blb(-h.x, -h.y, h.z), brb(h.x, -h.y, h.z);
    const glm::vec3 tlb(-h.x, h.y, h.z), trb(h.x, h.y, h.z);
    fb.Quad(blf, brf, brb, blb);  // bottom
    fb.Quad(blb, brb, trb, tlb);  // back
    fb.Quad(blf, brf, trb, tlb);  // slope
    fb.Triangle(blf, blb, tlb);   // left
    fb.Triangle(brf, brb, trb);   // right
    return fb.Build("Wedge");
}

engine::Mesh CreatePlane(glm::vec2 size, int divisions) {
    // The upper limit gives 65536 cells, each with four vertices of its own.
    divisions = std::clamp(divisions, 1, 256);
    FaceBuilder fb;
    const glm::vec2 h = size * 0.5f;
    const float step = 1.0f / static_cast<float>(divisions);
    for (int j = 0; j < divisions; ++j) {
        for (int i = 0; i < divisions; ++i) {
            const float u0 = static_cast<float>(i) * step, u1 = u0 + step;
            const float v0 = static_cast<float>(j) * step, v1 = v0 + step;
            const auto p = [&](float u, float v) { return glm::vec3(-h.x + u * size.x, 0.0f, -h.y + v * size.y); };
            fb.QuadFacing(p(u0, v0), p(u1, v0), p(u1, v1), p(u0, v1), glm::vec3(0, 1, 0), {u0, v0}, {u1, v0}, {u1, v1},
                          {u0, v1});
        }
    }
    return fb.Build("Plane");
}

engine::Mesh CreateQuad(glm::vec2 size) {
    FaceBuilder fb;
    const glm::vec2 h = size * 0.5f;
    // In the given order the normal points to +Z, so QuadFacing reverses the ring; the uvs move
    // with their corners and u still grows with +X.
    fb.QuadFacing({-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}, glm::vec3(0, 0, -1));
    return fb.Build("Quad");
}

engine::Mesh CreateRing(float innerRadius, float outerRadius, int sides) {
    sides = std::max(3, sides);
    FaceBuilder fb;
    // A point on the circle of radius r; as in Lathe, the angle after the last side meets the
    // first again.
    const auto at = [&](float r, int s) {
        const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(sides);
        return glm::vec3(std::cos(a) * r, 0.0f, std::sin(a) * r);
    };
    for (int s = 0; s < sides; ++s)
        fb.QuadFacing(at(innerRadius, s), at(outerRadius, s), at(outerRadius, s + 1), at(innerRadius, s + 1),
                      glm::vec3(0, 1, 0));
    return fb.Build("Ring");
}

glm::mat4 PartTransform(glm::vec3 position, glm::vec3 eulerDegrees, glm::vec3 scale) {
    const glm::vec3 r = glm::radians(eulerDegrees);
    // Z first, then X, then Y: the usual order for Euler angles in scene transforms.
    const glm::quat q = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                        glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Read from right to left: the mesh is scaled along its own axes, then turned, then moved.
    // Scaling after the turn would skew rotated parts.
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.0f), scale);
}

Model& Model::Add(std::string partName, std::shared_ptr<const engine::Mesh> mesh, glm::vec4 color,
                  const glm::mat4& transform) {
    // The part shares ownership of the mesh, so one mesh can serve many parts with different
    // colours and transforms.
    parts.push_back(ModelPart{std::move(partName), std::move(mesh), color, transform});
    return *this;
}

// Returns the first part of that name, or null. The pointer leads into `parts`, so a later Add may
// invalidate it.
const ModelPart* Model::Find(const std::string& partName) const {
    for (const ModelPart& p : parts)
        if (p.name == partName) return &p;
    return nullptr;
}

engine::Mesh BakeModel(const Model& model) {
    engine::MeshData out;
    for (const ModelPart& part : model.parts) {
        if (!part.mesh) continue;
        const engine::MeshData& d = part.mesh->Data();
        // Normals need the inverse transpose to stay at right angles to a stretched surface. Under
        // a scale of (1.25, 0.16, 1.05) the normal (0.71, 0.71, 0) becomes about (0.13, 0.99, 0),
        // nearly upright like the flattened face. The transform must be invertible, so no scale
        // may be zero.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        // A mirroring transform flips winding; swap two corners to keep faces outward.
        const bool mirrored = glm::determinant(glm::mat3(part.transform)) < 0.0f;
        // The part's indices count from its own first vertex, so they are shifted by the vertices
        // already written.
        const auto base = static_cast<std::uint32_t>(out.positions.size());
        for (std::size_t i = 0; i < d.positions.size(); ++i) {
            out.positions.push_back(glm::vec3(part.transform * glm::vec4(d.positions[i], 1.0f)));
            // Normals, colours and uvs may be shorter than the positions; +Y, white and (0, 0)
            // fill the gaps, so the output arrays stay equally long.
            const glm::vec3 n = i < d.normals.size() ? normalMatrix * d.normals[i] : glm::vec3(0, 1, 0);
            // Normalising a zero vector would divide by zero, so it is passed on unchanged.
            out.normals.push_back(glm::length(n) > 0.0f ? glm::normalize(n) : n);
            out.colors.push_back(part.color * (i < d.colors.size() ? d.colors[i] : glm::vec4(1.0f)));
            out.uvs.push_back(i < d.uvs.size() ? d.uvs[i] : glm::vec2(0.0f));
        }
        // Goes by whole triangles; one or two left-over indices at the end are ignored.
        for (std::size_t t = 0; t + 2 < d.indices.size(); t += 3) {
            out.indices.push_back(base + d.indices[t]);
            out.indices.push_back(base + d.indices[t + (mirrored ? 2 : 1)]);
            out.indices.push_back(base + d.indices[t + (mirrored ? 1 : 2)]);
        }
    }
    return engine::Mesh(std::move(out), model.name);
}

}  // namespace content
