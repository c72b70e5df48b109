// Dx9RefScene: the reference scene's frame through the whole graphics core on Direct3D 9 against a bare Direct3D 9 program drawing the same boxes with the same shaders and textures.
// Goal: the core's frame time within 1.5 times the bare program's.
#include "Bench.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrProc.h"
#include "Engine/Gr/GrRender.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/RefScene/GrRefScene.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"

#include <algorithm>
#include <d3d9.h>
#include <math.h>
#include <string.h>
#include <vector>
#include "Engine/Gr/Dx9/Dx9Ddi.h"

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_dx9RefSceneRegistered = (GrDdiRegisterBackend(GR_INTERFACE_DX9, Dx9DdiEntry), true);

namespace {

const u32 FRAMES = 100;

using GrRefScene::Desc;

//============================================================================
// The core: the scene's own build, one frame a call
//============================================================================
struct Engine {
    GrRefScene::Scene scene;
    const Desc *      desc = nullptr;

    bool Open (const Desc & d) {
        desc = &d;
        return GrRefScene::Build(GR_INTERFACE_DX9, d, &scene);
    }
    void Frames (u32 count) {
        for (u32 i = 0; i < count; ++i) {
            GrRefScene::Draw(*desc, &scene);
            GrDeviceFlush(scene.device);
            GrDeviceEndFrame(scene.device);
        }
    }
    void Close () { GrRefScene::Free(&scene); }
};

//============================================================================
// The bare program: its own window and device, the boxes in one static
// buffer, the vertex shader generated for the same lights, the same
// compressed solid-colour textures, and the states the materials ask for
//============================================================================
// The box builder's 26 vertices (position, normal, u, v) and 48 indices.
void BoxVertices (const float half[3], float out[26][8]) {
    const float x0 = -half[0], y0 = -half[1], z0 = -half[2], x1 = half[0], y1 = half[1], z1 = half[2];
    const float v[26][8] = {
        { 0, 0, z0, 0, 0, -1, 0, 0 },          { x0, y0, z0, 0, 0, -1, 0, .25f },    { x1, y0, z0, 0, 0, -1, .25f, .25f },
        { x1, y1, z0, 0, 0, -1, .5f, .25f },   { x0, y1, z0, 0, 0, -1, .75f, .25f }, { 0, 0, z1, 0, 0, 1, 0, 1 },
        { x0, y0, z1, 0, 0, 1, 0, .75f },      { x1, y0, z1, 0, 0, 1, .25f, .75f },  { x1, y1, z1, 0, 0, 1, .5f, .75f },
        { x0, y1, z1, 0, 0, 1, .75f, .75f },   { x0, y0, z0, 0, -1, 0, 0, .25f },    { x1, y0, z0, 0, -1, 0, .25f, .25f },
        { x0, y0, z1, 0, -1, 0, 0, .75f },     { x1, y0, z1, 0, -1, 0, .25f, .75f }, { x1, y0, z0, 1, 0, 0, .25f, .25f },
        { x1, y1, z0, 1, 0, 0, .5f, .25f },    { x1, y0, z1, 1, 0, 0, .25f, .75f },  { x1, y1, z1, 1, 0, 0, .5f, .75f },
        { x1, y1, z0, 0, 1, 0, .5f, .25f },    { x0, y1, z0, 0, 1, 0, .75f, .25f },  { x1, y1, z1, 0, 1, 0, .5f, .75f },
        { x0, y1, z1, 0, 1, 0, .75f, .75f },   { x0, y1, z0, -1, 0, 0, .75f, .25f }, { x0, y0, z0, -1, 0, 0, 1, .25f },
        { x0, y1, z1, -1, 0, 0, .75f, .75f },  { x0, y0, z1, -1, 0, 0, 1, .75f },
    };
    memcpy(out, v, sizeof(v));
}
const u16 kBoxIndices[48] = { 0,  2,  1,  0,  3,  2,  0,  4,  3,  0,  1,  4,  5,  6,  7,  5,  7,  8,  5,  8,  9,  5,  9,  6,
                              10, 11, 12, 12, 11, 13, 14, 15, 16, 16, 15, 17, 18, 19, 20, 20, 19, 21, 22, 23, 24, 24, 23, 25 };

// Rows of a 4 x 4 matrix in the row-vector form: p' = p M.
struct Mat4 {
    float m[4][4];
};
Mat4 Multiply (const Mat4 & a, const Mat4 & b) {
    Mat4 r = {};
    for (u32 i = 0; i < 4; ++i)
        for (u32 j = 0; j < 4; ++j)
            for (u32 k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

struct Bare {
    HWND                      window = nullptr;
    IDirect3D9 *              d3d    = nullptr;
    IDirect3DDevice9 *        device = nullptr;
    IDirect3DVertexBuffer9 *  vb     = nullptr;
    IDirect3DIndexBuffer9 *   ib     = nullptr;
    struct Variant {
        IDirect3DVertexShader9 * vs = nullptr;
        // Registers of the constants the shader reads (-1: not read).
        i32                      reg[SHADER_CONSTS];
    };
    // By the number of point lights.
    Variant                   variants[GrRefScene::LIGHTS + 1];
    Variant *                 current = nullptr;
    u32                       currentMask = 0;
    u32                       shaderChanges = 0;
    IDirect3DTexture9 *       textures[GrRefScene::MATERIALS] = {};
    u32                       fvf    = 0;
    u32                       stride = 0;
    // Ambient and directional constants by id; the point lights' pairs by light.
    float                     lights[SHADER_CONSTS][4] = {};
    float                     pointPos[GrRefScene::LIGHTS][4]     = {};
    float                     pointDiffuse[GrRefScene::LIGHTS][4] = {};
    u32                       pointCount = 0;
    // Per box: the point lights that reach it (bit i: point light i).
    std::vector<u32>          reach;
    // Per box: its world rows and world x view x projection, transposed, as the shader reads them.
    std::vector<float>        world;
    std::vector<float>        wvp;
    std::vector<float>        depth;
    std::vector<u32>          opaque, translucent;
    const Desc *              desc = nullptr;

    bool Open (const Desc & d) {
        desc             = &d;
        WNDCLASSW wc     = {};
        wc.lpfnWndProc   = DefWindowProcW;
        wc.hInstance     = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Dx9RefSceneBare";
        RegisterClassW(&wc);
        RECT rect = { 0, 0, (LONG)d.width, (LONG)d.height };
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        window         = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                                         rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
        HMODULE module = LoadLibraryA("d3d9.dll");
        typedef IDirect3D9 *(WINAPI * CreateProc)(UINT);
        CreateProc create = module ? (CreateProc)(void *)GetProcAddress(module, "Direct3DCreate9") : nullptr;
        d3d               = create ? create(D3D_SDK_VERSION) : nullptr;
        if (!window || !d3d)
            return false;
        D3DDISPLAYMODE mode;
        d3d->GetAdapterDisplayMode(0, &mode);
        D3DPRESENT_PARAMETERS pp  = {};
        pp.BackBufferWidth        = d.width;
        pp.BackBufferHeight       = d.height;
        pp.BackBufferFormat       = mode.Format;
        pp.BackBufferCount        = 1;
        pp.SwapEffect             = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow          = window;
        pp.Windowed               = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.PresentationInterval   = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device)))
            return false;
        return MakeGeometry() && MakeTextures() && MakeShaders() && MakeConstants();
    }

    bool MakeGeometry () {
        fvf    = Dx9FvfFromGrFvf(GR_BUILD_FVF);
        stride = 32;
        if (FAILED(device->CreateVertexBuffer(GrRefScene::BOXES * 26 * stride, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                              &vb, nullptr))
            || FAILED(device->CreateIndexBuffer(sizeof(kBoxIndices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                D3DPOOL_MANAGED, &ib, nullptr)))
            return false;
        float (*verts)[26][8];
        if (FAILED(vb->Lock(0, 0, (void **)&verts, 0)))
            return false;
        for (u32 i = 0; i < GrRefScene::BOXES; ++i)
            BoxVertices(desc->boxes[i].half, verts[i]);
        vb->Unlock();
        void * indices;
        if (FAILED(ib->Lock(0, 0, &indices, 0)))
            return false;
        memcpy(indices, kBoxIndices, sizeof(kBoxIndices));
        ib->Unlock();
        return true;
    }

    // 4 x 4 solid colours with three levels of one block each, as the scene's materials have them.
    bool MakeTextures () {
        for (u32 m = 0; m < GrRefScene::MATERIALS; ++m) {
            u32       color  = desc->materials[m].color;
            u32       alpha  = color >> 24;
            D3DFORMAT format = alpha == 255 || alpha == 0 ? D3DFMT_DXT1 : D3DFMT_DXT5;
            u8        block[16];
            u32       size = 8;
            if (format == D3DFMT_DXT5) {
                ImgDxtSolidAlphaBlock(block, alpha);
                ImgDxtSolidColorBlock(block + 8, color, false);
                size = 16;
            }
            else {
                ImgDxtSolidColorBlock(block, color, true);
            }
            if (FAILED(device->CreateTexture(4, 4, 3, 0, format, D3DPOOL_MANAGED, &textures[m], nullptr)))
                return false;
            for (u32 level = 0; level < 3; ++level) {
                D3DLOCKED_RECT locked;
                if (FAILED(textures[m]->LockRect(level, &locked, nullptr, 0)))
                    return false;
                memcpy(locked.pBits, block, size);
                textures[m]->UnlockRect(level);
            }
        }
        return true;
    }

    // The shaders the core's draws get: the three directional lights and the
    // point lights that reach the box, the lit colour to the first output, no
    // haze, one texture coordinate set passed through. A box takes the point
    // lights whose reach (a cube around the light) overlaps its world box.
    bool MakeShaders () {
        u32 dir = 0;
        for (const GrRefScene::Light & l : desc->lights)
            dir += l.type == GR_LIGHT_DIRECTIONAL;
        for (u32 points = 0; points <= GrRefScene::LIGHTS - dir; ++points) {
            Variant &   v        = variants[points];
            const u32   lightKey = ((SHADER_HAZE_NONE << SHADER_KEY_HAZE_SHIFT) | SHADER_KEY_DIFFUSE)
                               | (points << SHADER_KEY_PT_COUNT_SHIFT) | dir;
            const u32   texGen[1] = { 0 };
            TArray<u32> tokens { 256 };
            TArray<u32> map { 16 };
            if (!Dx9ShaderGenBuild(&tokens, &map, lightKey, fvf, 1, texGen, 0))
                return false;
            for (i32 & r : v.reg)
                r = -1;
            for (u32 k = 0; k + 1 < map.Count(); k += 2)
                v.reg[map[k]] = (i32)(map[k + 1] & 0xFFFF);
            if (FAILED(device->CreateVertexShader((const DWORD *)tokens.Data(), &v.vs)))
                return false;
        }
        return true;
    }

    bool MakeConstants () {
        // Lights, as the draws hand them to the shader.
        float ambient[3] = {};
        u32   dir = 0, point = 0;
        for (const GrRefScene::Light & l : desc->lights) {
            float c[3]  = { (float)((l.color >> 16) & 255), (float)((l.color >> 8) & 255), (float)(l.color & 255) };
            float c2[3] = { (float)((l.dualColor >> 16) & 255), (float)((l.dualColor >> 8) & 255),
                            (float)(l.dualColor & 255) };
            for (u32 k = 0; k < 3; ++k) {
                c[k] *= l.intensity / 255.0f;
                ambient[k] += l.dualIntensity > 0 ? c2[k] * l.dualIntensity / 255.0f : 0.0f;
            }
            if (l.type == GR_LIGHT_DIRECTIONAL) {
                float * d = lights[SHADER_CONST_LIGHT_DIR_DIR + dir];
                float * k = lights[SHADER_CONST_LIGHT_DIR_DIFFUSE + dir];
                ++dir;
                d[0] = l.vector[0], d[1] = l.vector[1], d[2] = l.vector[2], d[3] = 0;
                k[0] = c[0], k[1] = c[1], k[2] = c[2], k[3] = 0;
            }
            else {
                float * p = pointPos[point];
                float * k = pointDiffuse[point];
                ++point;
                p[0] = l.vector[0], p[1] = l.vector[1], p[2] = l.vector[2], p[3] = l.farDist / 32.0f;
                k[0] = c[0], k[1] = c[1], k[2] = c[2], k[3] = fminf(l.farDist, 1e19f);
            }
        }
        pointCount = point;
        float * a  = lights[SHADER_CONST_LIGHT_AMBIENT];
        a[0] = ambient[0], a[1] = ambient[1], a[2] = ambient[2], a[3] = 0;

        // The camera: look-at view and a perspective frustum with depth 0 at far / 1024.
        const GrRefScene::Camera & cam = desc->camera;
        float f[3] = { cam.target[0] - cam.eye[0], cam.target[1] - cam.eye[1], cam.target[2] - cam.eye[2] };
        GrRefScene::Normalize(f);
        float r[3], u[3];
        GrRefScene::Cross(cam.up, f, r);
        GrRefScene::Normalize(r);
        GrRefScene::Cross(f, r, u);
        Mat4 view = { { { r[0], u[0], f[0], 0 },
                        { r[1], u[1], f[1], 0 },
                        { r[2], u[2], f[2], 0 },
                        { -GrRefScene::Dot(r, cam.eye), -GrRefScene::Dot(u, cam.eye), -GrRefScene::Dot(f, cam.eye), 1 } } };
        float t   = tanf(cam.fov * 0.5f);
        float asp = (float)desc->width / (float)desc->height;
        float k   = 1024.0f / 1023.0f;
        Mat4  proj = { { { 1.0f / (t * asp), 0, 0, 0 },
                         { 0, 1.0f / t, 0, 0 },
                         { 0, 0, k, 1 },
                         { 0, 0, -k * cam.farDist / 1024.0f, 0 } } };
        Mat4 viewProj = Multiply(view, proj);

        world.resize(GrRefScene::BOXES * 12);
        wvp.resize(GrRefScene::BOXES * 16);
        depth.resize(GrRefScene::BOXES);
        reach.assign(GrRefScene::BOXES, 0);
        for (u32 i = 0; i < GrRefScene::BOXES; ++i) {
            const GrRefScene::Box & b = desc->boxes[i];
            float x = b.axis[0], y = b.axis[1], z = b.axis[2];
            float c = cosf(b.angle), s = sinf(b.angle), o = 1.0f - c;
            // Rows as the transform composer makes them; p' = R p + position.
            float rows[3][4] = { { c + o * x * x, o * x * y + s * z, o * x * z - s * y, b.position[0] },
                                 { o * x * y - s * z, c + o * y * y, o * y * z + s * x, b.position[1] },
                                 { o * x * z + s * y, o * y * z - s * x, c + o * z * z, b.position[2] } };
            memcpy(&world[i * 12], rows, sizeof(rows));
            Mat4 w = { { { rows[0][0], rows[1][0], rows[2][0], 0 },
                         { rows[0][1], rows[1][1], rows[2][1], 0 },
                         { rows[0][2], rows[1][2], rows[2][2], 0 },
                         { rows[0][3], rows[1][3], rows[2][3], 1 } } };
            Mat4 m = Multiply(w, viewProj);
            for (u32 row = 0; row < 4; ++row)
                for (u32 col = 0; col < 4; ++col)
                    wvp[i * 16 + row * 4 + col] = m.m[col][row];
            float extent[3];
            for (u32 j = 0; j < 3; ++j)
                extent[j] = fabsf(rows[j][0]) * b.half[0] + fabsf(rows[j][1]) * b.half[1] + fabsf(rows[j][2]) * b.half[2];
            u32 point = 0;
            for (const GrRefScene::Light & l : desc->lights) {
                if (l.type == GR_LIGHT_DIRECTIONAL)
                    continue;
                bool overlaps = true;
                for (u32 j = 0; j < 3; ++j)
                    overlaps &= fabsf(b.position[j] - l.vector[j]) < l.farDist + extent[j];
                if (overlaps || isinf(l.nearDist))
                    reach[i] |= 1u << point;
                ++point;
            }
            float p[3] = { b.position[0] - cam.eye[0], b.position[1] - cam.eye[1], b.position[2] - cam.eye[2] };
            depth[i]   = GrRefScene::Dot(p, f);
            (b.material == GrRefScene::MATERIAL_OPAQUE ? opaque : translucent).push_back(i);
        }
        return true;
    }

    void SetMaterial (u32 m) {
        IDirect3DDevice9 * d = device;
        d->SetTexture(0, textures[m]);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, m == GrRefScene::MATERIAL_BLEND ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, m != GrRefScene::MATERIAL_OPAQUE);
        d->SetRenderState(D3DRS_SRCBLEND, m == GrRefScene::MATERIAL_BLEND ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
        d->SetRenderState(D3DRS_DESTBLEND, m == GrRefScene::MATERIAL_BLEND ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, m == GrRefScene::MATERIAL_BLEND);
        d->SetRenderState(D3DRS_ALPHAREF, 1);
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        d->SetRenderState(D3DRS_ZWRITEENABLE, m != GrRefScene::MATERIAL_ADDITIVE);
    }

    // The shader and light constants for the point lights of a mask.
    void UseLights (u32 mask) {
        u32       count   = (u32)__builtin_popcount(mask);
        Variant * variant = &variants[count];
        if (variant != current) {
            device->SetVertexShader(variant->vs);
            ++shaderChanges;
        }
        current     = variant;
        currentMask = mask;
        for (u32 c = SHADER_CONST_LIGHT_AMBIENT; c < SHADER_CONST_LIGHT_PT_DIFFUSE; ++c) {
            if (variant->reg[c] >= 0)
                device->SetVertexShaderConstantF(variant->reg[c], lights[c], 1);
        }
        u32 slot = 0;
        for (u32 l = 0; l < pointCount; ++l) {
            if (!(mask & (1u << l)))
                continue;
            if (variant->reg[SHADER_CONST_LIGHT_PT_POS + slot] >= 0)
                device->SetVertexShaderConstantF(variant->reg[SHADER_CONST_LIGHT_PT_POS + slot], pointPos[l], 1);
            if (variant->reg[SHADER_CONST_LIGHT_PT_DIFFUSE + slot] >= 0)
                device->SetVertexShaderConstantF(variant->reg[SHADER_CONST_LIGHT_PT_DIFFUSE + slot], pointDiffuse[l], 1);
            ++slot;
        }
    }

    void DrawBox (u32 i) {
        if (!current || reach[i] != currentMask)
            UseLights(reach[i]);
        const i32 * reg = current->reg;
        if (reg[SHADER_CONST_WORLD] >= 0)
            device->SetVertexShaderConstantF(reg[SHADER_CONST_WORLD], &world[i * 12], 3);
        if (reg[SHADER_CONST_WORLD_VIEW_PROJ] >= 0)
            device->SetVertexShaderConstantF(reg[SHADER_CONST_WORLD_VIEW_PROJ], &wvp[i * 16], 4);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, i * 26, 0, 26, 0, 16);
    }

    void Frames (u32 count, bool present = true) {
        for (u32 f = 0; f < count; ++f) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, desc->clearColor, 1.0f, 0);
            device->BeginScene();
            device->SetFVF(fvf);
            current = nullptr;
            device->SetPixelShader(nullptr);
            device->SetStreamSource(0, vb, 0, stride);
            device->SetIndices(ib);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
            // Opaque boxes by material, then the translucent ones farthest first.
            SetMaterial(GrRefScene::MATERIAL_OPAQUE);
            for (u32 i : opaque)
                DrawBox(i);
            std::sort(translucent.begin(), translucent.end(), [&] (u32 a, u32 b) { return depth[a] > depth[b]; });
            u32 current = GrRefScene::MATERIALS;
            for (u32 i : translucent) {
                u32 m = desc->boxes[i].material;
                if (m != current)
                    SetMaterial(current = m);
                DrawBox(i);
            }
            device->EndScene();
            if (present)
                device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }

    // One frame's picture as ARGB 8888 words, rows from the top.
    bool Read (std::vector<u32> * pixels) {
        Frames(1, false);
        IDirect3DSurface9 * back = nullptr;
        IDirect3DSurface9 * copy = nullptr;
        D3DSURFACE_DESC     sd;
        bool                ok = SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))
                 && SUCCEEDED(back->GetDesc(&sd))
                 && SUCCEEDED(device->CreateOffscreenPlainSurface(sd.Width, sd.Height, sd.Format, D3DPOOL_SYSTEMMEM,
                                                                  &copy, nullptr))
                 && SUCCEEDED(device->GetRenderTargetData(back, copy));
        D3DLOCKED_RECT locked;
        if (ok && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            pixels->resize((size_t)sd.Width * sd.Height);
            for (u32 y = 0; y < sd.Height; ++y)
                memcpy(&(*pixels)[(size_t)y * sd.Width], (const u8 *)locked.pBits + (size_t)y * locked.Pitch,
                       sd.Width * 4);
            copy->UnlockRect();
        }
        else {
            ok = false;
        }
        if (copy)
            copy->Release();
        if (back)
            back->Release();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        return ok;
    }

    void Close () {
        for (IDirect3DTexture9 * t : textures)
            if (t)
                t->Release();
        for (Variant & v : variants)
            if (v.vs)
                v.vs->Release();
        if (vb)
            vb->Release();
        if (ib)
            ib->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            DestroyWindow(window);
    }
};

} // namespace

int main () {
    PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(context);
    static Desc desc;
    GrRefScene::Describe(&desc);

    Engine engine;
    Bare   bare;
    if (!engine.Open(desc) || !bare.Open(desc)) {
        printf("Dx9RefScene: skipped, no Direct3D 9 device on this machine\n");
        return 0;
    }
    // Warm both: the first frames upload geometry and textures and build shaders.
    engine.Frames(5);
    bare.Frames(5);

    // The two draw the same picture, or the figures compare different work.
    std::vector<u32> enginePixels, barePixels;
    GrRefScene::Draw(desc, &engine.scene);
    GrRefScene::ReadBack(desc, &engine.scene, &enginePixels);
    GrDeviceEndFrame(engine.scene.device);
    if (bare.Read(&barePixels) && barePixels.size() == enginePixels.size()) {
        size_t same = 0;
        for (size_t i = 0; i < barePixels.size(); ++i) {
            u32 a = enginePixels[i], b = barePixels[i], worst = 0;
            for (u32 shift = 0; shift < 24; shift += 8) {
                i32 d = (i32)((a >> shift) & 255) - (i32)((b >> shift) & 255);
                worst = (u32)(d < 0 ? -d : d) > worst ? (u32)(d < 0 ? -d : d) : worst;
            }
            same += worst <= 2;
        }
        printf("pictures: %.2f%% of the pixels of the two frames within 2/255 of each other\n",
               100.0 * (double)same / (double)barePixels.size());
    }
    else {
        printf("pictures: the bare program's frame could not be read back\n");
    }

    double engineTime = BenchTime([&] { engine.Frames(FRAMES); }, 3);
    double bareTime   = BenchTime([&] { bare.Frames(FRAMES); }, 3);
    printf("reference scene: %u boxes, %u lights, %u materials at %u x %u, %u frames a run\n", GrRefScene::BOXES,
           GrRefScene::LIGHTS, GrRefScene::MATERIALS, desc.width, desc.height, FRAMES);
    BenchReport("core frame on Direct3D 9", engineTime, "bare Direct3D 9 frame", bareTime, FRAMES);
    bare.shaderChanges = 0;
    bare.Frames(1);
    printf("the bare program changes vertex shaders %u times a frame (boxes of 0 to %u point lights)\n",
           bare.shaderChanges, bare.pointCount);
    double ratio = bareTime > 0 ? engineTime / bareTime : 0.0;
    printf("frame time: %.3f ms against %.3f ms, ratio %.2f; goal: within 1.50 (%s)\n", engineTime * 1e3 / FRAMES,
           bareTime * 1e3 / FRAMES, ratio, ratio <= 1.5 ? "met" : "NOT met");

    bare.Close();
    engine.Close();
    PropContextSet(nullptr);
    PropContextDestroy(context);
    return 0;
}
