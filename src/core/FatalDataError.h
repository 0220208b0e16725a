#pragma once
// The one way a data error ends the program: the text is shown as a fatal
// error (FatalError) and the program shuts down with a non-zero exit code.
#include <string>

void FatalDataError(const std::string& text);
