// FuzzSeeds: writes the fuzz targets' seed corpora with the product's own writers.
#include "../Engine/Gr/GrMatFileWriter.h"
#include "../Game/Net/Cli/GcFilterList.h"
#include "ArcFuzzDisk.h"
#include "FuzzSeeds.h"
#include "FuzzUtil.h"
#include "seam/MemFile.h"

#include "Base/Compress/Cmp.h"
#include "Base/Crypt/Cpt.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Services/Base64.h"
#include "Base/Services/BigNum.h"
#include "Base/Services/BitStream.h"
#include "Base/Services/Profile.h"
#include "Base/Services/Riff.h"
#include "Engine/Gr/Fnt/FntGlyph.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/Img/ImgDds.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/Img/ImgQtex.h"
#include "Engine/Gr/Img/ImgTga.h"
#include "Engine/Gr/Img/ImgBmp.h"
#include "Engine/Gr/Img/ImgPcx.h"
#include "Engine/Gr/Img/ImgPsd.h"
#include "Net/FileCli/FcInt.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Exe/ExeArchive.h"
#include "Base/Rtl/Handle.h"
#include "Net/FileCli/FcSrvWire.h"
#include "Game/Pref/PrefInt.h"
#include "seam/MsgSeam.h"
#include "seam/PrefSeam.h"

#include <initializer_list>
#include <string>
#include <vector>
#include <sys/stat.h>

static std::string s_root;

void WriteSeed (const char * target, const char * name, const void * data, size_t bytes) {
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
    // The same file as a download the archive writer sorts.
    WriteSeed("DnBloatKindFuzz", name, file.Data() + 1, file.Count() - 1);
}

static void RiffSeeds () {
    static const char * const one[]  = { "a single chunk" };
    static const char * const many[] = { "first", "second", "third", "first again, replaced" };
    RiffSeed("empty", 0, 1, nullptr, 0);
    RiffSeed("one", 1, 3, one, arrsize(one));
    RiffSeed("many", 0, 8, many, arrsize(many));
    // The form types no download may carry: the sorter refuses them.
    RiffSeed("type-4", 1, 4, one, arrsize(one));
    RiffSeed("type-6", 0, 6, one, arrsize(one));
    RiffSeed("type-7", 1, 7, one, arrsize(one));
}

void ProfileSeedFor (const char * target, const char * name, const ProfileValue * values, unsigned count) {
    HProfile profile = ProfileCreate();
    for (unsigned i = 0; i < count; ++i)
        ProfileSetString(profile, values[i].section, values[i].key, values[i].value, values[i].index);
    FUZZ_CHECK(ProfileSave(profile, L"seed.ini"));
    HandleClose(profile);
    std::string bytes;
    FUZZ_CHECK(MemFileGet(L"seed.ini", &bytes));
    MemFileClear();
    WriteSeed(target, name, bytes.data(), bytes.size());
}

static void ProfileSeed (const char * name, const ProfileValue * values, unsigned count) {
    ProfileSeedFor("ProfileFuzz", name, values, count);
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

// A hash seed: the control byte and split points CptHashFuzz reads, then the data.
static void CptHashSeed (const char * name, unsigned shift, std::initializer_list<unsigned> cuts, const std::string & data) {
    std::string seed;
    seed += (char)(cuts.size() | shift << 3);
    for (unsigned cut : cuts) {
        seed += (char)(cut & 0xFF);
        seed += (char)(cut >> 8);
    }
    seed += data;
    WriteSeed("CptHashFuzz", name, seed.data(), seed.size());
}

static void CptHashSeeds () {
    CptHashSeed("empty", 0, {}, "");
    CptHashSeed("abc", 1, { 1 }, "abc");
    // Lengths around the block and its padding: 55 leaves room for the
    // length, 56 does not, 64 is one whole block.
    CptHashSeed("pad55", 0, { 54 }, std::string(55, 'a'));
    CptHashSeed("pad56", 3, { 0, 56 }, std::string(56, 'b'));
    std::string split;
    for (unsigned i = 0; i < 200; ++i)
        split += (char)(i * 29 + 7);
    CptHashSeed("split", 5, { 63, 64, 1, 130, 130 }, split);
}

// A cipher seed: the layout CptCipherFuzz reads; the data is what a key
// handle enciphered, and the key may be one the pre-mix made.
static void CptCipherSeed (const char * name, unsigned ways, std::initializer_list<unsigned> cuts, const std::string & key,
                           const std::string & text) {
    HCryptKey  handle = CptKeyCreate(CPT_ALG_RC4, (unsigned)key.size(), key.data());
    TArray<u8> cipher;
    CptProcess(handle, &cipher, (unsigned)text.size(), text.data());
    HandleClose(handle);
    std::string seed;
    seed += (char)(key.size() & 0xFF);
    seed += (char)(key.size() >> 8);
    seed += (char)cuts.size();
    seed += (char)ways;
    for (unsigned cut : cuts) {
        seed += (char)(cut & 0xFF);
        seed += (char)(cut >> 8);
    }
    seed += key;
    seed.append((const char *)cipher.Data(), cipher.Count());
    WriteSeed("CptCipherFuzz", name, seed.data(), seed.size());
}

static void CptCipherSeeds () {
    CptCipherSeed("key40", 0x00, {}, std::string("\x01\x02\x03\x04\x05", 5), "Plaintext");
    CptCipherSeed("onebyte", 0xE4, { 3, 9, 12 }, "\x42", "a record of the string file, deciphered in four pieces");
    TArray<u8> mixed;
    CptProcessDirect(CPT_ALG_RC4, 0, 7, "account", &mixed);
    CptCipherSeed("premixed", 0x1B, { 10, 20, 20, 31 }, std::string((const char *)mixed.Data(), mixed.Count()),
                  std::string(40, '\0'));
    std::string longKey;
    for (unsigned i = 0; i < 300; ++i)
        longKey += (char)(i * 13 + 1);
    CptCipherSeed("longkey", 0x93, { 100 }, longKey, std::string(150, 'z'));
}

// Preferences that differ from the defaults in every kind the blobs and the
// local file carry.
static void PrefChange () {
    PrefSetFlag(PREF_FLAG_ACCT_23, 0);
    PrefSetFlag(PREF_FLAG_ACCT_2, 1);
    PrefSetFlag(PREF_FLAG_CHAR_13, 0);
    PrefSetFlag(PREF_FLAG_VERTICAL_SYNC, 0);
    PrefSetEnum(PREF_ENUM_UI_SCALE, (u32)-1);
    PrefSetEnum(PREF_ENUM_SHADOW_QUALITY, 3);
    PrefSetString(PREF_STRING_SLOT_ORDER, L"3,1,2");
    PrefSetString(PREF_STRING_EMAIL, L"someone@example.org");
    PrefSetValue(PREF_VALUE_VOTE, 0x12345);
    PrefSetValue(PREF_VALUE_CLOCK_MODE, 2);
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 3);
    PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE, 300);
    PrefSetValue(PREF_VALUE_VOL_MUSIC, 40);
    PrefSetValue(PREF_VALUE_LANGUAGE, 4);
    PrefSetValue(PREF_VALUE_LAST_LOGIN_METHOD, 2);
    PrefSetValue(PREF_VALUE_WINDOW_SIZE_X, 1920);
    u32 keys[PREF_KEYS];
    for (unsigned key = 0; key < PREF_KEYS; ++key)
        keys[key] = key;
    keys[5]   = 77;
    keys[116] = 300;
    PrefSetKeys(PREF_KEYS, keys);
    PrefSetWindow(PREF_WINDOW_4, { PREF_WINDOW_FLAG_VISIBLE | PREF_WINDOW_FLAG_PLACE_1, 10, 20, 300, 400 });
    PrefSetWindow(PREF_WINDOW_60, { PREF_WINDOW_FLAG_PLACE_3 | PREF_WINDOW_FLAG_MARKED, -2000, 5, 40, 9000 });
    PrefSetWindow(PREF_WINDOW_96, { PREF_WINDOW_FLAG_VISIBLE | PREF_WINDOW_FLAG_PLACE_2, 1, 2, 3, 4 });
}

// A blob seed: the layout PrefBlobFuzz reads, the blob made by PrefBlobBuild
// (its version word replaced when asked, for the steps that only renumber).
static void PrefBlobSeed (const char * name, unsigned location, unsigned version = 0) {
    TArray<u8> blob;
    PrefBlobBuild(location, &blob);
    if (version) {
        blob[0] = (u8)version;
        blob[1] = (u8)(version >> 8);
    }
    std::string seed(1, (char)location);
    seed.append((const char *)blob.Data(), blob.Count());
    WriteSeed("PrefBlobFuzz", name, seed.data(), seed.size());
}

static void PrefOldBlobSeed (const char * name, unsigned location, const std::string & blob) {
    std::string seed(1, (char)location);
    seed += blob;
    WriteSeed("PrefBlobFuzz", name, seed.data(), seed.size());
}

static void PrefBlobSeeds () {
    PrefSeamRestart(false);
    PrefBlobSeed("acct-default", PREF_LOCATION_ACCT);
    PrefBlobSeed("char-default", PREF_LOCATION_CHAR);
    PrefChange();
    PrefBlobSeed("acct-changed", PREF_LOCATION_ACCT);
    PrefBlobSeed("char-changed", PREF_LOCATION_CHAR);
    // Versions 4..7 share the current layout.
    PrefBlobSeed("acct-v4", PREF_LOCATION_ACCT, 4);
    PrefBlobSeed("acct-v7", PREF_LOCATION_ACCT, 7);
    // The older layouts have no writer any more; these are the shapes the
    // upgrade steps read.
    PrefOldBlobSeed("acct-v1", PREF_LOCATION_ACCT, std::string("\x01\x00" "f\x20\x00" "k\x02\x05\x4d\x74\x09", 10));
    PrefOldBlobSeed("acct-v2", PREF_LOCATION_ACCT, std::string("\x02\x00" "f\x18\x00\x10\x00", 7));
    PrefOldBlobSeed("acct-v3", PREF_LOCATION_ACCT,
                    std::string("\x03\x00" "f\x01\x08\x00" "k\x01\x01\x2a" "s\x03h\x00i\x00\x00\x00"
                                "w\x07\x08\x00\x00\x00\x00\x00\x04" "\x61\x05\x06\x07\x08"
                                "\x01\x10\x00\x20\x00\x30\x00\x40\x00", 41));
    PrefOldBlobSeed("char-v2", PREF_LOCATION_CHAR, std::string("\x02\x00\x05\x01\x02\x03\x04", 7));
    PrefOldBlobSeed("char-v3", PREF_LOCATION_CHAR, std::string("\x03\x00" "f\x34\x12" "k\x01\x07\x08", 9));
    PrefOldBlobSeed("char-v4", PREF_LOCATION_CHAR, std::string("\x04\x00" "f\x00\x0c\x00\x08" "k\x00" "w\x01\x5e", 12));
}

static void PrefFileSeed (const char * name) {
    FUZZ_CHECK(PrefStoreSaveLocal());
    wchar_t path[3];
    PrefSeamLocalPath(path);
    std::string bytes;
    FUZZ_CHECK(MemFileGet(path, &bytes));
    WriteSeed("PrefFileFuzz", name, bytes.data(), bytes.size());
}

static void PrefFileSeeds () {
    MemFileClear();
    PrefSeamRestart(false);
    PrefFileSeed("default");
    PrefChange();
    PrefFileSeed("changed");
    MemFileClear();
}

// An address seed: the default port, then the text one byte per character.
static void AddrSeed (const char * name, unsigned defaultPort, const std::string & text) {
    std::string seed;
    seed += (char)(defaultPort & 0xFF);
    seed += (char)(defaultPort >> 8);
    seed += text;
    WriteSeed("AddrFuzz", name, seed.data(), seed.size());
}

// The printed forms come from the product's own printer.
static void AddrPrintedSeed (const char * name, const wchar_t * parsed, unsigned format) {
    ExeAddr addr;
    FUZZ_CHECK(ExeAddrFromString(&addr, parsed, 6112));
    wchar_t text[EXE_ADDR_STRING_CHARS];
    ExeAddrToString(&addr, text, EXE_ADDR_STRING_CHARS, format);
    std::string narrow;
    for (const wchar_t * ch = text; *ch; ++ch)
        narrow += (char)*ch;
    AddrSeed(name, 6112, narrow);
}

static void AddrSeeds () {
    AddrPrintedSeed("loopback", L"127.0.0.1:6112", EXE_ADDR_FORMAT_IP_PORT);
    AddrPrintedSeed("widest", L"255.255.255.255:65535", EXE_ADDR_FORMAT_IP_PORT);
    AddrPrintedSeed("noport", L"10.1", EXE_ADDR_FORMAT_IP);
    AddrSeed("prefixes", 6112, "0x7f.0.0.1:80");
    AddrSeed("octal", 80, " \t010.0.0.1:0x50 ");
    AddrSeed("five", 6112, "1.2.3.4.5");
    AddrSeed("portzero", 6112, "127.0.0.1:0");
    AddrSeed("hosts", 6112, "auth1.valdren.com=127.0.0.2;*.b=0x7f.0.0.3; x. = 1.2.3.4 ;bad;c=1.2.3.4:80");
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

// A decoder seed: the split byte, then messages as the server sends them:
// encoded by the product's encoder, ids without the client's bit 15.
static std::string MsgServerBytes (const std::string & record) {
    MsgConn * conn = MsgSeamCreateConn();
    MsgConnSend(conn, (unsigned)record.size(), record.data());
    std::string wire((const char *)conn->sendBuffer, conn->sendCursor - conn->sendBuffer);
    MsgSeamDestroyConn(conn);
    FUZZ_CHECK(wire.size() >= 2);
    wire[1] = (char)(wire[1] & 0x7F);
    return wire;
}

static void MsgSeed (const char * name, uint8_t split, const std::string & stream) {
    std::string seed(1, (char)split);
    seed += stream;
    WriteSeed("MsgDecodeFuzz", name, seed.data(), seed.size());
}

static std::string U32 (u32 value) {
    return std::string((const char *)&value, 4);
}

static std::string Wide (const char * text, unsigned count) {
    std::string field(count * 2, '\0');
    for (unsigned k = 0; text[k]; ++k)
        field[2 * k] = text[k];
    return field;
}

static void MsgSeeds () {
    const std::string records[] = {
        U32(100) + U32(0xDEADBEEF) + Wide("hi", 16),
        U32(101) + U32(1) + U32(2) + U32(3) + U32(4) + U32(5) + U32(6) + U32(7),
        U32(102) + U32(0xAB) + U32(0xBEEF) + U32(0xC0FFEE) + U32(0xFEEDFACE) + U32(0x1234),
        U32(103) + "abcdef" + "xyz",
        U32(104) + U32(3) + std::string(12, 'v') + std::string(20, '\0') + U32(10) + std::string(10, 'w'),
        U32(105) + Wide("seven77", 8),
        U32(106) + U32(9) + U32(2) + U32(0x0102) + Wide("abc", 6) + U32(0x0304) + Wide("de", 6) +
            std::string(32, '\0'),
        U32(107),
        U32(108) + U32(2) + U32(5) + std::string(10, 'q') + U32(1) + U32(2) + U32(0) + std::string(10, '\0') +
            U32(3) + U32(4) + std::string(22, '\0'),
        U32(109) + U32(7),
    };
    std::string all;
    unsigned    index = 0;
    for (const std::string & record : records) {
        std::string wire = MsgServerBytes(record);
        char name[16];
        snprintf(name, sizeof(name), "msg%u", 100 + index++);
        MsgSeed(name, 0x80, wire);
        if (record.substr(0, 4) != U32(109))
            all += wire;
    }
    MsgSeed("stream", 0x55, all);
    MsgSeed("stream-late", 0xF0, all);
    MsgSeed("unknown-id", 0x40, MsgServerBytes(records[7]) + std::string("\x63\x00", 2));
    MsgSeed("long-string", 0x40, std::string("\x69\x00\x08\x00", 4) + std::string(16, 'a'));
    MsgSeed("struct-zero", 0x40, std::string("\x6A\x00\x07\x00\x00\x00\x00", 7));
}

// A chat-filter list as the server sends it.
static void FilterSeed (const char * name, const std::string & plain, u32 crcDelta = 0) {
    std::string seed = GcFilterListMake(plain, crcDelta);
    WriteSeed("GcFilterFuzz", name, seed.data(), seed.size());
}

static void FilterSeeds () {
    std::string words;
    for (unsigned i = 0; i < 200; ++i)
        words += i % 3 ? "gloam fen " : "wretch ";
    FilterSeed("words", words);
    FilterSeed("raw", "short");
    FilterSeed("empty", "");
    FilterSeed("bad-crc", words, 1);
    FilterSeed("full", std::string(0x8000, 'k'));
}

// Replies of the web portal, as its gate writes them.
static void PortalXmlSeeds () {
    static const struct {
        const char * name;
        const char * reply;
    } seeds[] = {
        { "session", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Reply>\n\t<Session>3F2504E0-4F89</Session>\n</Reply>\n" },
        { "user", "<Reply><UserId>11223344-5566-7788-99AA-BBCCDDEEFF00</UserId><AuthType>Totp</AuthType></Reply>" },
        { "accounts", "<Reply>\n<Row><Alias>first</Alias></Row>\n<Row/>\n<Row><X><Alias>b</Alias></X></Row>\n</Reply>" },
        { "error", "<!-- e --><Error code=\"17\" server=2 module='3' line=\"-4\"/>" },
        { "domain", "<Reply><Session>s</Session><KeyData>TlRMTVNTUAACAAAA</KeyData></Reply>" },
        { "broken", "<Reply><Session a=\"x>y\">t</Session><Token" },
    };
    for (const auto & seed : seeds)
        WriteSeed("GcPortalXmlFuzz", seed.name, seed.reply, strlen(seed.reply));
}

// A mail server's side of the crash mail's dialogue, after the layout's
// two bytes: recipients less one, receive-size seed.
static void MailReplySeed (const char * name, unsigned recipients, unsigned seed, const std::string & replies) {
    std::string input;
    input += (char)(recipients - 1);
    input += (char)seed;
    input += replies;
    WriteSeed("EdMailReplyFuzz", name, input.data(), input.size());
}

static void MailReplySeeds () {
    const std::string accepted = "220 mail.test ESMTP ready\r\n"
                                 "250 mail.test\r\n"
                                 "250 2.1.0 Sender OK\r\n"
                                 "250 2.1.5 Recipient OK\r\n"
                                 "250 2.1.5 Recipient OK\r\n"
                                 "354 End data with <CR><LF>.<CR><LF>\r\n"
                                 "250 2.0.0 Queued\r\n"
                                 "221 2.0.0 Bye\r\n";
    MailReplySeed("accepted", 2, 7, accepted);
    MailReplySeed("one-recipient", 1, 200, "220 a\n250 b\n250 c\n250 d\n354 e\n250 f\n221 g\n");
    MailReplySeed("continued", 1, 3,
                  "220-mail.test first line\r\n220-second line\r\n220 last\r\n"
                  "250-mail.test\r\n250-SIZE 1000\r\n250 HELP\r\n250 ok\r\n250 ok\r\n"
                  "354-go\r\n354 go\r\n250 ok\r\n221 bye\r\n");
    MailReplySeed("refused", 2, 11, "220 ready\r\n250 hi\r\n550 5.7.1 Refused\r\n");
    MailReplySeed("data-refused", 1, 5, "220 r\r\n250 h\r\n250 s\r\n250 r\r\n554 no\r\n250 late\r\n");
    MailReplySeed("long-line", 1, 99, "220 " + std::string(1453, 'x') + "\r\n250 " + std::string(1460, 'y'));
    MailReplySeed("partial", 1, 0, "220 ready\r\n25");
}

// Parked downloads as the archive writer parks them: compressed, already
// decompressed, and with their data one byte short of a word.
static void ParkedSeed (const char * name, u32 outputBytes, u32 compressedBytes) {
    unsigned        dataBytes = compressedBytes ? compressedBytes : outputBytes;
    std::string     data(dataBytes, 'p');
    FcParkedTrailer trailer = { 0x1234ABCDu, outputBytes, compressedBytes };
    std::vector<u8> seed(FcParkedBytes(dataBytes));
    FcParkedBuild(trailer, dataBytes, data.data(), seed.data());
    WriteSeed("FcParkedFuzz", name, seed.data(), seed.size());
}

static void ParkedSeeds () {
    ParkedSeed("compressed", 100, 40);
    ParkedSeed("decompressed", 37, 0);
    ParkedSeed("padded", 7, 7);
}

// Dependency table seeds: the file's own words, little-endian, as the file servers send them.
static void DepSeed (const char * name, std::initializer_list<u32> words) {
    std::string bytes;
    for (u32 word : words) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += (char)(word >> shift);
    }
    WriteSeed("FcDepFuzz", name, bytes.data(), bytes.size());
}

static void DepSeeds () {
    DepSeed("empty", { 0 });
    DepSeed("shared", { 0, 0x101, 0x10, 0x30, 0, 0x102, 0x20, 0x30, 0, 0x103, 0x30, 0 });
    DepSeed("order", { 0, 0x201, 0x40, 0x50, 0x60, 0, 0x202, 0x50, 0x60, 0, 0x203, 0x60, 0 });
    DepSeed("cycle", { 0, 0x301, 0x70, 0x71, 0, 0x302, 0x71, 0x72, 0, 0x303, 0x72, 0x70, 0 });
    DepSeed("duplicate", { 0, 0x401, 0x80, 0, 0x402, 0x80, 0 });
    DepSeed("unknown", { 0, 0x501, 0x90, 0x91, 0 });
    DepSeed("unterminated", { 0, 0x601, 0xA0, 0xA1 });
}

// The file servers' bytes: {start sequence, piece size}, then messages.
static void FcWireMsg (std::string * out, u8 seq, u8 type, const std::string & body) {
    unsigned length = FC_WIRE_HEADER_BYTES + (unsigned)body.size();
    *out += (char)seq;
    *out += (char)type;
    *out += (char)(length & 0xFF);
    *out += (char)(length >> 8);
    *out += body;
}
static std::string FcWireWords (std::initializer_list<u32> words) {
    std::string out;
    for (u32 word : words) {
        u8 bytes[4];
        FcWirePut32(bytes, word);
        out.append((const char *)bytes, 4);
    }
    return out;
}
static void FcWireSeeds () {
    std::string session("\xF1\x00", 2);
    FcWireMsg(&session, 0xF1, 2, FcWireWords({ 0, 0x2001, 1000, 0, 0, 0, 0 }));
    FcWireMsg(&session, 0xF2, 5, FcWireWords({ 0x4001, 100, 100, 0x12345678 }));
    FcWireMsg(&session, 0xF2, 6, std::string(100, 'd'));
    FcWireMsg(&session, 0xF2, 15, FcWireWords({ 0x4001 }));
    FcWireMsg(&session, 0xF3, 9, "");
    WriteSeed("FcSrvWireFuzz", "session", session.data(), session.size());
    std::string longer("\xF1\x07", 2);
    FcWireMsg(&longer, 0xF1, 6, std::string(FC_WIRE_IN_PLACE_MAX + 1 - FC_WIRE_HEADER_BYTES, 'L'));
    FcWireMsg(&longer, 0xF1, 1, FcWireWords({ 0 }));
    WriteSeed("FcSrvWireFuzz", "long", longer.data(), longer.size());
    std::string wrap("\xFF\x03", 2);
    FcWireMsg(&wrap, 0x00, 1, FcWireWords({ 7 }));
    FcWireMsg(&wrap, 0x02, 1, FcWireWords({ 7 }));
    WriteSeed("FcSrvWireFuzz", "wrap", wrap.data(), wrap.size());
}

// A texture seed: the writer's own file of a picture with flat, clear,
// constant-alpha and noisy blocks, so that every coder has runs to write.
static void QtexSeed (const char * name, unsigned format, Coord2u dims, u32 levels, u32 magic) {
    void ** image = ImgMemAllocFormat(format, dims, levels, nullptr);
    unsigned alphaEnc, colorMode;
    ImgDxtGetCoding(format, &alphaEnc, &colorMode);
    u32 seed = 12345;
    for (u32 n = 0; n < levels; ++n) {
        u32 w = dims.x >> n ? dims.x >> n : 1, h = dims.y >> n ? dims.y >> n : 1;
        u32 blocksX = (w + 3) / 4, blocks = blocksX * ((h + 3) / 4);
        u32 blockBytes = ImgFmtGetBitCount(format) * 2;
        for (u32 b = 0; b < blocks; ++b) {
            u32 pixels[16];
            u32 bx = b % blocksX, by = b / blocksX;
            for (u32 p = 0; p < 16; ++p) {
                seed = seed * 1103515245 + 12345;
                u32 alpha = bx < 2 ? 0 : by & 1 ? 0xFF : 0x80;
                u32 color = bx & 2 ? 0x3060C0 : (seed >> 8) & 0xFFFFFF;
                pixels[p] = alpha << 24 | color;
            }
            u32      words[4];
            unsigned count;
            ImgDxtEncodeBlock(words, &count, pixels, alphaEnc, colorMode);
            memcpy((u8 *)image[n] + (size_t)b * blockBytes, words, blockBytes);
        }
    }
    TArray<u8> file;
    ImgQtexWrite(image, format, dims, levels, magic, &file);
    WriteSeed("ImgQtexFuzz", name, file.Data(), file.Count());
    WriteSeed("DnBloatKindFuzz", name, file.Data(), file.Count());
    MemFree(image);
}

static void QtexSeeds () {
    QtexSeed("dxt1", GR_FORMAT_DXT1, { 32, 16 }, 6, QTEX_MAGIC);
    QtexSeed("dxt3-one-level", GR_FORMAT_DXT3, { 16, 16 }, 1, QTEX_MAGIC);
    QtexSeed("dxt5", GR_FORMAT_DXT5, { 20, 12 }, 3, QTEX_MAGIC);
    QtexSeed("dxta", GR_FORMAT_DXTA, { 8, 8 }, 4, QTEX_MAGIC);
    QtexSeed("dxtn", GR_FORMAT_DXTN, { 8, 4 }, 2, QTEX_MAGIC);
    QtexSeed("terrain", GR_FORMAT_DXT3, { 256, 256 }, 2, QTTX_MAGIC);

    // 276 bytes that declare 16,384 x 16,384 DXT1: one level record of 64
    // words of clear runs of 18 ("01", kind "1"), far fewer than the level's
    // blocks. The expansion must refuse it before sizing anything by it.
    std::string huge("QTEX" "DXT1", 8);
    auto put32 = [&](u32 v) {
        for (unsigned i = 0; i < 4; ++i)
            huge += (char)(v >> (8 * i));
    };
    huge += std::string("\x00\x40\x00\x40", 4);
    put32(8 + 64 * 4);
    put32(QTEX_CODE_CLEAR);
    u32 word = 0;
    for (unsigned bit = 0; bit < 64 * 32; ++bit) {
        word = word << 1 | (bit % 3 != 0);
        if (bit % 32 == 31) {
            put32(word);
            word = 0;
        }
    }
    WriteSeed("ImgQtexFuzz", "declares-16384", huge.data(), huge.size());

    // A small file whose level 0 record holds 4 bytes of data for 126 x 77
    // DXTA (640 blocks, where 4 bytes code at most 192): refused as too
    // short, like the large ones.
    static const u8 kShort[] = { 'Q', 'T', 'E', 'X', 'D', 'X', 'T', 'A', 0x7e, 0x00, 0x4d, 0x00,
                                 0x0c, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x3c, 0xc0, 0x00 };
    WriteSeed("ImgQtexFuzz", "short-level-0", kShort, sizeof(kShort));
}

// A glyph range seed: first code, codes less one, then the glyphs.
static void FntSeed (const char * name, u32 first, u32 codes, const u8 * glyphs, u32 bytes) {
    std::string seed;
    seed += (char)first;
    seed += (char)(codes - 1);
    seed.append((const char *)glyphs, bytes);
    WriteSeed("FntFuzz", name, seed.data(), seed.size());
}

static void FntSeeds () {
    u32        first;
    const u8 * data;
    u32        bytes;
    Coord2u    cell;
    FntBuiltinRange(&first, &data, &bytes, &cell);
    FntSeed("builtin", first, 127 - first, data, bytes);
    // The first glyphs alone, and a glyph of each run-length type by hand:
    // a 3 x 2 two-level glyph, a levelled one with runs of both ends, an opaque one.
    FntGlyph glyph;
    u32      three = 0;
    for (int i = 0; i < 3; ++i)
        three += FntGlyphBytes(&glyph, data, bytes, three, 0);
    FntSeed("builtin-three", first, 3, data, three);
    const u8 hand[] = { 0x21, 0x01, 0x21, 0x00, 0x30, 0x11, 0x10, 0xF7, 0x53, 0x12, 0xF1, 0x10, 0x00 };
    FntSeed("by-hand", 'a', 3, hand, sizeof(hand));
}

// DDS and TGA seeds: the writers' own files of small pictures with flat
// stretches and noise, so that run-length coding has runs and literals.
static void ImgFileFill (void ** image, unsigned format, Coord2u dims, u32 levels) {
    u32 seed = 777;
    for (u32 n = 0; n < levels; ++n) {
        u32  bytes = ImgCalcFormatLevelSize(format, dims, n);
        u8 * p     = (u8 *)image[n];
        for (u32 b = 0; b < bytes; ++b) {
            seed = seed * 1103515245 + 12345;
            p[b] = (b / 24) % 3 ? (u8)(b / 96) : (u8)(seed >> 16);
        }
    }
}

static void DdsSeed (const char * name, unsigned format, Coord2u dims, u32 levels, bool cube) {
    void ** image = ImgMemAllocFormat(format, dims, levels, nullptr);
    ImgFileFill(image, format, dims, levels);
    TArray<u8> file;
    ImgDdsWrite(image, nullptr, format, dims, levels, &file);
    if (cube) {
        // Six faces: the caps words of a cube map and five more copies of the chain.
        u32 chain = file.Count() - 128;
        file[112 + 1] = 0xFE;
        for (u32 face = 1; face < 6; ++face)
            for (u32 b = 0; b < chain; ++b)
                file.Add((u8)(file[128 + b] + face));
    }
    WriteSeed("ImgDdsFuzz", name, file.Data(), file.Count());
    MemFree(image);
}

static void TgaSeed (const char * name, unsigned format, Coord2u dims) {
    u32 *   palette = nullptr;
    void ** image   = ImgMemAllocFormat(format, dims, 1, &palette);
    ImgFileFill(image, format, dims, 1);
    if (palette)
        for (u32 e = 0; e < 256; ++e)
            palette[e] = (e < 16 ? 0x80000000 : 0xFF000000) | e * 0x030507;
    TArray<u8> file;
    ImgTgaWrite(image, palette, format, dims, 1, &file);
    WriteSeed("ImgTgaFuzz", name, file.Data(), file.Count());
    MemFree(image);
}

static void ImgFileSeeds () {
    DdsSeed("dxt1-chain", GR_FORMAT_DXT1, { 16, 8 }, 5, false);
    DdsSeed("dxt5-cube", GR_FORMAT_DXT5, { 8, 8 }, 2, true);
    DdsSeed("argb8888", GR_FORMAT_ARGB8888, { 5, 3 }, 1, false);
    DdsSeed("rgb888-chain", GR_FORMAT_RGB888, { 6, 4 }, 3, false);
    DdsSeed("a8", GR_FORMAT_A8, { 4, 4 }, 1, false);
    DdsSeed("l8", GR_FORMAT_L8, { 4, 2 }, 1, false);
    DdsSeed("al88", GR_FORMAT_AL88, { 4, 4 }, 1, false);
    DdsSeed("vu88", GR_FORMAT_VU88, { 4, 4 }, 1, false);
    TgaSeed("argb8888", GR_FORMAT_ARGB8888, { 24, 9 });
    TgaSeed("rgb888", GR_FORMAT_RGB888, { 7, 5 });
    TgaSeed("argb1555", GR_FORMAT_ARGB1555, { 16, 4 });
    TgaSeed("rgb555", GR_FORMAT_RGB555, { 3, 3 });
    TgaSeed("l8", GR_FORMAT_L8, { 40, 6 });
    TgaSeed("a8", GR_FORMAT_A8, { 2, 2 });
    TgaSeed("p8", GR_FORMAT_P8, { 33, 7 });
}

// Image file seeds: the writers' own files of a picture with runs and noise,
// so that both run-length codings and the plain layouts are covered.
typedef bool (* ImageSeedWriter)(const void * const *, const u32 *, unsigned, Coord2u, u32, TArray<u8> *);

static void ImageSeed (const char * target, const char * name, ImageSeedWriter write, unsigned format, Coord2u dims,
                       u32 levels) {
    void ** image = ImgMemAllocFormat(format, dims, levels, nullptr);
    u32     seed  = 777;
    for (u32 n = 0; n < levels; ++n) {
        u32 bytes = ImgCalcFormatLevelSize(format, dims, n);
        for (u32 i = 0; i < bytes; ++i) {
            seed = seed * 1103515245 + 12345;
            ((u8 *)image[n])[i] = (i / 8) % 2 ? (u8)(seed >> 16) : (u8)(i / 16);
        }
    }
    u32 palette[256];
    for (u32 i = 0; i < 256; ++i)
        palette[i] = 0xFF000000 | i * 0x00030507u;
    TArray<u8> file;
    FUZZ_CHECK(write(image, palette, format, dims, levels, &file));
    WriteSeed(target, name, file.Data(), file.Count());
    MemFree(image);
}

static void BmpPcxPsdSeeds () {
    ImageSeed("ImgBmpFuzz", "rgb888", ImgBmpWritePlain, GR_FORMAT_RGB888, { 7, 5 }, 1);
    ImageSeed("ImgBmpFuzz", "rgb565-bitfields", ImgBmpWritePlain, GR_FORMAT_RGB565, { 6, 4 }, 1);
    ImageSeed("ImgBmpFuzz", "xrgb8888-bitfields", ImgBmpWritePlain, GR_FORMAT_XRGB8888, { 3, 3 }, 1);
    ImageSeed("ImgBmpFuzz", "p8", ImgBmpWritePlain, GR_FORMAT_P8, { 9, 4 }, 1);
    ImageSeed("ImgBmpFuzz", "p8-rle", ImgBmpWriteRle, GR_FORMAT_P8, { 40, 6 }, 1);
    ImageSeed("ImgPcxFuzz", "p8", ImgPcxWrite, GR_FORMAT_P8, { 9, 4 }, 1);
    ImageSeed("ImgPcxFuzz", "l8", ImgPcxWrite, GR_FORMAT_L8, { 70, 3 }, 1);
    ImageSeed("ImgPcxFuzz", "rgb888", ImgPcxWrite, GR_FORMAT_RGB888, { 5, 5 }, 1);
    ImageSeed("ImgPcxFuzz", "dcx-l8", ImgDcxWrite, GR_FORMAT_L8, { 16, 8 }, 5);
    ImageSeed("ImgPcxFuzz", "dcx-p8", ImgDcxWrite, GR_FORMAT_P8, { 4, 4 }, 3);
    ImageSeed("ImgPsdFuzz", "argb8888", ImgPsdWrite, GR_FORMAT_ARGB8888, { 5, 3 }, 1);
    ImageSeed("ImgPsdFuzz", "rgb888", ImgPsdWrite, GR_FORMAT_RGB888, { 4, 4 }, 1);
    ImageSeed("ImgPsdFuzz", "l8", ImgPsdWrite, GR_FORMAT_L8, { 6, 2 }, 1);
    ImageSeed("ImgPsdFuzz", "p8", ImgPsdWrite, GR_FORMAT_P8, { 3, 3 }, 1);
    // The writer stores raw planes: a PackBits file of five 3 x 2 channels
    // is laid out here, its rows a repeat and a literal.
    const u8 packBits[] = {
        '8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 3, 0, 8, 0, 3,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
        0, 2, 0, 4, 0, 2, 0, 4, 0, 2, 0, 4, 0, 2, 0, 4, 0, 2, 0, 4,
        0xFE, 1, 2, 9, 8, 7, 0xFE, 2, 2, 6, 5, 4, 0xFE, 3, 2, 3, 2, 1, 0xFE, 255, 2, 0, 255, 0, 0xFE, 5, 2, 5, 5, 5,
    };
    WriteSeed("ImgPsdFuzz", "packbits-five-channels", packBits, sizeof(packBits));
}

// Material files: a header, fixed-function stages and precompiled shaders,
// alone and together.
static void MatFileSeeds () {
    MatfHeader header;
    header.textures          = 3;
    header.texTransformRange = 2;
    header.sortCode          = 4;
    header.flags             = 0x81;
    std::string grmt = MatfGrmt(header);
    std::string grsn = MatfGrsn({{0, 0, -1, 0x1 | 0x4, 0}, {13, 1, 0, 0x400, 1}, {15, -2, 1, 0x2 | 0x10 | 0x100000, 2},
                                 {6, -9, -1, 0x200000 | 0x8, -1}});
    MatfDx9s dx9s;
    MatfBuildDx9s(dx9s, {{'l', 0, 0}, {'h', 0x200, 0x200}, {'m', 0x400, 0}});
    std::string seeds[] = {
        MatfFile({{"GRMT", grmt}}),
        MatfFile({{"GRMT", grmt}, {"GRSN", grsn}}),
        MatfFile({{"DX9S", dx9s.w.bytes}}),
        MatfFile({{"GRMT", grmt}, {"ABCD", "xyz"}, {"GRSN", grsn}, {"DX9S", dx9s.w.bytes}}),
    };
    const char * names[] = {"header", "stages", "shaders", "whole"};
    for (int i = 0; i < 4; ++i)
        WriteSeed("GrMatFileFuzz", names[i], seeds[i].data(), seeds[i].size());
    // The files with a shader chunk, under a few of the loader's options.
    const u8 options[] = { 0x01, 0x16, 0x2B, 0xC3 };
    for (int i = 2; i < 4; ++i) {
        for (u8 option : options) {
            std::string seed = std::string(1, (char)option) + seeds[i];
            std::string name = std::string(names[i]) + "-" + std::to_string(option);
            WriteSeed("DxShaderChunkFuzz", name.c_str(), seed.data(), seed.size());
        }
    }
}

// Translator seeds: generated vertex shaders with their constant maps, and
// a small pixel shader of each lookup form (the layout GlShaderGlslFuzz reads).
static void GlslSeed (const char * name, u32 fvf, const std::vector<u32> & ranges, const u32 * tokens, u32 count,
                      u8 flip = 0, u8 proj = 0) {
    std::vector<u8> seed = { flip, proj, (u8)fvf, (u8)(fvf >> 8), (u8)ranges.size(), 0, 0, 0 };
    seed.insert(seed.end(), (const u8 *)ranges.data(), (const u8 *)(ranges.data() + ranges.size()));
    seed.insert(seed.end(), (const u8 *)tokens, (const u8 *)(tokens + count));
    WriteSeed("GlShaderGlslFuzz", name, seed.data(), seed.size());
}

static void GlslSeeds () {
    const struct {
        const char * name;
        u32          key, d3dFvf, grFvf;
        unsigned     bones;
        u32          texGen[2];
        unsigned     texGenCount;
    } shaders[] = {
        { "vs-plain", 0x80, 0x2, 0x1, 0, {}, 0 },
        { "vs-lit", 0x1 | 0x8 | 0x100 | 0x200, 0x2 | 0x10 | 0x100, 0x1 | 0x4 | 0x100, 0, {}, 0 },
        { "vs-skinned", 0x2 | 0x40 | 0x100, 0x8006 | 0x10 | 0x100, 0x1 | 0x2 | 0x4 | 0x100, 4, {}, 0 },
        { "vs-frame", 0x1 | 0x100, 0x2 | 0x40000 | 0x10 | 0x100, 0x1 | 0x40 | 0x100, 0, { 0x2031, 13 }, 2 },
    };
    for (const auto & shader : shaders) {
        TArray<u32> tokens, map;
        FUZZ_CHECK(Dx9ShaderGenBuild(&tokens, &map, shader.key, shader.d3dFvf, shader.texGenCount, shader.texGen,
                                     shader.bones));
        std::vector<u32> ranges;
        for (unsigned i = 1; i < map.Count() && ranges.size() < 16; i += 2)
            ranges.push_back(map[i]);
        GlslSeed(shader.name, shader.grFvf, ranges, tokens.Data(), tokens.Count());
    }
    // ps_1_1: tex t0; texbem t1, t0; mul r0, v0, t1
    const u32 ps11[] = { 0xFFFF0101, 66, 0xB00F0000, 67, 0xB00F0001, 0xB0E40000, 5, 0x800F0000, 0x90E40000,
                         0xB0E40001, 0x0000FFFF };
    GlslSeed("ps11", 0, {}, ps11, sizeof(ps11) / 4, 1, 2);
    // ps_2_0: dcl t0; dcl_2d s0; texldp r0, t0, s0; mov oC0, r0
    const u32 ps20[] = { 0xFFFF0200, 0x0200001F, 0x80000000, 0xB00F0000, 0x0200001F, 0x90000000, 0xA00F0800,
                         0x03010042, 0x800F0000, 0xB0E40000, 0xA0E40800, 0x02000001, 0x800F0800, 0x80E40000,
                         0x0000FFFF };
    GlslSeed("ps20", 0, {}, ps20, sizeof(ps20) / 4, 1, 0);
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
    CptHashSeeds();
    CptCipherSeeds();
    PrefBlobSeeds();
    PrefFileSeeds();
    AddrSeeds();
    ArcSeeds();
    MsgSeeds();
    FilterSeeds();
    PortalXmlSeeds();
    MailReplySeeds();
    ParkedSeeds();
    DepSeeds();
    FcWireSeeds();
    QtexSeeds();
    FntSeeds();
    ImgFileSeeds();
    BmpPcxPsdSeeds();
    MatFileSeeds();
    GlslSeeds();
    MoreSeeds();
    FixupSeeds();
    TextCodedSeeds();
    TextCacheSeeds();
    ModelSeeds();
    FormSeeds();
    MarkupSeeds();
    MapSeeds();
    PathSeeds();
    PathBloatSeeds();
    PathBuildSeeds();
    ModelBloatSeeds();
    ModelChunkSeeds();
    ModelLoadSeeds();
    MdlCombineSeeds();
    AgentSeeds();
    CharSeeds();
    CommSeeds();
    CharPoolSeeds();
    CharScoreSeeds();
    CharMapSeeds();
    CharAttribSeeds();
    CharEventSeeds();
    CharHeroSeeds();
    CharRecvSeeds();
    ItemNameSeeds();
    ItemSeeds();
    ManifestSeeds();
    ItemMsgSeeds();
    PartyMsgSeeds();
    GuildMsgSeeds();
    TradeMsgSeeds();
    AccountCliMsgSeeds();
    CubeOccSeeds();
    EnvSeeds();
    ShoreSoundSeeds();
    PropsSeeds();
    ZonesSeeds();
    SightSeeds();
    Mp3Seeds();
    TerrainSeeds();
    TerrainTileSeeds();
    SoundSeeds();
    SndScriptSeeds();
    DriverSeeds();
    FriendSeeds();
    CharTextSeeds();
    ChatFilterSeeds();
    ChatNoticeSeeds();
    AccountTemplateSeeds();
    CompositeDataSeeds();
    return 0;
}
