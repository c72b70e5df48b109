// Dx9Upload: uploading and binding 5,000 dynamic vertex sets of 64 vertices a frame through the buffer module,
// against a bare Direct3D 9 program that writes the same bytes into one dynamic buffer with discard and
// no-overwrite locks. Goal: within 1.5 times the bare program.
#include "Bench.h"

#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9BufferInt.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"

#include <d3d9.h>
#include <string.h>
#include <vector>

namespace {

const u32 kSets     = 5000;
const u32 kVertices = 64;
const u32 kIndices  = 96; // 32 quads
const u32 kFvf      = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1);
const u32 kStride   = 24;
const u32 kFrames   = 10;

std::vector<u8>  s_vertexData (kVertices * kStride);
std::vector<u16> s_indexData(kIndices);
GrMatrix         s_world;

// The dynamic sets as the graphics core would answer for them: every set writes the same bytes.
u32 UploadFvf (u32) {
    return kFvf;
}
u32 UploadIndexCount (u32) {
    return kIndices;
}
u32 UploadVertexCount (u32) {
    return kVertices;
}
void UploadData (u32 vertexCount, void * vertices, GrFvf, u32 indexCount, u16 * indices, u32, u32, const GrMatrix *,
                 u32 * transformed, u32) {
    memcpy(vertices, s_vertexData.data(), (size_t)vertexCount * kStride);
    memcpy(indices, s_indexData.data(), indexCount * sizeof(u16));
    *transformed = 1;
}
void UploadWorld (u32, u32, const GrMatrix ** out) {
    *out = &s_world;
}

GrUpcallTable UploadUpcalls () {
    GrUpcallTable table                           = {};
    table.entry[GR_UPCALL_DYNASET_GET_VALUE]      = (GrUpcall)(void *)UploadFvf;
    table.entry[GR_UPCALL_DYNASET_GET_VALUE2]     = (GrUpcall)(void *)UploadIndexCount;
    table.entry[GR_UPCALL_DYNASET_GET_VALUE3]     = (GrUpcall)(void *)UploadVertexCount;
    table.entry[GR_UPCALL_DYNASET_GET_DATA]       = (GrUpcall)(void *)UploadData;
    table.entry[GR_UPCALL_GET_SUBMODEL_TRANSFORM] = (GrUpcall)(void *)UploadWorld;
    return table;
}

// One frame of the buffer module: per set its ranges, filled and bound, as a draw batch takes them.
void ModuleFrame (DxContext * context) {
    DdiCmdBatchDraw item = {};
    for (u32 set = 0; set < kSets; ++set) {
        item.geosetId = set;
        u32             skinned, fvf, count, first, elements;
        DxBufferAlloc * vertices;
        DxBufferAlloc * indices;
        if (!Dx9BufferGetDynaset(context, item, &skinned, &fvf, &vertices, &indices, &count))
            continue;
        Dx9BufferSetVertices(context, &context->draw, vertices);
        Dx9BufferSetIndices(context, &context->draw, indices);
        Dx9BufferGetRange(vertices, &first, &elements);
        Dx9BufferGetRange(indices, &first, &elements);
        BenchKeep(first);
    }
    Dx9BufferFrame(context);
}

// The same bytes through one dynamic vertex buffer and one index buffer a bare program would keep: discard at
// the start of the frame, no-overwrite after.
struct BareBuffers {
    IDirect3DVertexBuffer9 * vb = nullptr;
    IDirect3DIndexBuffer9 *  ib = nullptr;
};

void BareFrame (IDirect3DDevice9 * device, BareBuffers & bare) {
    u32 vbOffset = 0, ibOffset = 0;
    for (u32 set = 0; set < kSets; ++set) {
        DWORD  flags = set ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD;
        void * dest;
        if (SUCCEEDED(bare.vb->Lock(vbOffset, kVertices * kStride, &dest, flags | D3DLOCK_NOSYSLOCK))) {
            memcpy(dest, s_vertexData.data(), kVertices * kStride);
            bare.vb->Unlock();
        }
        if (SUCCEEDED(bare.ib->Lock(ibOffset, kIndices * 2, &dest, flags | D3DLOCK_NOSYSLOCK))) {
            memcpy(dest, s_indexData.data(), kIndices * 2);
            bare.ib->Unlock();
        }
        // A bare program binds once per frame and draws at offsets.
        if (!set) {
            device->SetStreamSource(0, bare.vb, 0, kStride);
            device->SetIndices(bare.ib);
        }
        vbOffset += kVertices * kStride;
        ibOffset += kIndices * 2;
    }
}

} // namespace

int main () {
    for (u32 i = 0; i < kVertices * kStride; ++i)
        s_vertexData[i] = (u8)(i * 37);
    for (u32 i = 0; i < kIndices; ++i)
        s_indexData[i] = (u16)(i % kVertices);

    DxContext * context  = new DxContext();
    context->frameNumber = 1;
    if (!Dx9BindAcquire() || !Dx9EnumGetDevice(0, &context->info)) {
        printf("Dx9Upload: no Direct3D 9 adapter\n");
        return 1;
    }
    WNDCLASSW wc     = {};
    wc.lpfnWndProc   = DefWindowProcW;
    wc.hInstance     = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Dx9UploadBench";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth       = 64;
    pp.BackBufferHeight      = 64;
    pp.BackBufferFormat      = D3DFMT_X8R8G8B8;
    pp.BackBufferCount       = 1;
    pp.SwapEffect            = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow         = window;
    pp.Windowed              = TRUE;
    DWORD vp                 = (context->info.capFlags & DEVCAP_HW_TNL) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                        : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (FAILED(Dx9BindGet()->CreateDevice(context->info.adapter, D3DDEVTYPE_HAL, window, vp, &pp, &context->device))) {
        printf("Dx9Upload: no device\n");
        return 1;
    }
    context->softwareVp                = vp == D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    static const GrUpcallTable upcalls = UploadUpcalls();
    context->upcalls                   = &upcalls;

    BareBuffers bare;
    DWORD       usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | (context->softwareVp ? D3DUSAGE_SOFTWAREPROCESSING : 0);
    if (FAILED(context->device->CreateVertexBuffer(kSets * kVertices * kStride, usage, 0, D3DPOOL_DEFAULT, &bare.vb,
                                                   nullptr)) ||
        FAILED(context->device->CreateIndexBuffer(kSets * kIndices * 2, usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                                  &bare.ib, nullptr))) {
        printf("Dx9Upload: no buffers\n");
        return 1;
    }

    // Warm both: the module makes its blocks in the first frame and reuses them after.
    ModuleFrame(context);
    BareFrame(context->device, bare);
    double module    = BenchTime([&] {
        for (u32 f = 0; f < kFrames; ++f)
            ModuleFrame(context);
    });
    double reference = BenchTime([&] {
        for (u32 f = 0; f < kFrames; ++f)
            BareFrame(context->device, bare);
    });
    printf("%u dynamic sets of %u vertices and %u indices a frame, %u frames\n", kSets, kVertices, kIndices, kFrames);
    BenchReport("Dx9BufferGetDynaset + bind", module, "bare discard/no-overwrite", reference,
                (uint64_t)kSets * kFrames);
    printf("goal: ratio at most 1.50 (%s)\n", module <= 1.5 * reference ? "met" : "NOT met");

    context->device->SetStreamSource(0, nullptr, 0, 0);
    context->device->SetIndices(nullptr);
    bare.vb->Release();
    bare.ib->Release();
    Dx9BufferReleaseAll(context);
    context->device->Release();
    delete context;
    DestroyWindow(window);
    Dx9BindRelease();
    return 0;
}
