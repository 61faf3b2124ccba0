#pragma once

#include <memory>

namespace zarvo {

// Tells a callback or a coroutine that may outlive its owner whether the owner is still there.
//
// The rule: a class whose work can resume after it is gone (a coroutine waiting in a co_await, a
// timer or network callback, a listener it registered elsewhere) keeps one LifetimeGuard member,
// declared last. Such work takes a token before it first waits or is stored, and after every wait
// checks the token before it touches the owner again:
//
//     const auto alive = m_lifetime.token();
//     co_await something();
//     if (!alive)
//         co_return;
//
// A QObject may use QPointer for another object's lifetime; for its own it keeps a LifetimeGuard too,
// so that every class follows one rule. Event loop only: a token is not for other threads.
class LifetimeGuard {
public:
    class Token {
    public:
        // Whether the guard's owner is still there.
        explicit operator bool() const { return !m_owner.expired(); }

    private:
        friend class LifetimeGuard;
        explicit Token(std::weak_ptr<const char> owner) : m_owner(std::move(owner)) {}

        std::weak_ptr<const char> m_owner;
    };

    LifetimeGuard() = default;
    // A guard belongs to one object: a copy or move of its owner is another owner.
    LifetimeGuard(const LifetimeGuard &) = delete;
    LifetimeGuard &operator=(const LifetimeGuard &) = delete;

    Token token() const { return Token(m_owner); }

private:
    std::shared_ptr<const char> m_owner = std::make_shared<const char>();
};

}  // namespace zarvo
