// engine/core/Event.h — multicast events.
//
// `Event<Args...>` holds listeners added by function (an id comes back) or by object and member
// function (removed by the same pair, the way a delegate is removed by identity). Raising with no
// listener does nothing. Listeners may add or remove listeners while the event is raised: those
// added are first called at the next raise, those removed are not called again. Copying an event
// gives an empty one, so a copied component never calls its original's listeners.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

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
        return AddKeyed(MakeKey(object, method), [object, method](Args... a) { (object->*method)(a...); });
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
        // A deque keeps references stable when a listener adds listeners during the walk.
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.alive) e.handler(args...);
        }
        --raising_;
        std::lock_guard lock(mutex_);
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
    struct Entry {
        ListenerId id;
        Key key;
        Handler handler;
        bool alive;
    };

    template <class T>
    static Key MakeKey(T* object, void (T::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(Key::method));
        Key k;
        k.object = object;
        std::memcpy(k.method, &method, sizeof(method));
        return k;
    }

    ListenerId AddKeyed(Key key, Handler handler) {
        std::lock_guard lock(mutex_);
        const ListenerId id = ++nextId_;
        entries_.push_back(Entry{id, key, std::move(handler), true});
        return id;
    }

    void Compact() {
        if (raising_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
    }

    std::deque<Entry> entries_;
    std::mutex mutex_;
    ListenerId nextId_ = 0;
    int raising_ = 0;
};

}  // namespace engine
