/*
 * Paints anti-aliased vector shapes and text into a float RGBA buffer. A shape is a signed
 * distance function, negative inside, paired with a bounding box; the combinators wrap the
 * functions of their inputs in a new closure and derive a new box. SetTarget picks the pixel
 * rectangle and the design-unit scale that the drawing calls after it use, with y going up.
 * Drawing converts pixel centres to design units, turns distance or glyph coverage into alpha and
 * composites premultiplied colour through Blend. TakePixels comes last, because it empties the
 * buffer.
 */
#include "content/sprites/SpriteCanvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>
#include <glm/gtc/constants.hpp>
#include <stb/stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/render/TextLayout.h"

namespace content::paint {

namespace {
Box Merge(const Box& a, const Box& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }
Box Expand(const Box& a, float by) { return {a.min - glm::vec2(by), a.max + glm::vec2(by)}; }
}  // namespace

Shape Circle(glm::vec2 center, float radius) {
    return {[=](glm::vec2 p) { return glm::length(p - center) - radius; },
            {center - glm::vec2(radius), center + glm::vec2(radius)}};
}

Shape Ring(glm::vec2 center, float radius, float thickness) {
    return Stroke(Circle(center, radius), thickness);
}

// The corner radius is capped at the shorter half side, so half sizes (10, 4) with radius 6 give a
// capsule of radius 4. A turned box gets square bounds reaching its half diagonal, which hold it
// at any angle: half sizes (3, 4) give 5 each way. Fill's gradient runs over those bounds, not
// over the turned box itself.
Shape RoundRect(glm::vec2 center, glm::vec2 halfSize, float cornerRadius, float angleDegrees) {
    const float r = std::clamp(cornerRadius, 0.0f, std::min(halfSize.x, halfSize.y));
    const float a = glm::radians(angleDegrees);
    const float c = std::cos(a), s = std::sin(a);
    const float extent = glm::length(halfSize);
    return {[=](glm::vec2 p) {
                glm::vec2 d = p - center;
                d = glm::vec2(c * d.x + s * d.y, -s * d.x + c * d.y);  // into the box's frame
                const glm::vec2 q = glm::abs(d) - halfSize + glm::vec2(r);
                // The first term measures outside the core box, the second inside it. With half
                // sizes (10, 4) and r = 2, a point at (13, 0) has q = (5, -2), so the result is 5
                // + 0 - 2 = 3.
                return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
            },
            angleDegrees == 0.0f ? Box{center - halfSize, center + halfSize}
                                 : Box{center - glm::vec2(extent), center + glm::vec2(extent)}};
}

Shape Segment(glm::vec2 a, glm::vec2 b, float thickness) {
    const float r = thickness * 0.5f;
    return {[=](glm::vec2 p) {
                const glm::vec2 pa = p - a, ba = b - a;
                const float dd = glm::dot(ba, ba);
                // Clamping to the ends gives round caps. When both ends coincide, h stays 0 and
                // the shape is a dot instead of a division by zero.
                const float h = dd > 0.0f ? std::clamp(glm::dot(pa, ba) / dd, 0.0f, 1.0f) : 0.0f;
                return glm::length(pa - ba * h) - r;
            },
            {glm::min(a, b) - glm::vec2(r), glm::max(a, b) + glm::vec2(r)}};
}

// Needs at least one vertex, since the first one seeds both the box and the distance. The last
// vertex joins back to the first, so the outline need not repeat it.
Shape Polygon(std::vector<glm::vec2> v) {
    Box box{v.front(), v.front()};
    for (glm::vec2 p : v) box = Merge(box, {p, p});
    return {[v = std::move(v)](glm::vec2 p) {
                // Exact distance to a simple polygon with an even-odd inside test.
                float d = glm::dot(p - v[0], p - v[0]);
                float sign = 1.0f;
                for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                    const glm::vec2 e = v[j] - v[i], w = p - v[i];
                    const float ee = glm::dot(e, e);
                    const glm::vec2 b = w - e * (ee > 0.0f ? std::clamp(glm::dot(w, e) / ee, 0.0f, 1.0f) : 0.0f);
                    d = std::min(d, glm::dot(b, b));
                    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
                    // Each edge that crosses the point's horizontal line on one particular side
                    // flips the sign, so an odd number of crossings means inside. The half-open
                    // comparison of y counts a shared vertex once. `d` stays squared until the
                    // return.
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
                }
                return sign * std::sqrt(d);
            },
            box};
}

// Angles run counterclockwise from `fromDegrees` to `toDegrees`, and the ends are round. A
// negative span matches no angle and leaves just the two end dots. The bounds cover the full ring
// whatever the span.
Shape Arc(glm::vec2 center, float radius, float thickness, float fromDegrees, float toDegrees) {
    const float a0 = glm::radians(fromDegrees), a1 = glm::radians(toDegrees);
    const float r = thickness * 0.5f;
    const glm::vec2 e0 = center + radius * glm::vec2(std::cos(a0), std::sin(a0));
    const glm::vec2 e1 = center + radius * glm::vec2(std::cos(a1), std::sin(a1));
    const float span = a1 - a0;
    return {[=](glm::vec2 p) {
                const glm::vec2 d = p - center;
                float a = std::atan2(d.y, d.x) - a0;
                // fmod keeps the sign of its input, so a turn is added and the remainder taken
                // again to land in 0 to 360 degrees. For an arc from 300 to 390, a point at 10
                // gives -290, then 70, which is within the span of 90.
                a = std::fmod(std::fmod(a, glm::two_pi<float>()) + glm::two_pi<float>(), glm::two_pi<float>());
                if (a <= span) return std::abs(glm::length(d) - radius) - r;
                return std::min(glm::length(p - e0), glm::length(p - e1)) - r;
            },
            {center - glm::vec2(radius + r), center + glm::vec2(radius + r)}};
}

Shape Union(Shape a, Shape b) {
    const Box box = Merge(a.bounds, b.bounds);
    return {[a = std::move(a.distance), b = std::move(b.distance)](glm::vec2 p) { return std::min(a(p), b(p)); }, box};
}

// Negating `b` swaps its inside and outside, so max keeps what is in `a` but not in `b`. Cutting
// can't enlarge `a`, hence its box is kept.
Shape Subtract(Shape a, Shape b) {
    const Box box = a.bounds;
    return {[a = std::move(a.distance), b = std::move(b.distance)](glm::vec2 p) { return std::max(a(p), -b(p)); }, box};
}

// Inputs that don't overlap can give a box whose min exceeds its max; the lower limit on spanY in
// Fill keeps the gradient's divisor positive then.
Shape Intersect(Shape a, Shape b) {
    const Box box{glm::max(a.bounds.min, b.bounds.min), glm::min(a.bounds.max, b.bounds.max)};
    return {[a = std::move(a.distance), b = std::move(b.distance)](glm::vec2 p) { return std::max(a(p), b(p)); }, box};
}

// A negative amount shrinks the shape while the box stays as it was, merely larger than needed.
// Growing a circle of radius 10 by 2 gives radius 12.
Shape Grow(Shape a, float amount) {
    const Box box = Expand(a.bounds, std::max(0.0f, amount));
    return {[d = std::move(a.distance), amount](glm::vec2 p) { return d(p) - amount; }, box};
}

// The band is centred on the edge, half inside and half outside: a circle of radius 10 stroked
// with width 4 covers radii 8 to 12.
Shape Stroke(Shape a, float width) {
    const Box box = Expand(a.bounds, width * 0.5f);
    return {[d = std::move(a.distance), half = width * 0.5f](glm::vec2 p) { return std::abs(d(p)) - half; }, box};
}

Shape Rotate(Shape a, glm::vec2 pivot, float degrees) {
    const float r = glm::radians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    // Bounds: the rotated corners of the original box.
    const glm::vec2 corners[4] = {a.bounds.min, {a.bounds.max.x, a.bounds.min.y}, a.bounds.max, {a.bounds.min.x, a.bounds.max.y}};
    // Starts inside out so that the first Merge replaces both corners.
    Box box{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (glm::vec2 q : corners) {
        const glm::vec2 d = q - pivot;
        const glm::vec2 rotated = pivot + glm::vec2(c * d.x - s * d.y, s * d.x + c * d.y);
        box = Merge(box, {rotated, rotated});
    }
    return {[d = std::move(a.distance), pivot, c, s](glm::vec2 p) {
                const glm::vec2 v = p - pivot;
                // The sample point is turned backwards about the pivot and the unrotated shape is
                // asked for its distance, which turns the shape counterclockwise for positive
                // degrees.
                return d(pivot + glm::vec2(c * v.x + s * v.y, -s * v.x + c * v.y));
            },
            box};
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), glm::vec4(0.0f)) {}

void Canvas::SetTarget(glm::ivec2 origin, glm::ivec2 size, glm::vec2 designSize) {
    origin_ = origin;
    size_ = glm::max(size, glm::ivec2(1));
    design_ = designSize;
    // One scale, taken from the width, serves both axes, so `size` and `designSize` need the same
    // aspect ratio to fit. 256 pixels over 128 units give 2 pixels per unit.
    pixelsPerUnit_ = static_cast<float>(size_.x) / designSize.x;
}

glm::vec2 Canvas::ToDesign(int px, int py) const {
    // The added half samples the pixel's centre: at 2 pixels per unit the target's first pixel
    // maps to 0.25, not 0.
    return (glm::vec2(static_cast<float>(px - origin_.x), static_cast<float>(py - origin_.y)) + 0.5f) / pixelsPerUnit_;
}

// `src` must already have its colour multiplied by its alpha. The index isn't checked, so callers
// clip to the target, and the target must lie within the canvas.
void Canvas::Blend(int x, int y, glm::vec4 src) {
    glm::vec4& dst = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    dst = src + dst * (1.0f - src.a);
}

void Canvas::Fill(const Shape& shape, const Paint& paint) {
    // Only the shape's bounds (plus a pixel of anti-aliasing) inside the target are visited.
    const float margin = 1.5f / pixelsPerUnit_;
    const glm::vec2 lo = glm::max(shape.bounds.min - margin, glm::vec2(0.0f));
    const glm::vec2 hi = glm::min(shape.bounds.max + margin, design_);
    const int x0 = origin_.x + static_cast<int>(std::floor(lo.x * pixelsPerUnit_));
    const int y0 = origin_.y + static_cast<int>(std::floor(lo.y * pixelsPerUnit_));
    const int x1 = std::min(origin_.x + size_.x, origin_.x + static_cast<int>(std::ceil(hi.x * pixelsPerUnit_)));
    const int y1 = std::min(origin_.y + size_.y, origin_.y + static_cast<int>(std::ceil(hi.y * pixelsPerUnit_)));
    const float spanY = std::max(shape.bounds.max.y - shape.bounds.min.y, 1e-4f);
    for (int y = std::max(y0, origin_.y); y < y1; ++y) {
        for (int x = std::max(x0, origin_.x); x < x1; ++x) {
            const glm::vec2 p = ToDesign(x, y);
            // Distance in pixels becomes a ramp one pixel wide: a centre on the edge gets 0.5, one
            // a quarter pixel inside 0.75, and half a pixel outside 0.
            const float coverage = std::clamp(0.5f - shape.distance(p) * pixelsPerUnit_, 0.0f, 1.0f);
            if (coverage <= 0.0f) continue;
            const float t = std::clamp((p.y - shape.bounds.min.y) / spanY, 0.0f, 1.0f);
            const glm::vec4 c = glm::mix(paint.bottom, paint.top, t);
            const float a = c.a * coverage;
            Blend(x, y, glm::vec4(glm::vec3(c) * a, a));
        }
    }
}

void Canvas::FillOutlined(const Shape& shape, const Paint& paint, glm::vec4 outline, float outlineWidth) {
    // The grown shape is painted in full, not as a band, so a translucent `paint` lets the outline
    // colour show through.
    Fill(Grow(shape, outlineWidth), outline);
    Fill(shape, paint);
}

void Canvas::FillRadial(glm::vec2 center, float radius, glm::vec4 color, float falloffPower) {
    const Shape area = Circle(center, radius);
    const int x0 = std::max(origin_.x, origin_.x + static_cast<int>(std::floor(area.bounds.min.x * pixelsPerUnit_)));
    const int y0 = std::max(origin_.y, origin_.y + static_cast<int>(std::floor(area.bounds.min.y * pixelsPerUnit_)));
    const int x1 = std::min(origin_.x + size_.x, origin_.x + static_cast<int>(std::ceil(area.bounds.max.x * pixelsPerUnit_)));
    const int y1 = std::min(origin_.y + size_.y, origin_.y + static_cast<int>(std::ceil(area.bounds.max.y * pixelsPerUnit_)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float r = glm::length(ToDesign(x, y) - center) / radius;
            // Also keeps the base of pow from going negative. Halfway out with a falloff power of
            // 2, alpha is a quarter of the colour's.
            if (r >= 1.0f) continue;
            const float a = color.a * std::pow(1.0f - r, falloffPower);
            Blend(x, y, glm::vec4(glm::vec3(color) * a, a));
        }
    }
}

void Canvas::Text(std::string_view text, glm::vec2 center, float height, glm::vec4 color, const char* fontPath) {
    std::ifstream in(fontPath, std::ios::binary);
    // stb_truetype keeps pointing into these bytes, so they must outlive `info`. The font is read
    // again on every call.
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        engine::Log::Errorf("SpriteCanvas: font '{}' missing; text '{}' left out", fontPath, text);
        return;
    }
    // Scale so that a capital letter is `height` design units tall.
    int x0, y0, x1, y1;
    stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1);
    const float scale = height * pixelsPerUnit_ / static_cast<float>(std::max(1, y1 - y0));
    // The first pass sums the advances to centre the line; the second must step the pen by the
    // same amounts, so a change to spacing belongs in both.
    float width = 0.0f;
    for (std::size_t pos = 0; pos < text.size();) {
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(engine::DecodeUtf8(text, pos)), &advance, &bearing);
        width += static_cast<float>(advance) * scale;
    }
    float penX = static_cast<float>(origin_.x) + center.x * pixelsPerUnit_ - width * 0.5f;
    // Sits half a capital's height below the centre, so capitals are centred and descenders hang
    // lower.
    const float baseline = static_cast<float>(origin_.y) + center.y * pixelsPerUnit_ - height * pixelsPerUnit_ * 0.5f;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto cp = static_cast<int>(engine::DecodeUtf8(text, pos));
        int w = 0, h = 0, xo = 0, yo = 0;
        // The fraction of the pen position goes to the rasteriser and the whole part to `left`, so
        // glyph spacing isn't rounded to full pixels.
        const float shiftX = penX - std::floor(penX);
        unsigned char* bitmap = stbtt_GetCodepointBitmapSubpixel(&info, scale, scale, shiftX, 0.0f, cp, &w, &h, &xo, &yo);
        const int left = static_cast<int>(std::floor(penX)) + xo;
        // `yo` is negative above the baseline: with the baseline at 20 and `yo` at -12, top is 32
        // and the bitmap's first row lands on y = 31.
        const int top = static_cast<int>(std::lround(baseline)) - yo;  // stb rows go down from the top
        for (int row = 0; row < h; ++row) {
            const int y = top - row - 1;
            if (y < origin_.y || y >= origin_.y + size_.y) continue;
            for (int col = 0; col < w; ++col) {
                const int x = left + col;
                if (x < origin_.x || x >= origin_.x + size_.x) continue;
                const float a = color.a * static_cast<float>(bitmap[row * w + col]) / 255.0f;
                if (a > 0.0f) Blend(x, y, glm::vec4(glm::vec3(color) * a, a));
            }
        }
        // A glyph with no outline, such as a space, yields no bitmap and zero size, so the loops
        // are skipped and just the pen moves.
        if (bitmap) stbtt_FreeBitmap(bitmap, nullptr);
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&info, cp, &advance, &bearing);
        penX += static_cast<float>(advance) * scale;
    }
}

// Returns four bytes per pixel, the bottom row first, with colour still multiplied by alpha.
// Values are clamped and rounded, so 0.5 becomes 128. No drawing may follow, since the buffer is
// left empty.
std::vector<std::uint8_t> Canvas::TakePixels() {
    std::vector<std::uint8_t> out(pixels_.size() * 4);
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        for (int c = 0; c < 4; ++c)
            out[i * 4 + static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(pixels_[i][c], 0.0f, 1.0f) * 255.0f));
    pixels_.clear();
    return out;
}

}  // namespace content::paint
