// Prints the network wire layouts (frames and every game message) from the
// code's own tables, in the form docs/formats.md carries them between its
// "net-layouts" markers.
#include <cstdio>

#include "net/GameMessages.h"

int main() {
    std::fputs(NetLayoutsMarkdown().c_str(), stdout);
    return 0;
}
