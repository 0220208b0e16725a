#pragma once
// The credits lists of the options dialog: "DevCredits.txt" (list 1) and
// "PubCredits.txt" (list 2) in the Graphics folder, rendered into a picture
// of the credits area's width and 4000 rows, and scrolled by the dialog's own
// loop one row every 30 ms of the injectable clock.
#include <cstdint>
#include <string>

struct RenderTexture;

inline constexpr int kCreditsPictureHeight = 4000;
inline constexpr int kCreditsMaxWidth = 420;
inline constexpr uint32_t kCreditsStepMs = 30;
inline constexpr int kCreditsTop = 128;

// The file of list 1 or 2 ("" for another list).
const char* CreditsFileName(int list);

// A rendered list: a lockable texture of width x 4000 and the height its
// lines take (the last line's bottom + 32, at most 4000). Null without a file.
struct CreditsPicture {
    RenderTexture* texture = nullptr;
    int width = 0;
    int height = 0;
};

// Renders the list file at `path` into a picture `width` pixels wide. Lines
// of at most 1023 characters; '#' lines are skipped; "[0]" lines are drawn
// without the prefix in 24 points, "[1]" in 16 points, both in the static
// colour, other lines in 14 points in the title colour, each centred, on a
// black shadow 2 pixels right and down. False when the file cannot be read
// or the picture cannot be made.
bool RenderCreditsFile(const std::string& path, int width, CreditsPicture* out);
void FreeCreditsPicture(CreditsPicture* picture);
