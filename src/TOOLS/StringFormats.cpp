// Every string id that the program formats, with the kinds of the arguments
// its callers pass ('d' integer, 's' text, 'f' floating point). The resource
// loader refuses a resource file whose text for one of these ids has other
// conversions; FormatStringRef refuses a call whose arguments differ.
#include <map>
#include <string>

#include "TOOLS/ResourceLibrary.h"

const std::map<int, std::string>& RegisteredFormatSignatures() {
    static const std::map<int, std::string> table = {
        {30625, "ssd"},  // assertion location: file, extension, line
        {30626, "ss"},   // assertion clipboard report: message, location
        {30753, "d"},    // crash report: fault address
        // Add rows above this line, one per format string id, in id order.
    };
    return table;
}
