/*
 * Keeps the engine log as pages of text and shows the current part through an optional view. A
 * message goes from the log listener through a main-thread post to HandleMessage, which drops
 * repeats and adds colour, then to AddMessage, which turns pages and pushes the text to the view.
 */
#include "sdk/modules/LMDebugConsole.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/ui/Button.h"

namespace sdk {

// Copies only the page size and the view. The copy starts with empty pages and no listener, so it
// can never remove the listener of the console it was copied from.
LMDebugConsole::LMDebugConsole(const LMDebugConsole& other)
    : LMSingleton<LMDebugConsole>(other), MaxLogSize(other.MaxLogSize), view(other.view) {}

void LMDebugConsole::Awake() {
    if (FindLiveComponents<LMDebugConsole>().size() >= 2) {
        engine::Destroy(gameObject());
        return;
    }
    ClaimInstance(this);
    // The listener runs on the logging thread under the log's lock: it only copies the message
    // and posts it. The posted work resolves the console by handle, so a console destroyed in
    // the meantime is simply not found.
    const engine::HandleId self = Handle();
    listenerId_ = engine::Log::AddListener([self](engine::LogLevel level, std::string_view text) {
        engine::MainThread::Post([self, level, message = std::string(text)] {
            if (auto* console = dynamic_cast<LMDebugConsole*>(engine::HandleTable::Resolve(self)))
                console->HandleMessage(level, message);
        });
    });
    listening_ = true;
}

void LMDebugConsole::OnDestroy() {
    // A duplicate destroyed in Awake returns before registering, so it has no listener id to give
    // back.
    if (listening_) engine::Log::RemoveListener(listenerId_);
    listening_ = false;
}

void LMDebugConsole::HandleMessage(engine::LogLevel level, std::string_view text) {
    // The comparison uses the bare text and ignores the level: the same words logged as a warning
    // and then as an error show once, as the warning.
    if (text == lastMessage_) return;
    lastMessage_ = std::string(text);
    switch (level) {
    case engine::LogLevel::Error: AddMessage("<color=red>" + lastMessage_ + "</color>\n"); break;
    case engine::LogLevel::Warning: AddMessage("<color=yellow>" + lastMessage_ + "</color>\n"); break;
    case engine::LogLevel::Info: AddMessage(lastMessage_ + "\n"); break;
    }
}

void LMDebugConsole::AddMessage(const std::string& message) {
    // The size is tested before the new message is added, so a page can overshoot by one message.
    // With a limit of 16000, a page of 15990 still takes 500 more and is filed at 16490 when the
    // next message comes. A negative limit counts as 0.
    if (currentLogBuilder_.size() > static_cast<std::size_t>(std::max(MaxLogSize, 0))) {
        logsDictionary_[currentIndex_] = std::move(currentLogBuilder_);
        while (logsDictionary_.size() > MaxStoredPages) logsDictionary_.erase(logsDictionary_.begin());
        ++currentIndex_;
        // A moved-from string has an unspecified value, so it is cleared before the next page is
        // built in it.
        currentLogBuilder_.clear();
        text_.clear();
    }
    text_ += message;
    currentLogBuilder_ += message;
    PushToView();
}

void LMDebugConsole::Clear() {
    // The current page and lastMessage_ stay, so a repeat of the last message is still skipped
    // after a clear.
    text_.clear();
    PushToView();
}

void LMDebugConsole::PushToView() {
    if (LMDebugConsoleView* v = view.Get()) {
        v->SetText(text_);
        v->ScrollToBottom();
    }
}

void LMDebugConsole::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["currentIndex"] = currentIndex_;
    out["pages"] = logsDictionary_.size();
    out["visibleCharacters"] = text_.size();
}

void LMDebugConsoleClear::Awake() {
    if (auto* button = gameObject()->GetComponent<engine::Button>()) button->onClick.Add(this, &LMDebugConsoleClear::ClearConsole);
}

void LMDebugConsoleClear::ClearConsole() {
    if (LMDebugConsole* console = LMDebugConsole::Instance()) console->Clear();
}

}  // namespace sdk
