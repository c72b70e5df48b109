// Dx9Dev: the life of one Direct3D 9 device and its frame commands.
// LEAST STAND-IN: the device is not made yet; scenes never start and nothing is applied.
#include "Engine/Gr/Dx9/Dx9Dev.h"

void Dx9DevMarkResetPending (DxContext * context) {
    context->resetPending = 1;
}

u32 IDxDeviceGetRenderTarget (const DxContext * context) {
    return context->devRenderTarget;
}

DdiResult Dx9DevBeginScene (DxContext *) {
    return DDI_DEVICE_LOST;
}

void Dx9DevSetFrustumClip (DxContext * context, u32 frustumId, const float *) {
    context->frustumId = frustumId;
}
