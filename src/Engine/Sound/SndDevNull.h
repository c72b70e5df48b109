// SndDevNull: the device that does nothing, the base of the silent devices.
#pragma once

#include "Engine/Sound/SndDevice.h"

// Every slot does nothing and returns 0 or null.
class CSndNullDevice : public CSndDevice {
public:
    void         AddRef (SndDevBuffer) override {}
    SndDevBuffer CreateSound (u32, const SndWaveFormat &, u32, const void *) override { return nullptr; }
    void         Shutdown () override {}
    SndDevBuffer DuplicateSound (SndDevBuffer) override { return nullptr; }
    bool         HasFailed () override { return false; }
    int          GetBufferCount () override { return 0; }
    const char * GetDeviceName () override { return "Unknown Device"; }
    int          GetRoomEffectLevel () override { return 0; }
    int          Get2dChannels () override { return 0; }
    int          Get3dChannels () override { return 0; }
    bool         GetPosition (SndDevBuffer, u32 *) override { return false; }
    int          GetSpeakerLayout () override { return 0; }
    const char * GetVendorName () override { return "Unknown Vendor"; }
    bool         Initialize () override { return false; }
    bool         Lock (SndDevBuffer, u32, u32, void **, u32 *, void **, u32 *) override { return false; }
    void         Play (const SndPlayParams &, const SndWaveFormat &, SndDevBuffer) override {}
    bool         IsPlaying (SndDevBuffer) override { return false; }
    void         Release (SndDevBuffer) override {}
    void         SetRoomEffectLimit (int) override {}
    void         SetMaxHardwareBuffers (int) override {}
    void         SetQuality (int) override {}
    void         Set3dParams (float, float, float, float) override {}
    void         ClearFailure () override {}
    void         EndLoop (SndDevBuffer) override {}
    void         Update () override {}
    void         SetFrequency (SndDevBuffer, u32) override {}
    void         UpdateListener (const float[3], const float[3]) override {}
    void         SetRoomPreset (const SndRoomPreset &) override {}
    void         SetPan (SndDevBuffer, float) override {}
    void         SetPosition (SndDevBuffer, const float[3]) override {}
    void         SetSourceEffect (SndDevBuffer, const SndSourceEffect &) override {}
    void         SetVolume (SndDevBuffer, i32) override {}
    void         Unlock (SndDevBuffer, void *, u32, void *, u32, u32) override {}
};
