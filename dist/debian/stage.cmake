# Run by CPack between staging the install and packing it.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

# Every folder of the package gets mode 0755, whatever umask the files were
# staged under.
file(GLOB_RECURSE folders LIST_DIRECTORIES true "${staged}/*")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()

# Stripping leaves the compiler's version notes (.comment), which a package
# has no use for.
find_program(OBJCOPY_PROGRAM objcopy)
if(OBJCOPY_PROGRAM)
  file(GLOB programs "${staged}/usr/bin/*")
  foreach(program IN LISTS programs)
    execute_process(COMMAND "${OBJCOPY_PROGRAM}" --remove-section=.comment "${program}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "objcopy could not clean ${program}")
    endif()
  endforeach()
endif()
