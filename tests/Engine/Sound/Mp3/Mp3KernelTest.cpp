// Mp3KernelTest: tests of the standards' tables by their properties and of the transform kernels against the formulas.
#include "Engine/Sound/Mp3/Mp3.h"
#include "Engine/Sound/Mp3/Mp3ForTest.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

const double MP3_PI = 3.14159265358979323846;

class Mp3KernelTest : public ::testing::Test {
protected:
    void SetUp () override { Mp3Startup(); }
};

// Every code table is prefix-free, covers its whole square and is complete.
TEST_F(Mp3KernelTest, CodeTablesArePrefixFree) {
    for (int t = 1; t < 34; ++t) {
        const Mp3CodeTable & ct = g_mp3CodeTables[t];
        ASSERT_TRUE(ct.codes) << t;
        int count = t >= 32 ? 16 : ct.size * ct.size;
        std::vector<std::string> words;
        double kraft = 0.0;
        for (int i = 0; i < count; ++i) {
            int len = ct.lengths[i];
            ASSERT_GT(len, 0) << t << " " << i;
            ASSERT_LE(len, 19) << t;
            std::string w;
            for (int b = len - 1; b >= 0; --b)
                w += ((ct.codes[i] >> b) & 1) ? '1' : '0';
            words.push_back(w);
            kraft += ldexp(1.0, -len);
        }
        EXPECT_DOUBLE_EQ(1.0, kraft) << t;
        for (size_t a = 0; a < words.size(); ++a)
            for (size_t b = 0; b < words.size(); ++b) {
                size_t at = a == b ? 1 : words[b].rfind(words[a], 0);
                ASSERT_NE(0u, at) << "table " << t << ": " << words[a] << " prefixes " << words[b];
            }
    }
    EXPECT_EQ(nullptr, g_mp3CodeTables[0].codes);
}

TEST_F(Mp3KernelTest, BandTablesEndAt576And192) {
    for (int row = 0; row < 9; ++row) {
        const Mp3BandTable & bt = g_mp3Bands[row];
        EXPECT_EQ(0, bt.longStart[0]);
        EXPECT_EQ(576, bt.longStart[22]) << row;
        EXPECT_EQ(192, bt.shortStart[13]) << row;
        for (int b = 0; b < 22; ++b)
            EXPECT_LT(bt.longStart[b], bt.longStart[b + 1]) << row;
        for (int b = 0; b < 13; ++b)
            EXPECT_LT(bt.shortStart[b], bt.shortStart[b + 1]) << row;
    }
}

TEST_F(Mp3KernelTest, SynthesisWindowSymmetry) {
    for (int i = 1; i < 512; ++i) {
        double mirrored = i % 64 ? -g_mp3SynthD[512 - i] : g_mp3SynthD[i];
        ASSERT_EQ(g_mp3SynthD[i], mirrored) << i;
    }
    EXPECT_NEAR(1.144989014, g_mp3SynthD[256], 1e-9);
}

// The long IMDCT of every block type against the standard's sum, with the
// overlap and the odd-subband inversion.
TEST_F(Mp3KernelTest, ImdctLongMatchesFormula) {
    srand(5);
    for (int blockType : { 0, 1, 3 }) {
        for (int subband : { 4, 5 }) {
            float in[18], overlap[18], out[18], saved[18], prev[18];
            for (int k = 0; k < 18; ++k) {
                in[k] = saved[k] = (float)(rand() % 2001 - 1000);
                overlap[k] = prev[k] = (float)(rand() % 201 - 100);
            }
            float overlap2[18];
            for (int k = 0; k < 18; ++k)
                overlap2[k] = prev[k];
            float in2[18], out2[18];
            for (int k = 0; k < 18; ++k)
                in2[k] = saved[k];
            Mp3ImdctLong(in, subband, out, overlap, g_mp3.imdctWindow[blockType]);
            Mp3ImdctLong3dNow(in2, subband, out2, overlap2, g_mp3.imdctWindow[blockType]);
            for (int i = 0; i < 36; ++i) {
                double y = 0.0;
                for (int k = 0; k < 18; ++k)
                    y += saved[k] * cos(MP3_PI / 72.0 * (2 * i + 19) * (2 * k + 1));
                double w = g_mp3.imdctWindow[blockType][i] * y;
                if (i < 18) {
                    double v = w + prev[i];
                    if ((subband & 1) && (i & 1))
                        v = -v;
                    ASSERT_NEAR(v, out[i], 0.05) << blockType << " " << i;
                    ASSERT_NEAR(v, out2[i], 0.05) << blockType << " " << i;
                }
                else {
                    ASSERT_NEAR(w, overlap[i - 18], 0.05) << blockType << " " << i;
                    ASSERT_NEAR(w, overlap2[i - 18], 0.05) << blockType << " " << i;
                }
            }
        }
    }
}

TEST_F(Mp3KernelTest, ImdctShortMatchesFormula) {
    srand(7);
    for (int subband : { 2, 3 }) {
        float in[18], overlap[18], out[18], saved[18], prev[18];
        for (int k = 0; k < 18; ++k) {
            in[k] = saved[k] = (float)(rand() % 2001 - 1000);
            overlap[k] = prev[k] = (float)(rand() % 201 - 100);
        }
        Mp3ImdctShort(in, subband, out, overlap);
        double block[36] = {};
        for (int w = 0; w < 3; ++w)
            for (int i = 0; i < 12; ++i) {
                double y = 0.0;
                for (int k = 0; k < 6; ++k)
                    y += saved[6 * w + k] * cos(MP3_PI / 24.0 * (2 * i + 7) * (2 * k + 1));
                block[6 + 6 * w + i] += y * sin((i + 0.5) * MP3_PI / 12.0);
            }
        for (int i = 0; i < 18; ++i) {
            double v = block[i] + prev[i];
            if ((subband & 1) && (i & 1))
                v = -v;
            ASSERT_NEAR(v, out[i], 0.05) << i;
            ASSERT_NEAR(block[18 + i], overlap[i], 0.05) << i;
        }
    }
}

// The matrixing and windowing kernels, slot after slot, against the
// standard's synthesis filter (V of 1,024 values, U, D) in double precision.
TEST_F(Mp3KernelTest, SynthesisMatchesStandardFilter) {
    for (int simd : { 0, CPU_SIMD_MMX | CPU_SIMD_SSE }) {
        Mp3SetSimdForTest(simd);
        alignas(16) Mp3SynthBank banks[2] = {};
        double v[1024] = {};
        int offset = 0, toggle = 0;
        srand(11);
        for (int slot = 0; slot < 40; ++slot) {
            float hybrid[32 * 18] = {};
            double s[32];
            for (int sb = 0; sb < 32; ++sb)
                hybrid[sb * 18 + 3] = (float)(s[sb] = (rand() % 2001 - 1000) / 40000.0);
            for (int i = 1023; i >= 64; --i)
                v[i] = v[i - 64];
            for (int i = 0; i < 64; ++i) {
                double acc = 0.0;
                for (int k = 0; k < 32; ++k)
                    acc += cos((16 + i) * (2 * k + 1) * MP3_PI / 64.0) * s[k];
                v[i] = acc;
            }
            double u[512];
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 32; ++j) {
                    u[i * 64 + j] = v[i * 128 + j];
                    u[i * 64 + 32 + j] = v[i * 128 + 96 + j];
                }
            g_mp3Kernels.synthDct(hybrid, 3, &banks[toggle].row[0][offset], &banks[1 - toggle].row[0][offset]);
            i16 pcm[32];
            g_mp3Kernels.synthWindow(&banks[toggle], g_mp3.synthRows, offset, pcm, 2, toggle);
            for (int j = 0; j < 32; ++j) {
                double acc = 0.0;
                for (int i = 0; i < 16; ++i)
                    acc += u[j + 32 * i] * g_mp3SynthD[j + 32 * i];
                ASSERT_NEAR(acc * 32767.0, pcm[j], 1.0) << simd << " slot " << slot << " sample " << j;
            }
            offset = (offset + 15) & 15;
            toggle = 1 - toggle;
        }
    }
    Mp3SetSimdForTest(-1);
}

// Conversions: the truncating window is one unit nearer zero exactly where
// rounding to nearest moves away from it; all variants saturate at the
// limits, which full-scale input reaches.
TEST_F(Mp3KernelTest, WindowConversions) {
    alignas(16) Mp3SynthBank bank = {};
    srand(3);
    int nearer = 0;
    bool top = false, bottom = false;
    for (int round = 0; round < 200; ++round) {
        float scale = round < 150 ? 1.0f : 400.0f;
        for (int r = 0; r < 17; ++r)
            for (int k = 0; k < 16; ++k)
                bank.row[r][k] = scale * (float)(rand() % 20001 - 10000) / 10000.0f;
        int offset = round & 15, parity = round & 1;
        i16 a[32], b[32], c[32];
        Mp3SynthWindow(&bank, g_mp3.synthRows, offset, a, 2, parity);
        Mp3SynthWindowSse(&bank, g_mp3.synthRows, offset, b, 2, parity);
        Mp3SynthWindow3dNow(&bank, g_mp3.synthRows, offset, c, 2, parity);
        for (int j = 0; j < 32; ++j) {
            ASSERT_LE(abs(a[j] - b[j]), 1);
            ASSERT_LE(abs(a[j] - c[j]), 1);
            if (a[j] != c[j]) {
                ASSERT_EQ(1, abs(a[j]) - abs(c[j]));
                ++nearer;
            }
            top |= a[j] == 32767 && b[j] == 32767 && c[j] == 32767;
            bottom |= a[j] == -32768 && b[j] == -32768 && c[j] == -32768;
        }
    }
    EXPECT_GT(nearer, 100);
    EXPECT_TRUE(top);
    EXPECT_TRUE(bottom);
}

} // namespace
