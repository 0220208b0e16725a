#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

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
    return ::lstat(p.c_str(), &st) == 0;
}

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

std::string ResolvePathCaseInsensitive(const std::string& input) {
    std::string path = NativePath(input);
    if (path.empty() || Exists(path)) return path;
    std::vector<std::string> parts;
    size_t start = 0;
    bool absolute = path[0] == '/';
    if (absolute) start = 1;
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

bool WriteFileAtomically(const std::string& path, const std::string& data, unsigned mode) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}
