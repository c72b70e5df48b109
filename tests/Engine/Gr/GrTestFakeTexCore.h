// GrTestFakeTexCore: a core of a test's own behind a device's upcall table, knowing one 4 x 4 texture of one
// colour that the real core has never made, and counting what the back-end asks of it.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"

struct GrTestFakeTexCore {
    enum : u32 { kId = 200, kColor = 0xFF3366CC };
    u32 format; // the texture's only format candidate, 32 bits a pixel
    u32 getType = 0, getLevels = 0, getFormat = 0, blt = 0, setBit = 0;
    u32 setBitDevice = 0, setBitType = 0, setBitId = 0;

    explicit GrTestFakeTexCore (u32 format) : format(format) {}

    static GrTestFakeTexCore * s_current;

    static u32 GetType (u32 id) {
        ++s_current->getType;
        return id == kId ? (u32)DDI_TEXTURE_2D : 0xFFFFFFFFu;
    }
    static void GetLevels (u32, u32 * dims, u32 * levels, u32 * flags) {
        ++s_current->getLevels;
        dims[0] = dims[1] = 4;
        *levels           = 1;
        *flags            = 0;
    }
    static bool GetFormat (u32, u32 choice, u32 * format, u32 * bitsPerPixel) {
        ++s_current->getFormat;
        if (choice)
            return false;
        *format       = s_current->format;
        *bitsPerPixel = 32;
        return true;
    }
    static void Blt (const DdiTextureBltArgs * args) {
        ++s_current->blt;
        for (u32 y = 0; y < 4; ++y) {
            u32 * row = (u32 *)((u8 *)args->destBits + y * args->destPitch);
            for (u32 x = 0; x < 4; ++x)
                row[x] = kColor;
        }
    }
    static void SetBit (u32 deviceIndex, u32 type, u32 id) {
        ++s_current->setBit;
        s_current->setBitDevice = deviceIndex;
        s_current->setBitType   = type;
        s_current->setBitId     = id;
    }

    // The real core's table with the texture upcalls and the id bit answered by this core.
    GrUpcallTable Table () {
        s_current                                 = this;
        GrUpcallTable table                       = *GrGetUpcallTable();
        table.entry[GR_UPCALL_TEXTURE_GET_VALUE2] = (GrUpcall)(void *)GetType;
        table.entry[GR_UPCALL_TEXTURE_GET_LEVELS] = (GrUpcall)(void *)GetLevels;
        table.entry[GR_UPCALL_TEXTURE_GET_FORMAT] = (GrUpcall)(void *)GetFormat;
        table.entry[GR_UPCALL_TEXTURE_BLT]        = (GrUpcall)(void *)Blt;
        table.entry[GR_UPCALL_ID_SET_DEVICE_BIT]  = (GrUpcall)(void *)SetBit;
        return table;
    }
};
inline GrTestFakeTexCore * GrTestFakeTexCore::s_current = nullptr;
