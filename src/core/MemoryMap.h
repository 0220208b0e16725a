#pragma once
// Whole-file memory maps and the only exceptions the program throws.
#include <cstdint>

class QVException {
public:
    QVException();
    virtual ~QVException() = default;
    QVException(const QVException&) = default;
    QVException& operator=(const QVException&) = default;

    // The message text (at most 1023 bytes, NUL-terminated).
    const char* Message() const { return message_; }

protected:
    char message_[1024];
};

// A failure of a system call: the code is the errno value at construction and
// the message the system's text for it.
class QVWinException : public QVException {
public:
    // Reads errno of the calling thread.
    QVWinException();
    explicit QVWinException(int code);

    int Code() const { return code_; }

private:
    int code_ = 0;
};

// Maps a whole existing file. Modes: 0 read-only; 1 copy-on-write (changes
// stay in memory); 2 read-write (changes reach the file). The path is resolved
// case-insensitively. Throws QVWinException on any failure, with the code of
// the failing step: a missing file (ENOENT), an empty file (EINVAL, as a
// zero-length mapping cannot be made), a file of 4 GiB or more (EFBIG, the
// size is 32 bits), a mode outside 0..2 (EINVAL).
class AutoMemoryMap {
public:
    AutoMemoryMap(const char* path, int mode);
    virtual ~AutoMemoryMap();
    AutoMemoryMap(const AutoMemoryMap&) = delete;
    AutoMemoryMap& operator=(const AutoMemoryMap&) = delete;

    virtual void* Data() const { return view_; }
    virtual uint32_t Size() const { return size_; }

private:
    int fd_ = -1;
    void* view_ = nullptr;
    uint32_t size_ = 0;
};
