/*
 * Takes a snapshot of memory, processors and kernel version, and decides from it whether the
 * program may start. CollectSystemInfo has to succeed before CheckSystemRequirements, which
 * refuses when there is no snapshot to refresh. A passed check also records the language that
 * GetJapaneseCharset later reads. The centring, clock, cursor and edit-limit helpers do not use
 * the snapshot.
 */
#include "core/SystemInfo.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/ResourceLibrary.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/window.h"

namespace {
std::unique_ptr<SystemInfo> gInfo;
int gLanguage = 0;

bool ReadSystemInfo(SystemInfo* out) {
    struct sysinfo si {};
    if (::sysinfo(&si) != 0) return false;
    // The kernel counts memory in units of mem_unit bytes; widening first keeps the product in 64
    // bits.
    out->totalPhysicalBytes = static_cast<uint64_t>(si.totalram) * si.mem_unit;
    out->availablePhysicalBytes = static_cast<uint64_t>(si.freeram) * si.mem_unit;
    long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 when it cannot tell, which counts as one processor.
    out->processorCount = cpus > 0 ? static_cast<unsigned>(cpus) : 1u;
    struct utsname u {};
    if (::uname(&u) != 0) return false;
    out->systemName = u.sysname;
    out->systemRelease = u.release;
    out->releaseMajor = 0;
    out->releaseMinor = 0;
    // Fields that do not match keep the zeros set above. "6.8.0-45" gives 6 and 8.
    std::sscanf(u.release, "%d.%d", &out->releaseMajor, &out->releaseMinor);
    out->platformAccepted = true;
    return true;
}
}  // namespace

bool CollectSystemInfo() {
    FreeSystemInfo();
    auto info = std::make_unique<SystemInfo>();
    if (!ReadSystemInfo(info.get())) return false;
    // Stored only after a full read, so a failed query leaves no snapshot, the old one having been
    // freed first.
    gInfo = std::move(info);
    return true;
}

void FreeSystemInfo() { gInfo.reset(); }

const SystemInfo* GetSystemInfo() { return gInfo.get(); }

int SystemRequirementsFailure(const SystemInfo& info) {
    if (!info.platformAccepted) return 30003;
    if (info.totalPhysicalBytes < kMinimumPhysicalMemory) return 30002;
    return 0;
}

bool CheckSystemRequirements() {
    SystemInfo fresh;
    if (gInfo == nullptr || !ReadSystemInfo(&fresh)) {
        // A new SystemInfo starts out accepted, so the flag must be cleared for a failed read to
        // be refused with 30003.
        fresh.platformAccepted = false;
    } else {
        *gInfo = fresh;
    }
    if (int failure = SystemRequirementsFailure(fresh)) {
        PlatformMessageBox(GetStringRef(failure), GetStringRef(30628), kMbIconStop);
        return false;
    }
    DetectDbcsLanguage();
    return true;
}

bool IsWindowsNT5OrLater() { return true; }

int SetGdiBatchLimit() { return 1; }

int PrimaryLanguageOfLocale(const std::string& locale) {
    struct Entry {
        const char* code;
        int language;
    };
    static const Entry kLanguages[] = {
        {"zh", 4}, {"cs", 5}, {"da", 6}, {"de", 7}, {"el", 8}, {"en", 9}, {"es", 10}, {"fi", 11},
        {"fr", 12}, {"hu", 14}, {"it", 16}, {"ja", 17}, {"ko", 18}, {"nl", 19}, {"nb", 20}, {"no", 20},
        {"pl", 21}, {"pt", 22}, {"ru", 25}, {"sv", 29}, {"tr", 31},
    };
    if (locale.size() < 2) return 0;
    // The code must be exactly two letters: "en_US" and "en.UTF-8" pass, while "eng" gives 0.
    if (locale.size() > 2 && locale[2] != '_' && locale[2] != '.' && locale[2] != '@') return 0;
    for (const Entry& e : kLanguages) {
        if (locale.compare(0, 2, e.code) == 0) return e.language;
    }
    return 0;
}

int DetectDbcsLanguage() {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    gLanguage = 0;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        // The first non-empty variable decides, even if its language is unknown: LC_ALL=C gives 0
        // although LANG says ja_JP.
        if (v != nullptr && *v != '\0') {
            gLanguage = PrimaryLanguageOfLocale(v);
            break;
        }
    }
    return 1;
}

int GetJapaneseCharset() { return gLanguage == 17 ? 128 : 0; }

void CenterRectIn(Rect* rect, const Rect& inside) {
    int32_t w = rect->right - rect->left;
    int32_t h = rect->bottom - rect->top;
    rect->left = 0;
    rect->top = 0;
    rect->right = w;
    rect->bottom = h;
    int16_t rw = static_cast<int16_t>(w);
    int16_t rh = static_cast<int16_t>(h);
    int16_t iw = static_cast<int16_t>(inside.right - inside.left);
    int16_t ih = static_cast<int16_t>(inside.bottom - inside.top);
    // Each half is cut separately: a width of 5 inside 0..10 gives 5 - 2 = 3, so the rectangle
    // spans 3..8.
    int32_t dx = inside.left + iw / 2 - rw / 2;
    int32_t dy = inside.top + ih / 2 - rh / 2;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

uint32_t GetTimeMs() { return PlatformTicksMs(); }

namespace {
int gCursorShowCount = 0;
}  // namespace

int ShowGameCursor(bool show) {
    // Hides add up: after two hides from 0 the count is -2, and one show leaves it at -1, still
    // hidden.
    gCursorShowCount += show ? 1 : -1;
    PlatformShowCursor(gCursorShowCount >= 0);
    return gCursorShowCount;
}

int CursorShowCount() { return gCursorShowCount; }
bool IsCursorShown() { return gCursorShowCount >= 0; }

void ResetCursorShowCount() {
    gCursorShowCount = 0;
    PlatformShowCursor(true);
}

int NameEntryEditLimit(size_t savedGamesPathLength) {
    // The length is capped before it is made signed. 100 gives 154, 2 gives 252 and is cut to 251,
    // and 1000 gives -746 and is raised to 1.
    long limit = 254 - static_cast<long>(savedGamesPathLength > 1000 ? 1000 : savedGamesPathLength);
    if (limit < 1) limit = 1;
    if (limit > 251) limit = 251;
    return static_cast<int>(limit);
}
