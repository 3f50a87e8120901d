# Stages and zips the Windows products: run by the windows-package target with
#   -DSTAGE=<folder> -DZIP=<file> -DBUNDLES=<bundle folders, ;-separated> -DRENDERER=<exe>
#   -DPRESETS=<folder of a folder of .vstpreset files per product> -DCOMPANY=<maker>
#   -DINSTALL_TEXT=<file> -DSTRIP=<strip program>
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/VST3")
foreach(bundle IN LISTS BUNDLES)
    get_filename_component(name "${bundle}" NAME)
    file(COPY "${bundle}" DESTINATION "${STAGE}/VST3")
    file(GLOB_RECURSE modules "${STAGE}/VST3/${name}/Contents/x86_64-win/*.vst3")
    foreach(module IN LISTS modules)
        execute_process(COMMAND "${STRIP}" --strip-unneeded "${module}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endforeach()
# Laid out as they go under the user's Documents\VST3 Presets, so the folder is copied as it is.
file(MAKE_DIRECTORY "${STAGE}/VST3 Presets/${COMPANY}")
file(COPY "${PRESETS}/" DESTINATION "${STAGE}/VST3 Presets/${COMPANY}")
file(COPY "${RENDERER}" DESTINATION "${STAGE}")
get_filename_component(renderer_name "${RENDERER}" NAME)
execute_process(COMMAND "${STRIP}" --strip-unneeded "${STAGE}/${renderer_name}" COMMAND_ERROR_IS_FATAL ANY)
# Windows Notepad and the command prompt expect CRLF line ends.
file(READ "${INSTALL_TEXT}" text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${STAGE}/INSTALL.txt" "${text}")

get_filename_component(parent "${STAGE}" DIRECTORY)
get_filename_component(top "${STAGE}" NAME)
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "${top}"
    WORKING_DIRECTORY "${parent}" COMMAND_ERROR_IS_FATAL ANY)
