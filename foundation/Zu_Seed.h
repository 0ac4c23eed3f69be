// Zu_Seed: the SEED block cipher (128-bit block and key, 16 rounds), one block at a time.
#pragma once

#include <cstdint>

#include "platform/Zu_Platform.h"

extern "C" {

// Words of the key and the block are read and written big-endian, whatever the host's order.
// The library keeps no key: the caller makes the 32 round-key words once and passes them along.
ZU_API void SeedRoundKey(uint32_t* roundKeys, const unsigned char* key);
// Transform one 16-byte block in place.
ZU_API void SeedEncrypt(unsigned char* block, const uint32_t* roundKeys);
ZU_API void SeedDecrypt(unsigned char* block, const uint32_t* roundKeys);
}
