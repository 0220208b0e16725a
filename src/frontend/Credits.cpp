/*
 * Turns a text file of credits into one tall texture. Each line is drawn on an SDL software
 * surface by DrawLine, whose return value moves the pen down, and the finished canvas is then
 * copied into the texture. The fonts and the canvas live only for the duration of the call; the
 * texture passes to the caller, who hands it back through FreeCreditsPicture.
 */
#include "frontend/Credits.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/TextFile.h"
#include "platform/font.h"
#include "platform/render.h"
#include "platform/text.h"
#include "ui/ModalDialog.h"

namespace {
constexpr int kLineBuffer = 1024;  // 1023 characters and the terminator

// Character heights of the three sizes: trunc(points x 96 / 72 + 0.5).
int PixelsOfPoints(int points) { return static_cast<int>(points * 96.0 / 72.0 + 0.5); }

// Closes the fonts on every way out of RenderCreditsFile, including the returns after a failed
// open.
struct CreditFonts {
    TTF_Font* heading = nullptr;
    TTF_Font* subheading = nullptr;
    TTF_Font* text = nullptr;
    ~CreditFonts() {
        FontClose(heading);
        FontClose(subheading);
        FontClose(text);
    }
};

// Takes 0xAARRGGBB and drops the alpha, since each cast keeps only the low byte: 0x80FF4020 gives
// 255, 64, 32, opaque.
SDL_Colour ColourOf(uint32_t argb) {
    return SDL_Colour{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb), 255};
}

// Draws one line centred at y; returns the line's height.
int DrawLine(SDL_Surface* target, TTF_Font* font, const std::string& text, int y, uint32_t colour) {
    // The height is taken before the empty check, so a blank line in the file still leaves a gap
    // of one text line.
    const int height = FontLineHeight(font);
    if (text.empty()) return height;
    const std::string utf8 = Cp1252ToUtf8(text);
    SDL_Surface* shadow = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Colour{0, 0, 0, 255});
    SDL_Surface* face = TTF_RenderUTF8_Blended(font, utf8.c_str(), ColourOf(colour));
    if (shadow != nullptr && face != nullptr) {
        const int x = (target->w - face->w) / 2;
        SDL_Rect s{x + 2, y + 2, shadow->w, shadow->h};
        SDL_BlitSurface(shadow, nullptr, target, &s);
        SDL_Rect f{x, y, face->w, face->h};
        SDL_BlitSurface(face, nullptr, target, &f);
    }
    SDL_FreeSurface(shadow);
    SDL_FreeSurface(face);
    return height;
}
}  // namespace

const char* CreditsFileName(int list) {
    switch (list) {
        case 1: return "DevCredits.txt";
        case 2: return "PubCredits.txt";
        default: return "";
    }
}

// The picture is reset before any check, so a failure leaves it empty. A texture it already holds
// is not released here; free it first.
bool RenderCreditsFile(const std::string& path, int width, CreditsPicture* out) {
    *out = CreditsPicture{};
    if (width <= 0 || width > kCreditsMaxWidth) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    CreditFonts fonts;
    // By the formula above, 24, 16 and 14 points become 32, 21 and 19 pixels.
    fonts.heading = FontOpen(PixelsOfPoints(24), true);
    fonts.subheading = FontOpen(PixelsOfPoints(16), true);
    fonts.text = FontOpen(PixelsOfPoints(14), true);
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, kCreditsPictureHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (fonts.heading == nullptr || fonts.subheading == nullptr || fonts.text == nullptr || canvas == nullptr) {
        std::fclose(file);
        SDL_FreeSurface(canvas);
        return false;
    }
    SDL_FillRect(canvas, nullptr, kDlgBackColour);
    char line[kLineBuffer];
    int y = kCreditsTop;
    // Stops at the end of the data or once the pen has passed the canvas bottom; a line that
    // starts above the bottom but runs over it is clipped by the blit.
    while (y < kCreditsPictureHeight && ReadDataLine(line, kLineBuffer, file) > 0) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.rfind("[0]", 0) == 0) {
            y += DrawLine(canvas, fonts.heading, text.substr(3), y, kDlgStaticColour);
        } else if (text.rfind("[1]", 0) == 0) {
            y += DrawLine(canvas, fonts.subheading, text.substr(3), y, kDlgStaticColour);
        } else {
            y += DrawLine(canvas, fonts.text, text, y, kDlgTitleColour);
        }
    }
    std::fclose(file);
    out->texture = RenderCreateTexture(width, kCreditsPictureHeight, false);
    if (out->texture != nullptr) {
        int pitch = 0;
        if (uint32_t* pixels = RenderLockTexture(out->texture, &pitch)) {
            // Rows are copied one at a time because texture and canvas may have different pitches;
            // only the width x 4 bytes of real pixels are moved.
            for (int row = 0; row < kCreditsPictureHeight; ++row) {
                std::memcpy(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(row) * pitch,
                            static_cast<const uint8_t*>(canvas->pixels) + static_cast<size_t>(row) * canvas->pitch,
                            static_cast<size_t>(width) * 4);
            }
            RenderUnlockTexture(out->texture);
        }
    }
    SDL_FreeSurface(canvas);
    if (out->texture == nullptr) return false;
    out->width = width;
    // Lines ending at 1000 give a height of 1032, while lines ending at 3990 give 4000.
    out->height = std::min(y + 32, kCreditsPictureHeight);
    return true;
}

void FreeCreditsPicture(CreditsPicture* picture) {
    // The texture is destroyed only while the renderer is open, but the picture is cleared either
    // way, so a second call finds nothing to destroy.
    if (picture->texture != nullptr && RenderIsOpen()) RenderDestroyTexture(picture->texture);
    *picture = CreditsPicture{};
}
