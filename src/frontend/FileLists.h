#pragma once
// The scenario and saved-game lists of the front end.

// Frees every list (shutdown); tolerates none.
void FreeGameFileLists();
