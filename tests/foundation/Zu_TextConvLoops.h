// Zu_TextConvLoops: every build of the library's conversion loops this processor can run, by
// name. The entry points take only the widest one; the tests and the fuzz target check each.
// The including file is built without SSSE3, AVX2 or AVX-512, so its plain loops are the ones
// processors without them run.
#pragma once

#include <vector>

#include "foundation/Zu_Utf8Decode.h"
#include "foundation/Zu_Utf8Encode.h"

namespace ZuTextConvLoops {

using Decode = int (*)(zu_wchar* dst, const unsigned char* s, int n);
using Encode = int (*)(char* dst, const zu_wchar* src, int n);

template <class Run>
struct Named {
    const char* name;
    Run run;
};

// ZuToWChars's loop, without the terminator.
inline const std::vector<Named<Decode>>& Lenient()
{
    static const std::vector<Named<Decode>> loops = [] {
        std::vector<Named<Decode>> v = {{"plain", &ZuUtf8Decode::Lenient<ZuUtf8Decode::AsciiBlocks<false>>}};
#if ZU_UTF8_X86
        if (ZuUtf8Encode::HasAvx2())
            v.push_back({"avx2", &ZuUtf8Decode::LenientAvx2});
        if (ZuUtf8Encode::HasAvx512())
            v.push_back({"avx512", &ZuUtf8Decode::LenientAvx512});
#endif
        return v;
    }();
    return loops;
}

// Zu_WString::Set's loop: dst holds n units; stops at a zero byte.
inline const std::vector<Named<Decode>>& Strict()
{
    static const std::vector<Named<Decode>> loops = [] {
        std::vector<Named<Decode>> v = {{"plain", &ZuUtf8Decode::Strict<ZuUtf8Decode::AsciiBlocks<true>>}};
#if ZU_UTF8_X86
        if (ZuUtf8Encode::HasAvx2())
            v.push_back({"avx2", &ZuUtf8Decode::StrictAvx2});
        if (ZuUtf8Encode::HasAvx512())
            v.push_back({"avx512", &ZuUtf8Decode::StrictAvx512});
#endif
        return v;
    }();
    return loops;
}

// ZuToXChars's loop, without the terminator.
inline const std::vector<Named<Encode>>& Encoders()
{
    static const std::vector<Named<Encode>> loops = [] {
        std::vector<Named<Encode>> v = {{"plain", &ZuUtf8Encode::Encode<ZuUtf8Encode::AsciiBlocks>}};
#if ZU_UTF8_X86
        if (ZuUtf8Encode::HasSsse3()) {
            // Taken from 16 units up, as ZuToXChars takes it.
            v.push_back({"ssse3", [](char* dst, const zu_wchar* src, int n) {
                             return n >= 16 ? ZuUtf8Encode::EncodeSsse3(dst, src, n)
                                            : ZuUtf8Encode::Encode<ZuUtf8Encode::AsciiBlocks>(dst, src, n);
                         }});
        }
        if (ZuUtf8Encode::HasAvx2())
            v.push_back({"avx2", &ZuUtf8Encode::EncodeAvx2});
        if (ZuUtf8Encode::HasAvx512())
            v.push_back({"avx512", &ZuUtf8Encode::EncodeAvx512});
#endif
        return v;
    }();
    return loops;
}

// ZuGetWCharLength's count.
using Size = int64_t (*)(const zu_wchar* src, int n);
inline const std::vector<Named<Size>>& Sizers()
{
    static const std::vector<Named<Size>> loops = [] {
        std::vector<Named<Size>> v = {{"plain", &ZuUtf8Encode::Size}};
#if ZU_UTF8_X86
        if (ZuUtf8Encode::HasAvx2())
            v.push_back({"avx2", &ZuUtf8Encode::SizeAvx2});
        if (ZuUtf8Encode::HasAvx512())
            v.push_back({"avx512", &ZuUtf8Encode::SizeAvx512});
#endif
        return v;
    }();
    return loops;
}

}  // namespace ZuTextConvLoops
