// MapWaterGen: writes the water's programs and embedded material as the table src/Engine/Map/MapWaterBuiltin.cpp.
// Run by scripts/mapwater/make-builtin.sh; not part of the default build.
#include "Engine/Map/MapWaterImages.h"

#include "../GenTable.h"

#include <stdio.h>

int main (int argc, char ** argv) {
    FILE * out = GenOpen(argc, argv, "MapWaterGen");
    if (!out)
        return 1;
    fprintf(out, "// MapWaterBuiltin: the water's programs and embedded material (written by scripts/mapwater/MapWaterGen; do not edit).\n");
    fprintf(out, "#include \"Engine/Map/MapWater.h\"\n\n#include \"Base/Rtl/Assert.h\"\n\n");
    std::vector<std::string> programs = MapWaterPrograms();
    for (size_t i = 0; i < programs.size(); ++i) {
        char name[32];
        snprintf(name, sizeof(name), "s_program%u", (unsigned)i);
        GenArray(out, name, programs[i]);
        fprintf(out, "static const char * const s_constants%u[] = {\n", (unsigned)i);
        for (const std::string & constant : MapWaterProgramConstants((u32)i))
            fprintf(out, "    \"%s\",\n", constant.c_str());
        fprintf(out, "};\n\n");
    }
    GenArray(out, "s_material", MapWaterMaterial());
    fprintf(out, "struct Program {\n    const u8 * bytes;\n    u32 size;\n    const char * const * names;\n    u32 count;\n};\n\n");
    fprintf(out, "static const Program s_programs[MAP_WATER_PROGRAMS] = {\n");
    for (size_t i = 0; i < programs.size(); ++i)
        fprintf(out, "    {s_program%u, sizeof(s_program%u), s_constants%u, arrsize(s_constants%u)},\n", (unsigned)i,
                (unsigned)i, (unsigned)i, (unsigned)i);
    fprintf(out, "};\n\n");
    fprintf(out,
            "u32 MapWaterBuiltinProgram (u32 which, u32 * bytes, const void ** data, const char * const ** names) {\n"
            "    ASSERT(which < MAP_WATER_PROGRAMS);\n"
            "    *bytes = s_programs[which].size;\n"
            "    *data  = s_programs[which].bytes;\n"
            "    *names = s_programs[which].names;\n"
            "    return s_programs[which].count;\n"
            "}\n\n"
            "const void * MapWaterBuiltinMaterial (u32 * bytes) {\n"
            "    *bytes = sizeof(s_material);\n"
            "    return s_material;\n"
            "}\n");
    return fclose(out) ? 1 : 0;
}
