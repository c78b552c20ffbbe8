// app/WindowEvents.h — turns the window's SDL events into the engine's input, quits and resizes.
#pragma once

namespace engine {
class Engine;
class Window;
}  // namespace engine

namespace app {

// Polls every pending SDL event. The mouse (button 0) and the first finger are the primary
// pointer; keys feed the engine's key state; closing the window asks the engine to quit; focus
// changes reach components as focus events, minimising and restoring as pause events; a phone
// build's background and foreground events are pause events too, and its termination a quit.
void PumpWindowEvents(engine::Engine& engine, engine::Window& window);

}  // namespace app
