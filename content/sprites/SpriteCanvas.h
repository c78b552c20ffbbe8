// content/sprites/SpriteCanvas.h — a tiny vector painter for procedural sprites.
//
// Shapes are signed-distance functions (negative inside) in a sprite's design space (y up,
// usually 0..100 on both axes); painting turns the distance into pixel coverage, which gives
// anti-aliased edges at any sprite size without supersampling. Paint goes "over" what is
// there, in premultiplied alpha, into one RGBA8 atlas image.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace content::paint {

struct Box {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

// A distance function with the box outside of which it is known to be positive.
struct Shape {
    std::function<float(glm::vec2)> distance;
    Box bounds;
};

Shape Circle(glm::vec2 center, float radius);
Shape Ring(glm::vec2 center, float radius, float thickness);
Shape RoundRect(glm::vec2 center, glm::vec2 halfSize, float cornerRadius, float angleDegrees = 0.0f);
Shape Segment(glm::vec2 a, glm::vec2 b, float thickness);  // a stroke with round ends
Shape Polygon(std::vector<glm::vec2> points);              // any simple polygon
// Arc of a ring from `fromDegrees` to `toDegrees` (counter-clockwise, 0 = +X), round ends.
Shape Arc(glm::vec2 center, float radius, float thickness, float fromDegrees, float toDegrees);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);   // a without b
Shape Intersect(Shape a, Shape b);
Shape Grow(Shape a, float amount);  // outset (negative: inset)
Shape Stroke(Shape a, float width); // a band of `width` centred on the outline
Shape Rotate(Shape a, glm::vec2 pivot, float degrees);  // counter-clockwise

// Vertical gradient over the shape's bounds (same colour twice for a flat fill); straight alpha.
struct Paint {
    glm::vec4 top{1.0f};
    glm::vec4 bottom{1.0f};
};
inline Paint Flat(glm::vec4 c) { return {c, c}; }

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Subsequent drawing goes into this pixel rectangle (origin bottom left) with the given
    // design size mapped onto it.
    void SetTarget(glm::ivec2 origin, glm::ivec2 size, glm::vec2 designSize);

    void Fill(const Shape& shape, const Paint& paint);
    void Fill(const Shape& shape, glm::vec4 color) { Fill(shape, Flat(color)); }
    // Outline band outside the shape (dark rim), then the shape itself.
    void FillOutlined(const Shape& shape, const Paint& paint, glm::vec4 outline, float outlineWidth);
    // Soft radial falloff: alpha 1 at the centre to 0 at the radius.
    void FillRadial(glm::vec2 center, float radius, glm::vec4 color, float falloffPower = 1.0f);
    // Text in a TrueType font, centred on `center`, `height` is the cap height in design units.
    void Text(std::string_view text, glm::vec2 center, float height, glm::vec4 color, const char* fontPath);

    // RGBA8 with premultiplied alpha, rows bottom to top.
    std::vector<std::uint8_t> TakePixels();

private:
    glm::vec2 ToDesign(int px, int py) const;
    void Blend(int x, int y, glm::vec4 premultiplied);

    int width_, height_;
    std::vector<glm::vec4> pixels_;  // premultiplied
    glm::ivec2 origin_{0};
    glm::ivec2 size_{1};
    glm::vec2 design_{1.0f};
    float pixelsPerUnit_ = 1.0f;
};

}  // namespace content::paint
