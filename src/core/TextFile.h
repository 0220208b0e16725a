#pragma once
// Line readers and token helpers of the game's text data files.
#include <cstdio>

#include "core/StringHelpers.h"

// The next line that does not begin with '#', read as fgets does (at most
// length - 1 bytes, the line end kept). Returns its length in bytes; at end of
// file (or on a read error) the buffer is made empty and 0 is returned.
//
// A line that does not fit is never split into a second "line": its rest is
// skipped, the buffer holds the first length - 1 bytes, and *overLong is set
// (when given) so the caller can report a data error. A line that exactly
// fills the buffer with its line end just behind it is not over-long.
// Precondition: length >= 2.
int ReadDataLine(char* buffer, int length, FILE* stream, bool* overLong = nullptr);

// One line as fgets reads it (comment lines are not skipped); the same end of
// file and over-long rules as ReadDataLine.
int ReadTextLine(char* buffer, int length, FILE* stream, bool* overLong = nullptr);

// Reads characters one by one: comment lines are skipped, a carriage return
// ends the line without being consumed further (so the line feed of a CR LF
// pair makes the next call return an empty line), at most `length` characters
// are stored and the rest of a longer line is left for the next call.
// Precondition: the buffer holds length + 1 bytes. Returns the count stored.
// End of file and an empty line look the same; do not use it for new readers.
int ReadLineRaw(char* buffer, int length, FILE* stream);

// strtok semantics with an explicit cursor (see MbStrToken).
char* StrTokenC(char* text, const char* delimiters, TokenCursor* cursor);

// The next token as a decimal integer by strtol rules ("12x" -> 12, "x" -> 0),
// saturated to the 32-bit range; -1 when no token is left.
int NextTokenInt(char* text, const char* delimiters, TokenCursor* cursor);

// The next token as a floating-point number by strtod rules, stored as a
// 32-bit float: out-of-range values saturate to +-FLT_MAX, "nan" reads as 0;
// -1.0f when no token is left.
float NextTokenFloat(char* text, const char* delimiters, TokenCursor* cursor);

// The same conversions on a whole text (no tokenising): the rules above.
int ParseIntSaturated(const char* text);
float ParseFloatSaturated(const char* text);
