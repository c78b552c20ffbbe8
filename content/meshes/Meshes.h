// content/meshes/Meshes.h — procedural low-poly meshes and models composed from parts.
//
// Every mesh is flat-shaded (each face has its own vertices and normal), centred on the origin
// unless noted, with +Y up, and winds its front faces the way engine::Mesh expects. Sizes are
// full extents in world units. Box faces carry 0..1 uvs; round shapes carry none.
//
// Models: a Model is a list of parts (mesh, colour, local transform). BakeModel merges them into
// one mesh with the colours in its vertex colours, so a whole miner or block draws as one batch;
// keep the parts separate (one renderer each) for anything that animates on its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Mesh.h"

namespace content {

engine::Mesh CreateBox(glm::vec3 size = glm::vec3(1.0f));
// A box with its twelve edges cut at 45° by `bevel` (clamped to a third of the smallest side).
engine::Mesh CreateRoundedBox(glm::vec3 size, float bevel);
// Icosahedron split `subdivisions` times (0: 20 faces, 1: 80, 2: 320), pushed onto the sphere.
engine::Mesh CreateSphere(float radius = 0.5f, int subdivisions = 1);
// Upright (along Y), from -height/2 to +height/2.
engine::Mesh CreateCylinder(float radius = 0.5f, float height = 1.0f, int sides = 12);
// Upright; `height` is the full height including both caps (at least 2 × radius).
engine::Mesh CreateCapsule(float radius = 0.5f, float height = 2.0f, int sides = 10, int capRings = 3);
// Upright, base at -height/2, tip at +height/2.
engine::Mesh CreateCone(float radius = 0.5f, float height = 1.0f, int sides = 12);
// A ramp: full box footprint, the back (+Z) face full height, the top sloping down to the front.
engine::Mesh CreateWedge(glm::vec3 size = glm::vec3(1.0f));
// Horizontal, facing +Y, split into divisions × divisions cells.
engine::Mesh CreatePlane(glm::vec2 size = glm::vec2(10.0f), int divisions = 1);
// Upright in the XY plane, facing -Z (towards a camera looking along +Z): overlays, cards.
engine::Mesh CreateQuad(glm::vec2 size = glm::vec2(1.0f));
// A flat horizontal annulus facing +Y (slot markers).
engine::Mesh CreateRing(float innerRadius = 0.4f, float outerRadius = 0.5f, int sides = 24);

// Translation, then rotation (Euler degrees, applied Z, X, Y as a transform hierarchy does),
// then scale.
glm::mat4 PartTransform(glm::vec3 position, glm::vec3 eulerDegrees = glm::vec3(0.0f),
                        glm::vec3 scale = glm::vec3(1.0f));

struct ModelPart {
    std::string name;
    std::shared_ptr<const engine::Mesh> mesh;
    glm::vec4 color{1.0f};
    glm::mat4 transform{1.0f};
};

struct Model {
    std::string name;
    std::vector<ModelPart> parts;

    Model& Add(std::string partName, std::shared_ptr<const engine::Mesh> mesh, glm::vec4 color,
               const glm::mat4& transform = glm::mat4(1.0f));
    const ModelPart* Find(const std::string& partName) const;
};

// Parts with no mesh are skipped; vertex colours become part colour × mesh colour.
engine::Mesh BakeModel(const Model& model);

}  // namespace content
