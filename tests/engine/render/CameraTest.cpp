// Conversions between world, viewport and screen space, and screen rays.
#include <cmath>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/FrameCaches.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"

namespace {

using namespace engine;

// Portrait, so width over height is 0.5625 and the screen centre is (270, 480). Unequal sides make
// a swap of x and y show up.
constexpr glm::vec2 kScreen{540.0f, 960.0f};

// Compares each component on its own with an absolute tolerance. The checks are non-fatal, so one
// bad point reports every axis that is off and the calling test carries on.
void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

struct CameraCase {
    const char* name;
    CameraView camera;
};

// Sets both the orthographic size and the field of view whatever the projection, so a case can't
// fall back on a default for the one it uses. The clip distances keep the CameraView defaults. The
// rect is x, y, width, height in fractions of the screen.
CameraView Make(Projection projection, glm::vec3 position, glm::vec3 eulerDegrees, glm::vec4 rect = {0, 0, 1, 1}) {
    CameraView c;
    c.projection = projection;
    c.position = position;
    // The glm quaternion constructor takes Euler angles in radians, hence the conversion from the
    // degrees used in the cases.
    c.rotation = glm::quat(glm::radians(eulerDegrees));
    c.viewportRect = rect;
    c.orthographicSize = 6.0f;
    c.fieldOfView = 50.0f;
    return c;
}

class CameraRoundTrip : public ::testing::TestWithParam<CameraCase> {};

// Takes each point out to screen and viewport space and back, then checks the same screen position
// through a ray. The z of a screen or viewport point carries its depth, which is what makes the
// way back unique.
TEST_P(CameraRoundTrip, WorldScreenWorldAndRaysAgree) {
    const CameraView& cam = GetParam().camera;
    // A new point or camera must keep every pair in front. For example, the first camera at (0, 2,
    // -10), pitched 10° down, sees the origin at depth 2·sin 10° + 10·cos 10°, about 10.2.
    const glm::vec3 points[] = {{0, 0, 0}, {1.5f, -2.0f, 3.0f}, {-4.0f, 6.0f, 12.0f}};
    for (glm::vec3 world : points) {
        const glm::vec3 screen = WorldToScreenPoint(cam, kScreen, world);
        ASSERT_GT(screen.z, 0.0f) << GetParam().name;  // all points are in front
        ExpectNear(ScreenToWorldPoint(cam, kScreen, screen), world, 2e-3f, GetParam().name);
        const glm::vec3 viewport = WorldToViewportPoint(cam, kScreen, world);
        ExpectNear(ViewportToWorldPoint(cam, kScreen, viewport), world, 2e-3f, GetParam().name);
        ExpectNear(ViewportToScreenPoint(cam, kScreen, viewport), screen, 1e-3f, GetParam().name);
        // The ray through the point's screen position passes through the point.
        const Ray ray = ScreenPointToRay(cam, kScreen, glm::vec2(screen));
        // The dot product is a distance along the ray only because the direction has unit length,
        // which the last check of the loop confirms.
        const float along = glm::dot(world - ray.origin, ray.direction);
        ExpectNear(ray.PointAt(along), world, 2e-3f, GetParam().name);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    }
}

// Tests are named by index because GoogleTest names may not contain spaces, as the case names do.
// Those names appear in the failure messages instead.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraRoundTrip,
    ::testing::Values(CameraCase{"perspective", Make(Projection::Perspective, {0, 2, -10}, {10, 0, 0})},
                      CameraCase{"perspective turned", Make(Projection::Perspective, {-3, 5, -8}, {25, 20, 5})},
                      CameraCase{"orthographic", Make(Projection::Orthographic, {0, 0, -20}, {0, 0, 0})},
                      CameraCase{"orthographic tilted", Make(Projection::Orthographic, {2, 10, -10}, {40, -15, 0})},
                      CameraCase{"right half of the screen",
                                 Make(Projection::Perspective, {0, 1, -12}, {0, 5, 0}, {0.5f, 0, 0.5f, 1})}),
    [](const ::testing::TestParamInfo<CameraCase>& param) { return std::to_string(param.index); });

// Relies on a default CameraView sitting at the origin unrotated. Viewport z is the distance ahead
// in world units, so a point 5 ahead gives 5 and not a normalized depth.
TEST(Camera, LooksAlongPlusZWithXToTheRight) {
    CameraView cam;
    const glm::vec3 ahead = WorldToViewportPoint(cam, kScreen, {0, 0, 5});
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.z, 5.0f, 1e-5f);
    EXPECT_GT(WorldToViewportPoint(cam, kScreen, {1, 0, 5}).x, 0.5f);
    EXPECT_GT(WorldToViewportPoint(cam, kScreen, {0, 1, 5}).y, 0.5f);
    EXPECT_LT(WorldToViewportPoint(cam, kScreen, {0, 0, -5}).z, 0.0f);  // behind: negative depth
}

// The orthographic size is half the visible height: with 4, y = -4 lands on the bottom edge, and
// the depth of 30 makes no difference.
TEST(Camera, ViewportSpansTheVisibleHeight) {
    CameraView cam;
    cam.fieldOfView = 90.0f;
    // At distance 10 a 90° vertical field of view sees from y = -10 to y = 10.
    EXPECT_NEAR(WorldToViewportPoint(cam, kScreen, {0, 10, 10}).y, 1.0f, 1e-4f);
    cam.projection = Projection::Orthographic;
    cam.orthographicSize = 4.0f;
    EXPECT_NEAR(WorldToViewportPoint(cam, kScreen, {0, -4, 30}).y, 0.0f, 1e-4f);
    EXPECT_NEAR(WorldToScreenPoint(cam, kScreen, {0, 0, 30}).x, kScreen.x * 0.5f, 1e-3f);
}

// The plane is given by its normal, then a point on it. The hit is checked through PointAt, so the
// test doesn't depend on how far along the ray its origin lies.
TEST(Camera, RayMeetsPlanesInFrontOnly) {
    CameraView cam;
    cam.position = {0, 10, 0};
    cam.rotation = glm::quat(glm::radians(glm::vec3(90, 0, 0)));  // straight down
    const Ray ray = ScreenPointToRay(cam, kScreen, kScreen * 0.5f);
    float distance = 0.0f;
    ASSERT_TRUE(IntersectRayPlane(ray, {0, 1, 0}, {0, 2, 0}, distance));
    ExpectNear(ray.PointAt(distance), {0, 2, 0}, 1e-3f, "down");
    EXPECT_FALSE(IntersectRayPlane(ray, {0, 1, 0}, {0, 20, 0}, distance));  // behind
    EXPECT_FALSE(IntersectRayPlane(ray, {1, 0, 0}, {0, 0, 0}, distance));   // parallel
}

// These values invite division by zero in the projection scale, the depth range and the aspect
// ratio. Only finite results are asked for, not particular ones.
TEST(Camera, DegenerateSettingsStayFinite) {
    CameraView cam;
    cam.fieldOfView = 0.0f;
    cam.nearClip = 0.0f;
    cam.farClip = -1.0f;
    cam.viewportRect = {0, 0, 0, 0};
    const glm::vec3 p = WorldToScreenPoint(cam, {0, 0}, {1, 2, 3});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    const Ray ray = ScreenPointToRay(cam, {0, 0}, {0, 0});
    EXPECT_TRUE(std::isfinite(ray.direction.x));
}

// The kept view-projection matrix must be the one worked out afresh after any change of any
// input, one at a time or not at all, including changes only a bit pattern shows (-0 and +0).
TEST(Camera, KeptViewProjectionIsTheMatrixWorkedOutAfresh) {
    // An edit receives the screen size as well as the camera, since both feed the matrix.
    struct Edit {
        const char* name;
        std::function<void(CameraView&, glm::vec2&)> apply;
    };
    // Each entry touches a single input, and "nothing" covers a repeated request. The sign edit
    // first takes z from -10 to +0, then flips between -0 and +0, which compare equal as floats.
    const Edit edits[] = {
        {"nothing", [](CameraView&, glm::vec2&) {}},
        {"position", [](CameraView& c, glm::vec2&) { c.position.x += Random::Range(-1.0f, 1.0f); }},
        {"position sign of zero", [](CameraView& c, glm::vec2&) { c.position.z = std::signbit(c.position.z) ? 0.0f : -0.0f; }},
        {"rotation", [](CameraView& c, glm::vec2&) { c.rotation = glm::quat(glm::radians(Random::Range(-90.0f, 90.0f) * glm::vec3(1, 0.5f, 0.2f))); }},
        {"projection", [](CameraView& c, glm::vec2&) { c.projection = c.projection == Projection::Perspective ? Projection::Orthographic : Projection::Perspective; }},
        {"field of view", [](CameraView& c, glm::vec2&) { c.fieldOfView = Random::Range(20.0f, 90.0f); }},
        {"orthographic size", [](CameraView& c, glm::vec2&) { c.orthographicSize = Random::Range(1.0f, 10.0f); }},
        {"near clip", [](CameraView& c, glm::vec2&) { c.nearClip = Random::Range(0.01f, 1.0f); }},
        {"far clip", [](CameraView& c, glm::vec2&) { c.farClip = Random::Range(50.0f, 2000.0f); }},
        {"viewport rect", [](CameraView& c, glm::vec2&) { c.viewportRect.z = Random::Range(0.3f, 1.0f); }},
        {"screen size", [](CameraView&, glm::vec2& s) { s.y = Random::Range(400.0f, 1200.0f); }},
    };
    // Compares bytes, because == would treat -0 and +0 as the same.
    auto same = [](const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // A fixed seed repeats the same sequence of edits, so the step number in a failure can be
    // reached again.
    Random::Seed(17);
    CameraView camera = Make(Projection::Perspective, {0, 5, -10}, {20, 0, 0});
    glm::vec2 screen = kScreen;
    int changed = 0;
    for (int i = 0; i < 600; ++i) {
        // The index is valid only if the integer Range leaves out its upper bound.
        const Edit& edit = edits[Random::Range(0, static_cast<int>(std::size(edits)))];
        // Asking before the edit also gives the cache the old inputs, so a change it overlooks
        // would show as a stale matrix below.
        const glm::mat4 before = ViewProjectionMatrix(camera, screen);
        edit.apply(camera, screen);
        const glm::vec3 point(Random::Range(-5.0f, 5.0f), Random::Range(-5.0f, 5.0f), Random::Range(0.0f, 20.0f));
        const glm::mat4 kept = ViewProjectionMatrix(camera, screen);
        const glm::vec3 keptPoint = WorldToScreenPoint(camera, screen, point);
        glm::mat4 fresh;
        glm::vec3 freshPoint;
        {
            // Caches stay off only until this block ends, so the next step runs with them on
            // again. The results are declared outside to outlive it.
            ScopedFrameCachesOff off;
            fresh = ViewProjectionMatrix(camera, screen);
            freshPoint = WorldToScreenPoint(camera, screen, point);
        }
        ASSERT_TRUE(same(kept, fresh)) << "after a change of " << edit.name << " (step " << i << ")";
        ASSERT_EQ(std::memcmp(&keptPoint, &freshPoint, sizeof keptPoint), 0) << edit.name << " (step " << i << ")";
        if (!same(before, fresh)) ++changed;
    }
    // Without this count the test would also pass if no edit reached the matrix. Some steps
    // rightly leave it alone, such as "nothing", so the bar is 200 of 600.
    EXPECT_GT(changed, 200);  // the edits really moved the matrix most of the time
}

}  // namespace
