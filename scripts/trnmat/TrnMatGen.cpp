// TrnMatGen: writes the terrain's built-in material data and programs as the table src/Engine/Map/Terrain/TrnMatBuiltin.cpp.
// Run by scripts/trnmat/make-builtin.sh; not part of the default build.
#include "Engine/Map/Terrain/TrnMatImages.h"

#include "../GenTable.h"

#include <stdio.h>

int main (int argc, char ** argv) {
    FILE * out = GenOpen(argc, argv, "TrnMatGen");
    if (!out)
        return 1;
    fprintf(out, "// TrnMatBuiltin: the terrain's built-in material data and programs (written by scripts/trnmat/TrnMatGen; do not edit).\n");
    fprintf(out, "#include \"Engine/Map/Terrain/TrnMatBuiltin.h\"\n\n#include \"Base/Rtl/Assert.h\"\n\n");
    const std::vector<std::string> datas = TrnMatDatas();
    for (size_t i = 0; i < datas.size(); ++i) {
        char name[32];
        snprintf(name, sizeof(name), "s_data%u%s", (unsigned)(i / 2), i % 2 ? "Alt" : "");
        GenArray(out, name, datas[i]);
    }
    const std::vector<std::string> programs = TrnMatPrograms();
    for (size_t i = 0; i < programs.size(); ++i) {
        char name[32];
        snprintf(name, sizeof(name), "s_program%u", (unsigned)i);
        GenArray(out, name, programs[i]);
    }
    fprintf(out, "static const char * const s_constants[] = {\n");
    for (const std::string & name : TrnMatConstantNames())
        fprintf(out, "    \"%s\",\n", name.c_str());
    fprintf(out, "};\n\n");
    fprintf(out, "struct Bytes {\n    const u8 * bytes;\n    u32 size;\n};\n\n");
    fprintf(out, "static const Bytes s_datas[TRN_MAT_DATAS][2] = {\n");
    for (size_t i = 0; i < datas.size() / 2; ++i)
        fprintf(out, "    {{s_data%u, sizeof(s_data%u)}, {s_data%uAlt, sizeof(s_data%uAlt)}},\n", (unsigned)i, (unsigned)i,
                (unsigned)i, (unsigned)i);
    fprintf(out, "};\n\n");
    fprintf(out, "static const Bytes s_programs[TRN_MAT_PROGRAMS] = {\n");
    for (size_t i = 0; i < programs.size(); ++i)
        fprintf(out, "    {s_program%u, sizeof(s_program%u)},\n", (unsigned)i, (unsigned)i);
    fprintf(out, "};\n\n");
    fprintf(out,
            "const void * TrnMatBuiltinData (u32 which, bool alt, u32 * bytes) {\n"
            "    ASSERT(which < TRN_MAT_DATAS);\n"
            "    *bytes = s_datas[which][alt ? 1 : 0].size;\n"
            "    return s_datas[which][alt ? 1 : 0].bytes;\n"
            "}\n\n"
            "const void * TrnMatBuiltinProgram (u32 which, u32 * bytes) {\n"
            "    ASSERT(which < TRN_MAT_PROGRAMS);\n"
            "    *bytes = s_programs[which].size;\n"
            "    return s_programs[which].bytes;\n"
            "}\n\n"
            "const char * const * TrnMatBuiltinConstants (u32 * count) {\n"
            "    *count = (u32)arrsize(s_constants);\n"
            "    return s_constants;\n"
            "}\n");
    return fclose(out) ? 1 : 0;
}
