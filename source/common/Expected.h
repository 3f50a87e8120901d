#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>

// What a step of a tool gives back: its value, or what kept it from being made, in words for the
// user. With no value to give, a step returns juce::Result, which converts to and from this.
template <typename T>
class Expected
{
public:
    Expected(T&& made) : value(std::move(made)) {}
    Expected(const T& made) : value(made) {}
    Expected(const juce::Result& failure) : problem(failure) { jassert(failure.failed()); }

    bool ok() const noexcept { return problem.wasOk(); }
    explicit operator bool() const noexcept { return ok(); }
    const juce::String& error() const noexcept { return problem.getErrorMessage(); }
    const juce::Result& result() const noexcept { return problem; }

    T& operator*() { return *value; }
    const T& operator*() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }

private:
    std::optional<T> value;
    juce::Result problem = juce::Result::ok();
};
