#pragma once
// The one way a data error ends the program: the text is shown as a fatal
// error (FatalError) and the program shuts down with a non-zero exit code.
#include <string>

void FatalDataError(const std::string& text);

// While a data file is read, its path. A data error whose text does not name
// the file (its name or its path) gets a second line that does, so that every
// message of a reader, however deep, tells the player which file is at fault.
// Scopes nest; the innermost file counts, and its end restores the outer one.
class DataFileScope {
public:
    explicit DataFileScope(std::string path);
    ~DataFileScope();
    DataFileScope(const DataFileScope&) = delete;
    DataFileScope& operator=(const DataFileScope&) = delete;

private:
    std::string outer_;
};

// The text a data error shows: `text`, followed by a line naming the file
// being read when there is one and the text does not name it already.
std::string DataErrorText(const std::string& text);

// `text`, followed by a line naming the file at `path` (string 28466) unless
// the text names it already (by its name or its path).
std::string WithFileLine(const std::string& text, const std::string& path);
