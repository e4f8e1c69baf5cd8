#pragma once

#include <utility>

#include "game/utilities/CallbackList.h"

namespace Scripts::Utilities {

// An observable value: writing a value different from the one held raises OnChanged with the new
// value, synchronously and inside the write. Writing an equal value stores it and raises nothing.
//
// OnChanged is never empty: every property starts with a handler that does nothing, which no one
// holds a token for, so it stays first for the life of the object and raising never has to check.
// There is no replay: a listener that subscribes late hears only later changes.
template <class T>
class Property {
public:
    Property() : Property(T{}) {}
    Property(T value) : _value(std::move(value)) { OnChanged.Add([](T) {}); }
    // A copy takes the value, not the listeners: they subscribed to the original.
    Property(const Property& other) : Property(other._value) {}
    Property& operator=(const Property&) = delete;

    const T& Value() const { return _value; }

    void SetValue(T value) {
        const bool equal = value == _value;
        _value = std::move(value);
        // The event gets its own copy, so handlers see the value of this write even if one of them
        // writes the property again (which runs the rule again, nested).
        if (!equal) OnChanged.Invoke(_value);
    }

    CallbackList<T> OnChanged;

private:
    T _value;
};

}  // namespace Scripts::Utilities
