// GenTable: what the generators of the committed built-in tables share: opening the output named on the command line, and writing bytes as a C array.
#pragma once

#include <stdio.h>
#include <string>

// The output file named by the one argument, or null after a usage line.
static inline FILE * GenOpen (int argc, char ** argv, const char * tool) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <output .cpp>\n", tool);
        return nullptr;
    }
    return fopen(argv[1], "wb");
}

static inline void GenArray (FILE * out, const char * name, const std::string & bytes) {
    fprintf(out, "static const u8 %s[%u] = {", name, (unsigned)bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        fprintf(out, "%s0x%02X,", i % 16 ? " " : "\n    ", (unsigned)(unsigned char)bytes[i]);
    fprintf(out, "\n};\n\n");
}
