// ZonesWriter: the Zones chunk of both stages written field by field, with the dependency list of its model names, for the tests and the fuzz seeds.
#pragma once

#include "Base/Rtl/Types.h"
#include "../MapBytes.h"

#include <array>
#include <string>
#include <vector>

// One model of a definition: its n-array fields and its variants.
struct ZnWModel {
    u32                         fadeKind  = 0;
    float                       size      = 5;
    float                       clearance = 0;
    float                       density   = 1;
    float                       scale     = 0;
    u8                          pattern   = 0;
    std::vector<std::u16string> names     = { u"grass.mdl" };
    std::vector<float>          cumulative;         // default: even steps ending at 1
    std::vector<u32>            flags;              // default: 0 per variant
    long                        variantCount = -1;  // overrides the count written
};

struct ZnWDef {
    u32                   id = 0;
    std::u16string        name = u"def";            // Stripped only
    std::vector<ZnWModel> models;
    long                  m = -1;                   // overrides the variant total written
};

struct ZnWZone {
    u32                               defId    = 1;
    u8                                seed     = 0;
    u32                               q        = 32768;  // Stripped altitude code
    float                             altitude = 0;      // Bloated
    std::vector<std::array<float, 2>> vertices;
    u32                               maskOffset = 0;    // Bloated
    std::array<i32, 4>                maskRect   = { 0, 0, 0, 0 };
};

struct ZnWChunk {
    unsigned                       stage     = 1;        // 1 Stripped, 2 Bloated
    u32                            signature = 0x59220320;
    u32                            version   = 10;
    std::vector<ZnWDef>            defs;
    std::vector<std::array<u32, 2>> modelList;          // (name index, size code)
    std::vector<ZnWZone>           zones;
    std::string                    masks;                // Bloated
    bool                           end = true;
    size_t                         keepNames = (size_t)-1;   // names the dependency list holds at most

    static void Model (MapBytes & w, const ZnWModel & m, unsigned part) {
        switch (part) {
            case 0: w.U32(m.fadeKind); break;
            case 1: w.F32(m.size); break;
            case 2: w.F32(m.clearance); break;
            case 3: w.F32(m.density); break;
            case 4: w.F32(m.scale); break;
            case 5: w.U8(m.pattern); break;
            case 6: w.U32(m.variantCount >= 0 ? (u32)m.variantCount : (u32)m.names.size()); break;
        }
    }

    void Def (MapBytes & w, const ZnWDef & d) const {
        w.U32(d.id);
        if (stage == 1)
            w.Name(d.name);
        u32 m = 0;
        for (const ZnWModel & model : d.models)
            m += (u32)model.names.size();
        w.U32((u32)d.models.size());
        w.U32(d.m >= 0 ? (u32)d.m : m);
        for (unsigned part = 0; part < 7; ++part)
            for (const ZnWModel & model : d.models)
                Model(w, model, part);
        for (const ZnWModel & model : d.models)
            for (size_t v = 0; v < model.names.size(); ++v)
                w.F32(v < model.cumulative.size() ? model.cumulative[v] : (float)(v + 1) / (float)model.names.size());
        for (const ZnWModel & model : d.models)
            for (size_t v = 0; v < model.names.size(); ++v)
                w.U32(v < model.flags.size() ? model.flags[v] : 0);
    }

    std::string Build () const {
        MapBytes w;
        w.U32(signature);
        if (stage == 1)
            w.U8(version);
        else
            w.U32(version);
        MapBytes defBody;
        defBody.U32((u32)defs.size());
        for (const ZnWDef & d : defs)
            Def(defBody, d);
        w.Section(stage, 1, defBody.bytes);
        MapBytes list;
        list.U8((u32)modelList.size());
        for (const auto & e : modelList)
            list.U32(e[0]);
        for (size_t i = 0; i < modelList.size(); i += 2)
            list.U8((modelList[i][1] & 0xF) | (i + 1 < modelList.size() ? (modelList[i + 1][1] & 0xF) << 4 : 0));
        // The model list keeps its length in both stages.
        w.Section(2, 2, list.bytes);
        MapBytes zoneBody;
        for (const ZnWZone & z : zones) {
            zoneBody.U32(z.defId);
            zoneBody.U8(z.seed);
            if (stage == 1)
                zoneBody.U16(z.q);
            else
                zoneBody.F32(z.altitude);
            zoneBody.U32((u32)z.vertices.size());
            for (const auto & v : z.vertices) {
                zoneBody.F32(v[0]);
                zoneBody.F32(v[1]);
            }
            if (stage == 2) {
                zoneBody.U32(z.maskOffset);
                for (i32 e : z.maskRect)
                    zoneBody.U32((u32)e);
            }
        }
        MapBytes count;
        count.U32((u32)zones.size());
        // Bloated: the length counts the count alone, the records follow.
        w.Section(stage, 3, count.bytes);
        w.bytes += zoneBody.bytes;
        if (stage == 2)
            w.Section(2, 4, masks);
        if (end)
            w.Section(2, 255, "");
        return w.bytes;
    }

    // The dependency list: every variant's name in reading order, then the empty name.
    std::u16string Deps () const {
        std::u16string out;
        size_t         kept = 0;
        for (const ZnWDef & d : defs)
            for (const ZnWModel & model : d.models)
                for (const std::u16string & name : model.names) {
                    if (kept++ == keepNames)
                        break;
                    out += name;
                    out.push_back(0);
                }
        out.push_back(0);
        return out;
    }

    // A square zone of a definition, clockwise as the format wants its interior.
    static ZnWZone Square (u32 defId, float x0, float y0, float x1, float y1) {
        ZnWZone z;
        z.defId    = defId;
        z.vertices = { { x0, y0 }, { x0, y1 }, { x1, y1 }, { x1, y0 } };
        return z;
    }

    // One definition of one level-1 model, named in no list, and one zone of it.
    static ZnWChunk Small (unsigned stage) {
        ZnWChunk chunk;
        chunk.stage = stage;
        ZnWDef def;
        def.id = 1;
        ZnWModel bush;
        bush.size  = 12;
        bush.names = { u"bush.mdl", u"bush2.mdl" };
        def.models = { bush };
        chunk.defs = { def };
        chunk.zones = { Square(1, 100, 100, 700, 500) };
        if (stage == 2) {
            chunk.zones[0].maskRect = { 0, 0, 4, 3 };
            chunk.masks             = std::string(3, '\xFF');
        }
        return chunk;
    }
};
