#pragma once

#include <unistd.h>

namespace engine {

// An open POSIX file descriptor, closed on every exit path so that an early return cannot leak it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return _fd; }
    bool Valid() const { return _fd >= 0; }
    // Returns close()'s own result: on some file systems a deferred write error only shows here.
    int Close() {
        const int result = ::close(_fd);
        _fd = -1;
        return result;
    }

private:
    int _fd;
};

}  // namespace engine
