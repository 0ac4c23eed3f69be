// mkscript: the sample host. Loads a script file into a module context, runs it and prints the
// result's text, or the compile or run-time failure in the form FILE(LINE): KIND 0xCODE TEXT.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/Zu_ScriptHost.h"

namespace {

bool ReadScript(const char* path, std::string& text)
{
    if (std::strcmp(path, "-") == 0) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool dump = argc == 3 && std::strcmp(argv[1], "--dump") == 0;
    if (argc != 2 && !dump) {
        std::fprintf(stderr, "usage: mkscript [--dump] FILE   (\"-\" reads standard input)\n");
        return 64;
    }
    const char* path = argv[dump ? 2 : 1];
    std::string source;
    if (!ReadScript(path, source)) {
        std::fprintf(stderr, "mkscript: cannot read %s\n", path);
        return 66;
    }
    if (source.size() > size_t(INT32_MAX - 64)) {
        std::fprintf(stderr, "mkscript: %s is too large\n", path);
        return 66;
    }
    Zu_HostRun run = ZuHostRunScript(path, source, dump);
    std::fputs(run.out.c_str(), stdout);
    std::fputs(run.err.c_str(), stderr);
    return run.exitCode;
}
