// Mp3ApiTest: tests of synchronisation, the frame interface, granule decoding and bad input, on frames from the tests' writer.
#include "Engine/Sound/Mp3/Mp3.h"
#include "Engine/Sound/Mp3/Mp3ForTest.h"
#include "Mp3FrameWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// A mono MPEG-1 frame whose granules carry `pairs` pairs (1, -1) of table 1.
Mp3TestFrame ToneFrame (int pairs = 100) {
    Mp3TestFrame f;
    for (int g = 0; g < 2; ++g) {
        Mp3TestGranule & gr = f.gr[g][0];
        gr.bigValues = pairs;
        gr.tableSelect[0] = gr.tableSelect[1] = gr.tableSelect[2] = 1;
        gr.mainBits = Mp3TestPairs("000", pairs, true);
    }
    return f;
}

Bytes Join (std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes & p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Mp3ApiTest : public ::testing::Test {
protected:
    Mp3State m_state;
    void SetUp () override { Mp3Startup(); }

    // Each call's result and PCM, until the data end.
    std::vector<i16> DecodeAll (const Bytes & data, int * frames = nullptr, Mp3WaveFormat * format = nullptr) {
        std::vector<i16> pcm;
        int count = 0;
        if (!Mp3Open(&m_state, data.data(), (u32)data.size(), format))
            return pcm;
        for (;;) {
            u8 buf[MP3_MAX_FRAME_PCM_BYTES];
            u8 * p = buf;
            u32 left = sizeof(buf);
            if (Mp3Decode(&m_state, &p, &left) <= 0)
                break;
            ++count;
            pcm.insert(pcm.end(), (i16 *)buf, (i16 *)p);
        }
        if (frames)
            *frames = count;
        return pcm;
    }
};

TEST_F(Mp3ApiTest, JunkBeforeTheFirstHeader) {
    Bytes frame = Mp3WriteFrame(ToneFrame());
    struct { size_t junk; int opens; } cases[] = { { 0, 1 }, { 1000, 1 }, { 4093, 1 }, { 4094, 0 }, { 6000, 0 } };
    for (auto c : cases) {
        Bytes data = Join({ Bytes(c.junk, 0x00), frame });
        EXPECT_EQ(c.opens, Mp3Open(&m_state, data.data(), (u32)data.size(), nullptr)) << c.junk;
    }
}

TEST_F(Mp3ApiTest, CrcRightOrWrongChangesNothing) {
    Mp3TestFrame plain = ToneFrame();
    std::vector<i16> base = DecodeAll(Mp3WriteFrame(plain));
    ASSERT_EQ(1152u, base.size());
    for (uint16_t crc : { 0x0000, 0x1234, 0xFFFF }) {
        Mp3TestFrame f = ToneFrame();
        f.protection = 0;
        f.crc = crc;
        EXPECT_EQ(base, DecodeAll(Mp3WriteFrame(f))) << crc;
    }
}

TEST_F(Mp3ApiTest, OtherRateAfterFirstHeaderIsSkipped) {
    Mp3TestFrame other = ToneFrame();
    other.rateIndex = 1;        // 48,000 Hz
    Bytes a = Mp3WriteFrame(ToneFrame());
    int frames = 0;
    std::vector<i16> pcm = DecodeAll(Join({ a, Mp3WriteFrame(other), a }), &frames);
    EXPECT_EQ(2, frames);
    EXPECT_EQ(2u * 1152u, pcm.size());
}

TEST_F(Mp3ApiTest, FrameBytes) {
    EXPECT_EQ(4608, Mp3GetFrameBytes(44100, 2, 2));
    EXPECT_EQ(1152, Mp3GetFrameBytes(22050, 1, 2));
    EXPECT_EQ(2304, Mp3GetFrameBytes(32000, 1, 2));
}

TEST_F(Mp3ApiTest, SmallDestinationAndEnd) {
    Mp3TestFrame f = ToneFrame();
    f.mode = 0;                 // stereo: 4,608 bytes per frame
    for (int g = 0; g < 2; ++g)
        f.gr[g][1] = f.gr[g][0];
    Bytes frame = Mp3WriteFrame(f);
    Bytes data = Join({ frame, frame });
    ASSERT_EQ(1, Mp3Open(&m_state, data.data(), (u32)data.size(), nullptr));
    static u8 buf[8192];
    u8 * p = buf;
    u32 left = 4607;
    EXPECT_EQ(-2, Mp3Decode(&m_state, &p, &left));
    EXPECT_EQ(buf, p);
    EXPECT_EQ(4607u, left);
    left = 4608;
    EXPECT_EQ(1, Mp3Decode(&m_state, &p, &left));
    EXPECT_EQ(buf + 4608, p);
    EXPECT_EQ(0u, left);
    for (int i = 0; i < 3; ++i) {
        left = 4608;
        EXPECT_EQ(0, Mp3Decode(&m_state, &p, &left));
    }
}

TEST_F(Mp3ApiTest, RatesAndVersions) {
    struct { int id, low, rateIndex, bitrateIndex; u32 rate; size_t samples; } cases[] = {
        { 1, 1, 0, 9, 44100, 1152 }, { 1, 1, 1, 9, 48000, 1152 }, { 1, 1, 2, 9, 32000, 1152 },
        { 0, 1, 0, 8, 22050, 576 },  { 0, 1, 1, 8, 24000, 576 },  { 0, 1, 2, 8, 16000, 576 },
        { 0, 0, 0, 4, 11025, 576 },  { 0, 0, 1, 4, 12000, 576 },  { 0, 0, 2, 4, 8000, 576 },
        { 1, 0, 0, 9, 44100, 1152 }, // the reserved version decodes as MPEG-1
    };
    for (auto c : cases) {
        Mp3TestFrame f = ToneFrame(40);
        f.id = c.id;
        f.versionLow = c.low;
        f.rateIndex = c.rateIndex;
        f.bitrateIndex = c.bitrateIndex;
        Mp3WaveFormat format = {};
        std::vector<i16> pcm = DecodeAll(Mp3WriteFrame(f), nullptr, &format);
        EXPECT_EQ(c.rate, format.samplesPerSec) << c.rate;
        EXPECT_EQ(1u, format.channels);
        EXPECT_EQ(c.rate * 2, format.avgBytesPerSec);
        EXPECT_EQ(c.samples, pcm.size()) << c.rate;
    }
}

// Tables 4 and 14 decode as 5 and 15.
TEST_F(Mp3ApiTest, Tables4And14) {
    struct { int table, twin; const char * code; } cases[] = { { 4, 5, "001" }, { 14, 15, "101" } };
    for (auto c : cases) {
        std::vector<i16> pcm[2];
        for (int k = 0; k < 2; ++k) {
            Mp3TestFrame f = ToneFrame();
            for (int g = 0; g < 2; ++g) {
                Mp3TestGranule & gr = f.gr[g][0];
                gr.tableSelect[0] = gr.tableSelect[1] = gr.tableSelect[2] = k ? c.twin : c.table;
                gr.mainBits = Mp3TestPairs(c.code, 100, true);
            }
            pcm[k] = DecodeAll(Mp3WriteFrame(f));
        }
        ASSERT_EQ(1152u, pcm[0].size());
        EXPECT_EQ(pcm[1], pcm[0]) << c.table;
        bool sound = false;
        for (i16 s : pcm[0])
            sound |= s != 0;
        EXPECT_TRUE(sound);
    }
}

// A value 15 of table 15 (no linbits) keeps its sign bit: flipping it
// negates the output.
TEST_F(Mp3ApiTest, Value15WithoutLinbitsReadsSign) {
    const Mp3CodeTable & t = g_mp3CodeTables[15];
    int index = 15 * t.size + 0;
    std::string code;
    for (int b = t.lengths[index] - 1; b >= 0; --b)
        code += ((t.codes[index] >> b) & 1) ? '1' : '0';
    std::vector<i16> pcm[2];
    for (int sign = 0; sign < 2; ++sign) {
        Mp3TestFrame f = ToneFrame();
        for (int g = 0; g < 2; ++g) {
            Mp3TestGranule & gr = f.gr[g][0];
            gr.bigValues = 1;
            gr.globalGain = 150;
            gr.tableSelect[0] = 15;
            gr.mainBits = code + (sign ? "1" : "0");
        }
        pcm[sign] = DecodeAll(Mp3WriteFrame(f));
        ASSERT_EQ(1152u, pcm[sign].size());
    }
    int nonzero = 0;
    for (size_t i = 0; i < pcm[0].size(); ++i) {
        EXPECT_EQ(pcm[0][i], -pcm[1][i]) << i;
        nonzero += pcm[0][i] != 0;
    }
    EXPECT_GT(nonzero, 100);
}

// big_values beyond 288 keep 576 lines.
TEST_F(Mp3ApiTest, BigValuesAbove288) {
    Mp3TestFrame f = ToneFrame(200);
    for (int g = 0; g < 2; ++g) {
        f.gr[g][0].bigValues = 511;
        f.gr[g][0].mainBits = Mp3TestPairs("1", 511, false);
    }
    f.bitrateIndex = 14;
    Bytes data = Mp3WriteFrame(f);
    std::vector<i16> pcm;
    ASSERT_EQ(1, Mp3Open(&m_state, data.data(), (u32)data.size(), nullptr));
    u8 buf[MP3_MAX_FRAME_PCM_BYTES];
    u8 * p = buf;
    u32 left = sizeof(buf);
    EXPECT_EQ(1, Mp3Decode(&m_state, &p, &left));
    EXPECT_EQ(576, m_state.codedLines[0]);
    EXPECT_EQ(0, m_state.zeroLines[0]);
}

// An empty granule is silent but plays out the previous granule's overlap.
TEST_F(Mp3ApiTest, EmptyGranuleCarriesOverlap) {
    Mp3TestFrame empty;
    std::vector<i16> alone = DecodeAll(Mp3WriteFrame(empty));
    ASSERT_EQ(1152u, alone.size());
    for (i16 s : alone)
        ASSERT_EQ(0, s);
    std::vector<i16> after = DecodeAll(Join({ Mp3WriteFrame(ToneFrame()), Mp3WriteFrame(empty) }));
    ASSERT_EQ(2304u, after.size());
    int tail = 0;
    for (size_t i = 1152; i < 1152 + 576; ++i)
        tail += after[i] != 0;
    EXPECT_GT(tail, 0);
    EXPECT_EQ(0, m_state.codedLines[0]);
}

// Granule 1 takes granule 0's factors of the groups its scfsi bits name.
TEST_F(Mp3ApiTest, ScfsiReusesGranule0Factors) {
    Mp3TestFrame f = ToneFrame(10);
    f.scfsi[0] = 0xF;
    // scalefac_compress 15: slen1 4, slen2 3; 11 factors of 4 bits, 10 of 3.
    std::string factors;
    for (int b = 0; b < 21; ++b) {
        int len = b < 11 ? 4 : 3;
        for (int i = len - 1; i >= 0; --i)
            factors += (((b + 1) >> i) & 1) ? '1' : '0';
    }
    f.gr[0][0].scalefacCompress = 15;
    f.gr[0][0].mainBits = factors + Mp3TestPairs("000", 10, true);
    f.gr[1][0].scalefacCompress = 15;
    Bytes data = Mp3WriteFrame(f);
    ASSERT_EQ(1, Mp3Open(&m_state, data.data(), (u32)data.size(), nullptr));
    u8 buf[MP3_MAX_FRAME_PCM_BYTES];
    u8 * p = buf;
    u32 left = sizeof(buf);
    ASSERT_EQ(1, Mp3Decode(&m_state, &p, &left));
    for (int b = 0; b < 21; ++b) {
        EXPECT_EQ((b + 1) & (b < 11 ? 15 : 7), m_state.scalefac[0][b]) << b;
        EXPECT_EQ(m_state.scalefac[0][b], m_state.scalefac[2][b]) << b;
    }
}

// A mono mixed block decodes as the left channel of the same block in stereo.
TEST_F(Mp3ApiTest, MonoMixedBlockEqualsStereoLeft) {
    Mp3TestFrame mono = ToneFrame(100);
    for (int g = 0; g < 2; ++g) {
        Mp3TestGranule & gr = mono.gr[g][0];
        gr.windowSwitching = 1;
        gr.blockType = 2;
        gr.mixed = 1;
        gr.tableSelect[0] = gr.tableSelect[1] = 1;
    }
    Mp3TestFrame stereo = mono;
    stereo.mode = 0;
    for (int g = 0; g < 2; ++g) {
        stereo.gr[g][1] = stereo.gr[g][0];
        stereo.gr[g][1].mainBits = Mp3TestPairs("000", 20, true);
        stereo.gr[g][1].bigValues = 20;
    }
    std::vector<i16> m = DecodeAll(Mp3WriteFrame(mono));
    std::vector<i16> s = DecodeAll(Mp3WriteFrame(stereo));
    ASSERT_EQ(1152u, m.size());
    ASSERT_EQ(2304u, s.size());
    for (size_t i = 0; i < m.size(); ++i)
        ASSERT_EQ(m[i], s[2 * i]) << i;
}

// A first frame whose main data reach back before the stream yields nothing;
// the same call goes on to the next frame, so 0 still means the end.
TEST_F(Mp3ApiTest, FrameReachingBackIsPassedOver) {
    Mp3TestFrame back = ToneFrame();
    back.mainDataBegin = 100;
    int frames = 0;
    std::vector<i16> pcm = DecodeAll(Join({ Mp3WriteFrame(back), Mp3WriteFrame(ToneFrame()) }), &frames);
    EXPECT_EQ(1, frames);
    EXPECT_EQ(1152u, pcm.size());
}

// A stream that turns from stereo to mono keeps the format it opened with:
// the mono frame is duplicated into both channels.
TEST_F(Mp3ApiTest, ModeChangeKeepsChannelCount) {
    Mp3TestFrame stereo = ToneFrame();
    stereo.mode = 0;
    for (int g = 0; g < 2; ++g)
        stereo.gr[g][1] = stereo.gr[g][0];
    Mp3WaveFormat format = {};
    std::vector<i16> pcm = DecodeAll(Join({ Mp3WriteFrame(stereo), Mp3WriteFrame(ToneFrame()) }), nullptr, &format);
    EXPECT_EQ(2u, format.channels);
    ASSERT_EQ(2u * 2304u, pcm.size());
    std::vector<i16> mono = DecodeAll(Join({ Mp3WriteFrame(stereo), Mp3WriteFrame(ToneFrame()) }));
    for (size_t i = 2304; i < pcm.size(); i += 2)
        ASSERT_EQ(pcm[i], pcm[i + 1]) << i;
}

// Lengths past the data held read zeros and stay inside the state.
TEST_F(Mp3ApiTest, HostileLengthsStayInside) {
    Mp3TestFrame f = ToneFrame(10);
    for (int g = 0; g < 2; ++g) {
        f.gr[g][0].bigValues = 511;
        f.gr[g][0].tableSelect[0] = f.gr[g][0].tableSelect[1] = f.gr[g][0].tableSelect[2] = 24;
        f.gr[g][0].mainBits = std::string(4095, '1');
    }
    f.bitrateIndex = 14;
    Bytes frame = Mp3WriteFrame(f);
    Bytes data = Join({ frame, frame, frame });
    int frames = 0;
    std::vector<i16> pcm = DecodeAll(data, &frames);
    EXPECT_EQ(3, frames);
}

// A count1 quadruple that starts before the end of part 3 counts though its
// bits run past; the next channel starts exactly at that end.
TEST_F(Mp3ApiTest, Count1QuadrupleCrossingPart3End) {
    Mp3TestFrame f;
    f.id = 0;
    f.bitrateIndex = 8;
    f.mode = 0;
    f.gr[0][0].mainBits = "110";    // two zero quadruples, a third from bit 2 on
    f.gr[0][1].mainBits = "1111";   // four zero quadruples
    Bytes data = Mp3WriteFrame(f);
    ASSERT_EQ(1, Mp3Open(&m_state, data.data(), (u32)data.size(), nullptr));
    u8 buf[MP3_MAX_FRAME_PCM_BYTES];
    u8 * p = buf;
    u32 left = sizeof(buf);
    ASSERT_EQ(1, Mp3Decode(&m_state, &p, &left));
    EXPECT_EQ(12, m_state.codedLines[0]);
    EXPECT_EQ(16, m_state.codedLines[1]);
}

// Intensity stereo of the lower sampling frequencies: the right channel's
// factors are positions; 2^slen - 1 is illegal (plain stereo: the empty right
// channel stays silent), positions above 7 are legal.
TEST_F(Mp3ApiTest, LsfIntensityPositions) {
    struct { int position; double rightOverLeft; } cases[] = {
        { 15, 0.0 },                // 2^4 - 1: not intensity-coded
        { 8, 0.5 },                 // even: right = L * io^4, io = 2^(-1/4)
        { 9, 1.0 / 0.42044820762 }, // odd: left = L * io^5, right = L
    };
    for (auto c : cases) {
        Mp3TestFrame f;
        f.id = 0;
        f.bitrateIndex = 8;
        f.mode = 1;
        f.modeExt = 1;
        Mp3TestGranule & l = f.gr[0][0];
        l.bigValues = 100;
        l.globalGain = 170;         // well inside the sample range
        l.tableSelect[0] = l.tableSelect[1] = l.tableSelect[2] = 1;
        l.mainBits = Mp3TestPairs("000", 100, true);
        Mp3TestGranule & r = f.gr[0][1];
        r.scalefacCompress = 344;   // slen 4, 4, 4 over 7 + 7 + 7 bands
        for (int b = 0; b < 21; ++b)
            for (int i = 3; i >= 0; --i)
                r.mainBits += ((c.position >> i) & 1) ? '1' : '0';
        std::vector<i16> pcm = DecodeAll(Mp3WriteFrame(f));
        ASSERT_EQ(1152u, pcm.size());
        double sumL = 0.0, sumR = 0.0;
        for (size_t i = 0; i < pcm.size(); i += 2) {
            sumL += abs(pcm[i]);
            sumR += abs(pcm[i + 1]);
        }
        ASSERT_GT(sumL, 1000.0) << c.position;
        EXPECT_NEAR(c.rightOverLeft, sumR / sumL, 0.02) << c.position;
    }
}

// MPEG-1 intensity position 6: the ratio is tan(6 pi/12) of the float
// product, a huge negative number, so left is L and right nearly silent.
TEST_F(Mp3ApiTest, Mpeg1IntensityPosition6) {
    std::vector<i16> pcm[2];
    for (int k = 0; k < 2; ++k) {
        Mp3TestFrame f = ToneFrame();
        f.mode = 1;
        f.modeExt = k;              // 0 plain, 1 intensity
        for (int g = 0; g < 2; ++g) {
            Mp3TestGranule & r = f.gr[g][1];
            r.scalefacCompress = 15;    // slen1 4, slen2 3
            for (int b = 0; b < 21; ++b)
                for (int i = (b < 11 ? 3 : 2); i >= 0; --i)
                    r.mainBits += ((6 >> i) & 1) ? '1' : '0';
        }
        pcm[k] = DecodeAll(Mp3WriteFrame(f));
        ASSERT_EQ(2304u, pcm[k].size());
    }
    for (size_t i = 0; i < pcm[0].size(); i += 2) {
        ASSERT_LE(abs(pcm[0][i] - pcm[1][i]), 1) << i;
        ASSERT_LE(abs(pcm[1][i + 1]), 1) << i;
    }
}

TEST_F(Mp3ApiTest, KernelsFollowTheProbe) {
    struct { int simd; Mp3ImdctLongFn imdct; Mp3SynthWindowFn window; } cases[] = {
        { 0, Mp3ImdctLong, Mp3SynthWindow },
        { CPU_SIMD_MMX, Mp3ImdctLong, Mp3SynthWindow },
        { CPU_SIMD_MMX | CPU_SIMD_SSE, Mp3ImdctLong, Mp3SynthWindowSse },
        { CPU_SIMD_MMX | CPU_SIMD_3DNOW, Mp3ImdctLong3dNow, Mp3SynthWindow3dNow },
        { CPU_SIMD_MMX | CPU_SIMD_3DNOW | CPU_SIMD_SSE, Mp3ImdctLong3dNow, Mp3SynthWindowSse },
    };
    for (auto c : cases) {
        Mp3SetSimdForTest(c.simd);
        EXPECT_EQ(c.imdct, g_mp3Kernels.imdctLong) << c.simd;
        EXPECT_EQ(c.window, g_mp3Kernels.synthWindow) << c.simd;
    }
    Mp3SetSimdForTest(-1);
    unsigned simd = CpuDetectSimd();
    EXPECT_EQ((unsigned)(CPU_SIMD_MMX | CPU_SIMD_SSE), simd & (CPU_SIMD_MMX | CPU_SIMD_SSE));
}

} // namespace
