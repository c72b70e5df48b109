# IncludeWalk: whether a source reaches a system header, itself or through the tree's own headers.
#
# vd_reaches_header(<file> <regex> <out> <roots>...) sets <out> ON when <file>,
# or a header it includes by a quoted name found below one of <roots> (the
# file's own folder first), has an #include <...> line matching <regex>.
# A precompiled header is given only to the files that reach it, so that none
# sees a declaration it did not include. Answers are kept per file and regex.
function(vd_reaches_header file regex out)
    string(MAKE_C_IDENTIFIER "VD_REACHES_${regex}_${file}" key)
    get_property(known GLOBAL PROPERTY ${key} SET)
    if(known)
        get_property(reaches GLOBAL PROPERTY ${key})
        set(${out} ${reaches} PARENT_SCOPE)
        return()
    endif()
    # Set before the walk, so that headers including each other end it.
    set_property(GLOBAL PROPERTY ${key} OFF)
    set(reaches OFF)
    get_filename_component(here ${file} DIRECTORY)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
        if(line MATCHES "<${regex}>")
            set(reaches ON)
            break()
        elseif(line MATCHES "\"([^\"]+)\"")
            set(header "")
            foreach(root ${here} ${ARGN})
                if(EXISTS ${root}/${CMAKE_MATCH_1})
                    set(header ${root}/${CMAKE_MATCH_1})
                    break()
                endif()
            endforeach()
            if(header)
                vd_reaches_header(${header} "${regex}" reaches ${ARGN})
                if(reaches)
                    break()
                endif()
            endif()
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY ${key} ${reaches})
    set(${out} ${reaches} PARENT_SCOPE)
endfunction()
