// engine/render/Mesh.h — triangle meshes as plain data, uploaded to the GPU lazily.
//
// A mesh holds positions, normals, vertex colours, texture coordinates and a triangle index
// list. The low-poly look wants per-face normals, so builders emit each face with its own
// vertices (see RecalculateFlatNormals). Front faces wind counter-clockwise about their outward
// normal in the math sense (glm's cross product), which is what content/meshes produces.
//
// The renderer keeps GPU copies keyed by Id(); any edit through Edit() bumps Version() and the
// next draw re-uploads. Copies get a fresh id, so two copies never share a GPU buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;   // one per position
    std::vector<glm::vec4> colors;    // optional: empty means white
    std::vector<glm::vec2> uvs;       // optional: empty means (0, 0)
    std::vector<std::uint32_t> indices;  // three per triangle
};

struct MeshBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

class Mesh {
public:
    Mesh();
    explicit Mesh(MeshData data, std::string name = {});
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(Mesh&& other) noexcept;
    ~Mesh() = default;

    const MeshData& Data() const { return data_; }
    // Mutable access; marks the mesh changed so the GPU copy is refreshed before the next draw.
    MeshData& Edit();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    std::uint64_t Id() const { return id_; }
    std::uint32_t Version() const { return version_; }
    std::size_t VertexCount() const { return data_.positions.size(); }
    std::size_t TriangleCount() const { return data_.indices.size() / 3; }

    // Axis-aligned box around all positions (zero box for an empty mesh).
    MeshBounds LocalBounds() const;

    // Empty when the mesh can be drawn, else what is wrong (attribute counts, index range).
    std::string Validate() const;

    // Splits shared vertices so that every triangle has its own three, each carrying the face
    // normal. Colours and uvs are carried along.
    void RecalculateFlatNormals();

private:
    static std::uint64_t NextId();

    MeshData data_;
    std::string name_;
    std::uint64_t id_;
    std::uint32_t version_ = 1;
    mutable MeshBounds bounds_;
    mutable std::uint32_t boundsVersion_ = 0;
};

}  // namespace engine
