#pragma once

#include <stdexcept>

namespace App {

// A command line a program cannot run; the message is the one line it prints.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace App
