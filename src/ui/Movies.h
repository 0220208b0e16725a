#pragma once
// The movies: the table of the four videos and the one video that may be
// loaded, shown in the game's window with its sound (platform/video).
//
// At most one video is loaded. PlayMovie loads it stopped; RunMovie plays it.
// The screen idle step polls its events once per main-loop round: at the end
// a video loops, or the front end moves on to the follow-on screen mode when
// the caller asked for it (on screen mode 19 the video is released). A video
// that is missing, cannot be opened or fails to decode behaves as missing: it
// is released and, when asked, the front end moves on. Playing time follows
// the injectable clock. Main thread only.
#include <string>

struct RenderTexture;

inline constexpr int kMovieCount = 4;

// Fills the table and clears the state (game initialisation).
void InitMovieTable();
// The video's file name in the table ("" outside 0..3).
const char* GetMovieName(int n);
// Full path of video n in the Videos folder (empty when it is not there).
std::string GetMoviePath(int n);

// Loads video n (nothing when one is loaded). `centred`: in the middle of the
// screen, else its top-left at (x, y). `overlay` (may be null) is laid over
// the picture at 90 % opacity.
void PlayMovie(int n, bool centred, int x, int y, bool advanceWhenDone, RenderTexture* overlay);
void RunMovie();
void PauseMovie();
void StopMovie();
// Plays a loaded video again from its first frame.
void RestartMovie();
// Draws the shown frame into the current render target.
void RepaintMovie();
void ReleaseMovie();
void ShutdownMovies();
bool IsMovieActive();
bool IsMovieRunning();
// 1 when no video is loaded or an event was handled, 0 when none waited.
int PollMovieEvents();
