// EnvSkyDx9Test: the sky's six programs (as their generator writes them) run on the real Direct3D 9 device over
// small textures; the pixels go to a file that a numpy rendering of the programs' formulas checks (envsky_dx9.py).
#include "../../Map/Environment/EnvSkyImages.h"
#include "Dx9TestDevice.h"

#include <stdio.h>
#include <string>
#include <vector>

namespace {

struct SkyDx9Vertex {
    float x, y, z;
    u32   color;
    float u, v;
};

// Texels of a 4 x 4 texture from a small generator of the test's own, so
// that every block of the picture mixes different values.
static std::vector<u32> SkyDx9Texels (u32 seed) {
    std::vector<u32> texels(16);
    u32              s = seed * 2654435761u + 12345u;
    for (u32 & t : texels) {
        s = s * 1103515245u + 12345u;
        t = s >> 1;
        t ^= (s << 7);
    }
    return texels;
}

struct SkyDx9Case {
    const char *       name;
    std::vector<u32>   pixel, vertex;   // program tokens
    u32                stages;
    std::vector<float> vsConst;         // c0..c7, four each
    std::vector<float> psConst;         // c0..c7
    u32                grey;
};

class EnvSkyDx9Test : public ::testing::Test {
protected:
    IDirect3DTexture9 * Texture (IDirect3DDevice9 * device, const std::vector<u32> & texels) {
        IDirect3DTexture9 * texture = nullptr;
        if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
            return nullptr;
        D3DLOCKED_RECT lr = {};
        texture->LockRect(0, &lr, nullptr, 0);
        for (u32 r = 0; r < 4; ++r)
            memcpy((u8 *)lr.pBits + r * lr.Pitch, &texels[4 * r], 16);
        texture->UnlockRect(0);
        return texture;
    }
};

TEST_F(EnvSkyDx9Test, ProgramsMatchTheirFormulas) {
    Dx9TestDevice dev(64, 64);
    ASSERT_TRUE(dev.Ok());
    IDirect3DDevice9 * device = dev.Device();

    // Transform rows put the quad's (x, y) straight into clip space on the far plane.
    std::vector<float> rows = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    auto vsConst = [&](float scroll1, float scroll2) {
        std::vector<float> c = rows;
        c.insert(c.end(), {scroll1, 0, 0, 0});
        c.insert(c.end(), {1.5f, -0.25f, 0, 0});            // skyHazeScale
        c.insert(c.end(), {scroll2, 0, 0, 0});
        c.insert(c.end(), {0.8f, 0.4f, 0.2f, 1.0f});        // grFogColor
        c.insert(c.end(), {0, 0, 0, 0.3f});                 // skyBlendWeights0
        return c;
    };
    std::vector<float> ps(32, 0.0f);
    ps[7 * 4 + 3] = 0.3f;
    const SkyDx9Case cases[] = {
        {"color1", EnvSkyPsColor1Tokens(), EnvSkyVsColorTokens(), 2, vsConst(0.25f, 0.0f), ps, 128},
        {"color2", EnvSkyPsColor2Tokens(), EnvSkyVsColorTokens(), 4, vsConst(0.25f, 0.0f), ps, 128},
        {"cloud1", EnvSkyPsCloud1Tokens(), EnvSkyVsCloudTokens(), 1, vsConst(0.0f, 0.25f), ps, 96},
        {"cloud2", EnvSkyPsCloud2Tokens(), EnvSkyVsCloudTokens(), 2, vsConst(0.0f, 0.25f), ps, 200},
    };

    D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9 * decl = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexDeclaration(elements, &decl));

    FILE * out = fopen("envsky-dx9.txt", "w");
    ASSERT_TRUE(out);
    for (const SkyDx9Case & c : cases) {
        const DWORD * psCode = (const DWORD *)c.pixel.data();
        const DWORD * vsCode = (const DWORD *)c.vertex.data();
        IDirect3DPixelShader9 *  psh = nullptr;
        IDirect3DVertexShader9 * vsh = nullptr;
        ASSERT_EQ(D3D_OK, device->CreatePixelShader(psCode, &psh)) << c.name;
        ASSERT_EQ(D3D_OK, device->CreateVertexShader(vsCode, &vsh)) << c.name;

        fprintf(out, "case %s %u %u\n", c.name, c.stages, c.grey);
        for (u32 r = 0; r < 8; ++r)
            fprintf(out, "vc %u %.9g %.9g %.9g %.9g\n", r, c.vsConst[4 * r], c.vsConst[4 * r + 1],
                    c.vsConst[4 * r + 2], c.vsConst[4 * r + 3]);
        for (u32 r = 0; r < 8; ++r)
            fprintf(out, "pc %u %.9g %.9g %.9g %.9g\n", r, c.psConst[4 * r], c.psConst[4 * r + 1],
                    c.psConst[4 * r + 2], c.psConst[4 * r + 3]);
        std::vector<IDirect3DTexture9 *> textures;
        for (u32 s = 0; s < c.stages; ++s) {
            std::vector<u32> texels = SkyDx9Texels(s + 1 + 10 * (u32)(&c - cases));
            textures.push_back(Texture(device, texels));
            ASSERT_TRUE(textures.back());
            fprintf(out, "tex %u", s);
            for (u32 t : texels)
                fprintf(out, " %08X", t);
            fprintf(out, "\n");
            device->SetTexture(s, textures.back());
            device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            device->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
            device->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
            device->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        }
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetVertexDeclaration(decl);
        device->SetVertexShader(vsh);
        device->SetPixelShader(psh);
        device->SetVertexShaderConstantF(0, c.vsConst.data(), 8);
        device->SetPixelShaderConstantF(0, c.psConst.data(), 8);
        u32                color = 0xFF000000u | c.grey << 16 | c.grey << 8 | c.grey;
        const SkyDx9Vertex quad[4] = {{-1, 1, 0.5f, color, 0, 0}, {1, 1, 0.5f, color, 1, 0},
                                      {-1, -1, 0.5f, color, 0, 1}, {1, -1, 0.5f, color, 1, 1}};
        ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0));
        ASSERT_EQ(D3D_OK, device->BeginScene());
        EXPECT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SkyDx9Vertex)));
        device->EndScene();

        IDirect3DSurface9 * back = nullptr;
        ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
        D3DLOCKED_RECT lr = {};
        ASSERT_EQ(D3D_OK, back->LockRect(&lr, nullptr, D3DLOCK_READONLY));
        u32 nonBlack = 0;
        for (u32 r = 0; r < 4; ++r)
            for (u32 col = 0; col < 4; ++col) {
                u32 pixel = *(const u32 *)((const u8 *)lr.pBits + (16 * r + 8) * lr.Pitch + (16 * col + 8) * 4);
                fprintf(out, "px %u %u %06X\n", col, r, pixel & 0xFFFFFF);
                nonBlack += (pixel & 0xFFFFFF) != 0;
            }
        back->UnlockRect();
        back->Release();
        // The programs ran: a black picture means nothing was drawn.
        EXPECT_GT(nonBlack, 8u) << c.name;

        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        for (u32 s = 0; s < c.stages; ++s) {
            device->SetTexture(s, nullptr);
            textures[s]->Release();
        }
        psh->Release();
        vsh->Release();
    }
    fclose(out);
    device->SetVertexDeclaration(nullptr);
    decl->Release();
}

} // namespace
