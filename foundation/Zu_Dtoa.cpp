// Zu_Dtoa: shortest digits over std::to_chars, digit strings in reusable fixed-size blocks.
#include "foundation/Zu_Dtoa.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Every string zu_dtoa returns fits one block: at most 17 digits, or "Infinity", and the NUL.
// `sizeClass` is the word right before the text; it reads kLiveClass while the caller holds
// the string and kFreeMark while the block waits on the free list.
struct DigitBlock {
    DigitBlock* next;
    int32_t sizeClass;
    char text[20];
};

constexpr int32_t kLiveClass = 0;
constexpr int32_t kFreeMark = -1;
constexpr int kSpecialDecpt = 9999;

// The first blocks of the process come from this area without any heap call; blocks never
// go back to it or to the heap, they wait on the free list for the next conversion.
constexpr size_t kPoolBytes = 2304;
alignas(DigitBlock) unsigned char s_pool[kPoolBytes];
size_t s_poolUsed = 0;
DigitBlock* s_freeList = nullptr;
std::mutex s_blockLock;  // guards s_pool, s_poolUsed and s_freeList

DigitBlock* AllocBlock()
{
    DigitBlock* block = nullptr;
    {
        std::lock_guard<std::mutex> hold(s_blockLock);
        if (s_freeList) {
            block = s_freeList;
            s_freeList = block->next;
        } else if (s_poolUsed + sizeof(DigitBlock) <= kPoolBytes) {
            block = new (s_pool + s_poolUsed) DigitBlock;
            s_poolUsed += sizeof(DigitBlock);
        }
    }
    if (!block) {
        void* mem = ZuMemAlloc(sizeof(DigitBlock));
        if (!mem)
            return nullptr;
        block = new (mem) DigitBlock;
    }
    block->next = nullptr;
    block->sizeClass = kLiveClass;
    return block;
}

char* CopyToBlock(const char* text, size_t length)
{
    DigitBlock* block = AllocBlock();
    if (!block)
        return nullptr;
    std::memcpy(block->text, text, length);
    block->text[length] = '\0';
    return block->text;
}

}  // namespace

char* zu_dtoa(double d, int /*mode*/, int* decpt, int* sign)
{
    if (sign)
        *sign = std::signbit(d) ? 1 : 0;
    if (std::isnan(d) || std::isinf(d)) {
        if (decpt)
            *decpt = kSpecialDecpt;
        return std::isnan(d) ? CopyToBlock("NaN", 3) : CopyToBlock("Infinity", 8);
    }
    if (d == 0.0) {
        if (decpt)
            *decpt = 1;
        return CopyToBlock("0", 1);
    }

    // Shortest scientific form "d[.ddd]e[+-]xx": the digits read back to |d| and, among the
    // shortest, are the nearest to it.
    char sci[40];
    std::to_chars_result res = std::to_chars(sci, sci + sizeof(sci), std::fabs(d),
                                             std::chars_format::scientific);
    const char* end = res.ptr;
    char digits[24];
    size_t count = 0;
    const char* p = sci;
    for (; p < end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && count < 17)
            digits[count++] = *p;
    }
    int exponent = 0;
    if (p < end) {
        ++p;  // 'e'
        bool negative = (p < end && *p == '-');
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        std::from_chars(p, end, exponent);
        if (negative)
            exponent = -exponent;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    if (decpt)
        *decpt = exponent + 1;
    return CopyToBlock(digits, count);
}

void zu_freedtoa(char* s)
{
    if (!s)
        return;
    DigitBlock* block =
        reinterpret_cast<DigitBlock*>(s - offsetof(DigitBlock, text));
    std::lock_guard<std::mutex> hold(s_blockLock);
    // A block already on the free list must not be pushed twice: two later conversions
    // would share it.
    if (block->sizeClass != kLiveClass)
        return;
    block->sizeClass = kFreeMark;
    block->next = s_freeList;
    s_freeList = block;
}

void zu_dtobyte(double d, char* out)
{
    if (!out)
        return;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof(bits));
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
}

double zu_bytetod(const char* in)
{
    if (!in)
        return 0.0;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | static_cast<unsigned char>(in[i]);
    double d;
    std::memcpy(&d, &bits, sizeof(d));
    return d;
}
