// MapDemoGen: writes make run's demo map and its prop models into a folder (scripts/mapdemo).
// Run by scripts/mapdemo/make-demo.sh; not part of the default build.
#include "Engine/Map/Path/PathEndToEndDemo.h"

#include <stdio.h>
#include <string>

int main (int argc, char ** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: MapDemoGen FOLDER\n");
        return 2;
    }
    for (const PathDemo::File & file : PathDemo::Files()) {
        const std::string path  = std::string(argv[1]) + "\\" + file.name;
        const std::string bytes = file.bytes();
        FILE *            out   = fopen(path.c_str(), "wb");
        if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
            fprintf(stderr, "MapDemoGen: cannot write %s\n", path.c_str());
            if (out)
                fclose(out);
            return 1;
        }
        if (fclose(out))
            return 1;
    }
    return 0;
}
