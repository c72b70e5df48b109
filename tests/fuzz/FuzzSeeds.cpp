// FuzzSeeds: writes the fuzz targets' seed corpora with the product's own writers.
#include "ArcFuzzDisk.h"
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Base/Compress/Cmp.h"
#include "Base/Services/Base64.h"
#include "Base/Services/BigNum.h"
#include "Base/Services/BitStream.h"
#include "Base/Services/Profile.h"
#include "Base/Services/Riff.h"
#include "Base/Rtl/Exe/ExeArchive.h"
#include "Base/Rtl/Handle.h"

#include <string>
#include <sys/stat.h>

static std::string s_root;

static void WriteSeed (const char * target, const char * name, const void * data, size_t bytes) {
    std::string dir = s_root + "/" + target;
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/" + name;
    FILE * file = fopen(path.c_str(), "wb");
    FUZZ_CHECK(file);
    FUZZ_CHECK(fwrite(data, 1, bytes, file) == bytes);
    fclose(file);
}

// A compressor seed: the layout CmpDecodeFuzz reads, the stream made by CmpCompress.
static void CmpSeed (const char * name, const std::string & source, const std::string & old) {
    FUZZ_CHECK(source.size() < 0x10000 && old.size() < 0x10000);
    std::string stream(source.size(), '\0');
    unsigned streamBytes = 0;
    CmpCompress(stream.data(), &streamBytes, source.data(), (unsigned)source.size(),
                old.empty() ? nullptr : old.data(), (unsigned)old.size(), 0);
    std::string seed;
    seed += (char)(source.size() & 0xFF);
    seed += (char)(source.size() >> 8);
    seed += (char)(old.size() & 0xFF);
    seed += (char)(old.size() >> 8);
    seed += old;
    seed.append(stream.data(), streamBytes);
    WriteSeed("CmpDecodeFuzz", name, seed.data(), seed.size());
}

static void CmpSeeds () {
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "the quick brown fox jumps over the lazy dog " + std::to_string(i * 7) + "\n";
    CmpSeed("text", text, "");
    CmpSeed("zeros", std::string(300, '\0'), "");
    std::string mixed;
    for (unsigned i = 0, x = 12345; i < 400; ++i) {
        x = x * 1103515245 + 12345;
        mixed += (char)(i % 50 < 25 ? 'a' + i % 7 : (x >> 24) & 0xFF);
    }
    CmpSeed("mixed", mixed, "");
    std::string edited = text;
    edited.replace(100, 20, "a changed line of text");
    edited += "and a tail of new lines\n";
    CmpSeed("delta", edited, text);
    CmpSeed("raw", "short", "");
}

static void Base64Seed (const char * name, const std::string & bytes) {
    std::string text(Base64EncodeSize((unsigned)bytes.size()), '\0');
    unsigned chars = Base64Encode((unsigned)bytes.size(), (const u8 *)bytes.data(), (unsigned)text.size(), text.data());
    WriteSeed("Base64Fuzz", name, text.data(), chars - 1);
}

static void Base64Seeds () {
    Base64Seed("one", "A");
    Base64Seed("two", "Ab");
    Base64Seed("three", "Abc");
    Base64Seed("binary", std::string("\xFB\xFF\xBF\x00\x10\x83", 6));
    static const char urlSafe[] = "ab-_cd==";
    WriteSeed("Base64Fuzz", "urlsafe", urlSafe, sizeof(urlSafe) - 1);
}

// A bit stream seed: the widths, then the bytes the writer made of the values.
static void BitStreamSeed (const char * name, const std::string & widths, const u32 * values, unsigned count) {
    TArray<u8> bytes;
    BitWriter  writer;
    BitIoInit(&writer, &bytes);
    for (unsigned i = 0; i < count; ++i)
        BitWriterWriteValue(&writer, (u8)widths[i % widths.size()] % 33, values[i]);
    BitWriterFlush(&writer);
    std::string seed;
    seed += (char)widths.size();
    seed += widths;
    seed.append((const char *)bytes.Data(), bytes.Count());
    WriteSeed("BitStreamFuzz", name, seed.data(), seed.size());
}

static void BitStreamSeeds () {
    static const u32 bits[] = { 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 1, 1 };
    BitStreamSeed("ones", std::string(1, 1), bits, arrsize(bits));
    static const u32 mixed[] = { 5, 1000, 0xDEADBEEF, 3, 0, 77, 12345, 0xFFFFFFFF };
    BitStreamSeed("mixed", std::string("\x03\x0B\x20\x02\x00\x07\x10\x20", 8), mixed, arrsize(mixed));
    static const u32 odd[] = { 0x7F, 0x1FFF, 0x1, 0x5A5A5 };
    BitStreamSeed("odd", std::string("\x07\x0D\x01\x13", 4), odd, arrsize(odd));
}

static void TokenSeed (const char * name, const char * text) {
    std::string seed;
    for (; *text; ++text) {
        seed += *text;
        seed += '\0';
    }
    WriteSeed("TokenFuzz", name, seed.data(), seed.size());
}

static void TokenSeeds () {
    TokenSeed("ifdef", "#ifdef WINDOWS\n#else\n#endif");
    TokenSeed("include", "#Include <stdio.h> define X");
    TokenSeed("ops", "a<=b && c!=d || e==f >= g");
    TokenSeed("exact", "elseif");
}

// A big number seed: the layout BigNumFuzz reads, each number's bytes from BigNumGetBytes.
static void BigNumSeed (const char * name, unsigned shift, unsigned bitsA, unsigned bitsB, unsigned bitsE, unsigned bitsM) {
    BigNum seed, a, b, e, m;
    BigNumInitValue(&seed, 0x5EED0000 + bitsA * 7 + bitsM);
    BigNumRandom(&a, bitsA, &seed);
    BigNumRandom(&b, bitsB, &seed);
    BigNumRandom(&e, bitsE, &seed);
    BigNumRandom(&m, bitsM, &seed);
    unsigned     lenA, lenB, lenE, lenM;
    const char * bytesA = (const char *)BigNumGetBytes(a, &lenA);
    const char * bytesB = (const char *)BigNumGetBytes(b, &lenB);
    const char * bytesE = (const char *)BigNumGetBytes(e, &lenE);
    const char * bytesM = (const char *)BigNumGetBytes(m, &lenM);
    FUZZ_CHECK(lenA < 256 && lenB < 256 && lenE <= 8);
    std::string out;
    out += (char)shift;
    out += (char)lenA;
    out += (char)lenB;
    out += (char)lenE;
    out.append(bytesA, lenA);
    out.append(bytesB, lenB);
    out.append(bytesE, lenE);
    out.append(bytesM, lenM);
    WriteSeed("BigNumFuzz", name, out.data(), out.size());
}

static void BigNumSeeds () {
    BigNumSeed("small", 3, 32, 16, 8, 32);
    BigNumSeed("keysize", 17, 512, 256, 64, 512);
    BigNumSeed("wide", 31, 1000, 65, 33, 97);
}

// A chunk file seed: a flags byte for RiffFuzz, then the file RiffSave wrote.
static void RiffSeed (const char * name, unsigned flags, unsigned type, const char * const * chunks, unsigned count) {
    HRiff riff = RiffCreate(type);
    for (unsigned i = 0; i < count; ++i) {
        u32          id     = 0x6B6E6863u + i % 3;        // a repeated id replaces the earlier data
        TArray<u8> * buffer = RiffChunkLockWrite(riff, id);
        for (const char * c = chunks[i]; *c; ++c)
            buffer->Add((u8)*c);
        RiffChunkUnlockWrite(riff, id);
    }
    TArray<u8> file;
    file.Add((u8)flags);
    RiffSave(riff, &file);
    HandleClose(riff);
    WriteSeed("RiffFuzz", name, file.Data(), file.Count());
}

static void RiffSeeds () {
    static const char * const one[]  = { "a single chunk" };
    static const char * const many[] = { "first", "second", "third", "first again, replaced" };
    RiffSeed("empty", 0, 1, nullptr, 0);
    RiffSeed("one", 1, 3, one, arrsize(one));
    RiffSeed("many", 0, 8, many, arrsize(many));
}

// A profile seed: the file ProfileSave wrote of the values given as
// section, key, index, value, through the seam's in-memory disk.
struct ProfileValue {
    const wchar_t * section;
    const wchar_t * key;
    unsigned        index;
    const wchar_t * value;
};

static void ProfileSeed (const char * name, const ProfileValue * values, unsigned count) {
    HProfile profile = ProfileCreate();
    for (unsigned i = 0; i < count; ++i)
        ProfileSetString(profile, values[i].section, values[i].key, values[i].value, values[i].index);
    FUZZ_CHECK(ProfileSave(profile, L"seed.ini"));
    HandleClose(profile);
    std::string bytes;
    FUZZ_CHECK(MemFileGet(L"seed.ini", &bytes));
    MemFileClear();
    WriteSeed("ProfileFuzz", name, bytes.data(), bytes.size());
}

static void ProfileSeeds () {
    static const ProfileValue plain[] = {
        { L"Video", L"Width", 0, L"1024" },
        { L"Video", L"Height", 0, L"0x300" },
        { L"Video", L"Gamma", 0, L"1.25" },
        { L"Sound", L"Volume", 0, L"-3" },
    };
    ProfileSeed("plain", plain, arrsize(plain));
    // Values that need quotes, several values of one key, and a gap of a missing value.
    static const ProfileValue quoted[] = {
        { L"", L"Name", 0, L" leading and trailing " },
        { L"Servers", L"List", 0, L"a.example, b.example" },
        { L"Servers", L"List", 1, L"semi;colon" },
        { L"Servers", L"List", 3, L"two\nlines" },
        { L"Servers", L"Empty", 0, L"" },
    };
    ProfileSeed("quoted", quoted, arrsize(quoted));
    ProfileSeed("empty", nullptr, 0);

    // The writer makes no comments and no unsaved spellings: a file by hand has them.
    static const char byHand[] = "; comment\r\nkey before any section = 1\r\n[Net] ; comment\r\n"
                                 "Port = 0x50 ; comment\r\nhosts=\"a;b\",c ,, \"d\r\ne\"\nport=2";
    std::string text("\xFF\xFE", 2);
    for (const char * ch = byHand; *ch; ++ch) {
        text += *ch;
        text += '\0';
    }
    WriteSeed("ProfileFuzz", "byhand", text.data(), text.size());
}

// A command-line seed: the line, then each response file after a zero unit.
// No writer makes command lines, so these are written by hand.
static void CmdParserSeed (const char * name, const char * line, const char * const * files, unsigned count) {
    auto units = [](std::string * out, const char * text) {
        for (; *text; ++text) {
            *out += *text;
            *out += '\0';
        }
    };
    std::string seed;
    units(&seed, line);
    for (unsigned i = 0; i < count; ++i) {
        seed += std::string("\0\0\xFF\xFE", 4);
        units(&seed, files[i]);
    }
    WriteSeed("CmdParserFuzz", name, seed.data(), seed.size());
}

static void CmdParserSeeds () {
    CmdParserSeed("options", "-log -w 640 /port:0x50 -gamma=1.5 -server \"a b\" account 3", nullptr, 0);
    CmdParserSeed("bad", "-bogus -w=abc -port -1 -gamma x account 1 2 xextra", nullptr, 0);
    static const char * const nested[] = { "-Pass \"secret word\" -sound @2", "-pass wrongcase @1" };
    CmdParserSeed("response", "account @1", nested, arrsize(nested));
    CmdParserSeed("missing", "@3 @", nullptr, 0);
}

// An archive seed: ArcFuzz's two control bytes, then an archive the engine
// itself created on an in-memory disk and committed, cut to its logical end.
static std::vector<u8> ArcBuild () {
    ArcFuzzDisk disk;
    disk.limit           = 1 << 20;
    ArcDisk      procs   = disk.Procs(true);
    ExeArchive * archive = ExeArchiveOpen(0, true, &procs, nullptr);
    FUZZ_CHECK(archive);
    static const char text[] = "[Video]\r\nWidth=1024\r\nHeight=768\r\n";
    FUZZ_CHECK(ExeArchiveWriteStream(archive, 0x100, 0, text, sizeof(text) - 1, 0));
    u8 binary[700];
    for (unsigned i = 0; i < sizeof(binary); ++i)
        binary[i] = (u8)(i * i + 17);
    FUZZ_CHECK(ExeArchiveWriteStream(archive, 0x200, 0, binary, sizeof(binary), 0));

    // A second stream, compressed, whose trailer names its expanded size.
    std::string source;
    for (int i = 0; i < 10; ++i)
        source += "compressed stream line " + std::to_string(i) + "\n";
    std::string packed(source.size(), '\0');
    unsigned    packedBytes = 0;
    CmpCompress(packed.data(), &packedBytes, source.data(), (unsigned)source.size(), nullptr, 0, 0);
    packed.resize(packedBytes);
    u8  trailer[8] = { 8, 0, 0x01, 0x80 };
    u32 expanded   = (u32)source.size();
    memcpy(trailer + 4, &expanded, sizeof(expanded));
    packed.append((const char *)trailer, sizeof(trailer));
    FUZZ_CHECK(ExeArchiveWriteStream(archive, 0x200, 1, packed.data(), (u32)packed.size(), sizeof(trailer)));

    FUZZ_CHECK(ExeArchiveLink(archive, 0x201, 0x200));
    FUZZ_CHECK(ExeArchiveWriteStream(archive, 0x300, 0, nullptr, 0, 0));
    // A replaced stream and a removed file leave free blocks behind.
    FUZZ_CHECK(ExeArchiveWriteStream(archive, 0x400, 0, "gone", 4, 0));
    FUZZ_CHECK(ExeArchiveWriteStream(archive, 0x100, 0, text, 12, 0));
    FUZZ_CHECK(ExeArchiveRemove(archive, 0x400));
    FUZZ_CHECK(!disk.writeFailed && !ExeArchiveIsDirty(archive));
    u64 end = ExeArchiveClose(archive);
    disk.image.resize((size_t)end);
    return disk.image;
}

static void ArcSeed (const char * name, unsigned flags, unsigned shape, const std::vector<u8> & image,
                     unsigned failWrite = 0) {
    std::vector<u8> seed = { (u8)flags, (u8)shape, (u8)failWrite };
    seed.insert(seed.end(), image.begin(), image.end());
    WriteSeed("ArcFuzz", name, seed.data(), seed.size());
}

static void ArcSeeds () {
    std::vector<u8> image = ArcBuild();
    ArcSeed("readonly", 0x00, 0, image);
    ArcSeed("store", 0x01, 3, image);
    ArcSeed("changes", 0x1F, 200, image);
    // The binary stream damaged (block 5 holds it), repair asked.
    std::vector<u8> damaged = image;
    FUZZ_CHECK(damaged.size() > 6 * 512);
    damaged[5 * 512 + 100] ^= 0x5A;
    ArcSeed("damaged-stream", 0x21, 9, damaged);
    // A damaged header check: the open scans for the MFT.
    std::vector<u8> header = image;
    header[12] ^= 1;
    ArcSeed("damaged-header", 0x01, 1, header);
    // Checks made to match after a change: the input is free to alter the MFT.
    ArcSeed("checks", 0xDF, 77, image);
    // A write of the changes fails: a commit stops and a later one retries.
    ArcSeed("failed-write", 0x1D, 40, image, 4);
    // Nothing yet: a writable open creates the archive.
    ArcSeed("empty", 0x0D, 5, std::vector<u8>());
}

int main (int argc, char ** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: FuzzSeeds <corpus folder>\n");
        return 1;
    }
    s_root = argv[1];
    mkdir(s_root.c_str(), 0755);
    CmpSeeds();
    Base64Seeds();
    BitStreamSeeds();
    TokenSeeds();
    BigNumSeeds();
    RiffSeeds();
    ProfileSeeds();
    CmdParserSeeds();
    ArcSeeds();
    return 0;
}
