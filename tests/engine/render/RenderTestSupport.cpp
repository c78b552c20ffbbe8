/*
 * Makes the one headless window and GL renderer that the renderer tests share, and gives those
 * tests helpers to catch error lines, build a mesh and compare a pixel. SharedGl creates the
 * context on its first call and hands out the same object from then on. A gtest environment,
 * registered during static initialisation, empties that object once the tests have run.
 */
#include "RenderTestSupport.h"

#include <cmath>
#include <cstdlib>

namespace render_test {

namespace {
class GlEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        GlContext& gl = SharedGl();
        // The renderer was made from the window, so it has to go first, while the window still
        // exists.
        gl.renderer.reset();
        gl.window.reset();
    }
};
// Registered before main runs the tests, so the context dies before static destruction.
[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);
}  // namespace

GlContext& SharedGl() {
    static GlContext gl = [] {
        GlContext c;
        // Listens only while the context is being made, so a failure can be explained by the last
        // error logged.
        LogCapture capture;
        engine::WindowOptions options;
        options.headless = true;
        options.width = 64;
        options.height = 64;
        c.window = engine::Window::Create(options);
        if (c.window) c.renderer = engine::CreateGlRenderer(*c.window);
        if (!c.renderer) c.failure = capture.Errors().empty() ? "unknown" : capture.Errors().back();
        return c;
    }();
    return gl;
}

LogCapture::LogCapture() {
    id_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view message) {
        if (level == engine::LogLevel::Error) errors_.emplace_back(message);
    });
}

// The listener holds a pointer to this object, so it must be gone before errors_ is.
LogCapture::~LogCapture() { engine::Log::RemoveListener(id_); }

engine::Mesh TriangleMesh() {
    engine::MeshData d;
    d.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    d.normals.assign(3, glm::vec3(0, 0, -1));
    d.indices = {0, 1, 2};
    return engine::Mesh(std::move(d), "triangle");
}

::testing::AssertionResult NearColor(glm::u8vec4 actual, glm::vec4 expected, int tolerance) {
    for (int c = 0; c < 4; ++c) {
        // Rounds to the nearest byte: 0.5 gives 127.5, so 128, and a tolerance of 2 accepts 126 to
        // 130.
        const int want = static_cast<int>(std::lround(expected[c] * 255.0f));
        if (std::abs(static_cast<int>(actual[c]) - want) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
                   << int(actual.a) << ") differs from expected (" << expected.r * 255 << ", " << expected.g * 255
                   << ", " << expected.b * 255 << ", " << expected.a * 255 << ") in channel " << c;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace render_test
