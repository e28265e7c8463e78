// genassets FOLDER: writes the placeholder pictures, sounds and music of the
// game into FOLDER (its "Material" and "OreBgm" trees), and, when FOLDER holds
// none yet, an "OreBgm/OreBgmConfig.dat" with the placeholder tracks' loop
// starts, so that the game offers them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/genassets/AssetSet.h"

namespace {

// Written aside and renamed, so an interrupted run leaves no half file that
// the game would take for the player's own.
bool WriteTrackConfig(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path path = fs::path(folder) / "OreBgm" / "OreBgmConfig.dat";
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return true;
    const fs::path temp = path.string() + ".genassets";
    fs::remove(temp, ec);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << genassets::TrackConfigText();
        out.flush();
        if (!out) return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace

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
    if (!WriteTrackConfig(argv[1])) {
        std::fprintf(stderr, "genassets: cannot write %s/OreBgm/OreBgmConfig.dat\n", argv[1]);
        return 1;
    }
    return 0;
}
