#pragma once
// Finding and opening the text files of the base data folder: the type tables
// and the campaign tables read with them at start-up.
#include <cstdio>
#include <memory>
#include <string>

struct DataFileCloser {
    void operator()(FILE* f) const;
};
using ScopedDataFile = std::unique_ptr<FILE, DataFileCloser>;

// The path of a file of the base data folder: where it was found (override
// first), else where it should be, so that opening it reports the place.
std::string DataTableFilePath(const char* name);

// Opens a data file for reading; null after the fatal data error named the path.
ScopedDataFile OpenDataTableFile(const std::string& path);
