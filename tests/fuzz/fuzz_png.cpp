// Any bytes as a picture and its "_a" alpha companion, read loose or from the
// archive: loading, cutting into cells and drawing what loaded stay inside the
// picture and the screen, and every handle reports the size it was cut to.
//
// Input: a flags byte (1 companion, 2 from the archive), five
// bytes of cell layout, the picture's length (4 bytes), the picture, then the
// companion.
#include "GameFuzz.h"
#include "tools/Packer.h"

#include <vector>

namespace {

const char kPicture[] = "Material/CG/Fuzz.png";

void DrawAll(const std::vector<int>& handles, InputBytes& in) {
    SetBlendMode(1, in.Byte());
    SetDrawBrightness(in.Byte(), in.Byte(), 255);
    for (int h : handles) {
        int x = int(in.Byte()) * 6 - 700, y = int(in.Byte()) * 5 - 600;
        DrawGraphic(x, y, h, 1);
        DrawGraphic(x / 3, y / 3, h, 0);
    }
    SetBlendMode(0, 255);
    SetDrawBrightness(255, 255, 255);
}

void CheckSize(int handle, int w, int h) {
    int gw = -1, gh = -1;
    if (GetGraphicSize(handle, &gw, &gh) != 0 || gw != w || gh != h) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterGameFolder();
    InputBytes in(data, size);
    const uint8_t flags = in.Byte();
    const int columns = in.Byte() % 8 + 1, rows = in.Byte() % 8 + 1;
    const int cellW = in.Byte() % 64 + 1, cellH = in.Byte() % 64 + 1;
    const int cellCount = columns * rows - in.Byte() % (columns * rows);
    const std::string picture = in.Take(in.U32());
    const std::string companion = in.Rest();
    const bool hasCompanion = flags & 1, fromArchive = flags & 2;

    if (fromArchive) {
        PackNode file, alpha, cg, material;
        file.name = "Fuzz.png";
        file.data = picture;
        alpha.name = "Fuzz_a.png";
        alpha.data = companion;
        cg.name = "CG";
        cg.folder = true;
        cg.children.push_back(file);
        if (hasCompanion) cg.children.push_back(alpha);
        material.folder = true;
        material.children.push_back(cg);
        PackOptions o;
        o.keyString = kFuzzKey;
        o.store = true;  // packed members are the archive targets' business
        WriteHostFile("MATERIAL.w58", BuildArchive(material, o));
    } else {
        WriteHostFile(kPicture, picture);
        if (hasCompanion) WriteHostFile("Material/CG/Fuzz_a.png", companion);
    }

    InputBytes draw(data, size);
    std::vector<int> handles;
    const int whole = LoadGraphicFile(kPicture, 0);
    if (whole != -1) {
        int w = 0, h = 0;
        if (GetGraphicSize(whole, &w, &h) != 0 || w <= 0 || h <= 0) abort();
        handles.push_back(whole);
        const int sub = CreateSubGraphic(w / 4, h / 4, w - w / 4, h - h / 4, whole);
        if (sub != -1) {
            CheckSize(sub, w - w / 4, h - h / 4);
            handles.push_back(sub);
        }
    }
    std::vector<int> cells(size_t(cellCount), -2);
    const int cut = LoadGraphicCells(kPicture, cellCount, columns, rows, cellW, cellH, cells.data(), 0);
    for (int c : cells) {
        if ((cut == 0) != (c != -1)) abort();
        if (c != -1) {
            CheckSize(c, cellW, cellH);
            handles.push_back(c);
        }
    }
    DrawAll(handles, draw);
    for (int h : handles) DeleteHandle(h);

    if (fromArchive) {
        remove("MATERIAL.w58");
        ForgetArchives();
    } else {
        remove(kPicture);
        remove("Material/CG/Fuzz_a.png");
    }
    return 0;
}
