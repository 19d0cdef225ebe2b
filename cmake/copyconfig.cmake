# Copies the shipped configuration folder FROM into the program's folder TO.
# Run as a script (cmake -DFROM=... -DTO=... -P copyconfig.cmake) at every build.
#
# A file is copied when it is missing in TO or the shipped one is at least as new:
# a layout the user changed in TO since (with the rule editor) stays. Setting.ini
# holds the user's preferences: the program writes it, the build never does.
if(NOT FROM OR NOT TO)
  message(FATAL_ERROR "copyconfig.cmake needs FROM and TO")
endif()
file(GLOB_RECURSE _files RELATIVE "${FROM}" "${FROM}/*")
foreach(f IN LISTS _files)
  if(f STREQUAL "Setting.ini")
    continue()
  endif()
  if("${FROM}/${f}" IS_NEWER_THAN "${TO}/${f}")
    get_filename_component(_dir "${TO}/${f}" DIRECTORY)
    file(COPY "${FROM}/${f}" DESTINATION "${_dir}")
  endif()
endforeach()
