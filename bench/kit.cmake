pkg_check_modules(BENCH_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(BENCH_PNG REQUIRED IMPORTED_TARGET libpng)
plinoa_bench(bench_render render_bench.cpp)
target_link_libraries(bench_render PRIVATE plinoa_kit_test PkgConfig::BENCH_SDL2 PkgConfig::BENCH_PNG)
