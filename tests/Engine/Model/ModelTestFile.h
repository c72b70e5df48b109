// ModelTestFile: model files built from records for the model tests, written where the loader reads them, and the fixture that serves them and checks nothing leaks.
#pragma once

#include "Base/Rtl/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModelInt.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelForTest.h"
#include "Engine/Model/ModelInt.h"
#include "../Gr/GrTestBackend.h"
#include "../Gr/GrTestContext.h"
#include "ModelTestFileBytes.h"
#include "TestUtil.h"

#include <functional>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace ModelTestFile {

// One triangle at every level of detail, on world slot 0.
inline const ModelMeshGeometry * Triangle () {
    static const Vec3              s_v[3]   = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    static const u16               s_idx[3] = { 0, 1, 2 };
    static const ModelMeshGeometry s_g      = { 3, GR_FVF_POSITION, s_v, { s_idx, s_idx, s_idx }, 0, nullptr, 0, nullptr };
    return &s_g;
}

// A cloth of one triangle whose first vertex is locked (in group 0, of transform 0), without a reduced level.
inline ModelClothRec TriangleCloth (u32 material) {
    static const float s_v[3][5] = { { 0, 0, 0, 0, 0 }, { 10, 0, 0, 1, 0 }, { 0, 0, 10, 0, 1 } };
    static const u16   s_idx[3]  = { 0, 1, 2 };
    static const u32   s_groups[1] = { 1 };
    static const u32   s_values[1] = { 0 };
    static const u32   s_vertGroups[1] = { 0 };
    static const u16   s_pairs[3][2] = { { 0, 1 }, { 0, 2 }, { 1, 2 } };
    static const float s_rest[3] = { 10, 10, 14.142136f };
    ModelClothRec c {};
    c.material             = material;
    c.flags                = MODEL_CLOTH_NO_REDUCED;
    c.rigidness            = 4;
    c.weight               = 1;
    c.texCount             = 1;
    c.vertexCount          = 3;
    c.vertices             = s_v;
    c.indexCount           = 3;
    c.indices              = s_idx;
    c.lockCount            = 1;
    c.groupCount           = 1;
    c.groupTransformCounts = s_groups;
    c.valueCount           = 1;
    c.groupValues          = s_values;
    c.vertGroups           = s_vertGroups;
    c.constraintCount      = 3;
    c.constraintPairs      = s_pairs;
    c.restLengths          = s_rest;
    return c;
}

// A small valid file: one sequence (id 10, ticks 0 to 1000), bones that pop
// nothing, one mesh part of one triangle per material and the attachment
// points asked for. Each material has one layer of the file's first texture
// (Skin.tex unless the test names textures).
struct File {
    std::wstring                       name;
    ModelSkeletonData                      skel {};
    ModelFileData                      geom {};
    std::vector<ModelSeqRec>           seqs;
    std::vector<ModelBone>             bones;
    std::vector<ModelAttachRec>        attach;
    std::vector<ModelDeformerRec>      deformers;
    std::vector<std::vector<u32>>      deformerBones;
    std::vector<ModelMeshPart>         meshParts;
    std::vector<ModelCloudRec>         clouds;
    std::vector<ModelEmitterRec>       emitters;
    std::vector<ModelClothRec>         cloths;
    std::vector<ModelLightningRec>     lightnings;
    std::vector<ModelLightningEnd>     lightningEnds;   // a source and a target per system
    std::vector<ModelStreakRec>        streaks;
    std::vector<ModelStreakEmitterRec> streakEmitters;
    std::vector<ModelLightRec>         lights;
    std::vector<ModelLightAnim>        lightAnims;
    std::vector<ModelNamedTrack>       scalarTracks;
    std::vector<ModelVisTrack>         visTracks;
    std::vector<ModelVisList>          visLists;
    std::vector<ModelNamedTrack>       colourTracks;
    std::vector<const wchar_t *>       texPaths;
    std::vector<const wchar_t *>       lineageNames;
    std::vector<ModelDeformerTable>    lineageDeformers;
    std::vector<ModelLayeredMtl>       layered;
    std::vector<u32>                   layerSelector, layerFlags, layerUnused, layerPath;
    std::vector<i32>                   layerA, layerB, layerOps;
    std::vector<u32>                   soundEventSeqs;
    std::vector<ModelSoundEvent>       soundEvents;
    std::vector<const wchar_t *>       soundPaths;
    std::vector<ModelSpawnEvent>       spawns;
    std::vector<const wchar_t *>       fileNames;

    explicit File (const wchar_t * fileName, u32 boneCount = 2, u32 meshPartCount = 2) : name(fileName) {
        seqs.push_back(ModelSeqRec { 10, 0, 0, 1000, 0, {} });
        for (u32 i = 0; i < boneCount; ++i)
            bones.push_back(ModelBone { Vec3 { 0, 0, 0 }, 0, {}, {}, {} });
        for (u32 i = 0; i < meshPartCount; ++i)
            meshParts.push_back(ModelMeshPart { Triangle(), (u16)i, 0, { 3, 3, 3 }, 0 });
        skel.m_scale = 1.0f;
        for (Vec3 & b : skel.m_bounds)
            b = Vec3 { 36.0f, 72.0f, 0.0f };
        for (u32 i = 0; i < (meshPartCount ? meshPartCount : 1); ++i)
            AddLayered(0, { 0 });
    }
    // A layered material of the sort order with one layer per operation, each
    // of texture 0.
    void AddLayered (u32 sortOrder, const std::vector<i32> & ops) {
        layered.push_back(ModelLayeredMtl { 0, 0, (u32)ops.size(), sortOrder, {}, 0 });
        for (i32 op : ops) {
            layerSelector.push_back(6);
            layerFlags.push_back(0);
            layerA.push_back(0);
            layerUnused.push_back(0);
            layerB.push_back(0);
            layerOps.push_back(op);
            layerPath.push_back(0);
        }
    }
    // Effects of valid parameters; each returns its index.
    u32 AddCloud (u32 material = 0) {
        ModelCloudRec c {};
        c.transformSlot = -1;
        c.material      = material;
        c.scale         = 1;
        c.lifetime[0]   = 1;
        c.lifetime[1]   = 1;
        clouds.push_back(c);
        return (u32)clouds.size() - 1;
    }
    // Emitters are kept in point order: add them by rising point.
    u32 AddEmitter (u32 cloud, u32 point, u32 shape = MODEL_EMIT_DISC) {
        ModelEmitterRec e {};
        e.cloud   = cloud;
        e.attachPoint = point;
        e.shape   = shape;
        e.period  = 0.01f;
        e.mass[0] = e.mass[1] = 1;
        emitters.push_back(e);
        return (u32)emitters.size() - 1;
    }
    u32 AddCloth (u32 material = 0) {
        cloths.push_back(TriangleCloth(material));
        return (u32)cloths.size() - 1;
    }
    u32 AddLightning (u32 sourcePoint, u32 targetPoint, u32 material = 0) {
        ModelLightningRec l {};
        l.material    = material;
        l.lifetime[0] = l.lifetime[1] = 0.5f;
        l.segments    = 4;
        l.halfWidth   = 1;
        l.sourceCount = 1;
        l.targetCount = 1;
        lightnings.push_back(l);
        lightningEnds.push_back(ModelLightningEnd { sourcePoint, 0, 0.1f, { 0, 0 }, 1 });
        lightningEnds.push_back(ModelLightningEnd { targetPoint, 0, 0, { 0, 0 }, 0 });
        return (u32)lightnings.size() - 1;
    }
    // A streak system with one emitter on the point.
    u32 AddStreak (u32 point, u32 material = 0) {
        streaks.push_back(ModelStreakRec { -1, material });
        ModelStreakEmitterRec e {};
        e.system   = (u32)streaks.size() - 1;
        e.attachPoint = point;
        e.ends[1]  = Vec3 { 0, 0, 10 };
        e.lifeTime = 1;
        e.period   = 0.01f;
        e.textureScale = 1;
        streakEmitters.push_back(e);
        return (u32)streaks.size() - 1;
    }
    u32 AddLight (u8 type, u8 r, u8 g, u8 b, float intensity, float rangeStart = 0, float rangeEnd = 0) {
        lights.push_back(ModelLightRec { type, { r, g, b }, intensity, rangeStart, rangeEnd, Vec3 { 0, 0, 0 } });
        return (u32)lights.size() - 1;
    }
    // Attachment points hang on bone 0 and count in its flags.
    void AddPoint (u32 id, const Vec3 & offset) {
        attach.push_back(ModelAttachRec { id, offset, {} });
        bones[0].flags = (bones[0].flags & ~MODEL_BONE_ATTACH_MASK) | ((u32)attach.size() << MODEL_BONE_ATTACH_SHIFT);
    }
    // A sound event of the sequence of that index (at or beyond the sequence
    // count: an ambient sound), kept grouped by sequence index.
    void AddSoundEvent (u32 seqIndex, i32 time, u32 pathIndex, float distance, i16 x = 0, i16 y = 0, i16 z = 0) {
        size_t at = 0;
        while (at < soundEventSeqs.size() && soundEventSeqs[at] <= seqIndex)
            ++at;
        soundEventSeqs.insert(soundEventSeqs.begin() + (long)at, seqIndex);
        soundEvents.insert(soundEvents.begin() + (long)at, ModelSoundEvent { time, pathIndex, distance, { x, y, z } });
    }
    // A spawn event of the skeleton, kept in time order.
    void AddSpawn (i32 time, u32 fileIndex, u32 kind = MODEL_SPAWN_MODEL) {
        size_t at = 0;
        while (at < spawns.size() && spawns[at].time <= time)
            ++at;
        spawns.insert(spawns.begin() + (long)at, ModelSpawnEvent { time, kind, fileIndex });
    }
    // Points the data's fields at the vectors; call after every change.
    void Finish () {
        skel.m_soundEventCount = (u32)soundEvents.size();
        skel.m_soundEventSeqs  = soundEventSeqs.data();
        skel.m_soundEvents     = soundEvents.data();
        skel.m_soundPathCount  = (u32)soundPaths.size();
        skel.m_soundPaths      = soundPaths.data();
        skel.m_spawns          = ModelSpawnList { (u32)spawns.size(), spawns.data() };
        skel.m_fileNameCount   = (u32)fileNames.size();
        skel.m_fileNames       = fileNames.data();
        deformers.clear();
        skel.m_seqCount       = (u32)seqs.size();
        skel.m_seqs           = seqs.data();
        skel.m_boneCount      = (u32)bones.size();
        skel.m_bones          = bones.data();
        skel.m_attachCount    = (u32)attach.size();
        skel.m_attach         = attach.data();
        skel.m_visTrackCount  = (u32)visTracks.size();
        skel.m_visTracks      = visTracks.data();
        skel.m_colourTrackCount = (u32)colourTracks.size();
        skel.m_colourTracks   = colourTracks.data();
        skel.m_lineageCount   = (u32)lineageNames.size();
        skel.m_lineageNames   = lineageNames.data();
        skel.m_lineageDeformers = lineageDeformers.data();
        geom.m_meshPartCount  = (u32)meshParts.size();
        geom.m_meshParts      = meshParts.data();
        geom.m_cloudCount     = (u32)clouds.size();
        geom.m_clouds         = clouds.data();
        geom.m_emitterCount   = (u32)emitters.size();
        geom.m_emitters       = emitters.data();
        geom.m_clothCount     = (u32)cloths.size();
        geom.m_cloths         = cloths.data();
        for (size_t i = 0; i < lightnings.size() && 2 * i + 1 < lightningEnds.size(); ++i) {
            lightnings[i].sources = &lightningEnds[2 * i];
            lightnings[i].targets = &lightningEnds[2 * i + 1];
        }
        geom.m_lightningCount = (u32)lightnings.size();
        geom.m_lightnings     = lightnings.data();
        geom.m_streakSystemCount = (u32)streaks.size();
        geom.m_streakSystems  = streaks.data();
        geom.m_streakCount    = (u32)streakEmitters.size();
        geom.m_streakEmitters = streakEmitters.data();
        geom.m_lightCount     = (u32)lights.size();
        geom.m_lights         = lights.data();
        geom.m_lightAnimCount = (u32)lightAnims.size();
        geom.m_lightAnims     = lightAnims.data();
        skel.m_scalarTrackCount = (u32)scalarTracks.size();
        skel.m_scalarTracks   = scalarTracks.data();
        geom.m_visListCount   = (u32)visLists.size();
        geom.m_visLists       = visLists.data();
        if (texPaths.empty())
            texPaths.push_back(L"Skin.tex");
        geom.m_texCount       = (u32)texPaths.size();
        geom.m_texPaths       = texPaths.data();
        geom.m_layeredMtlCount = (u32)layered.size();
        geom.m_layeredMtls    = layered.data();
        geom.m_layerCount     = (u32)layerOps.size();
        geom.m_layers         = ModelMtlLayers { layerSelector.data(), layerFlags.data(), layerA.data(),
                                                 layerUnused.data(), layerB.data(), layerOps.data(), layerPath.data() };
    }
    // Deformer records {sequence id, variant, bones from 1}, in table order.
    void SetDeformers (const std::vector<std::pair<std::pair<u32, u32>, std::vector<u32>>> & records) {
        deformerBones.clear();
        for (const auto & r : records)
            deformerBones.push_back(r.second);
        std::vector<ModelDeformerRec> recs;
        for (size_t i = 0; i < records.size(); ++i)
            recs.push_back(ModelDeformerRec { records[i].first.first, records[i].first.second,
                                              (u32)deformerBones[i].size(), deformerBones[i].data() });
        deformerStore      = recs;
        skel.m_deformers   = ModelDeformerTable { (u32)deformerStore.size(), deformerStore.data() };
    }
    std::vector<ModelDeformerRec> deformerStore;

    // Written as a model file (beside its animation files) in the working
    // folder, where the loader finds the name; records the file form has no
    // place for are served from memory instead.
    void Serve () {
        Finish();
        Withdraw();
        std::string                             bytes;
        std::vector<ModelTestFileBytes::Written> anims;
        recordsRead = !recordsOnly && ModelTestFileBytes::Write(skel, geom, extraChunks, &bytes, &anims);
        if (!recordsRead) {
            ModelFileSetMemoryForTest(name.c_str(), &skel, &geom);
            // The further chunks still make the file on disk.
            if (extraChunks.empty())
                return;
            anims.clear();
            bytes = ModelFileWriter::File(extraChunks);
        }
        if (const FileId id = ExtractArchiveFileId(name.c_str())) {
            // An archive name is the expanded stream of the default archive;
            // without one the records are served.
            HFile out = FileOpenArchive(nullptr, id, MDL_STREAM_MAIN, FILE_OPEN_WRITE, nullptr);
            if (!out || !anims.empty()) {
                if (out)
                    HandleClose(out);
                ModelFileSetMemoryForTest(name.c_str(), &skel, &geom);
                recordsRead = false;
                return;
            }
            EXPECT_TRUE(FileWrite(out, bytes.data(), (unsigned)bytes.size()));
            HandleClose(out);
            written.push_back(name);
            return;
        }
        anims.push_back(ModelTestFileBytes::Written { name, bytes });
        for (const ModelTestFileBytes::Written & w : anims) {
            // The folders of a name that has them.
            for (size_t at = w.name.find(L'\\'); at != std::wstring::npos; at = w.name.find(L'\\', at + 1))
                CreateDirectoryW(w.name.substr(0, at).c_str(), nullptr);
            FILE * out = _wfopen(w.name.c_str(), L"wb");
            ASSERT_TRUE(out) << "cannot write the model file";
            fwrite(w.bytes.data(), 1, w.bytes.size(), out);
            fclose(out);
            written.push_back(w.name);
        }
    }
    void Withdraw () {
        ModelFileSetMemoryForTest(name.c_str(), nullptr, nullptr);
        for (const std::wstring & w : written)
            if (const FileId id = ExtractArchiveFileId(w.c_str()))
                FileArchiveRemove(nullptr, id);
            else
                DeleteFileW(w.c_str());
        written.clear();
        recordsRead = false;
    }
    // Chunks the file carries beside those of the records (collision, nodes...).
    std::vector<ModelFileWriter::Chunk> extraChunks;
    // Served as records: for the checks of the validation pass, which a
    // file's parse would refuse before it (with its own code).
    bool recordsOnly = false;
    // Whether the loader reads the records from the written file.
    bool OnDisk () const { return recordsRead; }
    bool recordsRead = false;
    std::vector<std::wstring> written;
};

// Reads the log lines written while it lives.
class LogReader {
public:
    LogReader () : m_queue(LogQueueCreate(0)) {}
    ~LogReader () { LogQueueDestroy(m_queue); }
    std::vector<std::string> Lines (int severity) {
        std::vector<std::string> lines;
        int                      got;
        while (const wchar_t * text = LogQueueRead(m_queue, &got))
            if (got == severity) {
                std::string line;
                for (const wchar_t * c = text; *c; ++c)
                    line.push_back((char)*c);
                lines.push_back(line);
            }
        return lines;
    }
    size_t Count (int severity, const char * part) {
        size_t count = 0;
        for (const std::string & line : Lines(severity))
            count += line.find(part) != std::string::npos;
        return count;
    }

private:
    LogQueue * m_queue;
};

// A change that spoils good data, and the reason the validation pass logs.
struct Refusal {
    const char *                what;
    std::function<void(File &)> spoil;
};

// Each case spoils a fresh file of its own name: the model is not ready and
// "Model: invalid model file '<name>' (<what>)" is logged once.
inline void ExpectRefusals (const char * prefix, const Refusal * cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        std::string  narrow = std::string(prefix) + std::to_string(i) + ".mdl";
        std::wstring name(narrow.begin(), narrow.end());
        File         file(name.c_str());
        file.recordsOnly = true;
        cases[i].spoil(file);
        file.Serve();
        LogReader log;
        HModel    model = ModelCreate(name.c_str(), Vec3 {}, 0, nullptr);
        EXPECT_FALSE(ModelIsReady(model)) << cases[i].what;
        std::string expected = "Model: invalid model file '" + narrow + "' (" + cases[i].what + ")";
        EXPECT_EQ(log.Count(LOG_ERROR, expected.c_str()), 1u) << expected;
        HandleClose(model);
        ModelShutdown();
        file.Withdraw();
    }
}
template <size_t N>
inline void ExpectRefusals (const char * prefix, const Refusal (&cases)[N]) {
    ExpectRefusals(prefix, cases, N);
}

inline u32 & FakeMs () {
    static u32 s_ms;
    return s_ms;
}
inline u32 ReadFakeMs () {
    return FakeMs();
}

// Serves files from memory, on a null device
// the test back-end records, and checks at the end that every model and file
// object is gone.
class Fixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        // The test's model files go to a scratch folder it works in, one per
        // process: a death test's child runs the set-up again beside its parent.
        m_workFolder    = TestCurrentFolder();
        m_scratchFolder = TestScratchFolder((L"ModelFiles" + std::to_wstring(GetCurrentProcessId())).c_str());
        SetCurrentDirectoryW(m_scratchFolder.c_str());
        GrTestContext::Fixture::SetUp();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_TRUE(m_device);
        GrDeviceSetDefault(m_device);
        EXPECT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(m_device));
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        FakeMs()          = 5000;
        ModelSetClockForTest(ReadFakeMs);
        ModelSetStartFlag(1);
        ModelSetView(0, 0, 0, 0, 1, 0);
    }
    void TearDown () override {
        for (HModel model : m_models)
            HandleClose(model);
        m_models.clear();
        EXPECT_EQ(ModelGetLiveCountForTest(), 0u);
        ModelShutdown();
        EXPECT_EQ(ModelGetUnusedCountForTest(), 0u);
        // By name: a test's files are usually gone by now.
        for (const std::wstring & name : m_files)
            ModelFileSetMemoryForTest(name.c_str(), nullptr, nullptr);
        ModelSetClockForTest(nullptr);
        ModelSetStartFlag(0);
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
        SetCurrentDirectoryW(m_workFolder.c_str());
        // With those of the death tests' children, which end before their tear-down.
        WIN32_FIND_DATAW data;
        HANDLE           find = FindFirstFileW((m_workFolder + L"\\ModelFiles*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do
                TestRemoveTree(m_workFolder + L"\\" + data.cFileName);
            while (FindNextFileW(find, &data));
            FindClose(find);
        }
    }

    File & Serve (File & file) {
        file.Serve();
        m_files.push_back(file.name);
        return file;
    }
    // Closed at the end of the test unless the test closes it (Forget).
    HModel Create (const wchar_t * name, const Vec3 & position = Vec3 { 0, 0, 0 }, u32 flags = 0) {
        HModel model = ModelCreate(name, position, flags, nullptr);
        m_models.push_back(model);
        return model;
    }
    void Forget (HModel model) {
        for (size_t i = 0; i < m_models.size(); ++i)
            if (m_models[i] == model) {
                m_models.erase(m_models.begin() + (long)i);
                return;
            }
    }
    static CModel * Obj (HModel model) { return ModelFromHandle(model); }
    static CGrModel * Gr (CModel * model) { return IGrModelFromHandle(model->m_grModel); }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
    std::vector<HModel>    m_models;
    std::vector<std::wstring> m_files;
    std::wstring           m_workFolder;
    std::wstring           m_scratchFolder;
};

} // namespace ModelTestFile
