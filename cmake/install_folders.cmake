# Run first by the install: adds to NURA_FOLDER_RECORD every folder on the
# way to the install's folders NURA_INSTALL_DIRS (below the prefix, below
# DESTDIR when that is set) that does not exist yet, so that uninstall.cmake
# removes exactly the folders that an install made.
cmake_minimum_required(VERSION 3.25)

set(made)
if(EXISTS "${NURA_FOLDER_RECORD}")
  file(STRINGS "${NURA_FOLDER_RECORD}" made)
endif()
foreach(dir IN LISTS NURA_INSTALL_DIRS)
  set(path "")
  string(REPLACE "/" ";" parts "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${dir}")
  foreach(part IN LISTS parts)
    if(part STREQUAL "")
      continue()
    endif()
    string(APPEND path "/${part}")
    if(NOT IS_DIRECTORY "${path}")
      list(APPEND made "${path}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" text)
file(WRITE "${NURA_FOLDER_RECORD}" "${text}\n")
