// engine/ui/Text.h — a text element: DejaVu Sans or Sans Bold, sized in canvas units (so it is
// rasterised at its real pixel size and stays sharp at any window size), aligned in its
// rectangle, optionally wrapped, outlined, shadowed, or shrunk to fit (best fit).
//
// Text is not a raycast target by default, so labels over the play area never swallow taps; a
// button's label still works because the button's background image takes the tap.
#pragma once

#include <string>
#include <vector>

#include "engine/render/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text final : public Graphic {
public:
    Text() : Graphic(false, ui_role::kText) {}
    explicit Text(std::string text) : Graphic(false, ui_role::kText), text_(std::move(text)) {}
    Text(const Text&) = default;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    FontFace font = FontFace::Bold;
    float fontSize = 48.0f;  // canvas units
    TextAlign alignment = TextAlign::Center;
    TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;
    bool wrap = false;
    float lineSpacing = 1.0f;
    // Best fit: the largest size from minFontSize up to maxFontSize (fontSize when 0) at which
    // the text fits the rectangle.
    bool bestFit = false;
    float minFontSize = 10.0f;
    float maxFontSize = 0.0f;
    float outlineWidth = 0.0f;  // canvas units
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 shadowOffset{0.0f};  // canvas units, y up; none when zero
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.6f};

    // Width of the text unwrapped; height at the current width when wrapping.
    glm::vec2 PreferredSize() const;
    // The same with the element `width` wide (wrapped text grows down within it; 0: unwrapped).
    glm::vec2 PreferredSizeAtWidth(float width) const;
    // fontSize, or the best-fit size for the current rectangle.
    float ResolvedFontSize() const;
    // The renderer's style for drawing at `size` in `drawColor` (outline and shadow fade with it).
    TextStyle Style(float size, glm::vec4 drawColor) const;

    void Draw(Renderer& renderer, const glm::mat3& toScreen, const Rect& rect, float groupAlpha) override;
    // "text", "fontSize".
    void Inspect(nlohmann::json& out) const override;

private:
    float BestFitSize(glm::vec2 rectSize) const;

    std::string text_;
    // Best-fit cache: recomputed only when what it depends on changes.
    mutable std::string fitText_;
    mutable glm::vec4 fitKey_{-1.0f};  // rect width, rect height, max size, min size
    mutable std::uint32_t fitFlags_ = 0;
    mutable float fitSpacing_ = 0.0f;
    mutable float fitSize_ = 0.0f;
};

}  // namespace engine
