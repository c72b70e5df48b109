// Dx9TestDeviceTest: the shared test device is a working Direct3D 9 device.
#include "Dx9TestDevice.h"
#include "Dx9TestDeviceProxy.h"

#include <gtest/gtest.h>

TEST(Dx9TestDevice, ClearsAndReadsBack) {
    Dx9TestDevice dev(32, 16);
    ASSERT_TRUE(dev.Ok());
    IDirect3DDevice9 * d = dev.Device();
    ASSERT_EQ(D3D_OK, d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0));
    IDirect3DSurface9 * back = nullptr;
    ASSERT_EQ(D3D_OK, d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    D3DLOCKED_RECT lr = {};
    ASSERT_EQ(D3D_OK, back->LockRect(&lr, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0x336699u, *(const u32 *)lr.pBits & 0xFFFFFF);
    back->UnlockRect();
    back->Release();
}

TEST(Dx9TestDevice, ProxyRecordsAndInjects) {
    Dx9TestDevice dev;
    ASSERT_TRUE(dev.Ok());
    dev.Device()->AddRef();
    Dx9DeviceProxy * proxy = new Dx9DeviceProxy(dev.Device());
    proxy->Inject("Present", D3DERR_DEVICELOST);
    EXPECT_EQ(D3DERR_DEVICELOST, proxy->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3D_OK, proxy->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(2u, proxy->Count("Present"));
    proxy->Release();
}
