#pragma once
// Progress of the line-of-sight cache build on the status banner.

// The map's default losBuildProgress hook. At 0 it remembers the banner's
// state, then shows "<text of string 28706>" with the share done in percent
// whenever the percentage changes; at done == total it puts the banner back
// as it was (hidden, or showing its earlier text). Nothing when the game has
// no banner or no resource file (tools, tests).
void ShowLosBuildProgress(int done, int total);
