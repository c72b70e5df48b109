// Dx9TestRawFixture: a test fixture over a bare Direct3D 9 device of the test's own, for programs drawn
// without the graphics core, with the textures it made released and the stages cleared before the device goes.
#pragma once

#include "Dx9TestDevice.h"
#include "Engine/Gr/GrTestContext.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

class Dx9TestRawFixture : public GrTestContext::Fixture {
protected:
    // A 64 x 64 back buffer; a test without a device is skipped (derived
    // set-ups return when m_d is null).
    void SetUp () override {
        Fixture::SetUp();
        m_dev = new Dx9TestDevice(64, 64);
        if (!m_dev->Ok())
            GTEST_SKIP() << "no Direct3D 9 device";
        m_d = m_dev->Device();
    }
    void TearDown () override {
        for (IDirect3DBaseTexture9 * t : m_textures)
            t->Release();
        m_textures.clear();
        if (m_d) {
            for (DWORD s = 0; s < 8; ++s)
                m_d->SetTexture(s, nullptr);
            m_d->SetPixelShader(nullptr);
            m_d->SetVertexShader(nullptr);
        }
        delete m_dev;
        m_dev = nullptr;
        m_d   = nullptr;
        Fixture::TearDown();
    }

    // A 4 x 4 texture of one texel (4 bytes, or 2 for V8U8), kept until the test ends.
    IDirect3DTexture9 * Solid (u32 texel, D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture9 * t = nullptr;
        EXPECT_EQ(D3D_OK, m_d->CreateTexture(4, 4, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr));
        if (!t)
            return nullptr;
        D3DLOCKED_RECT lr;
        EXPECT_EQ(D3D_OK, t->LockRect(0, &lr, nullptr, 0));
        const u32 bytes = format == D3DFMT_V8U8 ? 2 : 4;
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x)
                memcpy((u8 *)lr.pBits + y * lr.Pitch + x * bytes, &texel, bytes);
        t->UnlockRect(0);
        m_textures.push_back(t);
        return t;
    }
    IDirect3DPixelShader9 * Pixel (const std::vector<u32> & tokens) {
        IDirect3DPixelShader9 * ps = nullptr;
        EXPECT_EQ(D3D_OK, m_d->CreatePixelShader((const DWORD *)tokens.data(), &ps));
        return ps;
    }
    IDirect3DVertexShader9 * Vertex (const std::vector<u32> & tokens) {
        IDirect3DVertexShader9 * vs = nullptr;
        EXPECT_EQ(D3D_OK, m_d->CreateVertexShader((const DWORD *)tokens.data(), &vs));
        return vs;
    }
    // The back buffer read back (ARGB 8888, rows top down).
    std::vector<u32> Frame () {
        std::vector<u32>    out(64 * 64);
        IDirect3DSurface9 * back = nullptr;
        EXPECT_EQ(D3D_OK, m_d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
        if (!back)
            return out;
        D3DLOCKED_RECT lr;
        if (SUCCEEDED(back->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            for (u32 y = 0; y < 64; ++y)
                memcpy(&out[64 * y], (const u8 *)lr.pBits + y * lr.Pitch, 64 * 4);
            back->UnlockRect();
        }
        back->Release();
        return out;
    }

    Dx9TestDevice *                     m_dev = nullptr;
    IDirect3DDevice9 *                  m_d   = nullptr;
    std::vector<IDirect3DBaseTexture9 *> m_textures;
};
