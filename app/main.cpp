// The gravelorn executable: windowed game by default, --headless for automation and simulation.
#include "app/Main.h"

int main(int argc, char** argv) { return app::Main(argc, argv); }
