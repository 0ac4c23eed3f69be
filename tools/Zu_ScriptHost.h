// Zu_ScriptHost: the sample host's run of one script text, shared by mkscript, its tests and
// the run fuzz target. Output is what mkscript prints: the result's text on `out`, a compile or
// uncaught failure as NAME(LINE): KIND 0xCODE TEXT on `err`.
#pragma once

#include <string>

struct Zu_HostRun {
    int exitCode = 0;  // 0 result, 1 uncaught run-time failure, 2 compile error
    std::string out;   // the result's text and a newline (or the dump)
    std::string err;   // the failure line and a newline
};

// Reads a script file ("-" standard input) as UTF-8, a byte-order mark skipped (files through the
// library's whole-file reader); false when it cannot be read or is too large for a script.
bool ZuHostReadScript(const char* path, std::string& text);

// Compiles `source` as a "nemvo4.0" module named `name` in a fresh context with the built-in
// global object and runs it; with `dump` it prints the compiled operation list instead. Included
// files are read relative to the directory of `name` (the current one when `name` is "-").
Zu_HostRun ZuHostRunScript(const char* name, const std::string& source, bool dump = false);
