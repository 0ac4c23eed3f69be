// Tests of compressed buffers: zlib's exact output behind the marker and in gzip members,
// whole and streamed decoding, refusal of cut, altered and oversized input, SEED over buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "foundation/Zu_Buffer.h"
#include "foundation/Zu_Compress.h"
#include "foundation/Zu_Seed.h"
#include "Zu_SharedBufferCheck.h"

namespace {

// The length is taken from the string, not from a terminator, so zero bytes inside compressed data
// are carried over like any others.
Zu_Buffer Bytes(const std::string& s)
{
    return Zu_Buffer(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
}

// The reverse of Bytes, again by length, so two buffers can be compared as strings even when they
// hold zero bytes.
std::string Str(const Zu_Buffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetBytes()), size_t(b.GetLength()));
}

// Text-like bytes that compress to a fair ratio; deterministic.
std::string Sample(size_t n)
{
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "x", "0123 ", "zz "};
    std::string s;
    uint32_t seed = 12345;
    while (s.size() < n) {
        // The unsigned arithmetic wraps modulo 2^32, so every platform produces the same sample.
        // The word is picked from bit 16 upwards because the low bits of such a generator repeat
        // after short periods.
        seed = seed * 1103515245u + 12345u;
        s += words[(seed >> 16) % 7];
        // About one round in thirteen adds an arbitrary byte, so the sample is not pure text and
        // may hold zeros.
        if ((seed >> 8) % 13 == 0)
            s += char(seed >> 24);
    }
    // The last word can run past n. Cutting back gives exactly n bytes, which the tests of sizes
    // next to 8096 depend on.
    s.resize(n);
    return s;
}

std::string Compress2(const std::string& in, int level)
{
    // compressBound is the worst case for this input size. compress2 then overwrites n with the
    // length really used, and the string is cut to it.
    uLongf n = compressBound(uLong(in.size()));
    std::string out(n, '\0');
    EXPECT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(&out[0]), &n,
                              reinterpret_cast<const Bytef*>(in.data()), uLong(in.size()), level));
    out.resize(n);
    return out;
}

// Raw deflate of the whole input in one call, with the gzip encoder's parameters.
std::string RawDeflate(const std::string& in, int level)
{
    z_stream zs{};
    // Negative window bits ask zlib for raw deflate with a 32 KB window: no zlib header and no
    // Adler-32, since a gzip member has its own header and trailer.
    EXPECT_EQ(Z_OK, deflateInit2(&zs, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY));
    // The output is sized for the worst case so that a single Z_FINISH call can reach
    // Z_STREAM_END. With too little room deflate would stop early and return Z_OK.
    std::string out(deflateBound(&zs, uLong(in.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&zs, Z_FINISH));
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string LE32(uint32_t v)
{
    // The lowest byte comes first, as gzip trailers need: 0x352441C2 becomes C2 41 24 35.
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[i] = char(v >> (8 * i));
    return s;
}

// The explicit length is needed because the literal holds zero bytes, and a plain C string
// conversion would stop after the third byte. Byte 3 is the flags byte, which several tests below
// change.
const std::string kGzipHead("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10);

// Builds a reference member with zlib alone, independent of EncodeGzip: header, raw deflate at the
// default level, then the CRC-32 and the length of the uncompressed input.
std::string Gzip(const std::string& in)
{
    return kGzipHead + RawDeflate(in, -1) +
           LE32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(in.data()), uInt(in.size())))) +
           LE32(uint32_t(in.size()));
}

// A streamed decode of pieces of the given size; the pieces' outputs joined.
int32_t DecodeInPieces(Zu_Compress& z, const std::string& in, size_t piece, std::string& out,
                       int* ones = nullptr)
{
    // Starting afresh lets one decoder object be used again after a failure or a finished stream.
    z.DecodeInit();
    out.clear();
    // 1 means that more input is needed, 0 that the stream is complete and -1 that it failed. The
    // loop runs only on 1, so input that ends too early makes the function return 1, not -1.
    int32_t rc = 1;
    for (size_t pos = 0; pos < in.size() && rc == 1; pos += piece) {
        size_t n = in.size() - pos < piece ? in.size() - pos : piece;
        // A heap copy of just this piece lets a memory checker catch any read beyond the piece,
        // which would go unnoticed inside the larger string.
        std::vector<unsigned char> copy(in.begin() + long(pos), in.begin() + long(pos + n));  // exact size
        Zu_Buffer part;
        rc = z.DecodeData(copy.data(), int(n), part);
        // Output is joined before rc is looked at, so the bytes delivered by a failing call count
        // too. The limit test measures them.
        out += Str(part);
        if (rc == 1 && ones)
            ++*ones;
    }
    return rc;
}

TEST(CompressEncode, EmptyInputIsTheFinishingPassOnly)
{
    Zu_Compress z;
    Zu_Buffer target;
    ASSERT_EQ(0, z.Encode(Zu_Buffer(), target, -1));
    // The marker FF AD, the zlib header 78 9C, an empty final deflate block 03 00, and 00 00 00
    // 01, the Adler-32 of no bytes.
    EXPECT_EQ("FF AD 78 9C 03 00 00 00 00 01", Hex(target));
    // The target starts with old content, so a decode that leaves it untouched would fail the
    // IsEmpty check.
    Zu_Buffer back = Bytes("stale");
    EXPECT_EQ(0, z.Decode(target, back));
    EXPECT_TRUE(back.IsEmpty());
}

// Slicing the input must not change zlib's output: the marked form is compress2's stream and
// the gzip member carries zlib's raw deflate of the whole input.
TEST(CompressEncode, OutputIsExactlyZlibs)
{
    // The sizes lie just below, on and just above 8096 and on a multiple of it, where a fault in
    // slicing the input would show.
    const size_t sizes[] = {1, 3, 8095, 8096, 8097, 3 * 8096, 100000};
    // -1 is zlib's default level, 0 stores without compressing, 1 is the fastest and 9 the
    // strongest.
    const int levels[] = {-1, 0, 1, 9};
    for (size_t n : sizes) {
        std::string in = Sample(n);
        for (int level : levels) {
            Zu_Compress z;
            Zu_Buffer marked, gzip;
            ASSERT_EQ(0, z.Encode(Bytes(in), marked, level));
            ASSERT_EQ(0, z.EncodeGzip(Bytes(in), gzip, level));
            if (level == 0 && n > 8096) {
                // Stored blocks end where zlib's output windows end: only the content is fixed.
                Zu_Buffer back;
                ASSERT_EQ(0, z.Decode(marked, back));
                EXPECT_EQ(in, Str(back));
                ASSERT_EQ(0, z.Decode(gzip, back));
                EXPECT_EQ(in, Str(back));
                continue;
            }
            EXPECT_EQ("\xFF\xAD" + Compress2(in, level), Str(marked)) << n << " " << level;
            // The checksum comes from get_crc32, so this also ties that helper to the trailer
            // EncodeGzip writes. The temporary from Bytes(in) lives until the end of the whole
            // expression, so its pointer stays valid during the call.
            std::string expected = kGzipHead + RawDeflate(in, level) +
                                   LE32(uint32_t(Zu_Compress::get_crc32(0, Bytes(in).GetBytes(), int(n)))) +
                                   LE32(uint32_t(n));
            EXPECT_EQ(expected, Str(gzip)) << n << " " << level;
            ExpectTerminated(gzip);
        }
    }
    Zu_Compress z;
    Zu_Buffer abc;
    ASSERT_EQ(0, z.EncodeGzip(Bytes("abc"), abc, -1));
    // After the ten header bytes come five bytes of deflate data, the CRC 0x352441C2 with its low
    // byte first, and the length 3 as four bytes.
    EXPECT_EQ("1F 8B 08 00 00 00 00 00 00 0B 4B 4C 4A 06 00 C2 41 24 35 03 00 00 00", Hex(abc));
}

TEST(CompressEncode, CompressedSourcesPassThroughShared)
{
    // In a case, passes says whether the encoder must hand the source back as it is instead of
    // compressing it again.
    struct PassCase { const char* encoder; std::string source; bool passes; };
    const std::string gzip = Gzip("hello"), marked = "\xFF\xAD" + Compress2("hello", -1);
    // Encode passes both forms through, EncodeCache only the marked one and EncodeGzip only the
    // gzip one. The other form is treated as plain data and wrapped once more.
    const PassCase cases[] = {
        {"Encode", gzip, true},      {"Encode", marked, true},
        {"EncodeCache", gzip, false}, {"EncodeCache", marked, true},
        {"EncodeGzip", gzip, true},  {"EncodeGzip", marked, false},
    };
    for (const PassCase& c : cases) {
        Zu_Compress z;
        Zu_Buffer source = Bytes(c.source), target;
        std::string name = c.encoder;
        int32_t rc = name == "Encode" ? z.Encode(source, target, -1)
                   : name == "EncodeCache" ? z.EncodeCache(source, target, -1)
                                           : z.EncodeGzip(source, target, -1);
        ASSERT_EQ(0, rc) << name;
        // Equal pointers show that the target shares the source's storage. Comparing contents
        // would also accept a copy.
        EXPECT_EQ(c.passes, target.GetBytes() == source.GetBytes()) << name << " " << Hex(source);
        Zu_Buffer back;
        ASSERT_EQ(0, z.Decode(target, back)) << name;
        if (!c.passes) {  // compressed once more: decoding gives the source back
            EXPECT_EQ(c.source, Str(back)) << name;
        }
    }
}

TEST(CompressDecode, RoundTripsBothForms)
{
    // The sizes run from empty input to 1 MiB. They are all cast to size_t because a braced list
    // in a range-for must have a single element type.
    for (size_t n : {size_t(0), size_t(1), size_t(8096), size_t(70000), size_t(1) << 20}) {
        std::string in = Sample(n);
        Zu_Compress z;
        Zu_Buffer marked, gzip, back;
        ASSERT_EQ(0, z.Encode(Bytes(in), marked, 6));
        ASSERT_EQ(0, z.Decode(marked, back));
        EXPECT_EQ(in, Str(back)) << n;
        ExpectTerminated(back);
        ASSERT_EQ(0, z.EncodeGzip(Bytes(in), gzip, 6));
        ASSERT_EQ(0, z.Decode(gzip, back));
        EXPECT_EQ(in, Str(back)) << n;
    }
    Zu_Compress z;
    Zu_Buffer plain = Bytes("not compressed"), back;
    ASSERT_EQ(0, z.Decode(plain, back));
    EXPECT_EQ(plain.GetBytes(), back.GetBytes());  // handed back shared
}

// Every way a compressed buffer can be damaged gives -1; none may loop or read past the input.
TEST(CompressDecode, DamagedInputFails)
{
    const std::string in = Sample(20000);
    const std::string marked = "\xFF\xAD" + Compress2(in, -1);
    const std::string gzip = Gzip(in);
    std::string badCrc = gzip, badSize = gzip, badData = marked, badAdler = marked;
    // The last eight bytes are the CRC and then the length, so size - 6 falls inside the CRC and
    // size - 1 is the top byte of the length.
    badCrc[gzip.size() - 6] ^= 1;
    badSize[gzip.size() - 1] ^= 1;
    // Byte 40 lies well past the two marker bytes and the two zlib header bytes, inside the
    // deflate data.
    badData[40] ^= 0x55;
    badAdler[marked.size() - 1] ^= 1;
    std::string named = gzip;
    named[3] = 0x08;  // Decode reads from byte 10 whatever the flags say
    // The length 9 keeps the zero that ends the name. Decode therefore meets the name's letters
    // where it expects deflate data.
    named.insert(10, std::string("name.txt\0", 9));
    struct BadCase { const char* what; std::string bytes; };
    const BadCase cases[] = {
        {"marker only", "\xFF\xAD"},
        {"gzip magic only", "\x1F\x8B"},
        {"gzip header only", kGzipHead},
        {"zlib header only", marked.substr(0, 4)},
        {"marked cut in the middle", marked.substr(0, marked.size() / 2)},
        {"marked without its checksum", marked.substr(0, marked.size() - 4)},
        {"gzip without its trailer", gzip.substr(0, gzip.size() - 8)},
        {"gzip with half a trailer", gzip.substr(0, gzip.size() - 4)},
        {"gzip CRC altered", badCrc},
        {"gzip length altered", badSize},
        {"deflate data altered", badData},
        {"zlib checksum altered", badAdler},
        {"gzip header with a name", named},
        {"window byte asks for gzip mode", std::string("\xFF\xAD\xFF\x01\x02\x03", 6)},
        {"window byte below the range", std::string("\xFF\xAD\x00\x00", 4)},
    };
    for (const BadCase& c : cases) {
        Zu_Compress z;
        std::vector<unsigned char> exact(c.bytes.begin(), c.bytes.end());
        Zu_Buffer source(exact.data(), int(exact.size())), target;
        EXPECT_EQ(-1, z.Decode(source, target)) << c.what;
        std::string pieces;
        // Not 0 is the right test here: a cut stream may leave the decoder at 1, still waiting for
        // input. The header with a name is refused too, because a first piece of seven bytes ends
        // before the name does.
        EXPECT_NE(0, DecodeInPieces(z, c.bytes, 7, pieces)) << c.what;
    }
}

// A small stream that inflates hugely stops at the limit instead of filling memory.
TEST(CompressDecode, OutputBeyondTheLimitIsRefused)
{
    const std::string zeros(8 << 20, '\0');
    Zu_Compress z;
    Zu_Buffer bomb, gzipBomb, target;
    ASSERT_EQ(0, z.Encode(Bytes(zeros), bomb, 9));
    ASSERT_EQ(0, z.EncodeGzip(Bytes(zeros), gzipBomb, 9));
    // Makes sure the input really is small: 8388608 zeros in under 20000 bytes is a ratio of more
    // than 400 to 1.
    ASSERT_LT(bomb.GetLength(), 20000);
    z.SetDecodeLimit(1 << 20);
    EXPECT_EQ(-1, z.Decode(bomb, target));
    // One byte past the limit is tolerated, here 1048577 bytes in all, but no more may have been
    // produced before the refusal.
    EXPECT_LE(target.GetLength(), (1 << 20) + 1);
    EXPECT_EQ(-1, z.Decode(gzipBomb, target));
    std::string pieces;
    // The limit has to hold for the total since DecodeInit. The joined output is measured, so a
    // limit applied to each piece separately would fail.
    EXPECT_EQ(-1, DecodeInPieces(z, Str(bomb), 1000, pieces));
    EXPECT_LE(pieces.size(), size_t(1 << 20) + 1);

    z.SetDecodeLimit(8 << 20);  // exactly the size: accepted
    EXPECT_EQ(0, z.Decode(bomb, target));
    EXPECT_EQ(8 << 20, target.GetLength());
    // A negative limit selects the largest capacity a shared buffer can have.
    z.SetDecodeLimit(-1);
    EXPECT_EQ(Zu_SharedBuffer::kMaxCapacity, z.GetDecodeLimit());
}

TEST(CompressStream, AnySplitGivesTheWholeDecode)
{
    const std::string in = Sample(3000);
    std::string named = Gzip(in);
    named[3] = 0x18;  // a name and a comment, skipped by the streamed decoder
    // The name takes 9 bytes and the comment 10, both with their zeros, so the header grows from
    // 10 to 29 bytes.
    named.insert(10, std::string("file.txt\0a comment\0", 19));
    const std::string forms[] = {"\xFF\xAD" + Compress2(in, -1), Gzip(in), named};
    for (const std::string& form : forms) {
        // The smallest piece is 40 bytes because the whole 29-byte header, name and comment
        // included, must arrive in the first piece.
        for (size_t piece : {size_t(40), size_t(97), size_t(1000), form.size()}) {
            Zu_Compress z;
            std::string out;
            int ones = 0;
            EXPECT_EQ(0, DecodeInPieces(z, form, piece, out, &ones)) << piece;
            EXPECT_EQ(in, out) << piece;
            // Each piece but the last must ask for more. A form of 100 bytes in pieces of 40 makes
            // (100 + 39) / 40 = 3 pieces and so 2 ones.
            EXPECT_EQ(int((form.size() + piece - 1) / piece) - 1, ones) << piece;
        }
    }
    // The header in the first piece, then every split of the rest, the trailer included.
    const std::string small = Sample(300), gzip = Gzip(small);
    // At cut 10 the first piece is the bare header without any data. At the last cut only the
    // final byte of the trailer is left for the second call.
    for (size_t cut = 10; cut < gzip.size(); cut++) {
        Zu_Compress z;
        Zu_Buffer a, b;
        z.DecodeInit();
        std::vector<unsigned char> first(gzip.begin(), gzip.begin() + long(cut));
        std::vector<unsigned char> rest(gzip.begin() + long(cut), gzip.end());
        ASSERT_EQ(1, z.DecodeData(first.data(), int(first.size()), a)) << cut;
        ASSERT_EQ(0, z.DecodeData(rest.data(), int(rest.size()), b)) << cut;
        // How the text divides between the two calls is left open. Only the joined result is
        // fixed.
        EXPECT_EQ(small, Str(a) + Str(b)) << cut;
    }
}

TEST(CompressStream, RefusalsAndFinishedStreams)
{
    const std::string in = Sample(500), gzip = Gzip(in);
    Zu_Compress z;
    Zu_Buffer out;
    std::string joined;
    std::string crcBad = gzip;
    crcBad[gzip.size() - 8] ^= 1;
    EXPECT_EQ(-1, DecodeInPieces(z, crcBad, 5, joined));  // trailer checked across pieces

    std::string extra = gzip;
    extra[3] = 0x04;  // an extra field is not honoured
    EXPECT_EQ(-1, DecodeInPieces(z, extra, 100, joined));
    std::string unnamed = gzip;
    // No name is inserted, so the compressed bytes from byte 10 on are read as one. The case
    // depends on the 20 bytes that follow the header in the first piece holding no zero.
    unnamed[3] = 0x08;  // a name that does not end in the first piece
    EXPECT_EQ(-1, DecodeInPieces(z, unnamed, 30, joined));
    EXPECT_EQ(-1, DecodeInPieces(z, gzip, 1, joined));  // the magic cut in two

    // A finished stream takes no further pieces until DecodeInit.
    ASSERT_EQ(0, DecodeInPieces(z, gzip, gzip.size(), joined));
    const unsigned char more[] = {1, 2, 3};
    // Even bytes that a fresh decoder would hand back as uncompressed are refused once a stream
    // has finished.
    EXPECT_EQ(-1, z.DecodeData(more, 3, out));
    z.DecodeInit();
    // An empty piece decides nothing: the next call still works out which form the data has.
    EXPECT_EQ(1, z.DecodeData(nullptr, 0, out));  // nothing yet: more input needed
    EXPECT_EQ(0, z.DecodeData(more, 3, out));     // not compressed: handed back
    EXPECT_EQ("01 02 03", Hex(out));
    // Uncompressed data does not finish a stream, so another piece is accepted without a
    // DecodeInit in between.
    EXPECT_EQ(0, z.DecodeData(more, 2, out));
    EXPECT_EQ("01 02", Hex(out));
}

TEST(CompressCipher, BlocksOfSeedWithZeroPadding)
{
    unsigned char key[16];
    for (int i = 0; i < 16; i++)
        key[i] = (unsigned char)(i * 7 + 1);
    uint32_t roundKeys[32];
    SeedRoundKey(roundKeys, key);
    Zu_Compress z;
    // Seventeen bytes are one full block and one byte more, so the cipher text is padded to two
    // blocks, 32 bytes.
    const std::string plain = "seventeen bytes!!";
    Zu_Buffer cipher, back;
    ASSERT_EQ(0, z.Encrypt(roundKeys, Bytes(plain), cipher));
    ASSERT_EQ(32, cipher.GetLength());
    unsigned char block[16] = {'!'};  // the last block: one byte and fifteen zeros
    // Encrypting the last block on its own must give the same bytes as Encrypt does, which shows
    // that blocks are not chained to each other.
    SeedEncrypt(block, roundKeys);
    EXPECT_EQ(0, std::memcmp(block, cipher.GetBytes() + 16, 16));

    // length is the plain length asked for, since the cipher text does not record it: 17 drops the
    // padding, 5 keeps "seven", and zero or less gives an empty result.
    struct DecryptCase { int length; std::string expected; };
    const DecryptCase cases[] = {
        {17, plain}, {5, "seven"}, {0, ""}, {-3, ""},
        {1000, plain + std::string(15, '\0')},  // clamped to the cipher text
    };
    for (const DecryptCase& c : cases) {
        ASSERT_EQ(0, z.Decrypt(roundKeys, cipher, back, c.length));
        EXPECT_EQ(c.expected, Str(back)) << c.length;
    }
    // cipher still holds the 32 bytes from above, so this also checks that empty input clears the
    // target.
    ASSERT_EQ(0, z.Encrypt(roundKeys, Zu_Buffer(), cipher));
    EXPECT_TRUE(cipher.IsEmpty());
    Zu_Buffer same = Bytes(plain);
    ASSERT_EQ(0, z.Encrypt(roundKeys, same, same));  // source and target one buffer
    ASSERT_EQ(0, z.Decrypt(roundKeys, same, same, 17));
    EXPECT_EQ(plain, Str(same));
}

TEST(CompressStatics, HeaderKindsAndZlibCalls)
{
    // The last array shares its first byte with the marker, so both bytes have to be compared to
    // tell them apart.
    const unsigned char gz[] = {0x1F, 0x8B}, mk[] = {0xFF, 0xAD}, other[] = {0xFF, 0x00};
    EXPECT_EQ(10, Zu_Compress::GetCompHeadSize(gz));
    EXPECT_EQ(2, Zu_Compress::GetCompHeadSize(mk));
    EXPECT_EQ(0, Zu_Compress::GetCompHeadSize(other));
    EXPECT_EQ(0, Zu_Compress::GetCompHeadSize(nullptr));
    EXPECT_EQ(0x352441C2u, Zu_Compress::get_crc32(0, reinterpret_cast<const unsigned char*>("abc"), 3));
    unsigned char packed[64], unpacked[16];
    // Both lengths go in as the room available and come back as the bytes used, as with zlib's own
    // calls: unpackedLength goes from 16 to 5.
    uLong packedLength = sizeof(packed), unpackedLength = sizeof(unpacked);
    ASSERT_EQ(Z_OK, Zu_Compress::compress(packed, &packedLength, reinterpret_cast<const unsigned char*>("hello"), 5));
    ASSERT_EQ(Z_OK, Zu_Compress::uncompress(unpacked, &unpackedLength, packed, packedLength));
    EXPECT_EQ(5u, unpackedLength);
}

}  // namespace
