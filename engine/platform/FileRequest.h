#pragma once

#include <optional>
#include <string>

#include "engine/core/WaitHandle.h"

namespace engine {

// A request for a data file, in the shape of a download: routines wait on it, then read the text
// or the error. Data files are local, so a request is complete when it is returned; callers still
// wait on it, which keeps them right if the data ever moves behind a slower source.
class FileRequest {
public:
    bool IsDone() const { return _done.IsDone(); }
    WaitHandle Wait() const { return _done.Handle(); }
    bool Succeeded() const { return _text.has_value(); }
    const std::string& Text() const { return *_text; }  // only when Succeeded
    const std::string& Error() const { return _error; }

private:
    friend class DataFolder;
    WaitSource _done;
    std::optional<std::string> _text;
    std::string _error;
};

}  // namespace engine
