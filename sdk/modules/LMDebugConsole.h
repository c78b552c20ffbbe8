// sdk/modules/LMDebugConsole.h — the optional on-screen log console.
//
// It listens to the engine log (which may be raised on any thread) and always hands each message
// to the main thread (MainThread::Post) before touching its text; a message that repeats the last
// one is skipped. Errors show as "<color=red>text</color>", warnings as "<color=yellow>...".
// Text is kept in pages of at most about `MaxLogSize` characters: when the current page has grown
// past it, the page is filed in `LogsDictionary`, a new one starts and the visible text is cleared.
// Only the last `MaxStoredPages` filed pages are kept, so a long session cannot grow it forever.
// A second console (the first scene entered again) removes its object at creation.
//
// The drawing is a view component (`LMDebugConsoleView`, the text element and its scroll view)
// that the console pushes its visible text to; without one the console still keeps its pages.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "sdk/modules/LMSingleton.h"

namespace sdk {

// What draws the console: the visible text and a scroll to its end.
class LMDebugConsoleView : public engine::Component {
public:
    virtual void SetText(std::string_view text) = 0;
    virtual void ScrollToBottom() = 0;
};

class LMDebugConsole : public LMSingleton<LMDebugConsole> {
public:
    static constexpr std::size_t MaxStoredPages = 64;
    int MaxLogSize = 16000;  // characters per page

    engine::Ref<LMDebugConsoleView> view;  // the text element and scroll view, scene data

    // Empties the visible text (the pages are kept).
    void Clear();
    // Formats and adds one log message as the listener does, on the main thread.
    void HandleMessage(engine::LogLevel level, std::string_view text);

    const std::string& VisibleText() const { return text_; }
    const std::string& CurrentPage() const { return currentLogBuilder_; }
    int CurrentIndex() const { return currentIndex_; }
    const std::map<int, std::string>& LogsDictionary() const { return logsDictionary_; }

    LMDebugConsole() = default;
    LMDebugConsole(const LMDebugConsole& other);
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void AddMessage(const std::string& message);
    void PushToView();

    int listenerId_ = 0;
    bool listening_ = false;
    std::string lastMessage_;
    std::string text_;
    std::string currentLogBuilder_;
    int currentIndex_ = 0;
    std::map<int, std::string> logsDictionary_;
};

// The companion of a clear button: ClearConsole() empties the console's visible text. On an
// object with a Button it listens to the button's clicks.
class LMDebugConsoleClear : public engine::Component {
public:
    void ClearConsole();

protected:
    void Awake() override;
};

}  // namespace sdk
