// MsgBench: the message pipeline (encode, encipher, decipher, decode) against RC4 alone, and the key exchange against a frame.
#include "Bench.h"
#include "Net/Msg/MsgConnInt.h"

#include <string.h>
#include <string>
#include <vector>

#define F(kind, index, count) MSG_FIELD_MAKE(kind, index, count)

// A mix shaped like the game channel's traffic: small fixed messages, a chat
// line, a variable blob and a short list.
static const u32 kMove[]  = { 10, F(MSG_FIELD_U32, 0, 0), F(MSG_FIELD_WORDS2, 0, 0), F(MSG_FIELD_INT, 0, 2),
                              F(MSG_FIELD_INT, 0, 1) };
static const u32 kChat[]  = { 11, F(MSG_FIELD_U32, 0, 0), F(MSG_FIELD_STRING, 1, 122) };
static const u32 kBlob[]  = { 12, F(MSG_FIELD_VAR_COUNT, 0, 256), F(MSG_FIELD_VAR_DATA, 0, 0) };
static const u32 kList[]  = { 13, F(MSG_FIELD_U32, 0, 0), F(MSG_FIELD_STRUCT, 0, 8), F(MSG_FIELD_U32, 0, 0),
                              F(MSG_FIELD_INT, 0, 2) };
static const u32 kPing[]  = { 14, F(MSG_FIELD_U32, 0, 0) };
// The decoder takes ids as they stand; the encoder's ids carry bit 15, so
// the receive side is registered under those.
static const u32 kMoveR[] = { 0x8000 | 10, kMove[1], kMove[2], kMove[3], kMove[4] };
static const u32 kChatR[] = { 0x8000 | 11, kChat[1], kChat[2] };
static const u32 kBlobR[] = { 0x8000 | 12, kBlob[1], kBlob[2] };
static const u32 kListR[] = { 0x8000 | 13, kList[1], kList[2], kList[3], kList[4] };
static const u32 kPingR[] = { 0x8000 | 14, kPing[1] };

static unsigned s_handled;
static bool Handle (const void * record, void *) {
    BenchKeep(record);
    ++s_handled;
    return true;
}

#define DEF(words) { words, (u32)(sizeof(words) / sizeof(words[0])) }
#define RDEF(words) { words, (u32)(sizeof(words) / sizeof(words[0])), Handle }
static const MsgSendDef kSend[] = { DEF(kMove), DEF(kChat), DEF(kBlob), DEF(kList), DEF(kPing) };
static const MsgRecvDef kRecv[] = { RDEF(kMoveR), RDEF(kChatR), RDEF(kBlobR), RDEF(kListR), RDEF(kPingR) };

enum { CHANNEL_BENCH = 0x54 };

static std::string U32 (u32 v) {
    return std::string((const char *)&v, 4);
}

static std::vector<std::string> Mix () {
    std::vector<std::string> records;
    std::string chat(122 * 2, '\0');
    const char * line = "Meet at the north gate after the raid, bring potions";
    for (unsigned k = 0; line[k]; ++k)
        chat[2 * k] = line[k];
    std::string list = U32(13) + U32(77) + U32(5);
    for (unsigned k = 0; k < 8; ++k)
        list += U32(1000 + k) + U32(k * 3);
    std::string blob = U32(12) + U32(96) + std::string(96, 'b') + std::string(160, '\0');
    for (unsigned k = 0; k < 6; ++k)
        records.push_back(U32(10) + U32(k) + U32(0x41200000) + U32(0x42C80000) + U32(300 + k) + U32(k & 1));
    records.push_back(U32(11) + U32(4) + chat);
    records.push_back(blob);
    records.push_back(list);
    records.push_back(U32(14) + U32(123456));
    return records;
}

int main () {
    MsgChannelRegister(CHANNEL_BENCH, 0, kSend, 5, kRecv, 5);
    unsigned     paramBytes;
    const void * params = MsgGetKeyParams(&paramBytes);
    const u8     seed[20] = { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    MsgConn *    conn     = MsgConnCreate(nullptr, CHANNEL_BENCH, nullptr, paramBytes, params, 20, seed);
    const u8     reply[22] = { 1, 22, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA,
                               0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05 };
    MsgConnRecv(conn, reply, sizeof(reply), nullptr);

    const std::vector<std::string> mix = Mix();
    const unsigned rounds = 4000;
    u8 ciphered[MSGCONN_SEND_BYTES];
    unsigned long long wireBytes = 0;

    // Encode into the send buffer, encipher it with the send cipher, then
    // give the ciphertext to the receive path (decipher and decode): what
    // one side's send and the other's receive cost together.
    auto pipeline = [&] {
        wireBytes = 0;
        s_handled = 0;
        for (unsigned r = 0; r < rounds; ++r) {
            for (const std::string & record : mix) {
                if (conn->sendCursor - conn->sendBuffer > MSGCONN_SEND_BYTES - 300) {
                    unsigned n = (unsigned)(conn->sendCursor - conn->sendBuffer);
                    MsgCipherCrypt(&conn->sendCipher, n, conn->sendBuffer, ciphered);
                    conn->sendCursor = conn->sendBuffer;
                    MsgConnRecv(conn, ciphered, n, nullptr);
                    wireBytes += n;
                }
                MsgConnSend(conn, (unsigned)record.size(), record.data());
            }
        }
    };
    double pipe = BenchTime(pipeline);
    if (s_handled == 0 || !conn->alive) {
        printf("MsgBench: the pipeline lost its messages\n");
        return 1;
    }

    // The reference: RC4 alone over the same bytes twice.
    std::vector<u8> plain(MSGCONN_SEND_BYTES, 0x5A), out(MSGCONN_SEND_BYTES);
    MsgCipher cipher;
    MsgCipherInit(&cipher, 20, seed);
    double rc4 = BenchTime([&] {
        unsigned long long left = wireBytes;
        while (left) {
            unsigned n = left < 1200 ? (unsigned)left : 1200;
            MsgCipherCrypt(&cipher, n, plain.data(), out.data());
            MsgCipherCrypt(&cipher, n, out.data(), plain.data());
            left -= n;
        }
        BenchKeep(plain[0]);
    });
    double mbPipe = wireBytes / pipe / 1e6, mbRc4 = wireBytes / rc4 / 1e6;
    printf("%-44s %9.1f MB/s (%u messages, %llu wire bytes)\n", "encode+encipher+decipher+decode, message mix",
           mbPipe, s_handled, wireBytes);
    printf("%-44s %9.1f MB/s\n", "reference: RC4 alone over the bytes twice", mbRc4);
    printf("%-44s %9.2fx (goal at least 0.50x)\n", "speed ratio pipeline / reference", mbPipe / mbRc4);
    fflush(stdout);

    // One key exchange: two 512-bit exponentiations.
    u8       x[64], secret[20];
    unsigned xBytes;
    const int exchanges = 20;
    double kx = BenchTime([&] {
        for (int k = 0; k < exchanges; ++k)
            MsgKeyExchange(params, seed, x, &xBytes, secret);
        BenchKeep(secret);
    });
    double ms = kx * 1000 / exchanges;
    printf("%-44s %9.3f ms   %-20s %6.3f ms   ratio %5.3f\n", "key exchange (two 512-bit exponentiations)", ms,
           "one 60 Hz frame", 1000.0 / 60, ms / (1000.0 / 60));
    fflush(stdout);

    MsgConnDestroy(conn, false, 0);
    MsgChannelUnregister(CHANNEL_BENCH, 0);
    return 0;
}
