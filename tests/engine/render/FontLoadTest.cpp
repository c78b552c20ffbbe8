// Loading a TrueType face: the shipped faces load with their metrics; anything else at the path
// gives nullptr and one logged reason, and never blocks (a pipe with no writer included).
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Font.h"
#include "support/TempDir.h"

namespace {

using engine::Font;
using engine::FontSet;

// Font::Load is checked from both sides: each shipped face must come back with plausible
// proportions at size 100, not exact metrics, and five paths holding no font must yield a null
// pointer plus a log entry that names the file.
TEST(FontLoadTest, TheShippedFacesLoadWithTheirMetrics) {
    for (const char* path : {FontSet::kRegularPath, FontSet::kBoldPath}) {
        const auto font = Font::Load(path);
        ASSERT_NE(font, nullptr) << path;
        EXPECT_GT(font->Ascent(100.0f), 50.0f) << path;
        EXPECT_GT(font->LineHeight(100.0f), font->Ascent(100.0f)) << path;
        EXPECT_GT(font->Advance(U'M', 100.0f), font->Advance(U'i', 100.0f)) << path;
    }
}

TEST(FontLoadTest, WhatIsNoFontIsRefusedWithAReason) {
    testsupport::TempDir dir("gravelorn-font");
    const auto text = dir.Path() / "notes.ttf";
    std::ofstream(text) << "not a font at all";
    const auto empty = dir.Path() / "empty.ttf";
    // Opening and flushing a temporary stream leaves a file of zero bytes on disk.
    std::ofstream(empty).flush();
    const auto folder = dir.Path() / "folder.ttf";
    std::filesystem::create_directory(folder);
    const auto pipe = dir.Path() / "pipe.ttf";
    // Opening a pipe for reading normally waits until a writer appears, so a loader that just
    // opened the path would hang here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::filesystem::path path;
    } cases[] = {{"missing", dir.Path() / "none.ttf"}, {"text", text}, {"empty", empty}, {"folder", folder}, {"pipe", pipe}};
    for (const auto& c : cases) {
        // A fresh capture per case keeps one path's error out of the next path's count.
        render_test::LogCapture log;
        EXPECT_EQ(Font::Load(c.path.string()), nullptr) << c.name;
        ASSERT_EQ(log.Errors().size(), 1u) << c.name;
        EXPECT_NE(log.Errors()[0].find(c.path.filename().string()), std::string::npos) << c.name << ": " << log.Errors()[0];
    }
}

}  // namespace
