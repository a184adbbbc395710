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
