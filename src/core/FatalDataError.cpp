#include "battle/sim/FatalDataError.h"

#include "TOOLS/Errors.h"

void FatalDataError(const std::string& text) { FatalError(text); }
