// Shared GL context for the renderer tests: one headless window and GL renderer for the whole
// test run (contexts are slow to make on software GL), torn down before main returns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec4.hpp>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace render_test {

struct GlContext {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::string failure;
};

// Created on first use; `renderer` is null (and `failure` says why) when GL is unavailable.
GlContext& SharedGl();

// Collects error lines logged while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    int id_;
    std::vector<std::string> errors_;
};

// Fixture for tests that need pixels; skips (with the reason) when no GL context exists.
class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlContext& gl = SharedGl();
        if (!gl.renderer) GTEST_SKIP() << "no OpenGL 3.3 context: " << gl.failure;
        r = gl.renderer.get();
    }
    glm::u8vec4 Pixel(int x, int y) { return r->ReadPixel({x, y}); }

    engine::Renderer* r = nullptr;
};

// One triangle facing -Z (towards a camera looking along +Z).
engine::Mesh TriangleMesh();

// Channel-wise closeness of a read pixel to a colour given in 0..1.
::testing::AssertionResult NearColor(glm::u8vec4 actual, glm::vec4 expected, int tolerance = 2);

}  // namespace render_test
