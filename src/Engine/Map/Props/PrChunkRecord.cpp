// PrChunkRecord: the prop records of both stages of the Props chunk, and the decoding of the Stripped angle and scale codes.
#include "Engine/Map/Props/PropsInt.h"

#include <math.h>

float PrAngleOfCode (u32 code) {
    return (float)code * 0.024543693f;
}

float PrScaleOfCode (u32 code) {
    return (float)code * 0.0077819824f + 0.0078125f;
}

void PrRecordFromStrip (const u8 * bytes, PrRecord * record) {
    record->nameIndex  = PrGetU16(bytes);
    record->position   = Vec3 { PrGetF32(bytes + 2), PrGetF32(bytes + 6), PrGetF32(bytes + 10) };
    const float ax     = PrAngleOfCode(bytes[14]);
    const float ay     = PrAngleOfCode(bytes[15]);
    const float az     = PrAngleOfCode(bytes[16]);
    const float cx = cosf(ax), sx = sinf(ax);
    const float cy = cosf(ay), sy = sinf(ay);
    const float cz = cosf(az), sz = sinf(az);
    record->vecA       = Vec3 { -cx * sy, -sx, -cx * cy };
    record->vecB       = Vec3 { sz * cy - cz * sx * sy, cz * cx, -sz * sy - cz * sx * cy };
    record->scale      = PrScaleOfCode(bytes[17]);
    record->radius     = 0;
    record->flags      = bytes[18];
    record->pointCount = bytes[19];
}

void PrRecordFromBloat (const u8 * bytes, PrRecord * record) {
    record->nameIndex  = PrGetU16(bytes);
    record->position   = Vec3 { PrGetF32(bytes + 2), PrGetF32(bytes + 6), PrGetF32(bytes + 10) };
    record->vecA       = Vec3 { PrGetF32(bytes + 14), PrGetF32(bytes + 18), PrGetF32(bytes + 22) };
    record->vecB       = Vec3 { PrGetF32(bytes + 26), PrGetF32(bytes + 30), PrGetF32(bytes + 34) };
    record->scale      = PrGetF32(bytes + 38);
    record->radius     = PrGetF32(bytes + 42);
    record->flags      = bytes[46];
    record->pointCount = bytes[47];
}

static void PutU16 (u8 * p, u32 value) {
    p[0] = (u8)value;
    p[1] = (u8)(value >> 8);
}

static void PutF32 (u8 * p, float value) {
    MemCopy(p, &value, sizeof(value));
}

void PrRecordToBloat (const PrRecord & record, u8 * bytes) {
    PutU16(bytes, record.nameIndex);
    const float floats[11] = { record.position.x, record.position.y, record.position.z, record.vecA.x, record.vecA.y,
                               record.vecA.z,     record.vecB.x,     record.vecB.y,     record.vecB.z, record.scale,
                               record.radius };
    for (unsigned i = 0; i < 11; ++i)
        PutF32(bytes + 2 + 4 * i, floats[i]);
    bytes[46] = (u8)record.flags;
    bytes[47] = (u8)record.pointCount;
}

bool PrRecordIsSound (const PrRecord & record) {
    const float floats[11] = { record.position.x, record.position.y, record.position.z, record.vecA.x, record.vecA.y,
                               record.vecA.z,     record.vecB.x,     record.vecB.y,     record.vecB.z, record.scale,
                               record.radius };
    for (float f : floats) {
        if (!isfinite(f))
            return false;
    }
    return record.radius >= 0;
}
