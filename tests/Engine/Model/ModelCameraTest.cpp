// Model camera tests: the animated cameras read from the model file and the camera query.
#include "ModelFileWriter.h"
#include "ModelTestFile.h"
#include "TestUtil.h"

#include <math.h>
#include <memory>
#include <string>

namespace {

namespace Cwr = ModelFileWriter;

using Cwr::CameraDesc;
using Cwr::CameraChunk;

static const float kDefaultRotation[4] = { -0.70710677f, 0, 0, 0.70710677f };

class ModelCameraQuery : public ModelTestFile::Fixture {
protected:
    void SetUp () override {
        ModelTestFile::Fixture::SetUp();
        m_folder = TestScratchFolder(L"ModelCameraQuery");
    }
    void TearDown () override {
        ModelTestFile::Fixture::TearDown();
        TestRemoveTree(m_folder);
    }
    // A model whose file on disk holds these bytes; its data is served from memory.
    HModel ModelOfFile (const wchar_t * name, const std::string & bytes) {
        const std::wstring path = m_folder + L"\\" + name;
        FILE *             out  = _wfopen(path.c_str(), L"wb");
        EXPECT_TRUE(out);
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        m_owned.emplace_back(new ModelTestFile::File(path.c_str()));
        // The disk file is the test's own bytes: the records beside it are served as they are.
        m_owned.back()->recordsOnly = true;
        Serve(*m_owned.back());
        return Create(path.c_str());
    }
    std::wstring                                      m_folder;
    std::vector<std::unique_ptr<ModelTestFile::File>> m_owned;
};

struct CameraResult {
    Vec3  position;
    float rotation[4];
    float fov;
};
static CameraResult QueryCamera (HModel model, u32 id) {
    CameraResult r {};
    ModelQueryNode(model, id, &r.position, r.rotation, &r.fov);
    return r;
}
// Bytes written as hexadecimal digits.
static std::string FromHex (const char * hex) {
    std::string bytes;
    for (; hex[0] && hex[1]; hex += 2)
        bytes += (char)std::stoi(std::string(hex, 2), nullptr, 16);
    return bytes;
}

static void ExpectDefaults (const CameraResult & r, const char * what) {
    EXPECT_EQ(r.position.x, 0.0f) << what;
    EXPECT_EQ(r.position.y, 0.0f) << what;
    EXPECT_EQ(r.position.z, 0.0f) << what;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r.rotation[k], kDefaultRotation[k]) << what;
    EXPECT_EQ(r.fov, 1.0f) << what;
}

TEST_F(ModelCameraQuery, CamerasFollowTheMainPlayTime) {
    CameraDesc moving { 7, { 1, 2, 3, 0, 0, 0, 1, 0.5f },
                        { { { 0, 0.01f }, { 0, 0, 0, 10, 20, 30 } },
                          { { 0, 0.01f }, { 0, 0, 0, 1, 0, 0, 1, 0 } },
                          { { 0, 0.01f }, { 0.5f, 1.5f } } } };
    CameraDesc still { 9, { 4, 5, 6, 0, 1, 0, 0, 0.25f }, {} };
    HModel     model = ModelOfFile(L"Cams.mdl", Cwr::File({ CameraChunk({ moving, still }) }));
    // Half way through the keys (0 and 1000 ticks).
    Obj(model)->m_mainPlay.time = 500;
    CameraResult r = QueryCamera(model, 7);
    EXPECT_FLOAT_EQ(r.position.x, 6);
    EXPECT_FLOAT_EQ(r.position.y, 12);
    EXPECT_FLOAT_EQ(r.position.z, 18);
    const float h = sqrtf(0.5f);
    EXPECT_NEAR(r.rotation[0], 0, 1e-3f);
    EXPECT_NEAR(r.rotation[1], 0, 1e-3f);
    EXPECT_NEAR(r.rotation[2], h, 1e-3f);
    EXPECT_NEAR(r.rotation[3], h, 1e-3f);
    EXPECT_FLOAT_EQ(r.fov, 1.0f);

    r = QueryCamera(model, 9);
    EXPECT_EQ(r.position.x, 4.0f);
    EXPECT_EQ(r.rotation[1], 1.0f);
    EXPECT_EQ(r.fov, 0.25f);

    ExpectDefaults(QueryCamera(model, 8), "a camera the model lacks");
}

TEST_F(ModelCameraQuery, BadFilesAndChunksGiveTheDefaults) {
    CameraDesc good { 7, { 1, 2, 3, 0, 0, 0, 1, 0.5f }, {} };
    CameraDesc oneKey = good;
    oneKey.tracks[2]  = { { 0 }, { 2 } };
    CameraDesc backwards = good;
    backwards.tracks[0]  = { { 0.02f, 0.01f }, { 0, 0, 0, 1, 1, 1 } };
    // Finite keys whose difference is not: the query's interpolation between
    // them, and its sum with the base, would be NaN and infinite.
    CameraDesc farKeys = good;
    farKeys.tracks[0]  = { { 0, 0.01f }, { -3e38f, 0, 0, 3e38f, 0, 0 } };
    CameraDesc farFov  = good;
    farFov.tracks[2]   = { { 0, 0.01f }, { -3e38f, 3e38f } };
    CameraDesc nanBase = good;
    nanBase.base[0]    = NAN;
    // Found by fuzzing: camera 7's base position is NaN, and its position
    // keys reach 1.7e38.
    const std::string fuzzed = FromHex(
        "6666787102a90f0000d0000000010000000200000007000000ffffffff00000040000040400000000000000000000000"
        "000000803f0000003f030000000200000002000000000000000ad7233c0000003f000000044b00028035010060600000"
        "ff00000a1212121212121212121212000000000040000000000ad7233c00000000000000000000000000008000000000"
        "3f000000000000000000000000000000000ad7233c0000003f0000c03f09000000000080400000a0400000c040000000"
        "000000803f00000000000000000000803e000000000000000000000000");
    const struct {
        const wchar_t * name;
        std::string     bytes;
        const char *    logged;
    } cases[] = {
        { L"NotRiff.mdl", "not a chunk file at all", "invalid model file" },
        { L"Type3.mdl", Cwr::File({ CameraChunk({ good }) }, 3), "invalid model file" },
        { L"Cut.mdl", Cwr::File({ CameraChunk({ good }, 2) }), "refused" },
        { L"Count.mdl", Cwr::File({ CameraChunk({ good }, 0x15555556u) }), "refused" },
        { L"OneKey.mdl", Cwr::File({ CameraChunk({ oneKey }) }), "refused" },
        { L"Backwards.mdl", Cwr::File({ CameraChunk({ backwards }) }), "refused" },
        { L"FarKeys.mdl", Cwr::File({ CameraChunk({ farKeys }) }), "refused (key values)" },
        { L"FarFov.mdl", Cwr::File({ CameraChunk({ farFov }) }), "refused (key values)" },
        { L"NanBase.mdl", Cwr::File({ CameraChunk({ nanBase }) }), "refused (base values)" },
        { L"Fuzzed.mdl", fuzzed, "refused (base values)" },
    };
    for (const auto & c : cases) {
        ModelTestFile::LogReader log;
        HModel                   model = ModelOfFile(c.name, c.bytes);
        ExpectDefaults(QueryCamera(model, 7), c.logged);
        EXPECT_EQ(log.Count(LOG_ERROR, c.logged), 1u) << c.logged;
    }
    // A type 5 file is a model file too.
    HModel model = ModelOfFile(L"Type5.mdl", Cwr::File({ CameraChunk({ good }) }, 5));
    EXPECT_EQ(QueryCamera(model, 7).fov, 0.5f);
}

} // namespace
