// Builds the program's resource file from its fragments.
//
//   mkresource OUTPUT FRAGMENT.json...
//
// Each fragment is a JSON object whose members are sections ("strings",
// "accelerators", "dialogs", ...), each an object keyed by id. The sections
// are merged; an id defined twice is an error. The result is checked by
// loading it the way the game does.
#include <json/json.h>

#include <cstdio>
#include <string>

#include "core/JsonText.h"
#include "core/ResourceLibrary.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT FRAGMENT.json...\n", argv[0]);
        return 2;
    }
    Json::Value merged(Json::objectValue);
    for (int i = 2; i < argc; ++i) {
        Json::Value root;
        std::string error;
        if (!ReadJsonFile(argv[i], &root, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (!root.isObject()) {
            std::fprintf(stderr, "%s: not a JSON object\n", argv[i]);
            return 1;
        }
        for (const std::string& section : root.getMemberNames()) {
            const Json::Value& src = root[section];
            if (!src.isObject()) {
                std::fprintf(stderr, "%s: section %s is not an object\n", argv[i], section.c_str());
                return 1;
            }
            Json::Value& dst = merged[section];
            if (dst.isNull()) dst = Json::Value(Json::objectValue);
            for (const std::string& id : src.getMemberNames()) {
                if (dst.isMember(id)) {
                    std::fprintf(stderr, "%s: %s %s is defined twice\n", argv[i], section.c_str(), id.c_str());
                    return 1;
                }
                dst[id] = src[id];
            }
        }
    }
    Json::StreamWriterBuilder w;
    w["indentation"] = " ";
    w["emitUTF8"] = true;
    std::string text = Json::writeString(w, merged) + "\n";
    if (!WriteFileAtomically(argv[1], text)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    std::string error;
    if (!LoadResourceFile(argv[1], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
