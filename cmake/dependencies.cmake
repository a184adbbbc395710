# Third-party parts every build needs, from Debian's packages, each found once here with a clear
# error naming the package that brings it. They live on the build machine, not in the cross
# toolchain's root, so the search ignores CMAKE_FIND_ROOT_PATH.

# stb (libstb-dev): header-only picture drawing, PNG writing and reading.
find_path(TOVIRA_STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb NO_CMAKE_FIND_ROOT_PATH)
if(NOT TOVIRA_STB_INCLUDE_DIR)
  message(FATAL_ERROR "stb_truetype.h not found: install Debian package libstb-dev")
endif()

# GoogleTest's sources (googletest), built with each build's own toolchain.
if(TOVIRA_TESTS)
  find_path(TOVIRA_GOOGLETEST_SOURCE_DIR googletest/CMakeLists.txt PATHS /usr/src/googletest
            NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TOVIRA_GOOGLETEST_SOURCE_DIR)
    message(FATAL_ERROR "GoogleTest's sources not found in /usr/src/googletest: install Debian package googletest")
  endif()
endif()

# A program of the build machine, or a clear error naming the Debian package that brings it.
function(tovira_find_tool variable program package)
  find_program(${variable} ${program} NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${variable})
    message(FATAL_ERROR "${program} not found: install Debian package ${package}")
  endif()
endfunction()

# The MSVC import library of the package (llvm-dlltool), and the package test: Python runs it,
# llvm-nm reads the .lib, lld-link links a host against it.
if(WIN32)
  tovira_find_tool(TOVIRA_DLLTOOL llvm-dlltool llvm)
endif()
if(TOVIRA_TESTS)
  tovira_find_tool(TOVIRA_PYTHON python3 python3)
  if(WIN32)
    tovira_find_tool(TOVIRA_LLVM_NM llvm-nm llvm)
    tovira_find_tool(TOVIRA_LLD_LINK lld-link lld)
  else()
    # The binding tests: C# with Mono, Free Pascal (and Python).
    tovira_find_tool(TOVIRA_MCS mcs mono-mcs)
    tovira_find_tool(TOVIRA_MONO mono mono-runtime)
    tovira_find_tool(TOVIRA_FPC fpc fp-compiler)
  endif()
endif()
