// Dialog templates are outside input (an override folder can bring its own
// resource file): the reader must refuse every malformed "dialogs" section,
// and every template it accepts must keep its controls inside the dialog and
// the design, with ids that are unique and edit limits in range.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "core/DialogTemplates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<int, DialogTemplate> templates;
    std::string error;
    if (!ParseDialogTemplatesText(text, (size & 1) != 0, &templates, &error)) return 0;
    for (const auto& [id, t] : templates) {
        if (t.width <= 0 || t.height <= 0 || t.width > kDlgMaxWidth || t.height > kDlgMaxHeight) __builtin_trap();
        std::set<int> ids;
        for (const DialogControlTemplate& c : t.controls) {
            if (c.rect.left < 0 || c.rect.top < 0 || c.rect.right > t.width || c.rect.bottom > t.height ||
                c.rect.right <= c.rect.left || c.rect.bottom <= c.rect.top)
                __builtin_trap();
            if (c.id != kDlgUnnamedId && !ids.insert(c.id).second) __builtin_trap();
            if (c.kind == DialogControlKind::kEdit && (c.limit < 1 || c.limit > kDlgMaxEditLimit)) __builtin_trap();
            if (c.text.size() > kDlgMaxTextLength) __builtin_trap();
        }
    }
    return 0;
}
