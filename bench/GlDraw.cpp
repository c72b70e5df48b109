// GlDraw: a frame of 10,000 draw items of 5 vertex formats and 20 materials through the OpenGL ES 3 draw
// batches on the driver stand-in, against the same frame through the Direct3D 9 draw batches in the same run.
// Goal: frame time within 1.5 times Direct3D 9's.
#include "Bench.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBuffer.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlDraw.h"

#include <d3d9.h>
#include <string.h>
#include <vector>

namespace {

const u32 kItems     = 10000;
const u32 kFormats   = 5;
const u32 kMaterials = 20;
const u32 kFrames    = 4;

const u32 kGrFormats[kFormats] = {
    GR_FVF_POSITION | GR_FVF_TEXCOORD0,
    GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0,
    GR_FVF_POSITION | GR_FVF_DIFFUSE,
    GR_FVF_POSITION | GR_FVF_NORMAL,
    GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0,
};

// A box: 8 corners, 12 triangles.
const u16       kBoxIndices[36] = { 0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                    2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6, 1, 5, 3, 3, 5, 7 };
std::vector<u8> s_vertexBytes[kFormats];
float           s_bones[kItems][16];

// The graphics core's side, as the upcall tables of both back-ends answer it.
void GeosetIndexData (u32, u32 * indexCount, const u16 ** indices, u32 * used) {
    *indexCount = 36;
    *indices    = kBoxIndices;
    *used       = 8;
}
void GeosetData (u32 id, u32 * vertexCount, const void ** vertices, u32 * fvf) {
    *vertexCount = 8;
    *vertices    = s_vertexBytes[id - 1].data();
    *fvf         = kGrFormats[id - 1];
}
void SetDeviceBit (u32, u32, u32) {}
void SubmodelMatrices (u32, u32, u32, const float ** out) {
    static const float plane[4] = { 0, 0, 1, 0 };
    *out                        = plane;
}
const float * SubmodelTransforms (u32, u32 submodel, u32 * count, const float ** out) {
    *count = 1;
    *out   = s_bones[submodel];
    return *out;
}
// Direct3D 9's shader names no stage; the stage-based shader of the OpenGL ES side names one layer, empty.
void MaterialDataNone (u32, u32 * count, const u32 ** ids) {
    *count = 0;
    *ids   = nullptr;
}
void MaterialDataOneLayer (u32, u32 * count, const u32 ** ids) {
    static const u32 empty[1] = { DDI_INVALID_ID };
    *count                    = 1;
    *ids                      = empty;
}
void Constants (u32, u32 * count, const float (**constants)[4]) {
    *count     = 0;
    *constants = nullptr;
}
void PerfAddCount (u32, u32) {}
void Transform (u32, float view[16], float projection[16], Vec3 * eye) {
    static const float v[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 50, 1 };
    static const float p[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0 };
    memcpy(view, v, sizeof(v));
    memcpy(projection, p, sizeof(p));
    *eye = Vec3 { 0, 0, -50 };
}

void ServeScene (GrUpcallTable * upcalls, GrUpcall materialData) {
    upcalls->entry[GR_UPCALL_GET_GEOSET_INDEX_DATA]       = (GrUpcall)(void *)GeosetIndexData;
    upcalls->entry[GR_UPCALL_GET_GEOSET_DATA]             = (GrUpcall)(void *)GeosetData;
    upcalls->entry[GR_UPCALL_ID_SET_DEVICE_BIT]           = (GrUpcall)(void *)SetDeviceBit;
    upcalls->entry[GR_UPCALL_GET_SUBMODEL_MATRICES]       = (GrUpcall)(void *)SubmodelMatrices;
    upcalls->entry[GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4] = (GrUpcall)(void *)SubmodelTransforms;
    upcalls->entry[GR_UPCALL_GET_MATERIAL_DATA]           = materialData;
    upcalls->entry[GR_UPCALL_GET_CONSTANTS]               = (GrUpcall)(void *)Constants;
    upcalls->entry[GR_UPCALL_PERF_ADD_COUNT]              = (GrUpcall)(void *)PerfAddCount;
    upcalls->entry[GR_UPCALL_GET_TRANSFORM]               = (GrUpcall)(void *)Transform;
}

// One pass of plain states; the vertex shader is generated from the format.
class BenchShader : public CDx9Shader {
public:
    BenchShader(DxContext * context, u32 id) : CDx9Shader(context, id) {}
    u32 SetPass (u32 pass, const u32 ** constMap, u32 * stageCount, const u32 ** stageLayers, u32 * texCoordCount,
                 const u32 ** texGen, const u32 ** texTransform, u32 * passFlags) override {
        if (pass)
            return 0;
        *constMap      = nullptr;
        *stageCount    = 0;
        *stageLayers   = nullptr;
        *texCoordCount = 0;
        *texGen        = nullptr;
        *texTransform  = nullptr;
        *passFlags     = 0;
        return 1;
    }
    u32  GetPassCount () override { return 1; }
    void GetVertexInfo (u32, u32 * vertexShaderId, u32 * keyBits, u32 * texGenCount, const u32 ** texGen) override {
        *vertexShaderId = 0xFFFFFFFF;
        *keyBits        = 1;
        *texGenCount    = 0;
        *texGen         = nullptr;
    }
    bool IsReady () override { return true; }
};

// The batch the graphics core would send: per item its material and draw record, materials round-robin.
std::vector<u8> MakeBatch (u32 shaderId) {
    std::vector<u8> bytes;
    bytes.reserve(sizeof(DdiCmdDrawBatch) + sizeof(DdiCmdBatchShader) +
                  kItems * (sizeof(DdiCmdBatchMaterial) + sizeof(DdiCmdBatchDraw)));
    bytes.resize(sizeof(DdiCmdDrawBatch));
    auto append = [&] (const void * rec, size_t size) {
        size_t at = bytes.size();
        bytes.resize(at + size);
        memcpy(bytes.data() + at, rec, size);
    };
    DdiCmdBatchShader shader = { { sizeof(DdiCmdBatchShader), DDI_CMD_BATCH_SHADER }, shaderId, 0 };
    append(&shader, sizeof(shader));
    for (u32 i = 0; i < kItems; ++i) {
        DdiCmdBatchMaterial material = { { sizeof(DdiCmdBatchMaterial), DDI_CMD_BATCH_MATERIAL }, i % kMaterials, 0 };
        append(&material, sizeof(material));
        DdiCmdBatchDraw draw = {};
        draw.hdr             = { sizeof(DdiCmdBatchDraw), DDI_CMD_BATCH_DRAW };
        draw.modelId         = 1;
        draw.submodel        = i;
        draw.geosetId        = i % kFormats + 1;
        draw.transformId     = 1;
        draw.color           = 0xFFFFFFFF;
        draw.run             = 1;
        append(&draw, sizeof(draw));
    }
    DdiCmdDrawBatch * header = (DdiCmdDrawBatch *)bytes.data();
    header->hdr              = { sizeof(DdiCmdDrawBatch), DDI_CMD_DRAW_BATCH };
    header->ambient          = 0;
    header->total            = (u32)bytes.size();
    return bytes;
}

} // namespace

int main () {
    for (u32 f = 0; f < kFormats; ++f)
        s_vertexBytes[f].assign(8 * GrFvfGetVertexSize(kGrFormats[f]), 0);
    for (u32 i = 0; i < kItems; ++i) {
        float * m = s_bones[i];
        memset(m, 0, 16 * sizeof(float));
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        m[12]                       = (float)(i % 100) - 50.0f;
        m[13]                       = (float)(i / 100) - 50.0f;
    }

    PropContext * previous = PropContextGet();
    PropContext * prop     = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(prop);

    // OpenGL ES: a device through the graphics core on the stand-in, drawing with a stage-based shader.
    HGrDevice grDevice = GrDeviceCreate(GR_INTERFACE_GLES, 0, nullptr);
    if (!grDevice) {
        printf("GlDraw: no OpenGL ES device (libEGL.dll and libGLESv2.dll beside the program)\n");
        return 1;
    }
    GrDeviceSetDefault(grDevice);
    GrDeviceSetMode(grDevice, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(grDevice, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 256);
    GrDeviceSetModeMetric(grDevice, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 256);
    GlContext * gl = GlDdiGetContextForTest(GrDeviceGetIndex());
    if (!GrDeviceValidate(grDevice) || !gl || !gl->devSurface) {
        printf("GlDraw: no OpenGL ES surface\n");
        return 1;
    }
    GrUpcallTable glUpcalls = *gl->upcalls;
    ServeScene(&glUpcalls, (GrUpcall)(void *)MaterialDataOneLayer);
    const GrUpcallTable * glSaved    = gl->upcalls;
    gl->upcalls                      = &glUpcalls;
    const i32               ops[]    = { GR_TEXOP_LOAD };
    CIGrShader *            glShader = IGrShaderCreateLayers(0, 0, 1, ops, nullptr, nullptr, nullptr);
    std::vector<u8>         glBytes  = MakeBatch(IGrShaderGetId(glShader));
    const DdiCmdDrawBatch & glBatch  = *(const DdiCmdDrawBatch *)glBytes.data();
    auto                    glFrame  = [&] {
        GlDrawBatch(gl, glBatch);
        GlBufferFrame(gl);
    };

    // Direct3D 9: a device of its own, as bench/Dx9Draw makes it.
    DxContext * dx  = new DxContext();
    dx->frameNumber = 1;
    if (!Dx9BindAcquire() || !Dx9EnumGetDevice(0, &dx->info)) {
        printf("GlDraw: no Direct3D 9 adapter\n");
        return 1;
    }
    dx->deviceIndex  = gl->deviceIndex;
    WNDCLASSW wc     = {};
    wc.lpfnWndProc   = DefWindowProcW;
    wc.hInstance     = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GlDrawBench";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 256, 256, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    D3DPRESENT_PARAMETERS pp  = {};
    pp.BackBufferWidth        = 256;
    pp.BackBufferHeight       = 256;
    pp.BackBufferFormat       = D3DFMT_X8R8G8B8;
    pp.BackBufferCount        = 1;
    pp.SwapEffect             = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow          = window;
    pp.Windowed               = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval   = D3DPRESENT_INTERVAL_IMMEDIATE;
    DWORD vp =
        (dx->info.capFlags & DEVCAP_HW_TNL) ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (FAILED(Dx9BindGet()->CreateDevice(dx->info.adapter, D3DDEVTYPE_HAL, window, vp, &pp, &dx->device))) {
        printf("GlDraw: no Direct3D 9 device\n");
        return 1;
    }
    dx->softwareVp          = vp == D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    GrUpcallTable dxUpcalls = *GrGetUpcallTable();
    ServeScene(&dxUpcalls, (GrUpcall)(void *)MaterialDataNone);
    dx->upcalls = &dxUpcalls;
    Dx9StateReset(dx);
    Dx9DrawResetState(dx);
    new BenchShader(dx, 1);
    std::vector<u8>         dxBytes = MakeBatch(1);
    const DdiCmdDrawBatch & dxBatch = *(const DdiCmdDrawBatch *)dxBytes.data();
    IDirect3DDevice9 *      device  = dx->device;
    auto                    dxFrame = [&] {
        device->BeginScene();
        dx->inScene = 1;
        Dx9DrawBatch(dx, dxBatch);
        device->EndScene();
        dx->inScene = 0;
        Dx9BufferFrame(dx);
    };

    // Warm both: geometry uploads, vertex shaders and programs are made in the first frame. Each back-end's
    // frame ends with its driver finishing the work, so that neither is timed on queued commands alone.
    auto glFrames = [&] {
        for (u32 f = 0; f < kFrames; ++f)
            glFrame();
        glFinish();
    };
    IDirect3DQuery9 * query = nullptr;
    device->CreateQuery(D3DQUERYTYPE_EVENT, &query);
    auto dxFrames = [&] {
        for (u32 f = 0; f < kFrames; ++f)
            dxFrame();
        if (query) {
            query->Issue(D3DISSUE_END);
            while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
            }
        }
    };
    glFrames();
    dxFrames();

    double glSeconds = BenchTime(glFrames);
    double dxSeconds = BenchTime(dxFrames);
    printf("%u items of %u formats and %u materials a frame, %u frames\n", kItems, kFormats, kMaterials, kFrames);
    BenchReport("GlDrawBatch frame", glSeconds, "Dx9DrawBatch frame", dxSeconds, kFrames);
    double ratio = dxSeconds > 0 ? glSeconds / dxSeconds : 0.0;
    printf("frame time: %.2f ms against %.2f ms, ratio %.2f; goal: at most 1.50 (%s)\n", glSeconds * 1e3 / kFrames,
           dxSeconds * 1e3 / kFrames, ratio, ratio <= 1.5 ? "met" : "NOT met");

    if (query)
        query->Release();
    Dx9ShaderDestroyAll(dx);
    Dx9BufferReleaseAll(dx);
    Dx9FvfReleaseDeclarations(dx);
    device->Release();
    delete dx;
    DestroyWindow(window);
    Dx9BindRelease();
    IGrShaderRelease(glShader);
    gl->upcalls = glSaved;
    HandleClose(grDevice);
    PropContextSet(previous);
    PropContextDestroy(prop);
    return 0;
}
