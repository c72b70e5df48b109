// FuzzSeedsProps: the seeds of the props chunk's import and bloat targets, written by the tests' own chunk and model writers.
#include "FuzzSeeds.h"
#include "FuzzUtil.h"

#include "../Engine/Map/Props/PropsChunkWriter.h"

static void Seed (const char * target, const char * name, const std::string & bytes) {
    WriteSeed(target, name, bytes.data(), bytes.size());
}

// An outline with ids, a portal and a straight run to simplify.
static std::string Model () {
    const std::vector<PropWOutline> outline = {
        { 0, 0, 1, 2, 0, 0, 0 },   { 0, 0, 0, 0, 10, 0, 0 },  { 0, 0, 0, 0, 20, 0.5f, 0 },
        { 0, 2, 0, 0, 30, 0, 0 },  { 1, 0, 0, 0, 0, 10, 5 },  { 2, 2, 0, 0, 10, 10, 5 },
    };
    const std::vector<std::pair<u32, float>> list = { { 3, 1 }, { 0, 25 } };
    return PropWModel(outline, &list);
}

// Two props of the first name (one without its outline), one "always" prop
// and one of the missing file; ids and texture names.
static PropWChunk Stripped () {
    PropWChunk chunk;
    chunk.version = 18;
    PropWStrip a;
    a.x      = 100;
    a.y      = -200;
    a.angle[2] = 64;
    a.scale  = 128;
    a.points = { { -10, -10 }, { 10, -10 }, { 10, 10 } };
    PropWStrip b = a;
    b.x          = -3000;
    b.flags      = 1;
    PropWStrip c;
    c.name  = 1;
    c.flags = 2;
    chunk.strip        = { a, b, c };
    chunk.ids          = { { 5, 0 }, { 6, 2 } };
    chunk.textures     = true;
    chunk.textureNames = { { 1, 0 } };
    return chunk;
}

static void PropsImportSeeds () {
    PropWChunk empty;
    empty.stage = 2;
    Seed("PropsImportFuzz", "empty", empty.Build());
    PropWChunk chunk;
    chunk.stage = 2;
    PropWBloat r;
    r.radius   = 40;
    r.points   = { { 1, 2 }, { 3, 4 } };
    chunk.bloat   = { r, r };
    chunk.points  = { { 1, 2, 3, 0, 4, 1, 0 }, { 5, 6, 7, 1, 2, 0, 0 } };
    chunk.owners  = { 0, 1 };
    chunk.portals = { { 1, 2 }, { 5, 6 } };
    chunk.ids     = { { 9, 1 } };
    chunk.textures     = true;
    chunk.textureNames = { { 0, 2 } };
    Seed("PropsImportFuzz", "records", chunk.Build());
}

static void PropsBloatSeeds () {
    const std::string model = Model();
    std::string       input;
    input.push_back((char)(model.size() & 0xFF));
    input.push_back((char)(model.size() >> 8));
    Seed("PropsBloatFuzz", "props", input + model + Stripped().Build());
    Seed("PropsBloatFuzz", "empty", std::string(PROPS_FUZZ_HEADER, '\0') + PropWChunk().Build());
}

void PropsSeeds () {
    PropsImportSeeds();
    PropsBloatSeeds();
}
