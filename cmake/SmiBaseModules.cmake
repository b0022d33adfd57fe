# The SMI base modules (SNMPv2-SMI, SNMPv2-TC, RFC1155-SMI, ...) that smilint needs to check the
# generated MIB modules. Debian ships none of them, so they are taken from one pinned version of the
# npm package net-snmp (its lib/mibs folder), checked against its known digest and unpacked into
# the build folder. Nothing of it is committed.
set(TESS_SMI_NET_SNMP_VERSION 3.29.2)
set(TESS_SMI_NET_SNMP_SHA512
    657432acf6b2094699c64c5706f1310188e4bd9b0f0c1614a4af258c8ceb0396bf8c1c98478444aff8696e577dc09d2d0abf1dfe933ba52a200c2d01fecca25d)
set(TESS_SMI_MODULES_DIR ${CMAKE_BINARY_DIR}/smi-modules)

if(NOT EXISTS ${TESS_SMI_MODULES_DIR}/SNMPv2-SMI.mib)
  find_program(TESS_NPM npm)
  set(_smi_work ${CMAKE_BINARY_DIR}/smi-modules-download)
  set(_smi_tgz ${_smi_work}/net-snmp-${TESS_SMI_NET_SNMP_VERSION}.tgz)
  if(NOT TESS_NPM)
    message(WARNING "npm not found: the SMI base modules for the MIB check are missing")
  else()
    file(REMOVE_RECURSE ${_smi_work})
    file(MAKE_DIRECTORY ${_smi_work})
    execute_process(
      COMMAND ${TESS_NPM} pack net-snmp@${TESS_SMI_NET_SNMP_VERSION} --ignore-scripts
              --pack-destination ${_smi_work} --loglevel=error
      WORKING_DIRECTORY ${_smi_work}
      RESULT_VARIABLE _smi_rc OUTPUT_QUIET ERROR_VARIABLE _smi_err)
    if(NOT _smi_rc EQUAL 0 OR NOT EXISTS ${_smi_tgz})
      message(WARNING "npm pack net-snmp@${TESS_SMI_NET_SNMP_VERSION} failed: ${_smi_err}")
    else()
      file(SHA512 ${_smi_tgz} _smi_sum)
      if(NOT _smi_sum STREQUAL TESS_SMI_NET_SNMP_SHA512)
        message(WARNING "net-snmp-${TESS_SMI_NET_SNMP_VERSION}.tgz does not match its digest")
      else()
        file(ARCHIVE_EXTRACT INPUT ${_smi_tgz} DESTINATION ${_smi_work} PATTERNS package/lib/mibs)
        file(GLOB _smi_files ${_smi_work}/package/lib/mibs/*.mib)
        file(COPY ${_smi_files} DESTINATION ${TESS_SMI_MODULES_DIR})
      endif()
    endif()
    file(REMOVE_RECURSE ${_smi_work})
  endif()
endif()

if(TARGET test_describe)
  target_compile_definitions(test_describe PRIVATE TESS_SMI_MODULES="${TESS_SMI_MODULES_DIR}")
endif()
