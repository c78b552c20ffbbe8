// engine/core/Event.h — multicast events.
//
// `Event<Args...>` holds listeners added by function (an id comes back) or by object and member
// function (removed by the same pair, the way a delegate is removed by identity). Raising with no
// listener does nothing. Listeners may add or remove listeners while the event is raised: those
// added are first called at the next raise, those removed are not called again. Copying an event
// gives an empty one, so a copied component never calls its original's listeners.
//
// Adding and removing listeners allocates nothing once the list has grown to its size: object and
// member listeners are called through a plain function pointer (no std::function), and the list
// keeps its storage. A listener added during a raise that outgrows the storage moves the list to a
// larger one; the old one lives until the raise ends, so the running listener is never moved.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }
    ~Event() = default;

    ListenerId Add(Handler handler) { return AddKeyed(Key{}, std::move(handler)); }

    template <class T>
    ListenerId Add(T* object, void (T::*method)(Args...)) {
        return AddKeyed(MakeKey(object, method), Handler{}, &CallMember<T>);
    }

    void Remove(ListenerId id) {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_)
            if (e.id == id) e.alive = false;
        Compact();
    }

    template <class T>
    void Remove(T* object, void (T::*method)(Args...)) {
        const Key key = MakeKey(object, method);
        std::lock_guard lock(mutex_);
        // Like a delegate: removes the most recently added matching listener.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->alive && it->key == key) {
                it->alive = false;
                break;
            }
        }
        Compact();
    }

    // Removes every listener bound to `object` by member function.
    void RemoveAll(const void* object) {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_)
            if (e.key.object == object && object) e.alive = false;
        Compact();
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_) e.alive = false;
        Compact();
    }

    bool HasListeners() const {
        for (const auto& e : entries_)
            if (e.alive) return true;
        return false;
    }

    void Raise(Args... args) {
        if (entries_.empty()) return;
        ++raising_;
        // Listeners added during the walk are not called in it; the entry is read afresh each
        // time, as a listener may have moved the list (see AddKeyed).
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (!e.alive) continue;
            if (e.member) e.member(e.key, args...);
            else e.handler(args...);
        }
        --raising_;
        // Only listeners removed, or the list outgrown, during a raise leave anything to tidy.
        if (!untidy_.load(std::memory_order_acquire)) return;
        std::lock_guard lock(mutex_);
        if (raising_ == 0) retired_.clear();
        Compact();
    }

    void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

private:
    struct Key {
        const void* object = nullptr;
        unsigned char method[16] = {};
        friend bool operator==(const Key& a, const Key& b) {
            return a.object == b.object && std::memcmp(a.method, b.method, sizeof a.method) == 0;
        }
    };
    using MemberCall = void (*)(const Key&, Args...);
    struct Entry {
        ListenerId id;
        Key key;
        Handler handler;      // a listener added by function
        MemberCall member;    // or one added by object and member function
        bool alive;
    };

    template <class T>
    static void CallMember(const Key& key, Args... args) {
        void (T::*method)(Args...);
        std::memcpy(&method, key.method, sizeof(method));
        (static_cast<T*>(const_cast<void*>(key.object))->*method)(args...);
    }

    template <class T>
    static Key MakeKey(T* object, void (T::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(Key::method));
        Key k;
        k.object = object;
        std::memcpy(k.method, &method, sizeof(method));
        return k;
    }

    ListenerId AddKeyed(Key key, Handler handler, MemberCall member = nullptr) {
        std::lock_guard lock(mutex_);
        const ListenerId id = ++nextId_;
        if (raising_ > 0 && entries_.size() == entries_.capacity()) {
            // Growing would move the listener that is running: copy to new storage instead and
            // keep the old one until the raise is over.
            std::vector<Entry> larger;
            larger.reserve(entries_.capacity() * 2 + 4);
            larger.insert(larger.end(), entries_.begin(), entries_.end());
            retired_.push_back(std::make_unique<std::vector<Entry>>(std::move(entries_)));
            entries_ = std::move(larger);
            untidy_.store(true, std::memory_order_release);
        }
        entries_.push_back(Entry{id, key, std::move(handler), member, true});
        return id;
    }

    void Compact() {
        if (raising_ > 0) {
            untidy_.store(true, std::memory_order_release);  // the raise tidies when it ends
            return;
        }
        std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
        if (retired_.empty()) untidy_.store(false, std::memory_order_relaxed);
    }

    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<std::vector<Entry>>> retired_;  // outgrown during a raise
    std::mutex mutex_;
    ListenerId nextId_ = 0;
    int raising_ = 0;
    std::atomic<bool> untidy_{false};  // dead entries or outgrown storage wait for the end of a raise
};

}  // namespace engine
