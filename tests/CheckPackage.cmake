# Builds the Debian package and checks what it says of itself, what it installs, and that its
# desktop entry and AppStream data validate.
set(out "${BUILD_DIR}/package-check")
file(REMOVE_RECURSE "${out}")
execute_process(COMMAND cpack -G DEB -B "${out}" --config "${BUILD_DIR}/CPackConfig.cmake"
    RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${log}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(deb "${out}/sealwright_${VERSION}_${arch}.deb")
if(NOT EXISTS "${deb}")
    file(GLOB made "${out}/*.deb")
    message(FATAL_ERROR "no ${deb}; made: ${made}")
endif()

execute_process(COMMAND dpkg-deb -I "${deb}" OUTPUT_VARIABLE control)
foreach(field "Package: sealwright" "Version: ${VERSION}" "Architecture: ${arch}")
    string(FIND "${control}" "${field}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "control lacks \"${field}\":\n${control}")
    endif()
endforeach()
string(REGEX MATCH " Depends: [^\n]*" depends "${control}")
foreach(package pdftk-java fonts-noto-cjk qt6-translations-l10n qt6-qpa-plugins libqt6core6 libqt6gui6
        libqt6widgets6 "libqpdf[0-9]+")
    if(NOT depends MATCHES "[ ,]${package}( |,|$)")
        message(FATAL_ERROR "Depends lacks ${package}:${depends}")
    endif()
endforeach()

execute_process(COMMAND dpkg-deb -c "${deb}" OUTPUT_VARIABLE listing)
foreach(file usr/bin/sealwright usr/bin/sealwright-cli usr/share/man/man1/sealwright.1.gz
        usr/share/man/man1/sealwright-cli.1.gz usr/share/doc/sealwright/copyright usr/libexec/sealwright/sealwright-engine usr/libexec/sealwright/sealwright-check usr/libexec/sealwright/sealwright-java-engine usr/share/applications/sealwright.desktop
        usr/share/metainfo/com.example.Sealwright.metainfo.xml usr/share/icons/hicolor/128x128/apps/sealwright.png
        usr/share/kio/servicemenus/sealwright.desktop usr/share/Thunar/sendto/sealwright.desktop
        usr/share/nemo/actions/sealwright-protect.nemo_action)
    string(FIND "${listing}" "./${file}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "package lacks ${file}:\n${listing}")
    endif()
endforeach()

execute_process(COMMAND dpkg-deb -x "${deb}" "${out}/root" RESULT_VARIABLE rc)
foreach(check "desktop-file-validate;${out}/root/usr/share/applications/sealwright.desktop"
        "desktop-file-validate;${out}/root/usr/share/Thunar/sendto/sealwright.desktop"
        "appstreamcli;validate;--no-net;${out}/root/usr/share/metainfo/com.example.Sealwright.metainfo.xml")
    execute_process(COMMAND ${check} RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT rc EQUAL 0 OR said MATCHES "error|warning")
        message(FATAL_ERROR "${check}:\n${said}")
    endif()
endforeach()
# The manual pages read without a warning from the formatter.
foreach(page sealwright sealwright-cli)
    execute_process(COMMAND sh -c "zcat '${out}/root/usr/share/man/man1/${page}.1.gz' | groff -k -man -Tutf8 -ww -z"
        RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT rc EQUAL 0 OR NOT said STREQUAL "")
        message(FATAL_ERROR "manual page ${page}:\n${said}")
    endif()
endforeach()
file(READ "${out}/root/usr/share/applications/sealwright.desktop" entry)
foreach(line "Exec=sealwright %F" "MimeType=application/pdf;" "Exec=sealwright --task change -- %F"
        "Exec=sealwright --task unprotect -- %F")
    string(FIND "${entry}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "desktop entry lacks ${line}")
    endif()
endforeach()
file(REMOVE_RECURSE "${out}")
