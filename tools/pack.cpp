// pack FOLDER ARCHIVE [--version N] [--store]: writes FOLDER's files and
// subfolders as an archive of the game, scrambled with the configured key.
// A file is packed when that makes it at least 5 % smaller, else stored.
#include "tools/Packer.h"

#include "build_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    PackOptions options;
    // The scrambling key comes from the build configuration.
    options.keyString = PLINOA_ARCHIVE_KEY;
    const char* positional[2] = {nullptr, nullptr};
    int count = 0;
    // Options and the two positional arguments may appear in any order.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--store") == 0) {
            options.store = true;
        } else if (strcmp(argv[i], "--version") == 0 && i + 1 < argc) {
            char* end;
            long v = strtol(argv[++i], &end, 10);
            // Trailing characters, such as "3x", are refused along with values outside 0 to 5.
            if (*end || v < 0 || v > 5) {
                fprintf(stderr, "pack: version must be 0 to 5\n");
                return 2;
            }
            options.version = int(v);
        } else if (argv[i][0] != '-' && count < 2) {
            positional[count++] = argv[i];
        } else {
            // An unknown option, a "--version" with nothing after it, or a third positional
            // argument forces the usage message.
            count = 3;
            break;
        }
    }
    if (count != 2) {
        fprintf(stderr,
                "usage: pack FOLDER ARCHIVE [--version N] [--store]\n"
                "  Writes FOLDER's files and subfolders as an archive (version 0 to 5, default 5).\n"
                "  A file is packed when that makes it at least %d %% smaller and stored as it\n"
                "  is otherwise, so that reading it costs no copy of it in memory; --store\n"
                "  stores every file.\n",
                PackOptions().minSavingPercent);
        return 2;
    }
    PackNode root;
    // The root is marked as a folder before ReadFolder fills in its children.
    root.folder = true;
    std::string error;
    if (!ReadFolder(positional[0], &root, &error)) {
        fprintf(stderr, "pack: %s\n", error.c_str());
        return 1;
    }
    std::string bytes = BuildArchive(root, options);
    std::ofstream out(positional[1], std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    // Checking after close also catches buffered bytes that failed to reach the disk, and a file
    // that never opened.
    if (!out) {
        fprintf(stderr, "pack: cannot write %s\n", positional[1]);
        return 1;
    }
    return 0;
}
