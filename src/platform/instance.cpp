/*
 * Keeps a single instance running by holding a non-blocking flock on a descriptor that stays open
 * until release or process end.
 */
#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"

namespace {
int gLockFd = -1;
}

std::string InstanceLockPath(const std::string& name) { return RuntimeFolder() + "/" + name + ".lock"; }

InstanceLockResult AcquireInstanceLock(const std::string& name) {
    // flock belongs to the open file, so opening it again here would be refused by the process's
    // own lock.
    if (gLockFd >= 0) return InstanceLockResult::kAcquired;
    std::string path = InstanceLockPath(name);
    // O_CLOEXEC keeps an exec'd child from inheriting the descriptor, and with it the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return InstanceLockResult::kError;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close may overwrite errno.
        int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? InstanceLockResult::kAlreadyRunning : InstanceLockResult::kError;
    }
    gLockFd = fd;
    return InstanceLockResult::kAcquired;
}

void ReleaseInstanceLock() {
    if (gLockFd < 0) return;
    ::flock(gLockFd, LOCK_UN);
    ::close(gLockFd);
    gLockFd = -1;
}
