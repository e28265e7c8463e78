// The test controls' read-back of the real window: what it shows, as the SDL
// backend drew it (kit/sdl_internal.h). Part of their library, never of the
// game.
#include "kit/internal.h"
#include "kit/kit_test.h"
#include "kit/sdl_internal.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace kit_test {

using kit::kScreenH;
using kit::kScreenW;
namespace sdl = kit::sdl;

bool ReadPresentedFrame(std::vector<uint16_t>& out) {
    if (!sdl::game.renderer || !sdl::game.window) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl::game.renderer, &w, &h);
    if (w <= 0 || h <= 0) return false;
    // Reading the front buffer is unreliable; draw the frame again and read it before presenting.
    sdl::ShowFrame(kit::BackBuffer());
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(sdl::game.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0)
        return false;
    SDL_RenderPresent(sdl::game.renderer);
    // Logical 640x480 sits centred in the output, scaled with the aspect kept.
    float scale = std::min(float(w) / kScreenW, float(h) / kScreenH);
    int ox = int((w - kScreenW * scale) / 2), oy = int((h - kScreenH * scale) / 2);
    out.assign(size_t(kScreenW) * kScreenH, 0);
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            int sx = ox + int((x + 0.5f) * scale), sy = oy + int((y + 0.5f) * scale);
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            uint32_t p = px[size_t(sy) * size_t(w) + size_t(sx)];
            out[size_t(y) * kScreenW + size_t(x)] = kit::Pack565((p >> 16) & 255, (p >> 8) & 255, p & 255);
        }
    return true;
}

}  // namespace kit_test
