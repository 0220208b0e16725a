#pragma once
// Field splitting shared by the campaign's text readers.
#include <string>
#include <vector>

// The comma-separated fields of a line, each as a leading decimal integer
// (text that is no number reads 0; values saturate to 32 bits). The line end
// is not a field.
std::vector<int> SplitCommaInts(const char* line);

// The tab-separated fields of a line with the line end removed. Empty fields
// between two tabs are skipped, as the standard tokeniser does.
std::vector<std::string> SplitTabFields(const char* line);

// A field as an integer by atol rules; -1 when the field does not exist.
int FieldInt(const std::vector<std::string>& fields, size_t i);
// A field as a float by atof rules; -1.0 when the field does not exist.
float FieldFloat(const std::vector<std::string>& fields, size_t i);

// A copy of text cut to at most size - 1 characters and terminated.
void CopyBounded(char* out, size_t size, const char* text);

// True when a name may become part of a file name: 1..maxLength characters of
// A-Z, a-z, 0-9 and '_'.
bool IsPlainFileStem(const char* name, size_t maxLength);

// True when a line begins with a decimal integer: blanks, an optional sign and
// a digit. Damaged bytes where a count or number belongs fail it, where the
// standard conversion would read them as 0.
bool LeadsWithInteger(const char* line);
