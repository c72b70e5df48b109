// EnvSkyGen: writes the sky's programs and embedded materials as the table src/Engine/Map/Environment/EnvSkyBuiltin.cpp.
// Run by scripts/envsky/make-builtin.sh; not part of the default build.
#include "Engine/Map/Environment/EnvSkyImages.h"

#include "../GenTable.h"

#include <stdio.h>

static void GenTable (FILE * out, const char * prefix, const std::vector<std::string> & items) {
    for (size_t i = 0; i < items.size(); ++i) {
        char name[32];
        snprintf(name, sizeof(name), "s_%s%u", prefix, (unsigned)i);
        GenArray(out, name, items[i]);
    }
    fprintf(out, "static const u8 * const s_%ss[%u] = {", prefix, (unsigned)items.size());
    for (size_t i = 0; i < items.size(); ++i)
        fprintf(out, "%ss_%s%u", i ? ", " : "", prefix, (unsigned)i);
    fprintf(out, "};\nstatic const u32 s_%sBytes[%u] = {", prefix, (unsigned)items.size());
    for (size_t i = 0; i < items.size(); ++i)
        fprintf(out, "%s%u", i ? ", " : "", (unsigned)items[i].size());
    fprintf(out, "};\n\n");
}

int main (int argc, char ** argv) {
    FILE * out = GenOpen(argc, argv, "EnvSkyGen");
    if (!out)
        return 1;
    fprintf(out, "// EnvSkyBuiltin: the sky's programs and embedded materials (written by scripts/envsky/EnvSkyGen; do not edit).\n");
    fprintf(out, "#include \"Engine/Map/Environment/EnvSkyInt.h\"\n\n#include \"Base/Rtl/Assert.h\"\n\n");
    std::vector<std::string> programs;
    for (const std::vector<u32> & tokens : EnvSkyProgramTokens())
        programs.push_back(EnvSkyTokenBytes(tokens));
    GenTable(out, "program", programs);
    GenTable(out, "material", EnvSkyMaterialImages());
    fprintf(out,
            "const void * EnvSkyBuiltinProgram (u32 program, u32 * bytes) {\n"
            "    ASSERT(program < ENV_SKY_PROGRAMS);\n"
            "    *bytes = s_programBytes[program];\n"
            "    return s_programs[program];\n"
            "}\n\n"
            "const void * EnvSkyBuiltinMaterial (u32 material, u32 * bytes) {\n"
            "    ASSERT(material < ENV_SKY_MATERIALS);\n"
            "    *bytes = s_materialBytes[material];\n"
            "    return s_materials[material];\n"
            "}\n");
    return fclose(out) ? 1 : 0;
}
