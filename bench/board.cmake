plinoa_bench(bench_board board_bench.cpp)
target_link_libraries(bench_board PRIVATE plinoa_board)
