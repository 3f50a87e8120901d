# libFLAC, libvorbis and libogg, which Debian's JUCE builds its FLAC and Ogg Vorbis formats against
# (it bundles none): one interface target, telleran_audio_codecs, carrying them all.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/SystemLibrary.cmake)

# JUCE calls libvorbis and libogg directly too, which the .pc files above them name only as private.
telleran_system_library(telleran_vorbisenc vorbis/vorbisenc.h "libvorbisenc.a;vorbisenc" vorbisenc)
telleran_system_library(telleran_vorbisfile vorbis/vorbisfile.h "libvorbisfile.a;vorbisfile" vorbisfile)
telleran_system_library(telleran_vorbis vorbis/codec.h "libvorbis.a;vorbis" vorbis)
telleran_system_library(telleran_ogg ogg/ogg.h "libogg.a;ogg" ogg)
telleran_system_library(telleran_flac FLAC/all.h "libFLAC.a;FLAC" flac)

add_library(telleran_audio_codecs INTERFACE)
# In static link order: each library before the ones it uses.
target_link_libraries(telleran_audio_codecs INTERFACE
    telleran_vorbisenc telleran_vorbisfile telleran_vorbis telleran_ogg telleran_flac)
if(TELLERAN_WINDOWS_CROSS_BUILD)
    # Linked statically: without it FLAC's headers declare its functions as imported from a DLL.
    target_compile_definitions(telleran_audio_codecs INTERFACE FLAC__NO_DLL)
endif()
