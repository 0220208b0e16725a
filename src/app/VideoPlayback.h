#pragma once
// Video playback: the movie table and the one movie that may be loaded.

void InitMovieTable();
// Stops and releases any movie (shutdown).
void ShutdownMovies();
bool IsMovieLoaded();
bool IsMoviePlaying();
void RunMovie();
void StopMovie();
void PauseMovie();
void ResumeMovie();
