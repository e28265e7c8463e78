plinoa_bench(bench_text text_bench.cpp)
target_link_libraries(bench_text PRIVATE plinoa_kit_test)
