#pragma once
// The crash report: fatal signals (segmentation fault, bus error, illegal
// instruction, arithmetic fault, abort) print the crash text with the fault
// address and the game's version to stderr, then the process dies of the
// signal (a non-zero status; core dumps keep working). A handler installed
// before ours (a sanitizer's) is called after the report, so its own report
// with the place of the fault follows; it decides how the process ends.
#include <cstdint>
#include <string>

// The text around the address: `format` holds exactly one integer conversion
// (d i u x X, with flags and a width; length modifiers are ignored), checked
// by the caller. `versionLine` is appended on a line of its own.
// An unusable format keeps the previous one. Call before and after the
// resource file is loaded; the handler itself never allocates.
void SetCrashReportText(const std::string& format, const std::string& versionLine);

// Installs the handler for the fatal signals (idempotent), keeping the
// actions it replaces to hand the signal on.
void InstallCrashHandler();

// The report the handler would print for an address (tests).
std::string FormatCrashReport(uintptr_t address);
