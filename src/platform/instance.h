#pragma once
// Single instance: an advisory lock (flock) on a file in the user's runtime folder.
// The lock is held for the life of the process and released by the system when
// the process ends, however it ends.
#include <string>

enum class InstanceLockResult { kAcquired, kAlreadyRunning, kError };

// Takes the lock named `name` (a plain file name) in RuntimeFolder(). Taking
// it again in the same process answers kAcquired.
InstanceLockResult AcquireInstanceLock(const std::string& name);

// Releases the lock (tests; the process end releases it too).
void ReleaseInstanceLock();

// The path of the lock file for a name.
std::string InstanceLockPath(const std::string& name);
