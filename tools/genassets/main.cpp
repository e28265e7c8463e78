// genassets FOLDER: writes the placeholder pictures, sounds and music of the
// game into FOLDER (its "Material" and "OreBgm" trees).
#include <cstdio>
#include <string>

#include "tools/genassets/AssetSet.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: genassets FOLDER\n");
        return 2;
    }
    std::string error;
    if (!genassets::WriteAssetSet(argv[1], &error)) {
        std::fprintf(stderr, "genassets: cannot write %s\n", error.c_str());
        return 1;
    }
    return 0;
}
