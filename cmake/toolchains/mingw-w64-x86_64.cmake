# 64-bit Windows from Debian's MinGW-w64 (the posix-thread variant, which has std::thread and
# std::mutex). Tests of a Windows build run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
# Libraries built for Windows by scripts/windows-dependencies.sh, searched like the sysroot's own.
if(TELLERAN_WINDOWS_LIBRARIES)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TELLERAN_WINDOWS_LIBRARIES})
endif()

# Programs run on the build machine; libraries, headers and packages come from the Windows side
# (the MinGW sysroot and whatever prefix the caller adds, such as our own libpng and libjpeg).
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained module: the C and C++ runtimes and the thread library linked in, so a
# Windows machine needs none of MinGW's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(TELLERAN_WINE wine)
if(TELLERAN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TELLERAN_WINE})
endif()
