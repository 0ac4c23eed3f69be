// Fuzz target of the interpreter: any text compiled and run as mkscript runs a file (the sample
// host's context, global object and failure hooks), on a thread with a small stack.
//
// The engine has no step or time budget, so inputs that could run without end are skipped:
// loops (while, for, do), and eval and the Function constructor, which could make loops from
// text. include is skipped too: the host answers it by reading files. Recursion needs no filter
// (the free stack bounds it); inputs that branch into exponential recursion still run long and
// show as libFuzzer timeouts. Blocks of 16 MiB and more are refused, so an input that builds
// huge texts meets the out-of-memory paths instead of the fuzzer's memory limit.
#include <pthread.h>

#include <cstdint>
#include <string>

#include "object/Zu_XmlDoc.h"
#include "platform/heap/ZuMemAlloc.h"
#include "tools/Zu_ScriptHost.h"

namespace {

constexpr size_t kMaxInput = 16384;
constexpr size_t kRunStack = 512 * 1024;
constexpr size_t kRefusedBlock = 16 << 20;

bool IsWordByte(unsigned char c)
{
    return c == '_' || c == '$' || c >= 0x80 || (c >= '0' && c <= '9') ||
           ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// True when a word of the text (a run of identifier bytes) is one the fuzz target leaves out.
// An identifier's \u escapes are not decoded, so no escape spells a keyword.
bool MayRunWithoutEnd(const std::string& text)
{
    static const char* const kSkipped[] = {"while", "for", "do", "eval", "Function", "include"};
    for (size_t i = 0; i < text.size();) {
        if (!IsWordByte(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string word = text.substr(i, end - i);
        for (const char* skipped : kSkipped) {
            if (word == skipped)
                return true;
        }
        i = end;
    }
    return false;
}

struct Input {
    const std::string* text;
};

void* RunOnThread(void* arg)
{
    const Input* input = static_cast<const Input*>(arg);
    ZuHostRunScript("fuzz.js", *input->text);
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (MayRunWithoutEnd(text))
        return 0;
    static bool s_init = [] {
        Zu_XmlDoc::InitParser();
        ZuMemRefuseFrom(kRefusedBlock);
        return true;
    }();
    (void)s_init;
    // A thread of its own: a host's worker stack, and the same stack for every input.
    Input input{&text};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kRunStack);
    pthread_t thread;
    if (pthread_create(&thread, &attr, RunOnThread, &input) == 0)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return 0;
}
