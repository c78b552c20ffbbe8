// engine/core/LogMarkup.h — the colour markup some log lines carry ("<color=#RRGGBB>text</color>",
// "<color=red>text</color>", as the on-screen console shows it), made readable elsewhere.
//
// ToAnsi turns well-formed tags into 24-bit ANSI colour sequences for a terminal (nested tags
// restore the outer colour when they end; the line ends in the terminal's own colour).
// StripMarkup removes them, for files and pipes. Tags are "<color=#" + 6 or 8 hex digits + ">",
// "<color=" + a known name + ">" (the rich-text names: red, yellow, green, blue, cyan, magenta,
// white, black, grey/gray, orange, purple, brown, lime, aqua, teal, navy, maroon, olive, silver,
// fuchsia, darkblue, lightblue) and "</color>"; anything else is plain text and stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string StripMarkup(std::string_view text);
std::string ToAnsi(std::string_view text);

}  // namespace engine
