// The gravelorn executable: windowed game by default, --headless for automation and simulation.
int main() { return 0; }
