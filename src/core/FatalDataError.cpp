/*
 * Remembers which data file is being read, through nested DataFileScope objects sharing gDataFile,
 * so that a fatal data error can name it.
 */
#include "core/FatalDataError.h"

#include <utility>

#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"

namespace {
// Main thread only: the data files are read there.
std::string gDataFile;

constexpr int kDataFileLineString = 28466;

std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

// The exchange installs the new path and keeps the previous one for the destructor, so scopes must
// end in reverse order of creation.
DataFileScope::DataFileScope(std::string path) : outer_(std::exchange(gDataFile, std::move(path))) {}

DataFileScope::~DataFileScope() { gDataFile = std::move(outer_); }

std::string WithFileLine(const std::string& text, const std::string& path) {
    if (path.empty()) return text;
    const std::string name = FileNameOf(path);
    // A text holding the full path also holds the name, so one search covers both. A path ending
    // in a separator has an empty name, which would be found in any text.
    if (!name.empty() && text.find(name) != std::string::npos) return text;
    // The tools read data files without the game's resource file.
    std::string line = HasStringRef(kDataFileLineString) ? FormatStringRef(kDataFileLineString, {path})
                                                         : "File: " + path;
    return text + "\n" + line;
}

std::string DataErrorText(const std::string& text) { return WithFileLine(text, gDataFile); }

void FatalDataError(const std::string& text) { FatalError(DataErrorText(text)); }
