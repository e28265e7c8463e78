# The fuzz build (PLINOA_FUZZ): every library instrumented for libFuzzer's
# coverage, with AddressSanitizer and UndefinedBehaviorSanitizer, for the
# targets in tests/fuzz. It takes clang, whose only execution character set is
# UTF-8, so the text literals stay UTF-8 here.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "PLINOA_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined)
add_link_options(-fsanitize=address,undefined)
