#include "frontend/FileLists.h"

// Least form: no lists are made until the game setup screen exists.
void FreeGameFileLists() {}
