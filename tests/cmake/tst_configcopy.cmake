# The build's copy of the shipped config folder (cmake/copyconfig.cmake) on a
# scratch pair of folders: shipped layouts arrive, the user's Setting.ini and a
# layout the user changed since stay as they are.
#   cmake -DCOPY_SCRIPT=<copyconfig.cmake> -DWORK=<scratch folder> -P tst_configcopy.cmake
cmake_minimum_required(VERSION 3.16)

function(expect_content path expected)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} is missing")
  endif()
  file(READ "${path}" content)
  if(NOT content STREQUAL expected)
    message(FATAL_ERROR "${path} holds \"${content}\", expected \"${expected}\"")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(FROM "${WORK}/shipped")
set(TO "${WORK}/program")
file(WRITE "${FROM}/OFD_22.ini" "shipped layout")
file(WRITE "${FROM}/CSV_fund.ini" "shipped csv layout")
file(WRITE "${FROM}/template/OFD_01.txt" "shipped template")
# A Setting.ini left in the shipped folder (as stray runs once left one there).
file(WRITE "${FROM}/Setting.ini" "shipped settings")

# First build: everything but Setting.ini arrives.
include("${COPY_SCRIPT}")
expect_content("${TO}/OFD_22.ini" "shipped layout")
expect_content("${TO}/template/OFD_01.txt" "shipped template")
if(EXISTS "${TO}/Setting.ini")
  message(FATAL_ERROR "the build wrote Setting.ini")
endif()

# The program writes the user's preferences; the user changes a layout.
file(WRITE "${TO}/Setting.ini" "user settings")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
file(WRITE "${TO}/CSV_fund.ini" "user's csv layout")

# Next build: both stay; a shipped layout changed since arrives.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
file(WRITE "${FROM}/OFD_22.ini" "newer shipped layout")
include("${COPY_SCRIPT}")
expect_content("${TO}/Setting.ini" "user settings")
expect_content("${TO}/CSV_fund.ini" "user's csv layout")
expect_content("${TO}/OFD_22.ini" "newer shipped layout")

file(REMOVE_RECURSE "${WORK}")
