// Mp3StreamTest: tests of the decoder against reference PCM of encoded streams, and of its kernel variants on them.
#include "Engine/Sound/Mp3/Mp3.h"
#include "Engine/Sound/Mp3/Mp3ForTest.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

std::vector<u8> ReadFile (const std::string & path) {
    std::vector<u8> bytes;
    FILE * f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    u8 buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}

std::vector<i16> DecodeAll (const std::vector<u8> & mp3, Mp3WaveFormat * format) {
    static Mp3State s_state;
    std::vector<i16> pcm;
    if (!Mp3Open(&s_state, mp3.data(), (u32)mp3.size(), format))
        return pcm;
    for (;;) {
        u8 frame[MP3_MAX_FRAME_PCM_BYTES];
        u8 * p = frame;
        u32 left = sizeof(frame);
        if (Mp3Decode(&s_state, &p, &left) <= 0)
            break;
        const i16 * s = (const i16 *)frame;
        pcm.insert(pcm.end(), s, s + (p - frame) / 2);
    }
    return pcm;
}

struct Stream {
    std::string name;
    unsigned    rate;
    unsigned    channels;
};

std::vector<Stream> ReadStreams () {
    std::vector<Stream> streams;
    FILE * f = fopen("streams/streams.txt", "r");
    if (!f)
        return streams;
    char name[64];
    unsigned rate, channels;
    while (fscanf(f, "%63s %u %u", name, &rate, &channels) == 3)
        streams.push_back({ name, rate, channels });
    fclose(f);
    return streams;
}

class Mp3StreamTest : public ::testing::Test {
protected:
    void SetUp () override {
        Mp3SetSimdForTest(-1);
        Mp3Startup();
    }
    void TearDown () override {
        Mp3SetSimdForTest(-1);
    }
};

// Every stream of the table (MPEG-1, 2 and 2.5 at three rates, mono,
// stereo, joint stereo, CRC, short blocks, VBR, the reservoir) matches
// mpg123's PCM within 2 LSB at most and 0.5 LSB RMS.
TEST_F(Mp3StreamTest, MatchesReferenceDecoder) {
    std::vector<Stream> streams = ReadStreams();
    ASSERT_GE(streams.size(), 15u) << "streams/streams.txt missing: the Mp3Streams fixture makes it";
    for (const Stream & s : streams) {
        SCOPED_TRACE(s.name);
        std::vector<u8> mp3 = ReadFile("streams/" + s.name + ".mp3");
        std::vector<u8> ref = ReadFile("streams/" + s.name + ".pcm");
        ASSERT_FALSE(mp3.empty());
        Mp3WaveFormat format;
        std::vector<i16> pcm = DecodeAll(mp3, &format);
        EXPECT_EQ(s.rate, format.samplesPerSec);
        EXPECT_EQ(s.channels, format.channels);
        ASSERT_EQ(ref.size(), pcm.size() * 2);
        const i16 * r = (const i16 *)ref.data();
        int maxDiff = 0;
        double sum = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            int d = abs(pcm[i] - r[i]);
            maxDiff = d > maxDiff ? d : maxDiff;
            sum += (double)d * d;
        }
        double rms = sqrt(sum / (double)pcm.size());
        printf("%-16s max %d LSB, RMS %.3f LSB\n", s.name.c_str(), maxDiff, rms);
        EXPECT_LE(maxDiff, 2);
        EXPECT_LE(rms, 0.5);
    }
}

// The kernel variants on one stream: SSE and x87 windowing agree but for the
// last bit of a sum; the pairwise transforms with truncation stay within a
// unit of rounding beside them (the exact rule is the kernel test's).
TEST_F(Mp3StreamTest, KernelVariantsAgree) {
    std::vector<u8> mp3 = ReadFile("streams/m1_44k_joint.mp3");
    ASSERT_FALSE(mp3.empty());
    Mp3SetSimdForTest(0);
    std::vector<i16> x87 = DecodeAll(mp3, nullptr);
    Mp3SetSimdForTest(CPU_SIMD_MMX | CPU_SIMD_SSE);
    std::vector<i16> sse = DecodeAll(mp3, nullptr);
    Mp3SetSimdForTest(CPU_SIMD_MMX | CPU_SIMD_3DNOW);
    std::vector<i16> amd = DecodeAll(mp3, nullptr);
    ASSERT_EQ(x87.size(), sse.size());
    ASSERT_EQ(x87.size(), amd.size());
    ASSERT_GT(x87.size(), 50000u);
    size_t sseDiffer = 0, amdNearer = 0;
    for (size_t i = 0; i < x87.size(); ++i) {
        ASSERT_LE(abs(x87[i] - sse[i]), 1) << i;
        ASSERT_LE(abs(x87[i] - amd[i]), 2) << i;
        sseDiffer += x87[i] != sse[i];
        amdNearer += abs(amd[i]) < abs(x87[i]);
    }
    printf("SSE differs from x87 in %zu of %zu samples; the truncating variant is nearer zero in %zu\n",
           sseDiffer, x87.size(), amdNearer);
    EXPECT_LT(sseDiffer, x87.size() / 100);
    EXPECT_GT(amdNearer, x87.size() / 4);
}

// Reopening a state decodes the same PCM again.
TEST_F(Mp3StreamTest, ReopenGivesIdenticalPcm) {
    std::vector<u8> mp3 = ReadFile("streams/m2_22k_joint.mp3");
    ASSERT_FALSE(mp3.empty());
    std::vector<i16> first = DecodeAll(mp3, nullptr);
    std::vector<i16> second = DecodeAll(mp3, nullptr);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

} // namespace
