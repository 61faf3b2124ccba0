# Warnings, sanitizers and fuzzing instrumentation for every target of the project.

# Every target here is the project's own code (src, tests, bench); libraries come in as system headers,
# which are not warned about. The code Qt generates (moc, QML caches) compiles clean with this list too.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wconversion -Wold-style-cast)
# Off by default so that another compiler's new warnings do not stop a build; the test command sets it.
option(ZARVO_WERROR "Treat compiler warnings as errors" OFF)
if(ZARVO_WERROR)
  add_compile_options(-Werror)
endif()

if(ZARVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14 cannot emit coroutines with the function-type check ("Cannot represent a difference
    # across sections").
    add_compile_options(-fno-sanitize=function)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZARVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZARVO_FUZZ needs clang (configure with CXX=clang++-14)")
  endif()
  # Coverage instrumentation everywhere, so that the fuzzers see into the libraries they drive.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Adds a libFuzzer target linked against the given libraries; without ZARVO_FUZZ nothing is built.
function(zarvo_add_fuzzer name source)
  if(NOT ZARVO_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
