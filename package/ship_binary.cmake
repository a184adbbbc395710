# Installs one built binary stripped, with its debug information beside the package in debug/:
#   <prefix>/<destination>/<name>   stripped, naming <name>.debug in its .gnu_debuglink section
#   <prefix>/debug/[<folder>/]<name>.debug  the debug information only; a third argument names a
#                                   folder of debug/ for a binary whose name another one has
#                                   (drivers/POSDLL.dll beside simulator/POSDLL.dll)
# TOVIRA_OBJCOPY is the toolchain's objcopy. Any failure stops the installation.
function(tovira_ship_binary file destination)
  set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  get_filename_component(name "${file}" NAME)
  set(debug_folder "${root}/debug")
  if(ARGC GREATER 2)
    set(debug_folder "${root}/debug/${ARGV2}")
  endif()
  set(debug "${debug_folder}/${name}.debug")
  set(shipped "${root}/${destination}/${name}")
  file(MAKE_DIRECTORY "${debug_folder}" "${root}/${destination}")
  message(STATUS "Installing: ${shipped}, debug information in ${debug}")
  execute_process(COMMAND "${TOVIRA_OBJCOPY}" --only-keep-debug "${file}" "${debug}"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${TOVIRA_OBJCOPY}" --strip-all "--add-gnu-debuglink=${debug}" "${file}" "${shipped}"
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()
