// Dx9Draw: 10,000 draw items of 5 vertex formats and 20 materials a frame through the draw batches, against a
// bare Direct3D 9 program's DrawIndexedPrimitive loop over the same boxes with the same vertex shader.
// Goal: items per second at least 0.8 times the bare program's.
#include "Bench.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrForTest.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

#include "BenchDrawItems.h"

#include <d3d9.h>
#include <string.h>
#include <vector>

namespace {

using namespace BenchDrawItems;

DdiResult BenchDispatch (u32, u32 bytes, const void * records) {
    const u8 * at  = (const u8 *)records;
    const u8 * end = at + bytes;
    while (at < end) {
        const DdiCommand * cmd = (const DdiCommand *)at;
        if (cmd->type == DDI_CMD_IDENTIFY_ADAPTER && ((const DdiCmdIdentifyAdapter *)cmd)->flags)
            *((const DdiCmdIdentifyAdapter *)cmd)->flags = 0;
        at += cmd->type == DDI_CMD_DRAW_BATCH ? ((const DdiCmdDrawBatch *)cmd)->total : cmd->size;
        if (!cmd->size)
            break;
    }
    return DDI_OK;
}

// The bare program: the same boxes in one static buffer per format, the items in the order the batch draws
// them, one matrix upload and one draw per item.
struct Bare {
    IDirect3DVertexBuffer9 * vb[kFormats]     = {};
    u32                      stride[kFormats] = {};
    IDirect3DVertexShader9 * vs[kFormats]     = {};
    u32                      reg[kFormats]    = {}; // where each shader reads its world-view-projection
    IDirect3DIndexBuffer9 *  ib               = nullptr;
};

// Per item the transposed world x view x projection, as the bare program would keep it.
float s_bareMatrices[kItems][16];

// The order the batch draws its items in: the first three formats each as a run, the last two mixed in
// record order (a group holds four format chains).
std::vector<u32> DrawOrder () {
    std::vector<u32> order;
    for (u32 f = 0; f < 3; ++f) {
        for (u32 i = f; i < kItems; i += kFormats)
            order.push_back(i);
    }
    for (u32 i = 0; i < kItems; ++i) {
        if (i % kFormats >= 3)
            order.push_back(i);
    }
    return order;
}

void BareFrame (IDirect3DDevice9 * device, Bare & bare, const u32 d3dFvf[kFormats], const std::vector<u32> & order) {
    device->SetIndices(bare.ib);
    u32 current = kFormats;
    for (u32 i : order) {
        u32 f = i % kFormats;
        if (f != current) {
            device->SetFVF(d3dFvf[f]);
            device->SetVertexShader(bare.vs[f]);
            device->SetStreamSource(0, bare.vb[f], 0, bare.stride[f]);
            current = f;
        }
        device->SetVertexShaderConstantF(bare.reg[f], s_bareMatrices[i], 4);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
    }
}

} // namespace

int main () {
    for (u32 f = 0; f < kFormats; ++f) {
        s_vertexBytes[f].resize(8 * GrFvfGetVertexSize(kGrFormats[f]));
        for (size_t b = 0; b < s_vertexBytes[f].size(); ++b)
            s_vertexBytes[f][b] = 0;
    }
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
    GrSetDispatchForTest(BenchDispatch);
    HGrDevice grDevice = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);

    DxContext * context  = new DxContext();
    context->frameNumber = 1;
    if (!grDevice || !Dx9BindAcquire() || !Dx9EnumGetDevice(0, &context->info)) {
        printf("Dx9Draw: no Direct3D 9 adapter\n");
        return 1;
    }
    context->deviceIndex = GrDeviceLookup(grDevice)->m_id;
    WNDCLASSW wc         = {};
    wc.lpfnWndProc       = DefWindowProcW;
    wc.hInstance         = GetModuleHandleW(nullptr);
    wc.lpszClassName     = L"Dx9DrawBench";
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
    DWORD vp                  = (context->info.capFlags & DEVCAP_HW_TNL) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                         : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (FAILED(Dx9BindGet()->CreateDevice(context->info.adapter, D3DDEVTYPE_HAL, window, vp, &pp, &context->device))) {
        printf("Dx9Draw: no device\n");
        return 1;
    }
    context->softwareVp = vp == D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    GrUpcallTable upcalls                                = *GrGetUpcallTable();
    upcalls.entry[GR_UPCALL_GET_GEOSET_INDEX_DATA]       = (GrUpcall)(void *)GeosetIndexData;
    upcalls.entry[GR_UPCALL_GET_GEOSET_DATA]             = (GrUpcall)(void *)GeosetData;
    upcalls.entry[GR_UPCALL_ID_SET_DEVICE_BIT]           = (GrUpcall)(void *)SetDeviceBit;
    upcalls.entry[GR_UPCALL_GET_SUBMODEL_MATRICES]       = (GrUpcall)(void *)SubmodelMatrices;
    upcalls.entry[GR_UPCALL_GET_SUBMODEL_TRANSFORMS_4X4] = (GrUpcall)(void *)SubmodelTransforms;
    upcalls.entry[GR_UPCALL_GET_MATERIAL_DATA]           = (GrUpcall)(void *)MaterialDataNone;
    upcalls.entry[GR_UPCALL_GET_CONSTANTS]               = (GrUpcall)(void *)Constants;
    upcalls.entry[GR_UPCALL_PERF_ADD_COUNT]              = (GrUpcall)(void *)PerfAddCount;
    upcalls.entry[GR_UPCALL_GET_TRANSFORM]               = (GrUpcall)(void *)Transform;
    context->upcalls                                     = &upcalls;

    Dx9StateReset(context);
    Dx9DrawResetState(context);
    new BenchShader(context, 1);
    std::vector<u8>         batchBytes = MakeBatch(1);
    const DdiCmdDrawBatch & batch      = *(const DdiCmdDrawBatch *)batchBytes.data();
    IDirect3DDevice9 *      device     = context->device;

    auto moduleFrame = [&] {
        device->BeginScene();
        context->inScene = 1;
        Dx9DrawBatch(context, batch);
        device->EndScene();
        context->inScene = 0;
        Dx9BufferFrame(context);
    };

    // The bare program: the same formats, buffers and generated vertex shader the module ends up with.
    Bare bare;
    u32  d3dFvf[kFormats];
    for (u32 f = 0; f < kFormats; ++f) {
        d3dFvf[f]      = Dx9FvfFromGrFvf(kGrFormats[f]);
        bare.stride[f] = GrFvfGetVertexSize(kGrFormats[f]);
        device->CreateVertexBuffer(8 * bare.stride[f], D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &bare.vb[f], nullptr);
        void * dest;
        if (bare.vb[f] && SUCCEEDED(bare.vb[f]->Lock(0, 0, &dest, 0))) {
            memcpy(dest, s_vertexBytes[f].data(), s_vertexBytes[f].size());
            bare.vb[f]->Unlock();
        }
    }
    device->CreateIndexBuffer(sizeof(kBoxIndices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &bare.ib,
                              nullptr);
    void * dest;
    if (bare.ib && SUCCEEDED(bare.ib->Lock(0, 0, &dest, 0))) {
        memcpy(dest, kBoxIndices, sizeof(kBoxIndices));
        bare.ib->Unlock();
    }

    // The vertex shaders the draws get: unlit, the colour to the first output, no haze.
    const u32 lightKey = (SHADER_HAZE_NONE | 1 << 2) << 6;
    for (u32 f = 0; f < kFormats; ++f) {
        TArray<u32> tokens { 256 };
        TArray<u32> map { 16 };
        Dx9ShaderGenBuild(&tokens, &map, lightKey, d3dFvf[f], 0, nullptr, context->boneMatrixCount);
        device->CreateVertexShader((const DWORD *)tokens.Data(), &bare.vs[f]);
        for (u32 k = 0; k + 1 < map.Count(); k += 2) {
            if (map[k] == SHADER_CONST_WORLD_VIEW_PROJ)
                bare.reg[f] = map[k + 1] & 0xFFFF;
        }
    }
    for (u32 i = 0; i < kItems; ++i) {
        // The camera above is a translation by 50 in z and a projection with w = z.
        float m[16];
        memcpy(m, s_bones[i], sizeof(m));
        m[14] += 50.0f;
        const float wvp[16] = { m[0], m[1], m[2],  m[2],  m[4],  m[5],  m[6],         m[6],
                                m[8], m[9], m[10], m[10], m[12], m[13], m[14] - 0.1f, m[14] };
        for (u32 r = 0; r < 4; ++r) {
            for (u32 c = 0; c < 4; ++c)
                s_bareMatrices[i][4 * r + c] = wvp[4 * c + r];
        }
    }

    // Warm the module: geometry uploads and vertex shaders are made in the first frame.
    moduleFrame();
    const std::vector<u32> order     = DrawOrder();
    auto                   bareFrame = [&] {
        device->BeginScene();
        BareFrame(device, bare, d3dFvf, order);
        device->EndScene();
    };
    bareFrame();

    double module    = BenchTime([&] {
        for (u32 f = 0; f < kFrames; ++f)
            moduleFrame();
    });
    double reference = BenchTime([&] {
        for (u32 f = 0; f < kFrames; ++f)
            bareFrame();
    });
    printf("%u items of %u formats and %u materials a frame, %u frames\n", kItems, kFormats, kMaterials, kFrames);
    BenchReport("Dx9DrawBatch per item", module, "bare DrawIndexedPrimitive loop", reference,
                (uint64_t)kItems * kFrames);
    double ratio = module > 0 ? reference / module : 0.0;
    printf("items per second: %.0f against %.0f, ratio %.2f; goal: at least 0.80 (%s)\n", kItems * kFrames / module,
           kItems * kFrames / reference, ratio, ratio >= 0.8 ? "met" : "NOT met");

    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    for (IDirect3DVertexBuffer9 * vb : bare.vb) {
        if (vb)
            vb->Release();
    }
    if (bare.ib)
        bare.ib->Release();
    device->SetVertexShader(nullptr);
    for (IDirect3DVertexShader9 * vs : bare.vs) {
        if (vs)
            vs->Release();
    }
    Dx9ShaderDestroyAll(context);
    Dx9BufferReleaseAll(context);
    Dx9FvfReleaseDeclarations(context);
    device->Release();
    delete context;
    DestroyWindow(window);
    Dx9BindRelease();
    HandleClose(grDevice);
    GrSetDispatchForTest(nullptr);
    PropContextSet(previous);
    PropContextDestroy(prop);
    return 0;
}
