// genassets FOLDER: writes the placeholder pictures, sounds and music of the
// game into FOLDER (its "Material" and "OreBgm" trees).
// genassets --loop-starts: prints the loop starts in ms of the placeholder
// tracks "OreBgm/OreBgm_1.ogg" to "_5.ogg", for their "OreBgmConfig.dat".
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/genassets/AssetSet.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--loop-starts") == 0) {
        for (int i = 0; i < 5; ++i) std::printf("%d%c", genassets::kCustomLoopStartsMs[i], i < 4 ? ' ' : '\n');
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: genassets FOLDER | genassets --loop-starts\n");
        return 2;
    }
    std::string error;
    if (!genassets::WriteAssetSet(argv[1], &error)) {
        std::fprintf(stderr, "genassets: cannot write %s\n", error.c_str());
        return 1;
    }
    return 0;
}
