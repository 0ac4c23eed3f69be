// mkscript: the sample host. Loads a script file into a module context, runs it and prints the
// result's text, or the compile or run-time failure in the form FILE(LINE): KIND 0xCODE TEXT.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/Zu_ScriptHost.h"

int main(int argc, char** argv)
{
    const bool dump = argc == 3 && std::strcmp(argv[1], "--dump") == 0;
    if (argc != 2 && !dump) {
        std::fprintf(stderr, "usage: mkscript [--dump] FILE   (\"-\" reads standard input)\n");
        return 64;
    }
    const char* path = argv[dump ? 2 : 1];
    std::string source;
    if (!ZuHostReadScript(path, source)) {
        std::fprintf(stderr, "mkscript: cannot read %s\n", path);
        return 66;
    }
    Zu_HostRun run = ZuHostRunScript(path, source, dump);
    std::fputs(run.out.c_str(), stdout);
    std::fputs(run.err.c_str(), stderr);
    return run.exitCode;
}
