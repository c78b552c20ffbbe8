/*
 * Draws the UI's sprites from code and hands them out as one texture atlas with names and 9-slice
 * borders. Definitions() lists each sprite as a name, a reference size and a closure that paints
 * it; CreateUiAtlas() scales those sizes, lays them out in rows, gets the pixels through
 * LoadOrMake() and registers each rectangle. UiAtlas() keeps one shared atlas behind a mutex and
 * drops it when generated assets are forgotten, so the next call builds a new one. Layout,
 * painting and registration walk the same list by index, so its order must not change between
 * them.
 */
#include "content/sprites/Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "content/cache/GeneratedAssets.h"
#include "content/mining/SkinLooks.h"
#include "content/sprites/SpriteCanvas.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"

namespace content {

namespace {

using namespace paint;

// ---- Palette ----
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kInk{0.13f, 0.10f, 0.17f, 1.0f};  // outlines and dark details
// A Paint lists its top colour first, so this gold runs from light at the top to dark at the
// bottom.
constexpr Paint kGold{{1.00f, 0.88f, 0.36f, 1.0f}, {0.96f, 0.62f, 0.12f, 1.0f}};
constexpr glm::vec4 kGoldDeep{0.80f, 0.48f, 0.08f, 1.0f};
constexpr Paint kSteel{{0.86f, 0.89f, 0.93f, 1.0f}, {0.55f, 0.60f, 0.68f, 1.0f}};
constexpr Paint kWood{{0.78f, 0.48f, 0.24f, 1.0f}, {0.56f, 0.31f, 0.14f, 1.0f}};
constexpr Paint kGreen{{0.56f, 0.90f, 0.42f, 1.0f}, {0.24f, 0.64f, 0.26f, 1.0f}};
constexpr glm::vec4 kGreenDeep{0.14f, 0.46f, 0.18f, 1.0f};
// At iconSize 128 a 100-unit design has 1.28 pixels per unit, so this rim is 6.4 pixels wide; at
// iconSize 16 it is only 0.8 pixel.
constexpr float kOutline = 5.0f;  // design units (of 100)

constexpr const char* kBoldFont = engine::FontSet::kBoldPath;

// One atlas entry. Nothing is painted when it is built: `draw` runs later, once the canvas target
// has been set to this sprite's rectangle and design size.
struct SpriteDef {
    std::string name;
    glm::ivec2 size;     // at iconSize 128
    glm::vec4 border;    // 9-slice, at iconSize 128
    std::function<void(Canvas&)> draw;
    // Coordinates inside `draw` use this size. Its aspect ratio should match `size`, or units
    // would differ between the two axes; the 9-slice sprites set it equal to `size`, so a unit is
    // a pixel at iconSize 128.
    glm::vec2 design{100.0f, 100.0f};
};

// Angles are in degrees, counter-clockwise from +X with y up: Polar({50, 50}, 10, 90) gives (50,
// 60).
glm::vec2 Polar(glm::vec2 c, float r, float degrees) {
    const float a = glm::radians(degrees);
    return c + r * glm::vec2(std::cos(a), std::sin(a));
}

// Five-pointed star with one tip straight up. Even steps lie on the outer radius and odd ones on
// the inner, 36 degrees apart, so tips fall at 90, 162, 234, 306 and 378 degrees. The final outset
// rounds the tips and makes the star 1.5 units larger than `outer`.
Shape StarShape(glm::vec2 c, float outer, float inner) {
    std::vector<glm::vec2> pts;
    for (int i = 0; i < 10; ++i) pts.push_back(Polar(c, i % 2 == 0 ? outer : inner, 90.0f + 36.0f * static_cast<float>(i)));
    return Grow(Polygon(std::move(pts)), 1.5f);
}

// One outline holds both the box and the flared cone, mirrored about y = 50, the height on which
// the sound waves of "sound_on" are centred.
Shape Speaker() { return Grow(Polygon({{14, 38}, {30, 38}, {48, 20}, {48, 80}, {30, 62}, {14, 62}}), 3.0f); }

// Two beamed eighth notes.
Shape MusicNotes() {
    // The right note is the left one moved by (38, 8). Heads and stems both use that offset, and
    // the beam climbs by the same 8 units, so moving one note means moving all its parts.
    Shape heads = Union(RoundRect({33, 27}, {13, 10}, 9, 20), RoundRect({71, 35}, {13, 10}, 9, 20));
    Shape stems = Union(Segment({44, 31}, {44, 78}, 7), Segment({82, 39}, {82, 86}, 7));
    return Union(Union(std::move(heads), std::move(stems)), Segment({44, 76}, {82, 84}, 12));
}

Shape Phone() { return Stroke(RoundRect({50, 50}, {15, 28}, 6), 7); }

Shape Zigzags() {
    // The first left-hand stroke seeds the union, since there is no empty shape to start from; the
    // loop below therefore begins at the second stroke.
    Shape s = Segment({24, 30}, {16, 40}, 5);
    const glm::vec2 left[] = {{24, 30}, {16, 40}, {24, 50}, {16, 60}, {24, 70}};
    for (int i = 1; i < 4; ++i) s = Union(std::move(s), Segment(left[i], left[i + 1], 5));
    // The right side is the left mirrored about x = 50, so x = 24 becomes 76 and 16 becomes 84. It
    // needs all four strokes, as the seed covered only the left.
    for (int i = 0; i < 4; ++i)
        s = Union(std::move(s), Segment({100 - left[i].x, left[i].y}, {100 - left[i + 1].x, left[i + 1].y}, 5));
    return s;
}

// Both strokes end at (43, 34), where their round ends close the corner without a notch.
Shape CheckMark(float width) { return Union(Segment({26, 52}, {43, 34}, width), Segment({43, 34}, {76, 70}, width)); }

// Builds the full list afresh on each call without painting anything. The order here is also the
// packing order, so adding, moving or resizing an entry can shift the rectangles of those after
// it.
std::vector<SpriteDef> Definitions() {
    std::vector<SpriteDef> d;
    // ---- Tintable shapes ----
    d.push_back({"white", {8, 8}, {}, [](Canvas& c) { c.Fill(RoundRect({4, 4}, {4, 4}, 0), kWhite); }, {8, 8}});
    // The shape leaves a 2-unit margin and its corners end 22 units in, inside the 26-unit border,
    // so stretching the middle leaves the corners round.
    d.push_back({"panel", {64, 64}, {26, 26, 26, 26},
                 [](Canvas& c) { c.Fill(RoundRect({32, 32}, {30, 30}, 20), kWhite); }, {64, 64}});
    // The 5-unit stroke reaches 2.5 units outside a half size of 27.5, which is the same outer
    // edge of 30 that "panel" has, so the two line up when laid over each other.
    d.push_back({"panel_outline", {64, 64}, {26, 26, 26, 26},
                 [](Canvas& c) { c.Fill(Stroke(RoundRect({32, 32}, {27.5f, 27.5f}, 18), 5), kWhite); }, {64, 64}});
    // A raised button: a darker lip under a lighter face; the tint colours both.
    d.push_back({"button", {64, 64}, {26, 28, 26, 28},
                 [](Canvas& c) {
                     // The lip spans y = 2 to 56 and must be painted first. The face covers y = 10
                     // to 62, which leaves 8 units of lip showing at the bottom.
                     c.Fill(RoundRect({32, 29}, {30, 27}, 18), glm::vec4(0.68f, 0.68f, 0.68f, 1.0f));
                     // The face's lower corners end at y = 10 + 18 = 28, which is why the vertical
                     // border is 28 here and not 26.
                     c.Fill(RoundRect({32, 36}, {30, 26}, 18), kWhite);
                 },
                 {64, 64}});
    // The radius equals the half size, so this is a full circle. Borders of 31 leave only a 2-unit
    // strip in the middle to stretch.
    d.push_back({"pill", {64, 64}, {31, 31, 31, 31},
                 [](Canvas& c) { c.Fill(RoundRect({32, 32}, {30, 30}, 30), kWhite); }, {64, 64}});
    // With borders of 15, a strip 34 units wide and 2 high is left to stretch; the rest is the
    // round ends.
    d.push_back({"bar", {64, 32}, {15, 15, 15, 15},
                 [](Canvas& c) { c.Fill(RoundRect({32, 16}, {30, 14}, 14), kWhite); }, {64, 32}});
    d.push_back({"bar_fill", {64, 32}, {15, 15, 15, 15},
                 [](Canvas& c) { c.Fill(RoundRect({32, 16}, {30, 14}, 14), kWhite); }, {64, 32}});
    // Opaque at the bottom, clear at the top: stretched over a backdrop, it blends one colour
    // into the one behind without a seam.
    d.push_back({"fade_up", {16, 128}, {},
                 [](Canvas& c) { c.Fill(RoundRect({8, 64}, {8, 64}, 0), Paint{glm::vec4(1, 1, 1, 0), kWhite}); }, {16, 128}});
    d.push_back({"circle", {128, 128}, {}, [](Canvas& c) { c.Fill(Circle({50, 50}, 48), kWhite); }});
    d.push_back({"circle_soft", {128, 128}, {}, [](Canvas& c) { c.FillRadial({50, 50}, 49, kWhite, 1.0f); }});
    d.push_back({"ring", {128, 128}, {}, [](Canvas& c) { c.Fill(Ring({50, 50}, 44, 8), kWhite); }});
    d.push_back({"ring_soft", {128, 128}, {},
                 [](Canvas& c) {
                     // Rings of thickness 4, 10, 16, 22, 28 and 34 are stacked on one radius. Each
                     // lets 83% of what lies below through, so where all overlap the alpha is 1 -
                     // 0.83^6, about 0.67, and it falls off in steps to both sides.
                     for (int i = 0; i < 6; ++i)
                         c.Fill(Ring({50, 50}, 38, 4.0f + 6.0f * static_cast<float>(i)), glm::vec4(1, 1, 1, 0.17f));
                 }});
    // Same extent as "circle_soft" but with a power of 2 in place of 1, which changes only how the
    // alpha falls between centre and rim.
    d.push_back({"glow", {128, 128}, {}, [](Canvas& c) { c.FillRadial({50, 50}, 49, kWhite, 2.0f); }});
    d.push_back({"shadow", {128, 128}, {},
                 [](Canvas& c) { c.FillRadial({50, 50}, 49, glm::vec4(0, 0, 0, 0.7f), 1.3f); }});
    d.push_back({"arrow", {128, 128}, {},
                 [](Canvas& c) {
                     c.Fill(Grow(Polygon({{12, 41}, {54, 41}, {54, 22}, {88, 50}, {54, 78}, {54, 59}, {12, 59}}), 2.5f), kWhite);
                 }});
    d.push_back({"plus", {128, 128}, {},
                 [](Canvas& c) {
                     c.Fill(Union(RoundRect({50, 50}, {38, 10}, 6), RoundRect({50, 50}, {10, 38}, 6)), kWhite);
                 }});
    d.push_back({"check", {128, 128}, {}, [](Canvas& c) { c.Fill(CheckMark(14), kWhite); }});
    d.push_back({"close", {128, 128}, {},
                 [](Canvas& c) { c.Fill(Union(Segment({24, 24}, {76, 76}, 15), Segment({24, 76}, {76, 24}, 15)), kWhite); }});
    d.push_back({"play", {128, 128}, {},
                 [](Canvas& c) { c.Fill(Grow(Polygon({{32, 22}, {32, 78}, {78, 50}}), 4), kWhite); }});
    d.push_back({"gear", {128, 128}, {},
                 [](Canvas& c) {
                     // The disc must reach past the inner ends of the teeth, which lie at radius
                     // 36 - 9 = 27, or gaps would open between them.
                     Shape g = Circle({50, 50}, 31);
                     for (int i = 0; i < 8; ++i) {
                         const float a = 45.0f * static_cast<float>(i);
                         // Each tooth is both placed at angle `a` and turned by it, so its 9-unit
                         // half length always points outward; the teeth end at radius 45.
                         g = Union(std::move(g), RoundRect(Polar({50, 50}, 36, a), {9, 8}, 2.5f, a));
                     }
                     // The hole is cut last, after all teeth have joined the disc, so nothing
                     // added to the union can fill it again.
                     c.Fill(Subtract(std::move(g), Circle({50, 50}, 13)), kWhite);
                 }});
    d.push_back({"sound_on", {128, 128}, {},
                 [](Canvas& c) {
                     c.Fill(Speaker(), kWhite);
                     // Both waves share a centre at the front of the speaker and open 50 degrees
                     // to either side of +X.
                     c.Fill(Arc({48, 50}, 16, 7, -50, 50), kWhite);
                     c.Fill(Arc({48, 50}, 30, 7, -50, 50), kWhite);
                 }});
    d.push_back({"sound_off", {128, 128}, {},
                 [](Canvas& c) {
                     c.Fill(Speaker(), kWhite);
                     c.Fill(Union(Segment({62, 37}, {86, 63}, 8), Segment({62, 63}, {86, 37}, 8)), kWhite);
                 }});
    d.push_back({"haptics_on", {128, 128}, {},
                 [](Canvas& c) {
                     c.Fill(Phone(), kWhite);
                     c.Fill(Zigzags(), kWhite);
                 }});
    d.push_back({"haptics_off", {128, 128}, {},
                 [](Canvas& c) {
                     const Shape slash = Segment({18, 16}, {82, 84}, 7);
                     // The cut follows the slash but is 17 wide against 7, so a clear gap of 5
                     // units stays on each side. It has to be subtracted from the shape, because
                     // painting can only add colour and never clear it.
                     c.Fill(Subtract(Union(Phone(), Zigzags()), Segment({18, 16}, {82, 84}, 17)), kWhite);
                     c.Fill(slash, kWhite);
                 }});
    d.push_back({"music_on", {128, 128}, {}, [](Canvas& c) { c.Fill(MusicNotes(), kWhite); }});
    d.push_back({"music_off", {128, 128}, {},
                 [](Canvas& c) {
                     // Same cut and slash coordinates as "haptics_off", so the two muted icons
                     // match; change them together.
                     c.Fill(Subtract(MusicNotes(), Segment({18, 16}, {82, 84}, 17)), kWhite);
                     c.Fill(Segment({18, 16}, {82, 84}, 7), kWhite);
                 }});
    d.push_back({"no_signal", {128, 128}, {},
                 [](Canvas& c) {
                     Shape w = Circle({50, 24}, 7);
                     // The arcs run from 45 to 135 degrees, centred on straight up, and share a
                     // centre just below the dot.
                     for (float r : {22.0f, 38.0f, 54.0f}) w = Union(std::move(w), Arc({50, 22}, r, 8, 45, 135));
                     // The slash cuts a gap through the waves so it reads at small sizes too.
                     w = Subtract(std::move(w), Segment({18, 84}, {82, 16}, 20));
                     c.Fill(Union(std::move(w), Segment({20, 82}, {80, 18}, 8)), kWhite);
                 }});
    // Three quarters of a circle; the missing quarter is what makes the turning visible when the
    // sprite is rotated.
    d.push_back({"spinner", {128, 128}, {}, [](Canvas& c) { c.Fill(Arc({50, 50}, 40, 10, 0, 270), kWhite); }});
    d.push_back({"checkbox", {128, 128}, {},
                 [](Canvas& c) {
                     c.FillOutlined(RoundRect({50, 50}, {36, 36}, 12), Flat(kWhite), glm::vec4(0.45f, 0.45f, 0.5f, 1), 6);
                 }});
    d.push_back({"checkbox_checked", {128, 128}, {},
                 [](Canvas& c) {
                     // The box repeats the one in "checkbox" number for number, so switching
                     // between the two sprites moves nothing but the tick.
                     c.FillOutlined(RoundRect({50, 50}, {36, 36}, 12), Flat(kWhite), glm::vec4(0.45f, 0.45f, 0.5f, 1), 6);
                     c.Fill(CheckMark(13), kGreen);
                 }});
    d.push_back({"confetti_rect", {32, 32}, {}, [](Canvas& c) { c.Fill(RoundRect({50, 50}, {42, 24}, 5), kWhite); }});
    d.push_back({"confetti_circle", {32, 32}, {}, [](Canvas& c) { c.Fill(Circle({50, 50}, 42), kWhite); }});
    d.push_back({"confetti_triangle", {32, 32}, {},
                 [](Canvas& c) { c.Fill(Grow(Polygon({{10, 16}, {90, 16}, {50, 86}}), 3), kWhite); }});
    d.push_back({"confetti_ribbon", {32, 32}, {},
                 [](Canvas& c) {
                     const glm::vec2 p[] = {{10, 50}, {30, 72}, {50, 50}, {70, 28}, {90, 50}};
                     Shape s = Segment(p[0], p[1], 16);
                     for (int i = 1; i < 4; ++i) s = Union(std::move(s), Segment(p[i], p[i + 1], 16));
                     c.Fill(s, kWhite);
                 }});

    // ---- Coloured icons ----
    d.push_back({"coin", {128, 128}, {},
                 [](Canvas& c) {
                     c.FillOutlined(Circle({50, 50}, 41), kGold, kInk, kOutline);
                     c.Fill(Ring({50, 50}, 32, 4), kGoldDeep);
                     c.Text("$", {50, 50}, 32, kGoldDeep, kBoldFont);
                     // Painted last so the highlight lies over the gold and the inner ring; 105 to
                     // 165 degrees puts it at the upper left.
                     c.Fill(Arc({50, 50}, 36, 5, 105, 165), glm::vec4(1, 1, 1, 0.7f));
                 }});
    d.push_back({"key", {128, 128}, {},
                 [](Canvas& c) {
                     Shape key = Subtract(Circle({28, 50}, 19), Circle({28, 50}, 8));
                     key = Union(std::move(key), RoundRect({62, 50}, {30, 6.5f}, 3));
                     key = Union(std::move(key), RoundRect({84, 40}, {4.5f, 8}, 2));
                     key = Union(std::move(key), RoundRect({71, 41}, {4.5f, 6}, 2));
                     // The key is laid out flat along y = 50 and turned as one finished shape, so
                     // the parts above can be edited in plain horizontal coordinates.
                     key = Rotate(std::move(key), {50, 50}, 40);
                     c.FillOutlined(key, kGold, kInk, kOutline);
                 }});
    d.push_back({"gem", {128, 128}, {},
                 [](Canvas& c) {
                     const Shape gem = Polygon({{14, 60}, {32, 82}, {68, 82}, {86, 60}, {50, 14}});
                     c.FillOutlined(gem, Paint{{0.55f, 0.95f, 1.0f, 1}, {0.16f, 0.50f, 0.95f, 1}}, kInk, kOutline);
                     // The facets are translucent layers over the gradient: a darker tint below
                     // the widest line at y = 60, then a lighter one on the flat top. They reuse
                     // the outline's corner points, so moving a corner means moving it here too.
                     c.Fill(Polygon({{14, 60}, {86, 60}, {50, 14}}), glm::vec4(0.05f, 0.2f, 0.6f, 0.25f));
                     c.Fill(Polygon({{32, 82}, {68, 82}, {60, 60}, {40, 60}}), glm::vec4(1, 1, 1, 0.35f));
                     c.Fill(Segment({40, 60}, {50, 16}, 2), glm::vec4(1, 1, 1, 0.35f));
                     c.Fill(Segment({60, 60}, {50, 16}, 2), glm::vec4(1, 1, 1, 0.35f));
                 }});
    d.push_back({"chest", {128, 128}, {},
                 [](Canvas& c) {
                     const Shape body = RoundRect({50, 37}, {38, 21}, 4);
                     const Shape lid = RoundRect({50, 66}, {38, 12}, 10);
                     // Outlining the union gives one rim around the whole silhouette. Calling
                     // FillOutlined for each part would instead draw the second part's rim across
                     // the first. The ink goes down first and the parts cover its middle.
                     c.Fill(Grow(Union(body, lid), kOutline), kInk);
                     c.Fill(body, kWood);
                     c.Fill(lid, Paint{{0.86f, 0.56f, 0.30f, 1}, {0.70f, 0.42f, 0.20f, 1}});
                     // Body and lid overlap between y = 54 and 58; this ink line hides the overlap
                     // and reads as the seam.
                     c.Fill(RoundRect({50, 56}, {38, 2.5f}, 1), kInk);
                     c.Fill(RoundRect({26, 50}, {5, 33}, 2), kGold);
                     c.Fill(RoundRect({74, 50}, {5, 33}, 2), kGold);
                     c.Fill(RoundRect({50, 52}, {8, 10}, 2), kGold);
                     c.Fill(Circle({50, 54}, 2.8f), kInk);
                 }});
    d.push_back({"ad_badge", {128, 80}, {},
                 [](Canvas& c) {
                     // The design is 100 by 62.5 for a 128 by 80 sprite, which is 1.28 pixels per
                     // unit on both axes, so round corners stay round. Half of 62.5 gives the
                     // centre height 31.25.
                     c.Fill(RoundRect({50, 31.25f}, {47, 28}, 12), kWhite);
                     c.Fill(RoundRect({50, 31.25f}, {42, 23}, 9), Paint{{1.0f, 0.80f, 0.20f, 1}, {1.0f, 0.50f, 0.10f, 1}});
                     c.Fill(Grow(Polygon({{18, 20}, {18, 42}, {36, 31.25f}}), 1.5f), kWhite);
                     c.Text("AD", {64, 31.25f}, 22, kWhite, kBoldFont);
                 },
                 {100, 62.5f}});
    d.push_back({"hand", {128, 128}, {},
                 [](Canvas& c) {
                     Shape hand = RoundRect({42, 66}, {8.5f, 24}, 8.5f);
                     hand = Union(std::move(hand), RoundRect({54, 34}, {22, 21}, 11));
                     hand = Union(std::move(hand), RoundRect({60, 52}, {7, 9}, 7));
                     hand = Union(std::move(hand), RoundRect({72, 49}, {6.5f, 8.5f}, 6.5f));
                     hand = Union(std::move(hand), Segment({34, 38}, {22, 54}, 13));
                     c.FillOutlined(hand, Paint{kWhite, {0.90f, 0.90f, 0.94f, 1}}, kInk, kOutline);
                 }});
    d.push_back({"lock", {128, 128}, {},
                 [](Canvas& c) {
                     // The half ring ends at x = 50 - 18 = 32 and 50 + 18 = 68, where the straight
                     // legs begin. The legs stop at y = 46, below the body's top edge at 56, so
                     // the body painted afterwards hides their ends.
                     const Shape shackle = Union(Arc({50, 58}, 18, 8, 0, 180),
                                                 Union(Segment({32, 58}, {32, 46}, 8), Segment({68, 58}, {68, 46}, 8)));
                     const Shape body = RoundRect({50, 34}, {29, 22}, 6);
                     c.Fill(Grow(Union(shackle, body), kOutline), kInk);
                     c.Fill(shackle, kSteel);
                     c.Fill(body, kGold);
                     c.Fill(Union(Circle({50, 38}, 6), Polygon({{46, 38}, {54, 38}, {52, 24}, {48, 24}})), kInk);
                 }});
    d.push_back({"star", {128, 128}, {},
                 [](Canvas& c) {
                     // The centre sits at 47 because a star reaches less far down than up: the tip
                     // is at 91 and the lower points at 47 - 44 * cos(36), about 11, so the
                     // picture is centred near 51.
                     c.FillOutlined(StarShape({50, 47}, 44, 19), kGold, kInk, kOutline);
                     c.Fill(StarShape({50, 47}, 26, 11), glm::vec4(1, 1, 1, 0.25f));
                 }});
    d.push_back({"pickaxe", {128, 128}, {},
                 [](Canvas& c) {
                     const Shape handle = Segment({24, 18}, {68, 68}, 10);
                     // The arc spans 8 to 82 degrees, centred on 45, so it bows towards the upper
                     // right and crosses the handle's end near (70, 70). Painting it after the
                     // handle puts the steel on top.
                     const Shape head = Arc({38, 38}, 46, 12, 8, 82);
                     c.Fill(Grow(Union(handle, head), kOutline), kInk);
                     c.Fill(handle, kWood);
                     c.Fill(head, kSteel);
                 }});
    d.push_back({"lightning", {128, 128}, {},
                 [](Canvas& c) {
                     const Shape bolt =
                         Grow(Polygon({{56, 94}, {24, 46}, {46, 46}, {38, 6}, {78, 58}, {56, 58}, {70, 94}}), 1.5f);
                     c.FillOutlined(bolt, Paint{{1.0f, 0.96f, 0.45f, 1}, {1.0f, 0.68f, 0.10f, 1}}, kInk, kOutline);
                 }});
    d.push_back({"dollar", {128, 128}, {},
                 [](Canvas& c) {
                     c.FillOutlined(RoundRect({50, 50}, {42, 27}, 6), kGreen, kInk, kOutline);
                     c.Fill(Stroke(RoundRect({50, 50}, {34, 19}, 4), 3), kGreenDeep);
                     c.Fill(Circle({50, 50}, 14), glm::vec4(0.75f, 0.95f, 0.65f, 1));
                     c.Text("$", {50, 50}, 19, kGreenDeep, kBoldFont);
                 }});
    d.push_back({"house", {128, 128}, {},
                 [](Canvas& c) {
                     const Shape roof = Grow(Polygon({{10, 52}, {50, 88}, {90, 52}}), 2);
                     const Shape walls = RoundRect({50, 32}, {29, 23}, 3);
                     c.Fill(Grow(Union(roof, walls), kOutline), kInk);
                     c.Fill(walls, Paint{{1.0f, 0.95f, 0.82f, 1}, {0.92f, 0.80f, 0.62f, 1}});
                     // Painted after the walls, since it overlaps them at the eaves and has to
                     // cover their top edge.
                     c.Fill(roof, Paint{{0.95f, 0.40f, 0.32f, 1}, {0.75f, 0.22f, 0.20f, 1}});
                     c.Fill(RoundRect({50, 23}, {8, 14}, 3), kWood);
                 }});
    d.push_back({"shirt", {128, 128}, {},
                 [](Canvas& c) {
                     // The outline is symmetric about x = 50, so a point moved on one side needs
                     // its partner moved too: (8, 66) pairs with (92, 66).
                     const Shape shirt = Grow(Polygon({{8, 66}, {30, 86}, {40, 86}, {44, 80}, {50, 78}, {56, 80}, {60, 86},
                                                       {70, 86}, {92, 66}, {80, 52}, {70, 58}, {70, 12}, {30, 12},
                                                       {30, 58}, {20, 52}}),
                                              1.5f);
                     c.FillOutlined(shirt, Paint{{0.45f, 0.70f, 1.0f, 1}, {0.20f, 0.42f, 0.90f, 1}}, kInk, kOutline);
                 }});
    d.push_back({"skull", {128, 128}, {},
                 [](Canvas& c) {
                     const Shape skull = Union(Circle({50, 58}, 32), RoundRect({50, 28}, {18, 14}, 6));
                     c.FillOutlined(skull, Paint{kWhite, {0.86f, 0.85f, 0.80f, 1}}, kInk, kOutline);
                     c.Fill(Circle({38, 56}, 9), kInk);
                     c.Fill(Circle({62, 56}, 9), kInk);
                     c.Fill(Grow(Polygon({{50, 44}, {45, 36}, {55, 36}}), 1), kInk);
                     c.Fill(Segment({44, 18}, {44, 27}, 3), kInk);
                     c.Fill(Segment({56, 18}, {56, 27}, 3), kInk);
                 }});
    d.push_back({"clock", {128, 128}, {},
                 [](Canvas& c) {
                     c.FillOutlined(Circle({50, 50}, 40), Flat(kWhite), kInk, kOutline);
                     c.Fill(Ring({50, 50}, 38, 6), glm::vec4(0.92f, 0.36f, 0.30f, 1));
                     for (int i = 0; i < 4; ++i) {
                         const float a = 90.0f * static_cast<float>(i);
                         c.Fill(Segment(Polar({50, 50}, 27, a), Polar({50, 50}, 31, a), 4), kInk);
                     }
                     c.Fill(Segment({50, 50}, {50, 73}, 6), kInk);
                     c.Fill(Segment({50, 50}, {66, 50}, 6), kInk);
                     c.Fill(Circle({50, 50}, 5), kInk);
                 }});
    // A bundle of three red sticks tied with rope, its fuse sparking.
    d.push_back({"tnt", {128, 128}, {},
                 [](Canvas& c) {
                     const Paint red{{0.98f, 0.36f, 0.28f, 1}, {0.78f, 0.14f, 0.12f, 1}};
                     // The sticks stand 20 units apart but are 24 wide, so they overlap by 4 and
                     // merge into one silhouette with a single rim. Only the light bands below
                     // tell them apart.
                     Shape sticks = RoundRect({30, 40}, {12, 28}, 6);
                     sticks = Union(std::move(sticks), RoundRect({50, 40}, {12, 28}, 6));
                     sticks = Union(std::move(sticks), RoundRect({70, 40}, {12, 28}, 6));
                     // The fuse comes before the sticks so that their rim covers its lower end at
                     // (50, 68).
                     c.Fill(Segment({50, 68}, {62, 84}, 3), kInk);
                     c.FillOutlined(sticks, red, kInk, kOutline);
                     for (float x : {30.0f, 50.0f, 70.0f}) c.Fill(RoundRect({x, 58}, {9, 3}, 1.5f), glm::vec4(1, 1, 1, 0.35f));
                     c.Fill(RoundRect({50, 30}, {33, 4}, 2), glm::vec4(0.90f, 0.78f, 0.52f, 1));
                     // The glow goes under the small star and over the fuse's tip, which hides
                     // where the line stops.
                     c.FillRadial({64, 86}, 13, glm::vec4(1.0f, 0.85f, 0.3f, 1.0f), 1.5f);
                     c.Fill(StarShape({64, 86}, 7, 3), glm::vec4(1.0f, 0.97f, 0.8f, 1.0f));
                 }});
    // A white feathered wing, root at the left edge (mirror it for the other side).
    d.push_back({"wing", {128, 128}, {},
                 [](Canvas& c) {
                     Shape wing = Polygon({{6, 50}, {30, 78}, {62, 92}, {94, 90}, {78, 70}, {88, 60}, {68, 48}, {76, 36},
                                           {50, 30}, {54, 18}, {24, 28}});
                     c.FillOutlined(Grow(std::move(wing), 2.0f), Paint{kWhite, {0.78f, 0.86f, 0.96f, 1}}, kInk, kOutline);
                     c.Fill(Segment({22, 52}, {70, 80}, 2.5f), glm::vec4(0.6f, 0.7f, 0.85f, 0.8f));
                     c.Fill(Segment({22, 44}, {62, 56}, 2.5f), glm::vec4(0.6f, 0.7f, 0.85f, 0.8f));
                 }});
    // A skin's slot on the skins page, plain and chosen (a gold rim with a glow inside).
    d.push_back({"skin_slot", {64, 64}, {26, 26, 26, 26},
                 [](Canvas& c) {
                     // The dark rim is the part of this shape left uncovered by the next one, 30 -
                     // 26 = 4 units; the chosen slot leaves 6, with the same outer edge, so
                     // swapping them does not shift the layout.
                     c.Fill(RoundRect({32, 32}, {30, 30}, 18), glm::vec4(0.07f, 0.05f, 0.11f, 1.0f));
                     c.Fill(RoundRect({32, 32}, {26, 26}, 15), Paint{{0.24f, 0.20f, 0.34f, 1}, {0.15f, 0.12f, 0.22f, 1}});
                 },
                 {64, 64}});
    d.push_back({"skin_slot_selected", {64, 64}, {26, 26, 26, 26},
                 [](Canvas& c) {
                     c.Fill(RoundRect({32, 32}, {30, 30}, 18), Paint{{1.0f, 0.90f, 0.40f, 1}, {0.95f, 0.62f, 0.12f, 1}});
                     c.Fill(RoundRect({32, 32}, {24, 24}, 13), Paint{{0.40f, 0.30f, 0.52f, 1}, {0.24f, 0.17f, 0.34f, 1}});
                 },
                 {64, 64}});
    // Each skin's picture: a miner's bust in the skin's overalls under a lamp helmet.
    for (const mining::SkinLook& look : mining::SkinLooks()) {
        // Cloth and glow are copied, and captured by value, because the closure runs long after
        // this iteration's `look` has gone out of scope.
        const glm::vec4 cloth = look.color;
        const glm::vec3 glow = look.emission;
        d.push_back({mining::SkinSpriteName(look), {128, 128}, {}, [cloth, glow](Canvas& c) {
                         // Brightened and capped at 1 per channel: 0.6 becomes 0.75, while 0.9
                         // would be 1.125 and stays at 1.
                         const glm::vec4 lit = glm::min(cloth * 1.25f, glm::vec4(1.0f));
                         // A skin without emission gets no halo. The others get one first, so the
                         // bust covers its middle; an emission channel of 0.2 shows as 0.5, and
                         // from 0.4 up it is capped at 1.
                         if (glow != glm::vec3(0.0f))
                             c.FillRadial({50, 50}, 48, glm::vec4(glm::min(glow * 2.5f, glm::vec3(1.0f)), 0.9f), 1.2f);
                         const Shape body = RoundRect({50, 20}, {34, 22}, 12);
                         const Shape head = Circle({50, 56}, 20);
                         // The square-cornered box starts at y = 60, the circle's centre, so the
                         // intersection keeps just the upper half as a dome; the thin bar added to
                         // it is the brim.
                         const Shape helmet = Union(Intersect(Circle({50, 60}, 23), RoundRect({50, 74}, {26, 14}, 0)),
                                                    RoundRect({50, 60}, {27, 3.5f}, 2));
                         c.Fill(Grow(Union(Union(body, head), helmet), kOutline), kInk);
                         // Only the colour is darkened for the bottom of the gradient; the alpha
                         // is set to 1, since multiplying it as well would make the cloth
                         // see-through.
                         c.Fill(body, Paint{lit, glm::vec4(glm::vec3(cloth) * 0.7f, 1.0f)});
                         c.Fill(RoundRect({38, 26}, {3, 10}, 1.5f), glm::vec4(glm::vec3(cloth) * 0.55f, 1.0f));
                         c.Fill(RoundRect({62, 26}, {3, 10}, 1.5f), glm::vec4(glm::vec3(cloth) * 0.55f, 1.0f));
                         c.Fill(head, Paint{{1.0f, 0.86f, 0.70f, 1}, {0.92f, 0.70f, 0.54f, 1}});
                         c.Fill(Circle({43, 54}, 2.6f), kInk);
                         c.Fill(Circle({57, 54}, 2.6f), kInk);
                         // From 200 to 340 degrees is the lower part of the circle, which curves
                         // into a smile.
                         c.Fill(Arc({50, 49}, 6, 2.2f, 200, 340), kInk);
                         // Painted after the head, so it hides everything above the brim; the eyes
                         // at y = 54 sit just below its lower edge at 56.5.
                         c.Fill(helmet, kGold);
                         c.Fill(Circle({50, 70}, 5.5f), glm::vec4(1.0f, 0.98f, 0.85f, 1.0f));
                     }});
    }
    return d;
}

}  // namespace

// Returns the shared atlas, building it on the first call and again after a forget. Callers that
// arrive during a build wait on the lock and then get the same atlas.
std::shared_ptr<const engine::SpriteAtlas> UiAtlas() {
    static std::mutex mutex;
    static std::shared_ptr<const engine::SpriteAtlas> atlas;
    // A static initialiser runs once even with several threads, so the callback is registered a
    // single time however often the atlas is dropped and rebuilt.
    static const bool registered = [] {
        OnForgetGeneratedAssets([] {
            std::lock_guard lock(mutex);
            // Only this reference is released; whoever still holds the pointer keeps a working old
            // atlas until they ask again.
            atlas.reset();
        });
        return true;
    }();
    (void)registered;
    // Held during the whole build, and std::mutex is not recursive, so nothing CreateUiAtlas()
    // calls may call back into UiAtlas() on this thread.
    std::lock_guard lock(mutex);
    if (!atlas) atlas = CreateUiAtlas();
    return atlas;
}

// Goes through Definitions(), so the names cannot drift from the atlas contents. No sprite is
// painted; the skin pictures come last.
std::vector<std::string> UiSpriteNames() {
    std::vector<std::string> names;
    for (const SpriteDef& def : Definitions()) names.emplace_back(def.name);
    return names;
}

std::shared_ptr<engine::SpriteAtlas> CreateUiAtlas(const UiAtlasOptions& options) {
    // The clamp keeps the scale between 0.125 and 4, so zero or negative sizes from a caller act
    // as 16.
    const int iconSize = std::clamp(options.iconSize, 16, 512);
    const float scale = static_cast<float>(iconSize) / 128.0f;
    const std::vector<SpriteDef> defs = Definitions();
    constexpr int kGutter = 4;  // transparent pixels between sprites, so filtering never bleeds

    // Shelf packing in definition order, into a width that keeps the atlas roughly square.
    const int width = iconSize <= 64 ? 512 : iconSize <= 160 ? 1024 : 2048;
    // Parallel to `defs`: index i is the same sprite in all three lists.
    std::vector<glm::ivec2> origins, sizes;
    int x = kGutter, y = kGutter, shelf = 0;
    for (const SpriteDef& def : defs) {
        // Sizes are rounded to whole pixels and held to at least 4: at iconSize 16 the 8-pixel
        // "white" would shrink to a single pixel.
        const glm::ivec2 size = glm::max(glm::ivec2(glm::round(glm::vec2(def.size) * scale)), glm::ivec2(4));
        // At iconSize 128, "glow" would start at x = 972 and need 972 + 128 + 4 = 1104 of 1024
        // pixels, so it opens a new row at y = 4 + 128 + 4 = 136. A sprite wider than the atlas is
        // not caught here; the widest reference size, 128, fits at each allowed scale.
        if (x + size.x + kGutter > width) {
            x = kGutter;
            y += shelf + kGutter;
            shelf = 0;
        }
        origins.push_back({x, y});
        sizes.push_back(size);
        x += size.x + kGutter;
        // The tallest sprite sets the row height, so low sprites placed beside tall ones leave
        // unused space above them.
        shelf = std::max(shelf, size.y);
    }
    // Only the rows the sprites use (a multiple of 16, so a few mip levels halve exactly): a
    // power of two would double the texture to upload and keep for about half its rows.
    const int height = (y + shelf + kGutter + 15) / 16 * 16;

    // Captures the layout by reference, so it may only be run before this function returns.
    auto paint = [&] {
        Canvas canvas(width, height);
        for (std::size_t i = 0; i < defs.size(); ++i) {
            // Must come before each draw: the closures know only design units, and without it a
            // sprite would land in the previous one's rectangle.
            canvas.SetTarget(origins[i], sizes[i], defs[i].design);
            defs[i].draw(canvas);
        }
        return canvas.TakePixels();
    };
    // Painting is the slow part (tens of milliseconds); the layout above is cheap and always made.
    std::vector<std::uint8_t> pixels = LoadOrMake(
        "ui-atlas-" + std::to_string(iconSize), paint,
        [&](const std::vector<std::uint8_t>& rgba) { return PackPixels(width, height, rgba); },
        [&](std::string_view payload) -> std::optional<std::vector<std::uint8_t>> {
            // A failed unpack is turned into an empty optional, so a half-filled buffer is never
            // returned as pixels.
            std::vector<std::uint8_t> rgba;
            if (!UnpackPixels(payload, width, height, rgba)) return std::nullopt;
            return rgba;
        });
    // The canvas delivers rows bottom to top and origins are bottom left, so the rectangles
    // registered below need no flipping.
    auto texture = std::make_shared<engine::Texture>(width, height, std::move(pixels));
    texture->MakeMipLevels();  // here, on the warm-up thread, instead of at the first frame
    auto atlas = std::make_shared<engine::SpriteAtlas>(texture);
    // Borders are given for iconSize 128 and shrink or grow with the sprite: 26 becomes 13 at
    // iconSize 64. They are not rounded as the sizes are.
    for (std::size_t i = 0; i < defs.size(); ++i)
        atlas->Add(defs[i].name, origins[i], sizes[i], defs[i].border * scale);
    return atlas;
}

}  // namespace content
