/*
 * Keeps triangle data together with an id and a version, the pair a renderer needs to tell whether
 * its GPU copy is still current. Constructors draw a new id from a shared counter, except that
 * moving into a new mesh carries the id along. Changes to the data of an existing mesh keep its id
 * and raise the version, which also outdates the cached bounds.
 */
#include "engine/render/Mesh.h"

#include <atomic>

#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace engine {

std::uint64_t Mesh::NextId() {
    static std::atomic<std::uint64_t> next{1};
    // Relaxed order is enough: the ids only have to differ, and no other memory is published
    // through the counter.
    return next.fetch_add(1, std::memory_order_relaxed);
}

Mesh::Mesh() : id_(NextId()) {}

Mesh::Mesh(MeshData data, std::string name) : data_(std::move(data)), name_(std::move(name)), id_(NextId()) {}

Mesh::Mesh(const Mesh& other) : data_(other.data_), name_(other.name_), id_(NextId()) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this != &other) {
        data_ = other.data_;
        name_ = other.name_;
        // The id stays, so the version must move past the one already uploaded; taking over the
        // other mesh's number could match it and leave old geometry on the GPU.
        ++version_;
    }
    return *this;
}

// A moved-from mesh keeps no claim on the GPU copy: both sides get ids nobody else uses.
Mesh::Mesh(Mesh&& other) noexcept
    : data_(std::move(other.data_)), name_(std::move(other.name_)), id_(other.id_), version_(other.version_) {
    other.id_ = NextId();
    other.version_ = 1;
}

Mesh& Mesh::operator=(Mesh&& other) noexcept {
    if (this != &other) {
        data_ = std::move(other.data_);
        name_ = std::move(other.name_);
        ++version_;
        other.id_ = NextId();
        other.version_ = 1;
    }
    return *this;
}

MeshData& Mesh::Edit() {
    // The bump happens once, at the call. Call again for later changes instead of keeping the
    // reference, or the bounds and GPU copy miss them.
    ++version_;
    return data_;
}

MeshBounds Mesh::LocalBounds() const {
    if (boundsVersion_ == version_) return bounds_;
    MeshBounds b;
    if (!data_.positions.empty()) {
        // Starting from a real point keeps the origin out of the box: x from 5 to 7 must not
        // become 0 to 7.
        b.min = b.max = data_.positions.front();
        for (const glm::vec3& p : data_.positions) {
            b.min = glm::min(b.min, p);
            b.max = glm::max(b.max, p);
        }
    }
    bounds_ = b;
    boundsVersion_ = version_;
    return b;
}

std::string Mesh::Validate() const {
    const std::size_t n = data_.positions.size();
    if (data_.normals.size() != n)
        return fmt::format("{} normals for {} positions", data_.normals.size(), n);
    if (!data_.colors.empty() && data_.colors.size() != n)
        return fmt::format("{} colours for {} positions", data_.colors.size(), n);
    if (!data_.uvs.empty() && data_.uvs.size() != n)
        return fmt::format("{} uvs for {} positions", data_.uvs.size(), n);
    if (data_.indices.size() % 3 != 0)
        return fmt::format("{} indices is not a whole number of triangles", data_.indices.size());
    for (std::uint32_t i : data_.indices)
        if (i >= n) return fmt::format("index {} out of range ({} vertices)", i, n);
    return {};
}

void Mesh::RecalculateFlatNormals() {
    MeshData out;
    // Rounds down to whole triangles: 8 indices give 6, and the last two are dropped.
    const std::size_t count = data_.indices.size() / 3 * 3;
    out.positions.reserve(count);
    out.normals.reserve(count);
    const bool hasColors = data_.colors.size() == data_.positions.size() && !data_.colors.empty();
    const bool hasUvs = data_.uvs.size() == data_.positions.size() && !data_.uvs.empty();
    if (hasColors) out.colors.reserve(count);
    if (hasUvs) out.uvs.reserve(count);
    out.indices.reserve(count);
    for (std::size_t t = 0; t < count; t += 3) {
        const std::uint32_t idx[3] = {data_.indices[t], data_.indices[t + 1], data_.indices[t + 2]};
        if (idx[0] >= data_.positions.size() || idx[1] >= data_.positions.size() ||
            idx[2] >= data_.positions.size())
            continue;
        const glm::vec3 a = data_.positions[idx[0]], b = data_.positions[idx[1]], c = data_.positions[idx[2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // A triangle without area has a zero cross product, so it gets +Y instead of a division by
        // zero.
        n = len > 0.0f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
        for (std::uint32_t i : idx) {
            // Taken before the position is pushed, so it is that vertex's own place and the
            // indices run 0, 1, 2 and on.
            out.indices.push_back(static_cast<std::uint32_t>(out.positions.size()));
            out.positions.push_back(data_.positions[i]);
            out.normals.push_back(n);
            if (hasColors) out.colors.push_back(data_.colors[i]);
            if (hasUvs) out.uvs.push_back(data_.uvs[i]);
        }
    }
    data_ = std::move(out);
    ++version_;
}

}  // namespace engine
