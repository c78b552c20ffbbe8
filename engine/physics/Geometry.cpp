/*
 * Answers geometric questions about world-space boxes, spheres and capsules: enclosing box,
 * closest point, containment, ray hit, overlap and contact points. Overlap tests with a round
 * shape come down to one sphere test, SphereVsShape, with a capsule first reduced to points on its
 * axis; two boxes go through the separating-axis test in BoxVsBox. For a pair (a, b),
 * ComputePenetration and GenerateContacts give a normal pointing from b towards a, the way a has
 * to move to get out. Box axes must be orthonormal and ray directions unit length, since the
 * formulas leave out the corrections otherwise needed. Output arguments are meaningful only when
 * the function returns true.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_detail {

namespace {

constexpr float kEpsilon = 1e-6f;
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

float SafeLength(glm::vec3 v) { return std::sqrt(glm::dot(v, v)); }

// The transpose undoes the rotation only because the axes are orthonormal; a scaled matrix would
// need a true inverse.
glm::vec3 BoxLocal(const WorldShape& b, glm::vec3 p) { return glm::transpose(b.axes) * (p - b.center); }

glm::vec3 ClosestPointOnBox(const WorldShape& b, glm::vec3 p) {
    // Clamping in the box's own frame moves an outside point to the surface and leaves an inside
    // point where it is.
    const glm::vec3 local = glm::clamp(BoxLocal(b, p), -b.halfExtents, b.halfExtents);
    return b.center + b.axes * local;
}

// Half the extent of a box projected on a unit axis.
float ProjectedRadius(const WorldShape& b, glm::vec3 axis) {
    // The absolute values pick the corner furthest along the axis. A box with half extents of 1,
    // seen along the diagonal of two of its axes, projects to 0.707 + 0.707 = 1.414.
    return b.halfExtents.x * std::abs(glm::dot(b.axes[0], axis)) + b.halfExtents.y * std::abs(glm::dot(b.axes[1], axis)) +
           b.halfExtents.z * std::abs(glm::dot(b.axes[2], axis));
}

std::array<glm::vec3, 8> BoxCorners(const WorldShape& b) {
    std::array<glm::vec3, 8> out{};
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of `i` choose the side on x, y and z, so 5 is (+, -, +).
        const glm::vec3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        out[static_cast<std::size_t>(i)] = b.center + b.axes * (sign * b.halfExtents);
    }
    return out;
}

// Sphere (c, r) against any shape; the normal points from the shape to the sphere's centre.
bool SphereVsShape(glm::vec3 c, float r, const WorldShape& s, glm::vec3& normal, float& depth) {
    switch (s.kind) {
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: {
            // A capsule acts here as a sphere placed at the point of its axis nearest to `c`.
            const glm::vec3 q = s.kind == ShapeKind::Sphere ? s.center : ClosestPointOnSegment(s.p0, s.p1, c);
            const glm::vec3 d = c - q;
            const float dist = SafeLength(d);
            // Radii 1 and 0.5 with centres 1.2 apart overlap by 0.3. Shapes that only touch have
            // depth 0 and do not count.
            depth = r + s.radius - dist;
            if (depth <= 0.0f) return false;
            normal = dist > kEpsilon ? d / dist : kUp;
            return true;
        }
        case ShapeKind::Box: {
            const glm::vec3 local = BoxLocal(s, c);
            const glm::vec3 clamped = glm::clamp(local, -s.halfExtents, s.halfExtents);
            const glm::vec3 d = local - clamped;
            const float dist = SafeLength(d);
            // The centre lies outside the box, so the push runs from the nearest surface point to
            // the centre. Rotation keeps lengths, so the local distance holds in world space and
            // only the direction is turned back.
            if (dist > kEpsilon) {
                depth = r - dist;
                if (depth <= 0.0f) return false;
                normal = s.axes * (d / dist);
                return true;
            }
            // The centre is inside: leave through the nearest face.
            int axis = 0;
            float best = std::numeric_limits<float>::max();
            for (int i = 0; i < 3; ++i) {
                const float gap = s.halfExtents[i] - std::abs(local[i]);
                if (gap < best) {
                    best = gap;
                    axis = i;
                }
            }
            // Zero counts as positive, so a sphere centred exactly in the box still gets a
            // definite way out.
            const float sign = local[axis] >= 0.0f ? 1.0f : -1.0f;
            normal = s.axes[axis] * sign;
            // The centre has to reach the face and then go a full radius beyond it. With half
            // extent 1, local x 0.8 and radius 0.5, the gap is 0.2 and the depth 0.7 along +x.
            depth = r + best;
            return true;
        }
    }
    return false;
}

// Closest points of two segments (Ericson, Real-Time Collision Detection, 5.1.9).
void ClosestPointsOfSegments(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, glm::vec3& c1, glm::vec3& c2) {
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    // Segments with almost no length are handled as points, which keeps `a` and `e` out of the
    // divisions when they are near zero.
    if (a <= kEpsilon && e <= kEpsilon) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= kEpsilon) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEpsilon) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // For parallel segments the denominator vanishes and many pairs are equally close; `s`
            // starts at 0 and `t` is worked out from it.
            s = denom > kEpsilon ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When `t` falls off the second segment it is pinned to that end and `s` is solved
            // again for the pinned point; keeping the old `s` could give a pair that is not the
            // closest.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// The point of a segment closest to a box, by alternating projections (both sets are convex).
// When the segment passes through the box, the point returned is inside it.
glm::vec3 SegmentPointNearestBox(glm::vec3 a, glm::vec3 b, const WorldShape& box) {
    glm::vec3 s = ClosestPointOnSegment(a, b, box.center);
    // Each round projects onto the box and back onto the segment, so the distance does not grow.
    // It stops after six rounds, or once a step is shorter than 1e-5 (1e-10 squared).
    for (int i = 0; i < 6; ++i) {
        const glm::vec3 q = ClosestPointOnBox(box, s);
        const glm::vec3 next = ClosestPointOnSegment(a, b, q);
        if (glm::dot(next - s, next - s) < 1e-10f) break;
        s = next;
    }
    if (ContainsPoint(box, s)) {
        // Inside: the end or middle that lies deepest (largest gap to the faces) gives the most
        // useful push.
        float bestGap = -std::numeric_limits<float>::max();
        glm::vec3 best = s;
        for (glm::vec3 candidate : {a, b, (a + b) * 0.5f, s}) {
            const glm::vec3 local = BoxLocal(box, candidate);
            float gap = std::numeric_limits<float>::max();
            // The gap is the distance to the nearest face and goes negative outside the box, so a
            // candidate that sticks out loses to one inside.
            for (int k = 0; k < 3; ++k) gap = std::min(gap, box.halfExtents[k] - std::abs(local[k]));
            if (gap > bestGap) {
                bestGap = gap;
                best = candidate;
            }
        }
        s = best;
    }
    return s;
}

// The point of capsule `a`'s axis that meets shape `b` first (for sphere tests against it).
glm::vec3 CapsuleAxisPoint(const WorldShape& a, const WorldShape& b) {
    switch (b.kind) {
        case ShapeKind::Sphere: return ClosestPointOnSegment(a.p0, a.p1, b.center);
        case ShapeKind::Capsule: {
            glm::vec3 c1, c2;
            ClosestPointsOfSegments(a.p0, a.p1, b.p0, b.p1, c1, c2);
            return c1;
        }
        case ShapeKind::Box: return SegmentPointNearestBox(a.p0, a.p1, b);
    }
    return a.center;
}

// Looks for a separating axis among 15 candidates: three face normals of each box and the nine
// cross products of their edges. One axis without overlap proves the boxes apart; otherwise the
// shallowest overlap becomes the depth and its axis the normal.
bool BoxVsBox(const WorldShape& a, const WorldShape& b, glm::vec3& normal, float& depth) {
    const glm::vec3 between = a.center - b.center;
    float bestFace = std::numeric_limits<float>::max(), bestEdge = std::numeric_limits<float>::max();
    glm::vec3 faceAxis{0.0f}, edgeAxis{0.0f};
    auto test = [&](glm::vec3 axis, bool edge) {
        const float len2 = glm::dot(axis, axis);
        if (len2 < 1e-8f) return true;  // parallel edges: covered by the face axes
        // Cross products are not unit length, and overlaps along different axes compare only when
        // measured in the same units.
        axis /= std::sqrt(len2);
        const float dist = glm::dot(between, axis);
        // Projected radii of 1 and 1 with centres 1.5 apart along the axis leave an overlap of
        // 0.5.
        const float overlap = ProjectedRadius(a, axis) + ProjectedRadius(b, axis) - std::abs(dist);
        if (overlap < 0.0f) return false;
        // Turned to point from `b` towards `a`, whichever way the candidate axis happened to face.
        const glm::vec3 oriented = dist >= 0.0f ? axis : -axis;
        if (edge ? overlap < bestEdge : overlap < bestFace) {
            (edge ? bestEdge : bestFace) = overlap;
            (edge ? edgeAxis : faceAxis) = oriented;
        }
        return true;
    };
    // The faces of `b` go first, and since only a strictly smaller overlap replaces the best, they
    // win ties against the faces of `a`.
    for (int i = 0; i < 3; ++i)
        if (!test(b.axes[i], false)) return false;
    for (int i = 0; i < 3; ++i)
        if (!test(a.axes[i], false)) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!test(glm::cross(a.axes[i], b.axes[j]), true)) return false;
    // Face axes win unless an edge axis is clearly shallower: resting boxes stay on their faces.
    if (bestEdge < bestFace * 0.95f - 0.01f) {
        // With a face overlap of 0.2, an edge axis has to come in below 0.2 * 0.95 - 0.01 = 0.18
        // to be chosen.
        normal = edgeAxis;
        depth = bestEdge;
    } else {
        normal = faceAxis;
        depth = bestFace;
    }
    // The axis test lets an overlap of exactly 0 through; here boxes that merely touch are turned
    // down.
    return depth > 0.0f;
}

}  // namespace

WorldShape WorldShape::Box(glm::vec3 center, const glm::mat3& axes, glm::vec3 halfExtents) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    s.axes = axes;
    // A negative half extent would put the lower clamp bound above the upper one in the
    // closest-point code.
    s.halfExtents = glm::max(halfExtents, glm::vec3(0.0f));
    return s;
}

WorldShape WorldShape::Sphere(glm::vec3 center, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    s.radius = std::max(radius, 0.0f);
    s.p0 = s.p1 = center;
    return s;
}

WorldShape WorldShape::Capsule(glm::vec3 p0, glm::vec3 p1, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.center = (p0 + p1) * 0.5f;
    s.radius = std::max(radius, 0.0f);
    s.p0 = p0;
    s.p1 = p1;
    return s;
}

Aabb ShapeAabb(const WorldShape& s) {
    switch (s.kind) {
        case ShapeKind::Box: {
            glm::vec3 extent{0.0f};
            // Sums how far each box axis reaches along the world axes. A box with half extents of
            // 1 turned 45 degrees about z reaches 1.414 on x and y.
            for (int j = 0; j < 3; ++j) extent += glm::abs(s.axes[j]) * s.halfExtents[j];
            return {s.center - extent, s.center + extent};
        }
        case ShapeKind::Sphere: return {s.center - glm::vec3(s.radius), s.center + glm::vec3(s.radius)};
        case ShapeKind::Capsule:
            // The box around the two end spheres also holds the part between them.
            return {glm::min(s.p0, s.p1) - glm::vec3(s.radius), glm::max(s.p0, s.p1) + glm::vec3(s.radius)};
    }
    return {};
}

glm::vec3 ClosestPointOnSegment(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment with no length would divide by zero below, so its start stands for the whole.
    if (len2 <= kEpsilon * kEpsilon) return a;
    // The clamp holds the result between the ends: on a segment from x = 0 to 4, a point at x = 6
    // gives 1.5, cut to 1, which is the far end.
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

glm::vec3 ClosestPointOnShape(const WorldShape& s, glm::vec3 p) {
    switch (s.kind) {
        case ShapeKind::Box: return ClosestPointOnBox(s, p);
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: {
            const glm::vec3 q = s.kind == ShapeKind::Sphere ? s.center : ClosestPointOnSegment(s.p0, s.p1, p);
            const glm::vec3 d = p - q;
            const float dist = SafeLength(d);
            // A point inside is its own closest point. Returning here also keeps a zero `dist` out
            // of the division below.
            if (dist <= s.radius) return p;
            return q + d * (s.radius / dist);
        }
    }
    return p;
}

bool ContainsPoint(const WorldShape& s, glm::vec3 p, float tolerance) {
    switch (s.kind) {
        case ShapeKind::Box: {
            const glm::vec3 local = glm::abs(BoxLocal(s, p));
            const glm::vec3 limit = s.halfExtents + glm::vec3(tolerance);
            return local.x <= limit.x && local.y <= limit.y && local.z <= limit.z;
        }
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: {
            const glm::vec3 q = s.kind == ShapeKind::Sphere ? s.center : ClosestPointOnSegment(s.p0, s.p1, p);
            const float r = s.radius + tolerance;
            // Compares squared distances, which needs no square root.
            return glm::dot(p - q, p - q) <= r * r;
        }
    }
    return false;
}

namespace {

// Solves |m + dir * t| = radius for the nearer root; `dir` must be unit length, as the quadratic's
// leading factor is taken as 1. From 5 units before the centre with radius 1, b = -5 and c = 24,
// so disc = 1 and t = 5 - 1 = 4.
bool RaySphere(glm::vec3 origin, glm::vec3 dir, glm::vec3 center, float radius, float& t, glm::vec3& normal) {
    const glm::vec3 m = origin - center;
    const float b = glm::dot(m, dir);
    const float c = glm::dot(m, m) - radius * radius;
    // Starting outside and heading away from the centre, the ray cannot hit.
    if (c > 0.0f && b > 0.0f) return false;
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    // A negative root means the ray starts inside the sphere, so the hit is at the start.
    if (t < 0.0f) t = 0.0f;
    const glm::vec3 d = origin + dir * t - center;
    const float len = SafeLength(d);
    normal = len > kEpsilon ? d / len : -dir;
    return true;
}

}  // namespace

bool RaycastShape(const WorldShape& s, glm::vec3 origin, glm::vec3 dir, float maxDistance, float& distance,
                  glm::vec3& normal) {
    // A ray starting inside hits at distance 0, with the normal facing back along it. The cases
    // below can then look for an entry from outside.
    if (ContainsPoint(s, origin)) {
        distance = 0.0f;
        normal = -dir;
        return true;
    }
    switch (s.kind) {
        case ShapeKind::Sphere: {
            float t;
            if (!RaySphere(origin, dir, s.center, s.radius, t, normal) || t > maxDistance) return false;
            distance = t;
            return true;
        }
        case ShapeKind::Box: {
            // In the box's frame each pair of faces is a slab across one axis. Rotation keeps
            // lengths, so distances found here hold in world space.
            const glm::vec3 o = BoxLocal(s, origin);
            const glm::vec3 d = glm::transpose(s.axes) * dir;
            float enter = -std::numeric_limits<float>::max(), exit = std::numeric_limits<float>::max();
            int enterAxis = -1;
            float enterSign = 1.0f;
            for (int i = 0; i < 3; ++i) {
                const float h = s.halfExtents[i];
                // A ray running along a slab never crosses its faces: it misses if it starts
                // outside them, and otherwise this axis sets no limit. Dividing by such a small
                // component is avoided too.
                if (std::abs(d[i]) < 1e-9f) {
                    if (std::abs(o[i]) > h) return false;
                    continue;
                }
                float t1 = (-h - o[i]) / d[i], t2 = (h - o[i]) / d[i];
                float sign = -1.0f;  // entering through the face on the negative side
                // A ray moving in the negative direction meets the positive face first, so the two
                // crossings and the normal's sign swap.
                if (t1 > t2) {
                    std::swap(t1, t2);
                    sign = 1.0f;
                }
                // The ray is inside the box only once it has entered every slab, so the latest
                // entry counts, and its axis gives the normal. From x = -3 along +x with half
                // extent 1, it enters at 2 and leaves at 4, with normal -x.
                if (t1 > enter) {
                    enter = t1;
                    enterAxis = i;
                    enterSign = sign;
                }
                exit = std::min(exit, t2);
                // Leaving one slab before entering another means the ray passes beside the box.
                if (enter > exit) return false;
            }
            if (enterAxis < 0 || exit < 0.0f || enter < 0.0f || enter > maxDistance) return false;
            distance = enter;
            normal = s.axes[enterAxis] * enterSign;
            return true;
        }
        case ShapeKind::Capsule: {
            bool hit = false;
            float best = std::numeric_limits<float>::max();
            glm::vec3 bestNormal{0.0f};
            float t;
            glm::vec3 n;
            // A capsule is two end spheres and the cylinder between them, and the nearest hit
            // wins. A hit on a part of an end sphere buried in the cylinder loses to the earlier
            // hit on the side.
            for (glm::vec3 end : {s.p0, s.p1}) {
                if (RaySphere(origin, dir, end, s.radius, t, n) && t < best) {
                    best = t;
                    bestNormal = n;
                    hit = true;
                }
            }
            const glm::vec3 axis = s.p1 - s.p0;
            const float length = SafeLength(axis);
            if (length > kEpsilon) {
                const glm::vec3 u = axis / length;
                const glm::vec3 m = origin - s.p0;
                // Taking out the parts along the axis leaves a flat problem, a ray against a
                // circle of the capsule's radius.
                const glm::vec3 dPerp = dir - u * glm::dot(dir, u);
                const glm::vec3 mPerp = m - u * glm::dot(m, u);
                const float a = glm::dot(dPerp, dPerp);
                // A ray parallel to the axis cannot enter through the side, so the end spheres
                // alone decide.
                if (a > 1e-12f) {
                    const float b = 2.0f * glm::dot(mPerp, dPerp);
                    const float c = glm::dot(mPerp, mPerp) - s.radius * s.radius;
                    const float disc = b * b - 4.0f * a * c;
                    if (disc >= 0.0f) {
                        t = (-b - std::sqrt(disc)) / (2.0f * a);
                        // The cylinder formula has no ends, so a hit counts only where it falls
                        // between `p0` and `p1`; beyond them the end spheres answer.
                        const float along = glm::dot(m + dir * t, u);
                        if (t >= 0.0f && along >= 0.0f && along <= length && t < best) {
                            best = t;
                            const glm::vec3 radial = mPerp + dPerp * t;
                            const float len = SafeLength(radial);
                            bestNormal = len > kEpsilon ? radial / len : -dir;
                            hit = true;
                        }
                    }
                }
            }
            if (!hit || best > maxDistance) return false;
            distance = best;
            normal = bestNormal;
            return true;
        }
    }
    return false;
}

bool ComputePenetration(const WorldShape& a, const WorldShape& b, glm::vec3& normal, float& depth) {
    switch (a.kind) {
        case ShapeKind::Sphere: return SphereVsShape(a.center, a.radius, b, normal, depth);
        case ShapeKind::Capsule: return SphereVsShape(CapsuleAxisPoint(a, b), a.radius, b, normal, depth);
        case ShapeKind::Box:
            if (b.kind == ShapeKind::Box) return BoxVsBox(a, b, normal, depth);
            // The box is second in the sphere test, so the arguments swap and the normal is
            // flipped back to point from `b` to `a`. `b` is not a box here, so the call goes only
            // one level deeper.
            if (ComputePenetration(b, a, normal, depth)) {
                normal = -normal;
                return true;
            }
            return false;
    }
    return false;
}

void ContactBuffer::Add(const Contact& c) {
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 d = items[i].point - c.point;
        // Points within 0.001 of each other count as one contact, and the deeper one stays. This
        // merges, for example, a capsule's end with its nearest axis point when they coincide.
        if (glm::dot(d, d) < 1e-6f) {
            if (c.depth > items[i].depth) items[i] = c;
            return;
        }
    }
    if (count < kMax) {
        items[count++] = c;
        return;
    }
    // Once the buffer is full, a new contact gets in only by being deeper than the shallowest one
    // held.
    std::size_t shallowest = 0;
    for (std::size_t i = 1; i < count; ++i)
        if (items[i].depth < items[shallowest].depth) shallowest = i;
    if (c.depth > items[shallowest].depth) items[shallowest] = c;
}

bool GenerateContacts(const WorldShape& a, const WorldShape& b, ContactBuffer& out) {
    // Clears what an earlier call left, so one buffer can serve many pairs.
    out.count = 0;
    glm::vec3 n;
    float depth;
    switch (a.kind) {
        case ShapeKind::Sphere:
            if (!SphereVsShape(a.center, a.radius, b, n, depth)) return false;
            out.separation = n * depth;
            // The contact sits on the sphere's surface at its deepest point inside `b`.
            out.Add({a.center - n * a.radius, n, depth});
            return true;
        case ShapeKind::Capsule: {
            float deepest = 0.0f;
            // Both ends and the axis point nearest `b`: a capsule lying on a floor rests on two points.
            for (glm::vec3 p : {a.p0, a.p1, CapsuleAxisPoint(a, b)}) {
                if (!SphereVsShape(p, a.radius, b, n, depth)) continue;
                out.Add({p - n * a.radius, n, depth});
                // Only the deepest contact sets the separation; adding up the pushes of both ends
                // would move a flat-lying capsule too far.
                if (depth > deepest) {
                    deepest = depth;
                    out.separation = n * depth;
                }
            }
            return out.count > 0;
        }
        case ShapeKind::Box: {
            if (b.kind != ShapeKind::Box) {
                // The round shape becomes a single sphere tested against box `a`, for a capsule at
                // the axis point nearest the box.
                const glm::vec3 c = b.kind == ShapeKind::Sphere ? b.center : SegmentPointNearestBox(b.p0, b.p1, a);
                if (!SphereVsShape(c, b.radius, a, n, depth)) return false;
                n = -n;  // from b towards the box
                out.separation = n * depth;
                out.Add({c + n * b.radius, n, depth});
                return true;
            }
            if (!BoxVsBox(a, b, n, depth)) return false;
            out.separation = n * depth;
            // The furthest reach of `b` along the normal. A corner of `a` is as deep as it lies
            // below that level: top at 1 and corner at 0.9 give 0.1. Corners let in by the 0.01
            // tolerance may lie above it, and their depth is held at 0.
            const float topOfB = glm::dot(b.center, n) + ProjectedRadius(b, n);
            for (const glm::vec3& v : BoxCorners(a))
                if (ContainsPoint(b, v, 0.01f)) out.Add({v, n, std::max(0.0f, topOfB - glm::dot(v, n))});
            // When no corner of `a` is in `b`, as with a large box resting on a small one, the
            // corners of `b` inside `a` are used, measured from the lowest level of `a`.
            if (out.count == 0) {
                const float bottomOfA = glm::dot(a.center, n) - ProjectedRadius(a, n);
                for (const glm::vec3& w : BoxCorners(b))
                    if (ContainsPoint(a, w, 0.01f)) out.Add({w, n, std::max(0.0f, glm::dot(w, n) - bottomOfA)});
            }
            if (out.count == 0) {
                // Edge against edge: the corner of `a` deepest along the normal.
                glm::vec3 best = a.center;
                float lowest = std::numeric_limits<float>::max();
                for (const glm::vec3& v : BoxCorners(a)) {
                    // The normal points towards `a`, so the corner with the smallest height along
                    // it reaches furthest into `b`.
                    const float h = glm::dot(v, n);
                    if (h < lowest) {
                        lowest = h;
                        best = v;
                    }
                }
                out.Add({best, n, depth});
            }
            return true;
        }
    }
    return false;
}

}  // namespace engine::physics_detail
