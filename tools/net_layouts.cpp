// Prints the network wire layouts (frames and every game message) from the
// code's own tables, in the form docs/formats.md carries them between its
// "net-layouts" markers; with --records, the record traffic's layouts (delta
// fields, bundle, transfer file, battle snapshot) for its "net-records" markers.
#include <cstdio>
#include <cstring>

#include "net/GameMessages.h"
#include "net/NetRecordServices.h"

int main(int argc, char** argv) {
    const bool records = argc > 1 && std::strcmp(argv[1], "--records") == 0;
    std::fputs(records ? NetRecordLayoutsMarkdown().c_str() : NetLayoutsMarkdown().c_str(), stdout);
    return 0;
}
