// ModelMtlTestFile: model-file material data built in memory, and a recorded device whose back-end the material tests read.
#pragma once

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrMatFile.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrTestBackend.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTestMaterial.h"
#include "Engine/Model/ModelMatInt.h"
#include "TestUtil.h"

#include <deque>
#include <string>
#include <vector>

struct MtlTestLayer {
    i32 op;
    u32 flags     = 0;
    u32 pathIndex = 0;
    u32 selector  = 6;
    i32 a         = 0;
    i32 b         = 0;
};

// A model file's material data; the views of `file` point into it.
class MtlTestFile {
public:
    MtlTestFile () { file.path = L"C:\\models\\orc.mdl"; }
    ~MtlTestFile () { ModelMtlFileRelease(&file); }

    void Layered (u32 sortOrder, u32 pixelShaderId, u32 mtlFlags, const std::vector<MtlTestLayer> & layers) {
        ModelLayeredMtl m = {};
        m.flags           = mtlFlags;
        m.shaderCount     = (u32)layers.size();
        m.sortOrder       = sortOrder;
        m.pixelShaderId   = pixelShaderId;
        m_layered.push_back(m);
        for (const MtlTestLayer & l : layers) {
            m_selector.push_back(l.selector);
            m_flags.push_back(l.flags);
            m_a.push_back(l.a);
            m_unused.push_back(0);
            m_b.push_back(l.b);
            m_ops.push_back(l.op);
            m_path.push_back(l.pathIndex);
        }
    }
    // A binary material naming material file `name`, with its texture
    // references {path index, selector} and constant values; the file's
    // animated constants [first, end) of `animCount`.
    void Binary (const wchar_t * name, const std::vector<std::pair<u32, u32>> & refs, const std::vector<u32> & consts,
                 u32 firstAnim = 0, u32 endAnim = 0) {
        ModelBinaryMtl m = {};
        m.nameIndex      = (u32)m_mtlNames.size();
        m.texRefCount    = (u32)refs.size();
        m.constCount     = (u32)consts.size();
        m.firstAnimConst = firstAnim;
        m.endAnimConst   = endAnim;
        m_binary.push_back(m);
        m_mtlNames.push_back(name);
        for (auto & r : refs)
            m_refs.push_back({0, r.first, r.second});
        for (u32 v : consts)
            m_consts.push_back({0, v, 0});
    }
    // Textures of distinct colours for the path indices.
    void Textures (u32 count) {
        for (u32 i = 0; i < count; ++i) {
            m_names.push_back(L"tex" + std::to_wstring(i) + L".dds");
            u32 argb = 0xFF000000 | (i * 0x203040 + 0x10);
            file.baseTexs.Add(GrBuildSolidColorTexture(&argb));
        }
    }
    ModelMtlFile * Done () {
        m_namePtrs.clear();
        for (const std::wstring & name : m_names)
            m_namePtrs.push_back(name.c_str());
        file.texCount             = (u32)m_names.size();
        file.texNames             = m_namePtrs.data();
        file.layeredCount         = (u32)m_layered.size();
        file.layered              = m_layered.data();
        file.layerTotal           = (u32)m_ops.size();
        file.layers.selector      = m_selector.data();
        file.layers.flags         = m_flags.data();
        file.layers.valueA        = m_a.data();
        file.layers.unused        = m_unused.data();
        file.layers.valueB        = m_b.data();
        file.layers.texOp         = m_ops.data();
        file.layers.pathIndex     = m_path.data();
        m_mtlNamePtrs.clear();
        for (const std::wstring & name : m_mtlNames)
            m_mtlNamePtrs.push_back(name.c_str());
        file.binaryCount          = (u32)m_binary.size();
        file.binary               = m_binary.data();
        file.texRefTotal          = (u32)m_refs.size();
        file.texRefs              = m_refs.data();
        file.constTotal           = (u32)m_consts.size();
        file.consts               = m_consts.data();
        file.mtlFileCount         = (u32)m_mtlNames.size();
        file.mtlFileNames         = m_mtlNamePtrs.data();
        return &file;
    }

    ModelMtlFile file;

private:
    std::vector<ModelLayeredMtl> m_layered;
    std::vector<u32>             m_selector, m_flags, m_unused, m_path;
    std::vector<i32>             m_a, m_b, m_ops;
    std::deque<std::wstring>     m_names;
    std::vector<const wchar_t *> m_namePtrs;
    std::vector<ModelBinaryMtl>  m_binary;
    std::vector<ModelTexRef>     m_refs;
    std::vector<ModelConstRec>   m_consts;
    std::deque<std::wstring>     m_mtlNames;
    std::vector<const wchar_t *> m_mtlNamePtrs;
};

// The interactive context with a null device recorded by the test back-end.
class MtlTestDevice : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        EnterInteractive();
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_TRUE(m_device);
        GrDeviceSetDefault(m_device);
        EXPECT_TRUE(GrDeviceSetMode(m_device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(m_device));
        m_backend.Clear();
    }
    void TearDown () override {
        ModelTexShutdown();
        ModelSetTextureQuality(0);
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
        LeaveInteractive();
    }

    // The capability word the back-end reports (0x8000 programmable stages,
    // 0x200 programs instead of images).
    void Caps (u32 caps) {
        typedef void (*SetMetric)(u32, u32, u32, u32, bool);
        ((SetMetric)m_backend.upcalls->entry[GR_UPCALL_SET_MODE_METRIC])(GrDeviceLookup(m_device)->m_id,
                                                                         GR_MODE_WINDOWED, GR_METRIC_CAPS, caps, false);
        EXPECT_EQ(caps, GrDeviceGetMetric(nullptr, GR_METRIC_CAPS));
    }

    using Info = GrTestMaterialInfo;
    static Info InfoOf (HGrMaterial material) { return GrTestMaterialInfoOf(material); }
    // The layer textures the back-end is told of.
    u32 LayerCount (HGrMaterial material) { return GrTestMaterialLayerCount(m_backend.upcalls, material); }
    // The passes' stage records as the back-end reads them; each pass ends
    // with its closing record (colour op: the buffer operation).
    std::vector<std::vector<GrStageRecord>> Passes (HGrMaterial material) {
        typedef u32 (*GetPass)(u32, u32, u32[], GrStageRecord[], u32 *, u32 *, u32 *);
        GetPass                                 get = (GetPass)m_backend.upcalls->entry[GR_UPCALL_GET_SHADER_PASS_DATA];
        std::vector<std::vector<GrStageRecord>> out;
        u32                                     id = InfoOf(material).shaderId;
        for (u32 pass = 0; pass < 8; ++pass) {
            u32           counts[8] = {};
            GrStageRecord records[32];
            u32           flags, mask, last = 0;
            counts[pass] = 32;
            if (!get(id, pass, counts, records, &flags, &mask, &last))
                break;
            out.emplace_back(records, records + counts[pass]);
            if (last)
                break;
        }
        return out;
    }
    // The material file bytes a material draws with (from its DX9S chunk on).
    std::string Chunk (HGrMaterial material) { return GrTestMaterialChunk(m_backend.upcalls, material); }
    static bool Same (HGrMaterial a, HGrMaterial b) { return IGrMaterialFromHandle(a) == IGrMaterialFromHandle(b); }

    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
};
