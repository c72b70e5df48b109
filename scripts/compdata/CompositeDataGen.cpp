// CompositeDataGen: writes make run's composite data file (scripts/compdata/composite-data.bin) with the tests' data file writer.
// Run by scripts/compdata/make-data.sh; not part of the default build.
#include "Game/Composite/CompositeDataWriter.h"

#include <stdio.h>
#include <string>

int main (int argc, char ** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: CompositeDataGen FOLDER\n");
        return 2;
    }
    // The four races' tables with no choices and the placeholder entry alone:
    // make run serves none of the pieces' files, so it names none.
    CompositeDataWriter::File file;
    file.tables = 4;
    file.Add(0);
    const std::string bytes = file.Bytes();
    const std::string path  = std::string(argv[1]) + "\\composite-data.bin";
    FILE *            out   = fopen(path.c_str(), "wb");
    if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        fprintf(stderr, "CompositeDataGen: cannot write %s\n", path.c_str());
        if (out)
            fclose(out);
        return 1;
    }
    return fclose(out) ? 1 : 0;
}
