#pragma once
// The game's text is single-byte Windows-1252; these convert at the edges
// (SDL text input, fonts, JSON, file names).
#include <string>
#include <string_view>

// Every byte maps to one code point (the five undefined bytes map to U+FFFD's
// neighbours in the C1 range, as Windows does: U+0081, U+008D, U+008F, U+0090, U+009D).
std::string Cp1252ToUtf8(std::string_view text);

// Code points outside Windows-1252 become '?'. Malformed UTF-8 bytes become '?'.
std::string Utf8ToCp1252(std::string_view text);
