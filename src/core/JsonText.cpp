/*
 * Turns JSON text, or the whole contents of a file, into a Json::Value through jsoncpp and folds
 * each failure into one line of text. ReadJsonFile loads the bytes and passes them to
 * ParseJsonText with the path as source name; ParseJsonText sets up the reader and catches what it
 * throws. The caller's value is assigned after a complete parse and at no other point, so a
 * failure leaves it untouched.
 */
#include "core/JsonText.h"

#include <json/json.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>

namespace {
// Returns false whatever happens, so a caller can report and fail in one return statement; a null
// error just drops the text.
bool SetJsonError(std::string* error, std::string_view source, const std::string& what) {
    if (error != nullptr) {
        *error = std::string(source);
        *error += ": ";
        *error += what;
    }
    return false;
}

// The parser's report on one line: each record ("* Line 1, Column 6" and its
// indented reason below) joined with ": ", records with "; ".
std::string OneLine(const std::string& report) {
    std::string line;
    size_t pos = 0;
    while (pos < report.size()) {
        size_t end = report.find('\n', pos);
        if (end == std::string::npos) end = report.size();
        std::string_view part(report.data() + pos, end - pos);
        pos = end + 1;
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\r')) part.remove_suffix(1);
        if (part.empty()) continue;
        const bool record = part.substr(0, 2) == "* ";
        if (record) part.remove_prefix(2);
        // The separator goes in front of a part and is left out for the first, so the line neither
        // starts nor ends with one.
        if (!line.empty()) line += record ? "; " : ": ";
        line += part;
    }
    return line.empty() ? std::string("not JSON") : line;
}
}  // namespace

bool ParseJsonText(std::string_view text, std::string_view source, Json::Value* out, std::string* error,
                   const JsonReadOptions& options) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = options.nestingLimit;
    builder["rejectDupKeys"] = options.rejectDupKeys;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string report;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &report))
            return SetJsonError(error, source, OneLine(report));
    } catch (const Json::RuntimeError& e) {
        // The parser throws when a value lies below the nesting limit.
        if (std::strstr(e.what(), "stackLimit") != nullptr)
            return SetJsonError(error, source, "nested deeper than " + std::to_string(options.nestingLimit) + " levels");
        return SetJsonError(error, source, e.what());
    } catch (const std::exception& e) {
        return SetJsonError(error, source, e.what());
    }
    *out = std::move(root);
    return true;
}

bool ReadJsonFile(const std::string& path, Json::Value* out, std::string* error, const JsonReadOptions& options,
                  size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    if (maxBytes > 0) {
        // One byte more than the limit is asked for, which tells a file of exactly maxBytes from a
        // longer one without reading the rest: with a limit of 10, 10 bytes pass and 11 are
        // refused.
        text.resize(maxBytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        if (text.size() > maxBytes) return SetJsonError(error, path, "larger than " + std::to_string(maxBytes) + " bytes");
    } else {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Reaching the end of the file early sets eofbit and failbit but not badbit, so a short file
    // is no error here.
    if (in.bad()) {
        if (error != nullptr) *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    return ParseJsonText(text, path, out, error, options);
}
