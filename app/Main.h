// app/Main.h — the executable's entry: command-line options, then the game loop or the
// automation loop.
#pragma once

namespace app {
int Main(int argc, char** argv);
}
