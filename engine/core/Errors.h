#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// The failure kinds the game raises. Each carries the game's own message text unchanged.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A collaborator that must exist is absent (a null reference).
class NullReferenceError : public Error {
public:
    using Error::Error;
};

// A component that must be attached to this object or one of its ancestors is not there.
class MissingComponentError : public NullReferenceError {
public:
    using NullReferenceError::NullReferenceError;
};

// An argument has a value the operation cannot work with.
class ArgumentError : public Error {
public:
    using Error::Error;
};

// A lookup that must succeed found nothing.
class NotFoundError : public Error {
public:
    using Error::Error;
};

// An index or a count is outside what the container holds.
class IndexOutOfRangeError : public Error {
public:
    using Error::Error;
};

// A data file (definition, scene data, settings) is malformed. The message names the file and element.
class DataError : public Error {
public:
    using Error::Error;
};

}  // namespace engine
