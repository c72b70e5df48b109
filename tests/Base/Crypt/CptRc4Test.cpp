// CptRc4Test: tests of the RC4 key handles against published vectors, and of the key pre-mix.
#include "Base/Crypt/Cpt.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"

#include <gtest/gtest.h>
#include "TestHex.h"
#include "TestUtil.h"
#include <string.h>
#include <string>
#include <vector>

namespace {

std::vector<u8> Of (const TArray<u8> & array, unsigned offset, unsigned bytes) {
    return std::vector<u8>(array.Data() + offset, array.Data() + offset + bytes);
}

struct Rc4Vector {
    unsigned     offset;
    const char * stream;
};

// Key-stream vectors of the published RC4 test set, for the keys
// 0x0102030405 and 0x0102030405060708090a0b0c0d0e0f10.
const Rc4Vector kKey40Bit[] = {
    { 0, "b2396305f03dc027ccc3524a0a1118a8" },
    { 16, "6982944f18fc82d589c403a47a0d0919" },
    { 240, "28cb1132c96ce286421dcaadb8b69eae" },
    { 256, "1cfcf62b03eddb641d77dfcf7f8d8c93" },
    { 496, "42b7d0cdd918a8a33dd51781c81f4041" },
    { 512, "6459844432a7da923cfb3eb4980661f6" },
    { 752, "ec10327bde2beefd18f9277680457e22" },
    { 768, "eb62638d4f0ba1fe9fca20e05bf8ff2b" },
    { 1008, "45129048e6a0ed0b56b490338f078da5" },
    { 1024, "30abbcc7c20b01609f23ee2d5f6bb7df" },
    { 1520, "3294f744d8f9790507e70f62e5bbceea" },
    { 1536, "d8729db41882259bee4f825325f5a130" },
    { 2032, "1eb14a0c13b3bf47fa2a0ba93ad45b8b" },
    { 2048, "cc582f8ba9f265e2b1be9112e975d2d7" },
    { 3056, "f2e30f9bd102ecbf75aaade9bc35c43c" },
    { 3072, "ec0e11c479dc329dc8da7968fe965681" },
    { 4080, "068326a2118416d21f9d04b2cd1ca050" },
    { 4096, "ff25b58995996707e51fbdf08b34d875" },
};
const Rc4Vector kKey128Bit[] = {
    { 0, "9ac7cc9a609d1ef7b2932899cde41b97" },
    { 16, "5248c4959014126a6e8a84f11d1a9e1c" },
    { 240, "065902e4b620f6cc36c8589f66432f2b" },
    { 256, "d39d566bc6bce3010768151549f3873f" },
    { 496, "b6d1e6c4a5e4771cad79538df295fb11" },
    { 512, "c68c1d5c559a974123df1dbc52a43b89" },
    { 752, "c5ecf88de897fd57fed301701b82a259" },
    { 768, "eccbe13de1fcc91c11a0b26c0bc8fa4d" },
    { 1008, "e7a72574f8782ae26aabcf9ebcd66065" },
    { 1024, "bdf0324e6083dcc6d3cedd3ca8c53c16" },
    { 1520, "b40110c4190b5622a96116b0017ed297" },
    { 1536, "ffa0b514647ec04f6306b892ae661181" },
    { 2032, "d03d1bc03cd33d70dff9fa5d71963ebd" },
    { 2048, "8a44126411eaa78bd51e8d87a8879bf5" },
    { 3056, "fabeb76028ade2d0e48722e46c4615a3" },
    { 3072, "c05d88abd50357f935a63c59ee537623" },
    { 4080, "ff38265c1642c1abe8d3c2fe5e572bf8" },
    { 4096, "a36a4c301ae8ac13610ccbc12256cacc" },
};

const u8 kKey40[]  = { 1, 2, 3, 4, 5 };
const u8 kKey128[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
const unsigned kStreamBytes = 4112;

// The key stream is the cipher applied to zeros.
void ExpectStream (const u8 * key, unsigned keyBytes, const Rc4Vector * vectors, size_t count,
                   const std::vector<unsigned> & chunks) {
    HCryptKey        handle = CptKeyCreate(CPT_ALG_RC4, keyBytes, key);
    std::vector<u8>  zeros(kStreamBytes);
    TArray<u8>       stream, piece;
    unsigned         done = 0;
    for (size_t k = 0; done < kStreamBytes; ++k) {
        unsigned bytes = k < chunks.size() ? chunks[k] : kStreamBytes - done;
        if (bytes > kStreamBytes - done)
            bytes = kStreamBytes - done;
        CptProcess(handle, &piece, bytes, zeros.data() + done);
        ASSERT_EQ(piece.Count(), bytes);
        stream.Append(piece);
        done += bytes;
    }
    HandleClose(handle);
    for (size_t v = 0; v < count; ++v)
        EXPECT_EQ(Of(stream, vectors[v].offset, 16), TestHexBytes(vectors[v].stream)) << "offset " << vectors[v].offset;
}

class CptRc4 : public ::testing::Test {
protected:
    void TearDown () override {
        unsigned open = 1;
        HandleGetCounts(&open, nullptr);
        EXPECT_EQ(open, 0u) << "key handles left open";
    }
};

} // namespace

TEST_F(CptRc4, KeyStreamVectors) {
    ExpectStream(kKey40, sizeof(kKey40), kKey40Bit, arrsize(kKey40Bit), {});
    ExpectStream(kKey128, sizeof(kKey128), kKey128Bit, arrsize(kKey128Bit), {});
}

TEST_F(CptRc4, StreamContinuesAcrossCalls) {
    // Pieces that end inside and on the vectors' 16-byte groups.
    std::vector<unsigned> chunks = { 1, 15, 7, 217, 16, 0, 1, 255, 3, 1000, 64, 65 };
    ExpectStream(kKey40, sizeof(kKey40), kKey40Bit, arrsize(kKey40Bit), chunks);
    ExpectStream(kKey128, sizeof(kKey128), kKey128Bit, arrsize(kKey128Bit), chunks);
}

TEST_F(CptRc4, OneByteKeyAndPlaintext) {
    // A 1-byte key adds the same byte at every scheduling step.
    const u8   one[] = { 0x42 };
    HCryptKey  key   = CptKeyCreate(CPT_ALG_RC4, 1, one);
    TArray<u8> out;
    u8         zeros[32] = {};
    CptProcess(key, &out, sizeof(zeros), zeros);
    EXPECT_EQ(Of(out, 0, 32), TestHexBytes("157f56c8741e546fb97839e4942250487b342c64e25c0bda66d57c88889b8f8a"));
    HandleClose(key);

    key = CptKeyCreate(CPT_ALG_RC4, 3, "Key");
    CptProcess(key, &out, 9, "Plaintext");
    EXPECT_EQ(Of(out, 0, 9), TestHexBytes("bbf316e8d940af0ad3"));
    HandleClose(key);
}

TEST_F(CptRc4, DeciphersInPlace) {
    const char text[] = "The same stream twice gives the text back.";
    HCryptKey  key    = CptKeyCreate(CPT_ALG_RC4, sizeof(kKey128), kKey128);
    TArray<u8> data;
    CptProcess(key, &data, sizeof(text), text);
    HandleClose(key);
    EXPECT_NE(memcmp(data.Data(), text, sizeof(text)), 0);

    key = CptKeyCreate(CPT_ALG_RC4, sizeof(kKey128), kKey128);
    CptProcess(key, &data, data.Count(), data.Data());
    HandleClose(key);
    ASSERT_EQ(data.Count(), sizeof(text));
    EXPECT_EQ(memcmp(data.Data(), text, sizeof(text)), 0);
}

TEST_F(CptRc4, Misuse) {
    EXPECT_ASSERTION(CptKeyCreate(CPT_ALG_RC4, 0, kKey40), "bytes");
    EXPECT_ASSERTION(CptKeyCreate(CPT_ALG_RC4, 5, nullptr), "data");
    EXPECT_ASSERTION(CptKeyCreate(CPT_ALG_SHA1, 5, kKey40), "No valid case for switch variable 'algorithm'");
    EXPECT_ASSERTION(CptProcessDirect(CPT_ALG_SHA256, 0, 5, kKey40, nullptr),
                     "No valid case for switch variable 'algorithm'");

    // A handle of another type fails the lookup by its access key.
    struct CObject : CRefObj {};
    HandleRec * other = HandleCreate(new CObject, "HFile", HANDLE_KEY('f', 'i', 'l', 'e'), nullptr, nullptr);
    TArray<u8>  out;
    EXPECT_ASSERTION(CptProcess(other, &out, 1, "x"), "accessKey (0x63727970)");
    HandleClose(other);
}

TEST_F(CptRc4, PremixPinnedVectors) {
    // Vectors of the mix computed independently; coded texts depend on them.
    const u8   twenty[20] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };
    const u8   eight[8]   = { 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE };
    TArray<u8> out;
    CptProcessDirect(CPT_ALG_RC4, 0, sizeof(twenty), twenty, &out);
    ASSERT_EQ(out.Count(), 20u);
    EXPECT_EQ(Of(out, 0, 20), TestHexBytes("91bff4b4fdad4319ddafcdd28dce0f5192d31456"));
    CptProcessDirect(CPT_ALG_RC4, 0xDEADBEEF, sizeof(eight), eight, &out);
    ASSERT_EQ(out.Count(), 20u);
    EXPECT_EQ(Of(out, 0, 20), TestHexBytes("95656451a571357f7dfece431cc7711cb6600bb6"));
}

TEST_F(CptRc4, PremixRepeatsShortAndFoldsLongMaterial) {
    // Short material: the same as the material repeated to 20 bytes.
    const u8 three[3] = { 0xA1, 0xB2, 0xC3 };
    u8       repeated[20];
    for (unsigned k = 0; k < 20; ++k)
        repeated[k] = three[k % 3];
    TArray<u8> a, b;
    CptProcessDirect(CPT_ALG_RC4, 0, sizeof(three), three, &a);
    CptProcessDirect(CPT_ALG_RC4, 0, sizeof(repeated), repeated, &b);
    EXPECT_EQ(Of(a, 0, 20), Of(b, 0, 20));

    // Long material: the same as its 20-byte groups XORed together.
    u8 longer[45], folded[20];
    for (unsigned k = 0; k < sizeof(longer); ++k)
        longer[k] = (u8)(k * 37 + 11);
    for (unsigned k = 0; k < 20; ++k)
        folded[k] = longer[k];
    for (unsigned k = 20; k < sizeof(longer); ++k)
        folded[k % 20] ^= longer[k];
    CptProcessDirect(CPT_ALG_RC4, 0, sizeof(longer), longer, &a);
    CptProcessDirect(CPT_ALG_RC4, 0, sizeof(folded), folded, &b);
    EXPECT_EQ(Of(a, 0, 20), Of(b, 0, 20));
    // And the mix is not the identity.
    EXPECT_NE(Of(b, 0, 20), std::vector<u8>(folded, folded + 20));
}
