/*
 * Finds the folders and files the program uses and replaces files in one step. Paths with
 * backslashes or the wrong letter case are matched against what is on disk, and the user's folders
 * come from environment variables with fixed fallbacks. Atomic writes go to a temporary named
 * after the process id and a shared counter, which is then renamed over the target. That name lets
 * a later write recognise and remove temporaries whose process has ended.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

// Runs of separators shrink to one, even at the start: \\a\\b becomes /a/b. A trailing separator
// is kept.
std::string NativePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        char n = (c == '\\') ? '/' : c;
        if (n == '/' && !out.empty() && out.back() == '/') continue;
        out += n;
    }
    return out;
}

namespace {
bool Exists(const std::string& p) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return ::lstat(p.c_str(), &st) == 0;
}

// Returns the name as stored on disk, or empty when the folder cannot be read or nothing matches.
// Among names that differ only in case, the first one readdir yields wins.
std::string FindInFolder(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return {};
    std::string found;
    while (dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}
}  // namespace

// An exact match is returned at once; otherwise each component is looked up in the folder resolved
// so far. With only "data" on disk, "Data/New/X.txt" gives "data/New/X.txt", so a new file still
// lands in the existing folder.
std::string ResolvePathCaseInsensitive(const std::string& input) {
    std::string path = NativePath(input);
    if (path.empty() || Exists(path)) return path;
    std::vector<std::string> parts;
    size_t start = 0;
    bool absolute = path[0] == '/';
    if (absolute) start = 1;
    // The <= lets a trailing slash produce a last empty part, which puts the slash back when the
    // parts are joined.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    std::string current = absolute ? "/" : "";
    bool lost = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string next;
        if (part.empty() || part == "." || part == ".." || lost) {
            next = part;
        } else {
            std::string candidate = current + part;
            if (Exists(candidate)) {
                next = part;
            } else {
                std::string found = FindInFolder(current.empty() ? "." : current, part);
                if (found.empty()) {
                    // Below a missing component nothing can be looked up, so the rest stays as
                    // written.
                    lost = true;
                    next = part;
                } else {
                    next = found;
                }
            }
        }
        current += next;
        if (i + 1 < parts.size()) current += '/';
    }
    return current;
}

std::string ProgramFilePath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string ProgramFolder() {
    std::string p = ProgramFilePath();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

namespace {
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return (home != nullptr && *home != '\0') ? std::string(home) : std::string("/tmp");
}

// Reads the documents entry of user-dirs.dirs; the first line that starts with the key decides.
// With HOME=/home/u, "$HOME/Papers" gives /home/u/Papers. A missing file, an unclosed quote or a
// path that is not absolute gives an empty string, and the caller falls back.
std::string XdgDocumentsFromUserDirs() {
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    std::string dirs = (cfg != nullptr && *cfg != '\0') ? std::string(cfg) : HomeFolder() + "/.config";
    std::ifstream in(dirs + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        size_t q = value.find('"');
        if (q == std::string::npos) return {};
        value.resize(q);
        if (value.rfind("$HOME", 0) == 0) value = HomeFolder() + value.substr(5);
        if (value.empty() || value[0] != '/') return {};
        return value;
    }
    return {};
}
}  // namespace

std::string DocumentsFolder() {
    const char* over = std::getenv("VARNOK_DOCUMENTS_DIR");
    if (over != nullptr && *over != '\0') return over;
    std::string xdg = XdgDocumentsFromUserDirs();
    if (!xdg.empty()) return xdg;
    return HomeFolder() + "/Documents";
}

std::string SettingsFolder() {
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    std::string base = (cfg != nullptr && *cfg != '\0') ? std::string(cfg) : HomeFolder() + "/.config";
    return base + "/Quellmark Games/Varnok Drummoor";
}

std::string RuntimeFolder() {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    return (rt != nullptr && *rt != '\0') ? std::string(rt) : std::string("/tmp");
}

namespace {
// Atomic, so that threads writing at the same time get different temporaries; the process id keeps
// processes apart.
std::atomic<unsigned> gTemporaryCount{0};

// The process id of a temporary's name ("<target>.<pid>-<n>.tmp"); 0 when the
// name is not one.
long TemporaryOwner(const std::string& name) {
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() <= kSuffix.size() || name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return 0;
    // Parsed from the end, because the target's own name may hold dots, dashes and digits. In
    // "save.dat.1234-7.tmp" the 7 is skipped, the dash found, and 1234 returned.
    size_t end = name.size() - kSuffix.size();
    size_t at = end;
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
    if (at == end || at == 0 || name[at - 1] != '-') return 0;
    const size_t dash = at - 1;
    at = dash;
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
    // At least one character must precede the dot, and nine digits at most keep the id within a
    // 32-bit pid_t.
    if (at == dash || at < 2 || name[at - 1] != '.' || dash - at > 9) return 0;
    return std::strtol(name.c_str() + at, nullptr, 10);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

bool IsAtomicWriteTemporary(const std::string& fileName) { return TemporaryOwner(fileName) > 0; }

int RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    // Names are collected first and removed after the listing is closed, so the folder does not
    // change while it is being read.
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(dir)) {
        const long owner = TemporaryOwner(e->d_name);
        if (owner <= 0) continue;
        // A process that still runs (or that we may not signal) may be writing it.
        if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
        stale.emplace_back(e->d_name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : stale) {
        const std::string path = folder + "/" + name;
        struct stat st;
        // Only regular files are removed; a link or folder with a matching name stays.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

// On failure the temporary is removed and the target keeps its old content. Empty data skips the
// write loop and yields an empty file.
bool WriteFileAtomically(const std::string& path, const std::string& data, unsigned mode) {
    // The temporary sits beside the target because rename replaces a file atomically only within
    // one file system.
    const std::string tmp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(++gTemporaryCount) + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than asked, so the loop continues from what is done.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // fchmod sets the exact mode, which open had reduced by the umask. fsync comes before the
    // rename so that a crash cannot leave the target's name on data that never reached the disk.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The target is already in place, so the outcome of this cleanup does not affect the result.
    RemoveStaleTemporaries(FolderOf(path));
    return true;
}
