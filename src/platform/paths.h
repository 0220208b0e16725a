#pragma once
// Paths on Linux for names written the Windows way.
#include <string>

// '\' becomes '/'; a doubled separator counts as one.
std::string NativePath(const std::string& path);

// The path itself when it exists; otherwise each component that is missing is
// looked up case-insensitively in its folder (the data names mix case). When a
// component cannot be found the rest is kept as given, so the result names the
// file that would be created.
std::string ResolvePathCaseInsensitive(const std::string& path);

// The full path of the running program, and its folder (no trailing '/').
std::string ProgramFilePath();
std::string ProgramFolder();

// The user's documents folder: $VARNOK_DOCUMENTS_DIR, else the XDG documents
// folder from user-dirs.dirs, else $HOME/Documents.
std::string DocumentsFolder();

// The folder for the settings file: $XDG_CONFIG_HOME (default ~/.config)
// followed by the maker's and the product's folder.
std::string SettingsFolder();

// The per-user runtime folder: $XDG_RUNTIME_DIR, else /tmp.
std::string RuntimeFolder();

// Writes `data` to `path` through a temporary file in the same folder
// (write, fsync, rename). A short write or any failure leaves the old file
// untouched and returns false. `mode` is the new file's permission bits.
// The temporary's name is the path followed by ".<process id>-<n>.tmp", n
// counting the process's writes, so that two writers never share one; after
// a write the folder's stale temporaries are removed.
bool WriteFileAtomically(const std::string& path, const std::string& data, unsigned mode = 0644);

// Whether a file name is one of WriteFileAtomically's temporaries.
bool IsAtomicWriteTemporary(const std::string& fileName);

// Removes the temporaries in `folder` that a writer left behind when it died
// before its rename: those whose process no longer runs. Returns how many.
int RemoveStaleTemporaries(const std::string& folder);
