# Run by CPack on the finished package: takes the entry of /opt itself out of its data, so that
# only /opt/quillory and below are the package's. /opt is the system's (base-files makes it) and
# holds other software; a package that lists it makes dpkg try to remove it, and warn that it
# is not empty, on every purge. CPack's DEB generator lists every parent folder of its files.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    set(work ${deb}.without-opt)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    foreach(step
            "ar;x;${deb};data.tar.gz"
            "gzip;-d;data.tar.gz"
            "python3;${CMAKE_CURRENT_LIST_DIR}/drop-opt.py;data.tar;data-without-opt.tar"
            "mv;data-without-opt.tar;data.tar"
            "gzip;-9n;data.tar"
            "ar;r;${deb};data.tar.gz")
        execute_process(COMMAND ${step} WORKING_DIRECTORY ${work} RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "Taking /opt out of ${deb} failed at: ${step}")
        endif()
    endforeach()
    file(REMOVE_RECURSE ${work})
endforeach()
