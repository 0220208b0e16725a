#pragma once
// The thin string helpers the whole program uses on its single-byte
// (Windows-1252) text. A byte is a character, so the "multibyte" helpers
// never have a double-byte character to keep whole; they keep their names so
// that callers read as the design does.
#include <cstddef>

// Copies a NUL-terminated string. Precondition: dst holds strlen(src) + 1 bytes.
char* StrCopy(char* dst, const char* src);

// Bounded copy: at most dstSize - 1 bytes, always terminated (dstSize > 0).
char* StrCopy(char* dst, size_t dstSize, const char* src);

// strncpy semantics: copies at most n bytes, pads with NULs, and adds no
// terminator when src is n bytes or longer.
char* StrNCopy(char* dst, const char* src, size_t n);

// Appends src. Precondition: dst has room for the result and its terminator.
char* StrAppend(char* dst, const char* src);

// Bounded append: the result is cut to dstSize - 1 bytes and terminated.
char* StrAppend(char* dst, size_t dstSize, const char* src);

// Case-sensitive comparison by the game's collation: letters compare without
// regard to case first ("apple" < "Banana"), and only texts that are equal
// that way are ordered by case, lower before upper. 0 when equal.
int StrCompare(const char* a, const char* b);

// Case-insensitive comparison (Windows-1252 letters, accented ones included). 0 when equal.
int StrCompareNoCase(const char* a, const char* b);

// Length in bytes.
int StrLength(const char* s);

// The position of a tokeniser between calls. Each caller owns its own, so
// tokenising is re-entrant and may nest (the design's hidden global is gone).
struct TokenCursor {
    char* next = nullptr;
};

// strtok semantics with an explicit cursor: the first call passes the text,
// later calls pass nullptr and continue where the cursor stands. The text is
// modified (delimiters after a token become NUL). Returns nullptr when no
// token is left.
char* MbStrToken(char* text, const char* delimiters, TokenCursor* cursor);

// Appends at most n bytes of src and terminates. Precondition: dst has room
// for strlen(dst) + min(n, strlen(src)) + 1 bytes.
char* MbStrNCat(char* dst, const char* src, size_t n);

// First occurrence of sub in s, or nullptr.
const char* MbStrStr(const char* s, const char* sub);
char* MbStrStr(char* s, const char* sub);

// First character of s that is in set, or nullptr.
const char* MbStrPBrk(const char* s, const char* set);
char* MbStrPBrk(char* s, const char* set);

// First and last occurrence of the byte c in s (c may be 0: the terminator), or nullptr.
const char* MbStrChr(const char* s, int c);
char* MbStrChr(char* s, int c);
const char* MbStrRChr(const char* s, int c);
char* MbStrRChr(char* s, int c);
