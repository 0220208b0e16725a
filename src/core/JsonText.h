#pragma once
// Reading JSON. Every JSON text the program takes in, its own files (the
// resource file and its sections, the settings) and what a peer sends (the
// lobby's forum pages), is parsed here and nowhere else: with a nesting limit,
// comments dropped, and every failure, the parser's throw at the limit
// included, returned as one line that names where the text came from.
#include <cstddef>
#include <string>
#include <string_view>

namespace Json {
class Value;
}

// How deep a text may nest: its outermost value is level 1 and each element
// of an array or member of an object lies one level below its container. A
// value below the limit refuses the whole text (so an array or object on the
// last level must be empty).
inline constexpr int kJsonNestingLimit = 64;

struct JsonReadOptions {
    int nestingLimit = kJsonNestingLimit;
    bool rejectDupKeys = false;  // an object naming one member twice is refused
};

// Parses `text` into `*out`. On failure returns false, leaves `*out` as it was
// and sets `*error` (when given) to "<source>: <what is wrong>": the parser's
// place and reason ("Line 2, Column 5: Syntax error: value, object or array
// expected.") or "nested deeper than 64 levels".
bool ParseJsonText(std::string_view text, std::string_view source, Json::Value* out, std::string* error,
                   const JsonReadOptions& options = {});

// Reads the file at `path` whole and parses it as above, `path` being the
// source its errors name. A file that cannot be opened is "cannot open <path>:
// <reason>"; with `maxBytes` above 0, a longer file is "<path>: larger than
// <maxBytes> bytes" and is not parsed.
bool ReadJsonFile(const std::string& path, Json::Value* out, std::string* error, const JsonReadOptions& options = {},
                  size_t maxBytes = 0);
