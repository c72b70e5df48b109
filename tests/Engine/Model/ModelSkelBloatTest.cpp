// Model skeleton expansion tests: the coded words and times, angles to rotations, and the stored skeleton laid out in its expanded form with sound effects bound to their sequences.
#include "Engine/Model/ModelBloatInt.h"
#include "ModelPackedWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

#include <random>

namespace {

namespace Sw = ModelPackedWriter;

static bool SignedWord (const std::vector<uint8_t> & bytes, u16 base, u16 * out, const u8 ** end = nullptr) {
    const u8 * p  = bytes.data();
    const bool ok = ExpandSignedDeltaVLEToWord(&p, bytes.data() + bytes.size(), out, base);
    if (end)
        *end = p;
    return ok;
}

TEST(ModelSkelBloat, SignedWordCodes) {
    const struct {
        std::vector<uint8_t> bytes;
        u16                  base;
        u16                  want;
    } cases[] = {
        { { 0x45 }, 100, 95 },
        { { 0x05 }, 100, 105 },
        { { 0x81, 0x01 }, 0, 65 },
        { { 0xC0, 0x80, 0x07 }, 60000, 60000 - 57344 },
        { { 0xC0, 0x80, 0x07 }, 0, (u16)(0 - 57344) },
        { { 0xBF, 0xFF, 0x07 }, 1, 0 },   // 65535 past 1 wraps to 0
    };
    for (const auto & c : cases) {
        u16        got = 0;
        const u8 * end;
        ASSERT_TRUE(SignedWord(c.bytes, c.base, &got, &end)) << (int)c.bytes[0];
        EXPECT_EQ(got, c.want) << (int)c.bytes[0];
        EXPECT_EQ(end, c.bytes.data() + c.bytes.size());
    }
    // The writer's codes read back.
    for (u32 value : { 0u, 63u, 64u, 8191u, 8192u, 65535u })
        for (u16 base : { (u16)0, (u16)7, (u16)65000 }) {
            const std::string    code = Sw::SignedWord((u16)value, base);
            std::vector<uint8_t> bytes(code.begin(), code.end());
            u16                  got = 0;
            ASSERT_TRUE(SignedWord(bytes, base, &got));
            EXPECT_EQ(got, value);
        }
}

TEST(ModelSkelBloat, SignedWordErrorsGiveTheirLevel) {
    const struct {
        std::vector<uint8_t> bytes;
        const char *         line;
    } cases[] = {
        { {}, "parse error lvl(0)" },
        { { 0x81 }, "parse error lvl(1)" },
        { { 0x81, 0x80 }, "parse error lvl(2)" },
        { { 0xC0, 0x80, 0x08 }, "parse error lvl(3)" },
    };
    for (const auto & c : cases) {
        ModelTestFile::LogReader log;
        u16                      got;
        EXPECT_FALSE(SignedWord(c.bytes, 0, &got)) << c.line;
        EXPECT_EQ(log.Count(LOG_ERROR, c.line), 1u) << c.line;
    }
}

TEST(ModelSkelBloat, DeltaDeltaTimes) {
    const uint8_t good[] = { 0x4A, 0x40, 0x40 };
    u32           times[3];
    const u8 *    p = good;
    ASSERT_TRUE(ExpandUnsignedDeltaDeltaVLEToDword(times, &p, good + 3, 3));
    EXPECT_EQ(times[0], 10u);
    EXPECT_EQ(times[1], 20u);
    EXPECT_EQ(times[2], 30u);

    const uint8_t back[] = { 0x4A, 0x40, 0x40, 0x0B };
    ModelTestFile::LogReader log;
    u32                      four[4];
    p = back;
    EXPECT_FALSE(ExpandUnsignedDeltaDeltaVLEToDword(four, &p, back + 4, 4));
    const Sw::ErrorLines errors { log.Lines(LOG_ERROR) };
    EXPECT_EQ(errors.Count("decomp error 29 30 20 11"), 1u);
    EXPECT_EQ(errors.Count("parse error lvl(5)"), 1u);

    // Long gaps and the writer's codes.
    const std::vector<uint32_t> wide { 0, 5, 100000, 100001, 0x7FFFFFFF, 0xFFFFFFF0u };
    const std::string           code = Sw::DeltaDeltaTimes(wide);
    std::vector<u32>            got(wide.size());
    p = (const u8 *)code.data();
    ASSERT_TRUE(ExpandUnsignedDeltaDeltaVLEToDword(got.data(), &p, p + code.size(), (u32)wide.size()));
    EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.end()), wide);
}

TEST(ModelSkelBloat, DeltaDeltaTruncationsGiveTheirLevel) {
    const struct {
        std::vector<uint8_t> bytes;
        const char *         line;   // null: fails without a line
    } cases[] = {
        { {}, nullptr },
        { { 0xC0 }, "lvl(0)" },
        { { 0xC0, 0x80 }, "lvl(1)" },
        { { 0xC0, 0x80, 0x80 }, "lvl(2)" },
        { { 0xC0, 0x80, 0x80, 0x80 }, "lvl(3)" },
        { { 0xC0, 0x80, 0x80, 0x80, 0x20 }, "lvl(4)" },
    };
    for (const auto & c : cases) {
        ModelTestFile::LogReader log;
        u32                      t;
        const u8 *               p = c.bytes.data();
        EXPECT_FALSE(ExpandUnsignedDeltaDeltaVLEToDword(&t, &p, p + c.bytes.size(), 1));
        const std::string want = std::string("ExpandUnsignedDeltaDeltaVLEToDword() parse error ") + (c.line ? c.line : "");
        EXPECT_EQ(log.Count(LOG_ERROR, c.line ? want.c_str() : "parse error"), c.line ? 1u : 0u) << want;
    }
}

// The rotation of the three angles in double precision, taken to a
// quaternion by Shepperd's method, written apart from the product's.
static void ReferenceQuat (u16 wa, u16 wb, u16 wc, double q[4]) {
    const double pi = 3.14159265358979323846;
    const double a = wa * (2 * pi / 65535) - pi, b = wb * (2 * pi / 65535) - pi, c = wc * (2 * pi / 65535) - pi;
    const double x[3][3] = { { 1, 0, 0 }, { 0, cos(a), sin(a) }, { 0, -sin(a), cos(a) } };
    const double y[3][3] = { { cos(b), 0, -sin(b) }, { 0, 1, 0 }, { sin(b), 0, cos(b) } };
    const double z[3][3] = { { cos(c), sin(c), 0 }, { -sin(c), cos(c), 0 }, { 0, 0, 1 } };
    double       t[3][3] = {}, m[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                t[i][j] += x[i][k] * y[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                m[i][j] += t[i][k] * z[k][j];
    // |w| from the trace and each axis from its diagonal, signs from the
    // antisymmetric parts: a row-vector matrix, so q = (m12 - m21, ...) / 4w.
    const double w4[4] = { 1 + m[0][0] - m[1][1] - m[2][2], 1 - m[0][0] + m[1][1] - m[2][2],
                           1 - m[0][0] - m[1][1] + m[2][2], 1 + m[0][0] + m[1][1] + m[2][2] };
    int          big = 0;
    for (int i = 1; i < 4; ++i)
        if (w4[i] > w4[big])
            big = i;
    const double s = sqrt(w4[big]) * 2;
    switch (big) {
        case 3: q[3] = s / 4, q[0] = (m[1][2] - m[2][1]) / s, q[1] = (m[2][0] - m[0][2]) / s, q[2] = (m[0][1] - m[1][0]) / s; break;
        case 0: q[0] = s / 4, q[3] = (m[1][2] - m[2][1]) / s, q[1] = (m[0][1] + m[1][0]) / s, q[2] = (m[0][2] + m[2][0]) / s; break;
        case 1: q[1] = s / 4, q[3] = (m[2][0] - m[0][2]) / s, q[0] = (m[0][1] + m[1][0]) / s, q[2] = (m[1][2] + m[2][1]) / s; break;
        default: q[2] = s / 4, q[3] = (m[0][1] - m[1][0]) / s, q[0] = (m[0][2] + m[2][0]) / s, q[1] = (m[1][2] + m[2][1]) / s; break;
    }
}

TEST(ModelSkelBloat, AnglesGiveTheReferenceRotation) {
    float q[4];
    ASSERT_TRUE(MdlBloatAnglesToQuat(32767, 32767, 32767, q));
    EXPECT_NEAR(q[0], 0, 1e-4);
    EXPECT_NEAR(q[1], 0, 1e-4);
    EXPECT_NEAR(q[2], 0, 1e-4);
    EXPECT_NEAR(fabs(q[3]), 1, 1e-6);

    std::mt19937                       rng(51);
    std::uniform_int_distribution<int> word(0, 65535);
    for (int i = 0; i < 500; ++i) {
        const u16 a = (u16)word(rng), b = (u16)word(rng), c = (u16)word(rng);
        double    want[4];
        ReferenceQuat(a, b, c, want);
        ASSERT_TRUE(MdlBloatAnglesToQuat(a, b, c, q)) << a << " " << b << " " << c;
        // q and -q are one rotation.
        const double sign = q[0] * want[0] + q[1] * want[1] + q[2] * want[2] + q[3] * want[3] < 0 ? -1 : 1;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(sign * q[k], want[k], 2e-4) << a << " " << b << " " << c << " component " << k;
    }
}

TEST(ModelSkelBloat, ChecksumOfTheSourceBytes) {
    EXPECT_EQ(MdlBloatChecksum("abc", 3), 0x105ABCF6u);
    EXPECT_EQ(MdlBloatChecksum(nullptr, 0), 0xA20B56F5u);
}

//============================================================================
// The stored skeleton
//============================================================================
struct SkelRead {
    std::string chunk;
    uint32_t    At (size_t at) const {
        uint32_t w = 0;
        memcpy(&w, chunk.data() + at, 4);
        return w;
    }
    uint16_t At16 (size_t at) const {
        uint16_t w = 0;
        memcpy(&w, chunk.data() + at, 2);
        return w;
    }
    float F (size_t at) const {
        float f;
        memcpy(&f, chunk.data() + at, 4);
        return f;
    }
};

static bool BloatSkeleton (const Sw::Skeleton & s, SkelRead * read, MdlSkelBloatResult * result) {
    const Sw::Chunk chunk = Sw::SkeletonChunk(s);
    TArray<u8>      out;
    const bool      ok = MdlBloatSkeleton(L"C:\\models\\m.mdl", chunk.data.data(), (unsigned)chunk.data.size(),
                                          nullptr, 0, &out, result);
    read->chunk.assign((const char *)out.Data(), out.Count());
    return ok;
}

// One bone with two rotation keys q and -q, sequences, keys and sounds.
static Sw::Skeleton OneBone () {
    Sw::Skeleton s;
    s.cylinders = { { 0, 10, 20, 30 } };
    Sw::Bone b;
    b.tTimes = { 0, 1000 };
    b.rTimes = { 0, 500, 1000 };
    // The second key's rotation lies near the first's, but its conversion
    // comes out on the other hemisphere; the third repeats it.
    b.rWords = { { 20000, 32767, 32767 }, { 1000, 32767, 32767 }, { 1000, 32767, 32767 } };
    b.sTimes = { 7 };
    s.bones  = { b };
    s.keyTimes  = { 1, 2, 3 };
    s.keyValues = { 9, 8, 7 };
    s.sequences = { { 5, 0, 100, 0, 2 }, { 9, 100, 200, 2, 3 } };
    return s;
}

TEST(ModelSkelBloat, StoredSkeletonExpandsToItsLayout) {
    SkelRead           r;
    MdlSkelBloatResult result;
    Sw::Skeleton       s = OneBone();
    s.classFlags         = 0x1234;
    ASSERT_TRUE(BloatSkeleton(s, &r, &result));
    EXPECT_EQ(result.classFlags, 0x1234u);
    EXPECT_EQ(result.cylinderCount, 1u);
    EXPECT_EQ(result.animFileCount, 0u);
    EXPECT_EQ(r.At(44), 1u);               // bones
    EXPECT_EQ(r.At16(60), 3u);             // keys
    EXPECT_EQ(r.At(24), 2u);               // sequences
    size_t at = 88 + 16 + 16;               // head, cylinder, bone head
    EXPECT_EQ(r.At16(at), 2u);
    EXPECT_EQ(r.At16(at + 2), 3u);
    EXPECT_EQ(r.At16(at + 4), 1u);
    at += 6;
    EXPECT_EQ(r.At(at), 0u);
    EXPECT_EQ(r.At(at + 4), 1000u);
    at += 8 + 24;
    EXPECT_EQ(r.At(at + 4), 500u);
    EXPECT_EQ(r.At(at + 8), 1000u);
    at += 12;
    const float * q = (const float *)(r.chunk.data() + at);
    float         raw[3][4];
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(MdlBloatAnglesToQuat(s.bones[0].rWords[k][0], s.bones[0].rWords[k][1], s.bones[0].rWords[k][2],
                                         raw[k]));
    ASSERT_LT(raw[0][0] * raw[1][0] + raw[0][3] * raw[1][3], 0.0f) << "the fixture's keys must cross hemispheres";
    EXPECT_GE(q[3], 0.0f) << "the first key has w of at least 0";
    for (int j = 0; j < 4; ++j) {
        EXPECT_FLOAT_EQ(q[j], raw[0][j]);
        EXPECT_FLOAT_EQ(q[4 + j], -raw[1][j]) << "q and -q are stored q, q";
        EXPECT_FLOAT_EQ(q[8 + j], q[4 + j]);
    }
    at += 48;
    EXPECT_EQ(r.At(at), 7u);
    at += 4 + 12;
    // Keys, then the sequences in their expanded order.
    EXPECT_EQ(r.At(at), 1u);
    EXPECT_EQ((uint8_t)r.chunk[at + 12], 9);
    at += 15;
    EXPECT_EQ((uint8_t)r.chunk[at], 0);
    EXPECT_EQ(r.At(at + 1), 5u);
    EXPECT_EQ((uint8_t)r.chunk[at + 14], 2);
    EXPECT_EQ(r.At(at + 15), 0xABCDu);
    EXPECT_EQ(r.F(at + 19), 2.5f);
    EXPECT_EQ(r.chunk.size(), at + 2 * 23);
}

TEST(ModelSkelBloat, SoundEffectsBindToTheirSequences) {
    Sw::Skeleton s = OneBone();
    s.sequences    = { { 5, 0, 100, 0, 1 }, { 9, 0, 100, 1, 2 }, { 9, 100, 200, 2, 3 } };
    s.sounds       = { { 40, 0xD3BDF2C9u, 0, 1 }, { 70, 9, 1, 2 }, { 10, 9, 1, 3 }, { 5, 5, 0, 4 }, { 1, 6, 0, 5 },
                       { 2, 9, 2, 6 } };
    ModelTestFile::LogReader log;
    SkelRead                 r;
    MdlSkelBloatResult       result;
    ASSERT_TRUE(BloatSkeleton(s, &r, &result));
    const Sw::ErrorLines errors { log.Lines(LOG_ERROR) };
    EXPECT_EQ(errors.Count("Sound effect missing sequence 6:0"), 1u);
    EXPECT_EQ(errors.Count("Sound effect missing sequence 9:2"), 1u);
    ASSERT_EQ(r.At(64), 4u);
    const size_t at = r.chunk.size() - 4 * 4 - 4 * 18;
    EXPECT_EQ(r.At(at), 0u);
    EXPECT_EQ(r.At(at + 4), 2u);
    EXPECT_EQ(r.At(at + 8), 2u);
    EXPECT_EQ(r.At(at + 12), 0x10000u);
    const size_t body = at + 16;
    const struct {
        uint32_t time, path;
    } want[] = { { 5, 4 }, { 10, 3 }, { 70, 2 }, { 0, 1 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.At(body + 18 * i), want[i].time) << i;
        EXPECT_EQ(r.At(body + 18 * i + 4), want[i].path) << i;
        EXPECT_EQ(r.F(body + 18 * i + 8), 1.0f);
        EXPECT_EQ(r.At16(body + 18 * i + 16), 3u);
    }
}

TEST(ModelSkelBloat, BrokenStoredSkeletonsFail) {
    std::vector<std::pair<const char *, Sw::Skeleton>> cases;
    Sw::Skeleton                                        s = OneBone();
    s.sequences.clear();
    cases.push_back({ "no sequences", s });
    s      = OneBone();
    s.tail = "x";
    cases.push_back({ "a byte after the last section", s });
    s                     = OneBone();
    s.bones[0].rTimes     = { 10, 20, 5 };
    cases.push_back({ "times going back", s });
    s           = OneBone();
    s.sequences = { { 5, 0, 100, 2, 4 } };
    cases.push_back({ "keys past the key table", s });
    s           = OneBone();
    s.visTracks = { { 1, 2 } };
    s.tail      = "";
    for (const auto & c : cases) {
        SkelRead           r;
        MdlSkelBloatResult result;
        EXPECT_FALSE(BloatSkeleton(c.second, &r, &result)) << c.first;
    }
    SkelRead           r;
    MdlSkelBloatResult result;
    EXPECT_TRUE(BloatSkeleton(s, &r, &result)) << "visibility tracks";
    EXPECT_EQ(r.At(56), 1u);
    TArray<u8> out;
    EXPECT_TRUE(MdlBloatSkeleton(L"C:\\m.mdl", "abcd", 4, nullptr, 0, &out, &result));
    EXPECT_EQ(out.Count(), 0u);
}

}  // namespace
