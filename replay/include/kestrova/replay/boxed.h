#pragma once

#include <memory>
#include <utility>

namespace kestrova::replay {

// A T held on the heap with the value semantics of a plain T member: copies are deep, and an
// object that was never written reads as T{}. It keeps a large, rarely filled record out of the
// objects that embed it, so a list of those stays small; nothing is allocated until it is written.
template <class T>
class Boxed {
public:
    Boxed() = default;
    Boxed(T value) : held_(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed& other) : held_(other.held_ ? std::make_unique<T>(*other.held_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) {
            held_ = other.held_ ? std::make_unique<T>(*other.held_) : nullptr;
        }
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    Boxed& operator=(T value) {
        held_ = std::make_unique<T>(std::move(value));
        return *this;
    }
    ~Boxed() = default;

    const T& operator*() const { return held_ ? *held_ : empty(); }
    const T* operator->() const { return &**this; }
    T& operator*() {
        if (!held_) {
            held_ = std::make_unique<T>();
        }
        return *held_;
    }
    T* operator->() { return &**this; }

private:
    static const T& empty() {
        static const T value{};
        return value;
    }

    std::unique_ptr<T> held_;
};

} // namespace kestrova::replay
