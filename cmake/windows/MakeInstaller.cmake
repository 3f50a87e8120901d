# Writes the installer's script from cmake/windows/Installer.nsi.in for the staged products and
# runs makensis: run by the windows-installer target with
#   -DSTAGE=<the zip's staged folder> -DOUT=<setup .exe> -DTEMPLATE=<.nsi.in> -DMAKENSIS=<program>
#   -DCOMPANY=<maker> -DVERSION=<version> -DPRODUCTS=<name|label pairs, ;-separated, the first ticked>
#   -DMANUAL=<the renderer's manual, as text>
function(size_kb out)
    set(total 0)
    foreach(path IN LISTS ARGN)
        if(IS_DIRECTORY "${path}")
            file(GLOB_RECURSE files "${path}/*")
        else()
            set(files "${path}")
        endif()
        foreach(file IN LISTS files)
            file(SIZE "${file}" size)
            math(EXPR total "${total} + ${size}")
        endforeach()
    endforeach()
    math(EXPR total "(${total} + 1023) / 1024")
    set(${out} ${total} PARENT_SCOPE)
endfunction()

# The manual beside the renderer, with Windows line ends.
file(READ "${MANUAL}" manual)
string(REPLACE "\n" "\r\n" manual "${manual}")
file(WRITE "${STAGE}/telleran-render.txt" "${manual}")

set(PRODUCT_SECTIONS "")
set(PRODUCT_CHOICES "")
set(PRODUCT_REMOVALS "")
set(first TRUE)
foreach(product IN LISTS PRODUCTS)
    string(REPLACE "|" ";" fields "${product}")
    list(GET fields 0 name)
    list(GET fields 1 label)
    string(MAKE_C_IDENTIFIER "product_${label}" section)
    set(bundle "${STAGE}/VST3/${name}.vst3")
    set(presets "${STAGE}/VST3 Presets/${COMPANY}/${name}")
    size_kb(kb "${bundle}" "${presets}")
    set(optional "/o ")
    if(first)
        set(optional "")
        set(first FALSE)
    endif()
    file(GLOB preset_files RELATIVE "${presets}" "${presets}/*.vstpreset")
    string(APPEND PRODUCT_SECTIONS
        "Section ${optional}\"${label}\" ${section}\n"
        "    SetOutPath \"$COMMONFILES64\\VST3\\${name}.vst3\"\n"
        "    File /r \"${STAGE}/VST3/${name}.vst3/*\"\n"
        "    SetOutPath \"$APPDATA\\VST3 Presets\\${COMPANY}\\${name}\"\n"
        "    File \"${STAGE}/VST3 Presets/${COMPANY}/${name}/*.vstpreset\"\n"
        "    WriteRegDWORD HKLM \"\${UNINSTALL_KEY}\" \"Installed ${label}\" 1\n"
        "    IntOp $installedKB $installedKB + ${kb}\n"
        "SectionEnd\n\n")
    string(APPEND PRODUCT_CHOICES
        "        \${StrStr} $R2 \",$R1,\" \",${label},\"\n"
        "        \${If} $R2 == \"\"\n"
        "            !insertmacro UnselectSection \${${section}}\n"
        "        \${Else}\n"
        "            !insertmacro SelectSection \${${section}}\n"
        "        \${EndIf}\n")
    string(APPEND PRODUCT_REMOVALS
        "    ReadRegDWORD $0 HKLM \"\${UNINSTALL_KEY}\" \"Installed ${label}\"\n"
        "    \${If} $0 == 1\n"
        "        RMDir /r \"$COMMONFILES64\\VST3\\${name}.vst3\"\n")
    foreach(preset IN LISTS preset_files)
        string(APPEND PRODUCT_REMOVALS
            "        Delete \"$APPDATA\\VST3 Presets\\${COMPANY}\\${name}\\${preset}\"\n")
    endforeach()
    string(APPEND PRODUCT_REMOVALS
        "        RMDir \"$APPDATA\\VST3 Presets\\${COMPANY}\\${name}\"\n"
        "    \${EndIf}\n")
endforeach()
size_kb(RENDERER_KB "${STAGE}/telleran-render.exe" "${STAGE}/telleran-render.txt")
set(OUTFILE "${OUT}")
configure_file("${TEMPLATE}" "${STAGE}/../installer.nsi" @ONLY)
execute_process(COMMAND "${MAKENSIS}" -V2 -INPUTCHARSET UTF8 "${STAGE}/../installer.nsi" COMMAND_ERROR_IS_FATAL ANY)
