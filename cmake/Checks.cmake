# Compiler options of the checked builds (KALVERA_SANITIZE, KALVERA_FUZZ); see the top-level
# CMakeLists.txt. Sets KALVERA_FUZZ_TARGETS when the libFuzzer targets can be built.
set(KALVERA_FUZZ_TARGETS OFF)
if(KALVERA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "KALVERA_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++-14); "
                    "no fuzz targets are built")
  else()
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
    check_cxx_source_compiles([[
      #include <cstddef>
      #include <cstdint>
      extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
    ]] KALVERA_HAVE_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)
    if(KALVERA_HAVE_LIBFUZZER)
      set(KALVERA_FUZZ_TARGETS ON)
      # Coverage for the fuzzer in all code; each target links libFuzzer itself.
      add_compile_options(-fsanitize=fuzzer-no-link)
      set(KALVERA_SANITIZE ON)
    else()
      message(WARNING "KALVERA_FUZZ: this clang has no libFuzzer (libclang-rt-14-dev); "
                      "no fuzz targets are built")
    endif()
  endif()
endif()

if(KALVERA_SANITIZE)
  # Undefined behaviour stops the program, so that a test sees it fail.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
