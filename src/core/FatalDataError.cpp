#include "core/FatalDataError.h"

#include "core/Errors.h"

void FatalDataError(const std::string& text) { FatalError(text); }
