// ModelTestFile: model files built in memory for the model tests, and the fixture that serves them and checks nothing leaks.
#pragma once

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

#include <gtest/gtest.h>
#include <math.h>
#include <string>
#include <vector>

namespace ModelTestFile {

// A small valid file: one sequence (id 10, ticks 0 to 1000), bones that pop
// nothing, one mesh part per material and the attachment points asked for.
// Each material has one layer of the file's first texture (Skin.tex unless
// the test names textures).
struct File {
    std::wstring                       name;
    ModelSkelData                      skel {};
    ModelGeomData                      geom {};
    std::vector<ModelSeqRec>           seqs;
    std::vector<ModelBone>             bones;
    std::vector<ModelAttachRec>        attach;
    std::vector<ModelDeformerRec>      deformers;
    std::vector<std::vector<u32>>      deformerBones;
    std::vector<ModelMeshPart>         meshParts;
    std::vector<ModelCloudRec>         clouds;
    std::vector<ModelEmitterRec>       emitters;
    std::vector<ModelClothRec>         cloths;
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
            meshParts.push_back(ModelMeshPart { nullptr, (u16)i, 0, { 3, 3, 3 }, 0 });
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

    void Serve () {
        Finish();
        ModelFileSetMemoryForTest(name.c_str(), &skel, &geom);
    }
    void Withdraw () { ModelFileSetMemoryForTest(name.c_str(), nullptr, nullptr); }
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

inline u32 & FakeMs () {
    static u32 s_ms;
    return s_ms;
}
inline u32 ReadFakeMs () {
    return FakeMs();
}

// Serves files from memory, assembles graphics models from one triangle per
// component (materials come from the file's material set), on a null device
// the test back-end records, and checks at the end that every model and file
// object is gone.
class Fixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_TRUE(m_device);
        GrDeviceSetDefault(m_device);
        EXPECT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(m_device));
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        const Vec3 v[3]   = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
        const u16  idx[3] = { 0, 1, 2 };
        Geoset()          = GrGeosetCreate(3, GR_FVF_POSITION, v, 3, idx, 0);
        u32 argb          = 0xffffffff;
        Material()        = GrBuildSolidColorMaterialPlain(&argb);
        FakeMs()          = 5000;
        ModelSetClockForTest(ReadFakeMs);
        ModelSetComponentsForTest(Components);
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
        ModelSetComponentsForTest(nullptr);
        ModelSetClockForTest(nullptr);
        ModelSetStartFlag(0);
        HandleClose(Geoset());
        GrMaterialClose(Material());
        GrTransformSetIdentity(GR_TRANSFORM_WORLD);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
    }

    static HGrGeoset & Geoset () {
        static HGrGeoset s_geoset;
        return s_geoset;
    }
    static HGrMaterial & Material () {
        static HGrMaterial s_material;
        return s_material;
    }
    static void Components (CModel *, u32, u32, HGrGeometry * geometry, HGrMaterial * material) {
        *geometry = Geoset();
        *material = Material();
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
};

} // namespace ModelTestFile
