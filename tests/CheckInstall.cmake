# Installs the build into a scratch prefix and checks that a desktop finds the program there.
set(prefix "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f bin/sealwright bin/sealwright-cli share/man/man1/sealwright.1.gz share/man/man1/sealwright-cli.1.gz share/doc/sealwright/copyright libexec/sealwright/sealwright-engine libexec/sealwright/sealwright-check libexec/sealwright/sealwright-java-engine share/applications/sealwright.desktop share/icons/hicolor/128x128/apps/sealwright.png
        share/kio/servicemenus/sealwright.desktop share/Thunar/sendto/sealwright.desktop
        share/nemo/actions/sealwright-protect.nemo_action share/nemo/actions/sealwright-change.nemo_action
        share/nemo/actions/sealwright-unprotect.nemo_action)
    if(NOT EXISTS "${prefix}/${f}")
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()
file(STRINGS "${prefix}/share/applications/sealwright.desktop" entry)
foreach(line "Exec=sealwright %F" "Icon=sealwright" "Type=Application")
    list(FIND entry "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "desktop entry lacks ${line}")
    endif()
endforeach()
file(REMOVE_RECURSE "${prefix}")
