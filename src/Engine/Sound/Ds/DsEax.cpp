// DsEax: the DirectSound device's reverb: which EAX generation the driver offers, and the listener and buffer records.
#include "Engine/Sound/Ds/DsInt.h"

#include "Base/Rtl/Types.h"

const GUID g_dsEax2Listener = { 0x0306A6A8, 0xB224, 0x11D2, { 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22 } };
const GUID g_dsEax2Buffer   = { 0x0306A6A7, 0xB224, 0x11D2, { 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22 } };
const GUID g_dsEax3Listener = { 0xA8FA6882, 0xB476, 0x11D3, { 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87 } };
const GUID g_dsEax3Buffer   = { 0xA8FA6881, 0xB476, 0x11D3, { 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87 } };

// One generation from EAX 4 on: a context set, four effect-slot sets and a source set.
struct DsEaxGeneration {
    GUID context;
    GUID slots[4];
    GUID source;
};

static const DsEaxGeneration s_eax5 = {
    { 0x57E13437, 0xB932, 0x4AB2, { 0xB8, 0xBD, 0x52, 0x66, 0xC1, 0xA8, 0x87, 0xEE } },
    {
        { 0x91F9590F, 0xC388, 0x407A, { 0x84, 0xB0, 0x1B, 0xAE, 0x0E, 0xF7, 0x1A, 0xBC } },
        { 0x8F5F7ACA, 0x9608, 0x4965, { 0x81, 0x37, 0x82, 0x13, 0xC7, 0xB9, 0xD9, 0xDE } },
        { 0x3C0F5252, 0x9834, 0x46F0, { 0xA1, 0xD8, 0x5B, 0x95, 0xC4, 0xA0, 0x0A, 0x30 } },
        { 0xE2EB0EAA, 0xE806, 0x45E7, { 0x9F, 0x86, 0x06, 0xC1, 0x57, 0x1A, 0x6F, 0xA3 } },
    },
    { 0x5EDF82F0, 0x24A7, 0x4F38, { 0x8E, 0x64, 0x2F, 0x09, 0xCA, 0x05, 0xDE, 0xE1 } },
};

static const DsEaxGeneration s_eax4 = {
    { 0x1D4870AD, 0x0DEF, 0x43C0, { 0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42 } },
    {
        { 0xC4D79F1E, 0xF1AC, 0x436B, { 0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69 } },
        { 0x08C00E96, 0x74BE, 0x4491, { 0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17 } },
        { 0x1D433B88, 0xF0F6, 0x4637, { 0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD } },
        { 0xEFFF08EA, 0xC7D8, 0x44AB, { 0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64 } },
    },
    { 0x1B86B823, 0x22DF, 0x4EAE, { 0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27 } },
};

#define DS_EAX_SLOT_PROPERTY 0x10001

// The property is supported for both get and set.
static bool Supports (const GUID & set, ULONG id) {
    ULONG support = 0;
    if (FAILED(g_ds.props->QuerySupport(set, id, &support)))
        return false;
    const ULONG both = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    return (support & both) == both;
}

static bool SupportsGeneration (const DsEaxGeneration & generation) {
    if (!Supports(generation.context, DS_EAX_ALL_PARAMETERS))
        return false;
    for (const GUID & slot : generation.slots) {
        if (!Supports(slot, DS_EAX_SLOT_PROPERTY))
            return false;
    }
    return Supports(generation.source, DS_EAX_ALL_PARAMETERS);
}

int DsEaxDetect () {
    if (!g_ds.props)
        return 0;
    int limit = g_ds.roomEffectLimit;
    if (limit > 4 && SupportsGeneration(s_eax5))
        return 5;
    if (limit > 3 && SupportsGeneration(s_eax4))
        return 4;
    if (limit > 2 && Supports(g_dsEax3Listener, DS_EAX_ALL_PARAMETERS) && Supports(g_dsEax3Buffer, DS_EAX_ALL_PARAMETERS))
        return 3;
    if (limit > 1 && Supports(g_dsEax2Listener, DS_EAX_ALL_PARAMETERS) && Supports(g_dsEax2Buffer, DS_EAX_ALL_PARAMETERS))
        return 2;
    return 0;
}

// A property set that refuses a record is not trusted again: reverb goes off.
static void DropPropertySet () {
    g_ds.props->Release();
    g_ds.props = nullptr;
    if (g_ds.probe) {
        g_ds.probe->Release();
        g_ds.probe = nullptr;
    }
    g_ds.usedLevel = 0;
}

void DsEaxSetRoom (const SndRoomPreset & preset) {
    if (!g_ds.listener || !g_ds.props || (g_ds.usedLevel != 2 && g_ds.usedLevel != 3))
        return;
    HRESULT result;
    if (g_ds.usedLevel == 2) {
        DsEax2Listener r       = {};
        r.room                 = preset.room;
        r.roomHF               = preset.roomHF;
        r.roomRolloffFactor    = preset.roomRolloffFactor;
        r.decayTime            = preset.decayTime;
        r.decayHFRatio         = preset.decayHFRatio;
        r.reflections          = preset.reflections;
        r.reflectionsDelay     = preset.reflectionsDelay;
        r.reverb               = preset.reverb;
        r.reverbDelay          = preset.reverbDelay;
        r.environment          = 0;
        r.environmentSize      = 7.5f;
        r.environmentDiffusion = preset.environmentDiffusion;
        r.airAbsorptionHF      = preset.airAbsorptionHF;
        r.flags                = 0x20;
        result = g_ds.props->Set(g_dsEax2Listener, DS_EAX_ALL_PARAMETERS, nullptr, 0, &r, sizeof(r));
    }
    else {
        DsEax3Listener r;
        SndEaxListenerFromPreset(preset, &r);
        result = g_ds.props->Set(g_dsEax3Listener, DS_EAX_ALL_PARAMETERS, nullptr, 0, &r, sizeof(r));
    }
    if (FAILED(result))
        DropPropertySet();
}

void DsEaxSetSource (IDirectSoundBuffer8 * buffer, const SndSourceEffect & effect) {
    if (g_ds.usedLevel != 2 && g_ds.usedLevel != 3)
        return;
    IKsPropertySet * props = nullptr;
    if (FAILED(buffer->QueryInterface(IID_IKsPropertySet, (void **)&props)) || !props)
        return;
    if (g_ds.usedLevel == 2) {
        DsEax2Buffer r        = {};
        r.direct              = effect.direct;
        r.directHF            = effect.directHF;
        r.room                = effect.room;
        r.roomHF              = effect.roomHF;
        r.roomRolloffFactor   = effect.roomRolloffFactor;
        r.obstruction         = effect.obstruction;
        r.obstructionLFRatio  = effect.obstructionLFRatio;
        r.occlusion           = effect.occlusion;
        r.occlusionRatio      = effect.occlusionLFRatio;
        r.occlusionRoomRatio  = 0.5f;
        r.outsideVolumeHF     = 0;
        r.airAbsorptionFactor = 0.0f;
        r.flags               = 7;
        props->Set(g_dsEax2Buffer, DS_EAX_ALL_PARAMETERS, nullptr, 0, &r, sizeof(r));
    }
    else {
        DsEax3Buffer r;
        SndEaxSourceFromEffect(effect, 0.0f, 1.0f, &r);
        props->Set(g_dsEax3Buffer, DS_EAX_ALL_PARAMETERS, nullptr, 0, &r, sizeof(r));
    }
    props->Release();
}
