/*
 * Opens a file, checks its kind and size and maps it whole, reporting each failing step as an
 * exception that carries an errno code and its text. A destructor does not run for an object whose
 * constructor threw, so each step after the open closes the descriptor itself before throwing.
 * Once construction succeeds, the destructor releases both the view and the descriptor.
 */
#include "core/MemoryMap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/paths.h"

QVException::QVException() { message_[0] = '\0'; }

QVWinException::QVWinException() : QVWinException(errno) {}

QVWinException::QVWinException(int code) : code_(code) {
    // The GNU strerror_r may return a static text instead of filling the buffer.
    char buffer[sizeof message_];
    buffer[0] = '\0';
    const char* text = strerror_r(code, buffer, sizeof buffer);
    if (text == nullptr) text = "";
    size_t n = std::strlen(text);
    // A longer text is cut to 1023 bytes, which leaves room for the terminator.
    if (n >= sizeof message_) n = sizeof message_ - 1;
    std::memcpy(message_, text, n);
    message_[n] = '\0';
}

AutoMemoryMap::AutoMemoryMap(const char* path, int mode) {
    if (path == nullptr || mode < 0 || mode > 2) throw QVWinException(EINVAL);
    std::string resolved = ResolvePathCaseInsensitive(path);
    // Mode 1 needs no write access to the file, since its changes go to private pages.
    fd_ = ::open(resolved.c_str(), (mode == 2 ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd_ < 0) throw QVWinException();
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        // Built before the close, which may itself change errno.
        QVWinException e;
        ::close(fd_);
        throw e;
    }
    // The size is kept in 32 bits; a larger file is refused rather than cut.
    int sizeError = 0;
    if (!S_ISREG(st.st_mode)) sizeError = EINVAL;
    else if (st.st_size == 0) sizeError = EINVAL;
    else if (static_cast<unsigned long long>(st.st_size) >= 0x100000000ULL) sizeError = EFBIG;
    if (sizeError != 0) {
        ::close(fd_);
        throw QVWinException(sizeError);
    }
    size_ = static_cast<uint32_t>(st.st_size);
    int prot = mode == 0 ? PROT_READ : PROT_READ | PROT_WRITE;
    int flags = mode == 1 ? MAP_PRIVATE : MAP_SHARED;
    void* view = ::mmap(nullptr, size_, prot, flags, fd_, 0);
    if (view == MAP_FAILED) {
        QVWinException e;
        ::close(fd_);
        throw e;
    }
    view_ = view;
}

AutoMemoryMap::~AutoMemoryMap() {
    if (view_ != nullptr) ::munmap(view_, size_);
    if (fd_ >= 0) ::close(fd_);
}
