// FuzzSeedsMore: the seeds of the connection, text, option, image-check, sorting and reply targets.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "Base/Rtl/Str.h"
#include "Net/Msg/MsgConnInt.h"

#include <string>
#include <vector>

static std::string MoreU16 (u16 value) {
    return std::string((const char *)&value, 2);
}

static std::string MoreU32 (u32 value) {
    return std::string((const char *)&value, 4);
}

// Little-endian UTF-16 units of the text, without a terminator.
static std::string MoreUnits (const wchar_t * text) {
    std::string units;
    for (; *text; ++text)
        units += MoreU16((u16)*text);
    return units;
}

// A control-packet seed: split byte, callback answer, then the server's bytes.
static void ControlSeed (const char * name, u8 split, u8 answer, const std::string & bytes) {
    std::string seed;
    seed += (char)split;
    seed += (char)answer;
    seed += bytes;
    WriteSeed("MsgControlFuzz", name, seed.data(), seed.size());
}

static void ControlSeeds () {
    std::string reply = std::string("\x01\x16", 2);
    for (unsigned k = 0; k < 20; ++k)
        reply += (char)(0x40 + k * 7);
    ControlSeed("key-reply", 0x80, 1, reply);
    ControlSeed("key-reply-split", 0x20, 1, reply);
    ControlSeed("key-reply-then-ciphered", 0x60, 1, reply + "\x12\x34\x56\x78");
    ControlSeed("key-reply-callback-refuses", 0x80, 0, reply);
    ControlSeed("refusal-77", 0x80, 1, std::string("\x02\x06", 2) + MoreU32(77));
    ControlSeed("refusal-0", 0x80, 1, std::string("\x02\x06", 2) + MoreU32(0));
    ControlSeed("refusal-long", 0x40, 0, std::string("\x02\x08", 2) + MoreU32(1) + "zz");
    ControlSeed("refusal-short", 0x40, 1, std::string("\x02\x05\x01\x00\x00", 5));
    ControlSeed("second-reply", 0xC0, 1, reply + reply);
}

// A UTF-8 seed: destination size, then the text as the product writes it.
static void Utf8Seed (const char * name, u8 destChars, const wchar_t * text) {
    char        narrow[512];
    unsigned    bytes = StrToUtf8(narrow, text, sizeof(narrow));
    std::string seed(1, (char)destChars);
    seed.append(narrow, bytes);
    WriteSeed("StrUtf8Fuzz", name, seed.data(), seed.size());
}

static void Utf8Seeds () {
    Utf8Seed("ascii", 0, L"plain text of the portal");
    Utf8Seed("two-byte", 0, L"Gr\x00FC\x00DF\x0065 \x00E0 \x00E9t\x00E9");
    Utf8Seed("three-byte", 0, L"\x65E5\x672C\x8A9E \x20AC");
    Utf8Seed("surrogates", 0, L"a\xD83D\xDE00z");
    Utf8Seed("cut", 5, L"\x65E5\x672C\x8A9E text");
    const char four[] = "\x00\xF0\x9F\x98\x80 \xC3 \x80\x80";
    WriteSeed("StrUtf8Fuzz", "stray-bytes", four, sizeof(four) - 1);
    // Sequences that gather the value 0: one cut short by a plain byte, one overlong.
    const char zero[] = "\x00A\xE0\x34" "B\xC0\x80" "C";
    WriteSeed("StrUtf8Fuzz", "gathered-zero", zero, sizeof(zero) - 1);
}

static void ParamSeed (const char * name, const wchar_t * line) {
    std::string seed = MoreUnits(line);
    WriteSeed("ParamFuzz", name, seed.data(), seed.size());
}

static void ParamSeeds () {
    ParamSeed("options", L"-windowed -log -port=6112 -fps=30 -map=Harbour -authsrv=127.0.0.1:6112");
    ParamSeed("quoted", L"-email=\"ann lee@example.test\" -character \"Ann Lee\" /nosound");
    ParamSeed("password-and-stray", L"-password=secret word -diag");
    ParamSeed("bad-number", L"-port=-1 -sai=99999999999 -stress=x");
}

// An x86-64 image with one section, laid out as the loader reads it.
static std::string MoreImage (bool dll, u32 sectionBytes) {
    std::string image(0x40, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    image.replace(0x3C, 4, MoreU32(0x40));
    image += std::string("PE\0\0", 4);
    image += MoreU16(0x8664) + MoreU16(1) + MoreU32(0) + MoreU32(0) + MoreU32(0) + MoreU16(240) +
             MoreU16(dll ? 0x2022 : 0x0022);
    std::string optional(240, '\0');
    optional.replace(0, 2, MoreU16(0x20B));
    image += optional;
    std::string section(40, '\0');
    section.replace(0, 5, ".text");
    u32 rawAt = (u32)image.size() + 40;
    section.replace(16, 4, MoreU32(sectionBytes));
    section.replace(20, 4, MoreU32(rawAt));
    image += section;
    image += std::string(sectionBytes, '\xC3');
    return image;
}

static void ImageSeeds () {
    std::string program = MoreImage(false, 64);
    std::string library = MoreImage(true, 32);
    WriteSeed("OsPatchImageFuzz", "program", program.data(), program.size());
    WriteSeed("OsPatchImageFuzz", "library", library.data(), library.size());
    WriteSeed("OsPatchImageFuzz", "cut", program.data(), program.size() - 1);
}

static void DiagSeeds () {
    const char whole[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><head><title>Address</title></head>"
                         "<body>Current IP Address: 203.0.113.5</body></html>";
    const char open[]  = "HTTP/1.1 200 OK\r\n\r\n<html><body>cut short";
    const char twice[] = "<body><body></body></body>";
    WriteSeed("DiagScanFuzz", "answer", whole, sizeof(whole) - 1);
    WriteSeed("DiagScanFuzz", "unclosed", open, sizeof(open) - 1);
    WriteSeed("DiagScanFuzz", "twice", twice, sizeof(twice) - 1);
}

static void WebLengthSeeds () {
    static const struct {
        const char *    name;
        const wchar_t * text;
    } lengths[] = {
        { "zero", L"0" }, { "small", L"512" }, { "largest", L"1048576" }, { "too-large", L"1048577" },
        { "huge", L"184467440737095516160" }, { "letter", L"12a" }, { "space", L" 12" },
    };
    for (const auto & length : lengths) {
        std::string seed = MoreUnits(length.text);
        WriteSeed("GcWebLengthFuzz", length.name, seed.data(), seed.size());
    }
}

static void TextSeeds () {
    const std::string words = MoreUnits(L"[Options]\r\nName=Ann \x65E5\x672C\r\n");
    std::string       big;
    for (size_t i = 0; i + 1 < words.size(); i += 2)
        big += std::string(1, words[i + 1]) + words[i];
    const std::string little = std::string("\xFF\xFE", 2) + words;
    const std::string swapped = std::string("\xFE\xFF", 2) + big;
    const std::string odd     = little + "x";
    const char        narrow[] = "[Options]\r\nName=Ann \xE9t\xE9\r\n";
    WriteSeed("ExeFileTextFuzz", "little-endian", little.data(), little.size());
    WriteSeed("ExeFileTextFuzz", "big-endian", swapped.data(), swapped.size());
    WriteSeed("ExeFileTextFuzz", "odd-length", odd.data(), odd.size());
    WriteSeed("ExeFileTextFuzz", "narrow", narrow, sizeof(narrow) - 1);
}

// A file server's message: sequence, type, length, then the body.
static std::string MoreFcMessage (u8 seq, u8 type, const std::string & body) {
    return std::string(1, (char)seq) + (char)type + MoreU16((u16)(4 + body.size())) + body;
}

static void FcFileSeeds () {
    std::string header = MoreFcMessage(0xF1, 5, MoreU32(0x1234) + MoreU32(300) + MoreU32(10) + MoreU32(0xCAFE));
    std::string whole  = header + MoreFcMessage(0xF1, 6, "abcd") + MoreFcMessage(0xF2, 6, "efghij");
    std::string inside = header + MoreFcMessage(0xF1, 6, "ab") + header + MoreFcMessage(0xF1, 6, "abcdefghij");
    std::string over   = header + MoreFcMessage(0xF1, 6, "abcdefghijk");
    std::string sizes  = MoreFcMessage(0xF1, 5, MoreU32(1) + MoreU32(0) + MoreU32(0x3F00001) + MoreU32(0));
    std::string others = MoreFcMessage(0xF1, 1, "") + MoreFcMessage(0xF1, 15, MoreU32(7)) + whole;
    WriteSeed("FcSrvFileFuzz", "whole", whole.data(), whole.size());
    WriteSeed("FcSrvFileFuzz", "inside", inside.data(), inside.size());
    WriteSeed("FcSrvFileFuzz", "over", over.data(), over.size());
    WriteSeed("FcSrvFileFuzz", "sizes", sizes.data(), sizes.size());
    WriteSeed("FcSrvFileFuzz", "others", others.data(), others.size());
}

// The authentication server's messages as its table lays them out, written
// by the message encoder on a channel of the seed writer's own.
#define AUTH_SEED_CHANNEL 0xD6  // the top bit lets its send fields be as large as the server's

// The writer's channel receives nothing; the table asks for a handler all the same.
static bool AuthNoHandler (const void *, void *) {
    return false;
}

static std::string AuthWire (const std::vector<uintptr_t> & words) {
    static const u32 s3[]  = { 3, 0x404, 0x404 };
    static const u32 s4[]  = { 4, 0x404, 0x80017 };
    static const u32 s7[]  = { 7, 0x404, 0x1005, 0x404, 0x1417, 0x400b, 0x6 };
    static const u32 s9[]  = { 9, 0x404, 0x404, 0x404, 0x1805, 0x404 };
    static const u32 s12[] = { 12, 0x404, 0x1417, 0x10017 };
    static const u32 s22[] = { 22, 0x404, 0x8000b, 0x6 };
    static const u32 s23[] = { 23, 0x10000b, 0x6 };
    static bool s_registered;
    if (!s_registered) {
        s_registered = true;
        static const MsgSendDef sends[] = { { s3, 3 }, { s4, 3 }, { s7, 7 }, { s9, 6 }, { s12, 4 }, { s22, 4 },
                                            { s23, 3 } };
        static const MsgRecvDef recvs[] = { { s3, 3, AuthNoHandler } };
        MsgChannelRegister(AUTH_SEED_CHANNEL, 0, sends, 7, recvs, 1);
    }
    unsigned     largest;
    MsgChannel * channel = MsgChannelAcquire(AUTH_SEED_CHANNEL, 0, &largest);
    MsgConn *    conn    = (MsgConn *)calloc(1, MsgConnAllocBytes(largest));
    MsgConnInitFields(conn, nullptr, AUTH_SEED_CHANNEL, channel, nullptr);
    conn->mode = MSGCONN_MODE_ENCRYPTED;
    MsgConnSendWords(conn, words.data(), (unsigned)words.size());
    std::string wire((const char *)conn->sendBuffer, conn->sendCursor - conn->sendBuffer);
    MsgChannelRelease(channel);
    free(conn);
    FUZZ_CHECK(wire.size() >= 2);
    wire[1] = (char)(wire[1] & 0x7F);
    return wire;
}

static void AuthSeed (const char * name, u8 split, const std::string & stream) {
    std::string seed(1, (char)split);
    seed += stream;
    WriteSeed("GcAuthRecvFuzz", name, seed.data(), seed.size());
}

static void AuthSeeds () {
    static const u8      id[16]     = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    static const u8      address[24] = { 2, 0, 0x17, 0xE0, 127, 0, 0, 1 };
    static const u8      summary[6] = { 'd', 'a', 't', 'a', 0, 1 };
    static const u8      filter[8]  = { 0, 0, 0, 0, 0, 0, 0, 0 };
    const std::string    result     = AuthWire({ 3, 1, 0 });
    const std::string    text       = AuthWire({ 4, 1, (uintptr_t)L"a reply to the request" });
    const std::string    character  = AuthWire({ 7, 1, (uintptr_t)id, 5, (uintptr_t)L"Ann Lee", 6, (uintptr_t)summary });
    const std::string    join       = AuthWire({ 9, 3, 77, 2, (uintptr_t)address, 3 });
    const std::string    notice     = AuthWire({ 12, 4, (uintptr_t)L"Ann", (uintptr_t)L"hello there" });
    const std::string    blob       = AuthWire({ 22, 1, 6, (uintptr_t)summary });
    const std::string    chunk      = AuthWire({ 23, 8, (uintptr_t)filter });
    AuthSeed("result", 0x80, result);
    AuthSeed("text", 0x40, text);
    AuthSeed("character", 0x80, character);
    AuthSeed("join", 0x80, join);
    AuthSeed("notice", 0x20, notice);
    AuthSeed("blob", 0x80, blob);
    AuthSeed("filter-chunk", 0x80, chunk + AuthWire({ 23, 0, (uintptr_t)filter }));
    AuthSeed("stream", 0x55, result + text + character + join + notice + blob);
}

// A portal reply: failed flag, status, body length, body.
static std::string PortalReply (u16 status, const std::string & body, bool failed = false) {
    return std::string(1, (char)failed) + MoreU16(status) + MoreU16((u16)body.size()) + body;
}

static void PortalSeed (const char * name, u8 operation, const std::string & replies) {
    std::string seed = std::string(1, (char)operation) + replies;
    WriteSeed("GcPortalWebFuzz", name, seed.data(), seed.size());
}

static void PortalSeeds () {
    const std::string session = PortalReply(200, "<Reply><Session>0123456789abcdef0123456789abcdef</Session></Reply>");
    const std::string user    = PortalReply(200, "<Reply><UserId>{01234567-89AB-CDEF-0123-456789ABCDEF}</UserId>"
                                                 "<UserName>ann</UserName></Reply>");
    const std::string factor  = PortalReply(200, "<Reply><AuthType>Totp</AuthType></Reply>");
    const std::string error   = PortalReply(400, "<Error code=\"17\" server=\"2\" module=\"3\" line=\"-40\"/>");
    const std::string rows    = PortalReply(200, "<Reply><Row><Alias>Ann</Alias></Row><Row><Alias>Lee \xC3\xA9</Alias>"
                                                 "</Row></Reply>");
    const std::string token   = PortalReply(200, "<Reply><Token>{89ABCDEF-0123-4567-89AB-CDEF01234567}</Token></Reply>");
    PortalSeed("login", 0, session + user);
    PortalSeed("login-second-factor", 0, session + factor);
    PortalSeed("login-error", 0, session + error);
    PortalSeed("login-unavailable", 0, PortalReply(503, "") + PortalReply(0, "", true));
    PortalSeed("platform", 1, session + user);
    PortalSeed("secondary", 2, user);
    PortalSeed("accounts", 3, rows);
    PortalSeed("token", 4, token);
    PortalSeed("token-not-found", 4, PortalReply(404, "<Error code=\"5\"/>"));
}

void MoreSeeds () {
    PortalSeeds();
    AuthSeeds();
    FcFileSeeds();
    TextSeeds();
    ControlSeeds();
    Utf8Seeds();
    ParamSeeds();
    ImageSeeds();
    DiagSeeds();
    WebLengthSeeds();
}
