# Per-build settings: the names and addresses that identify the maker and its products.
# Placeholders here; a vendor build overrides them with -D on the cmake command line.
set(TESS_VENDOR_NAME "Tessera Automation" CACHE STRING "Vendor name shown in titles and files")
set(TESS_OEM_A_FIRM "Northwind Controls" CACHE STRING "Firm name of OEM edition A (variant 1018)")
set(TESS_OEM_A_MODEL "NW-MBS-90" CACHE STRING "Model name of OEM edition A")
set(TESS_OEM_B_FIRM "Ostrava Systems" CACHE STRING "Firm name of OEM edition B (variant 2004)")
set(TESS_OEM_B_MODEL "OS-PNM-91" CACHE STRING "Model name of OEM edition B")
set(TESS_PRODUCT_PAGE_URL "https://www.tessera-automation.example/products.html"
    CACHE STRING "Vendor product page; the software code is added as query key frompg")
set(TESS_DOWNLOAD_PAGE_URL "https://www.tessera-automation.example/download.html"
    CACHE STRING "Vendor download page; the hardware order code is added as anchor")
set(TESS_UPDATE_SERVICE_URL "https://www.tessera-automation.example"
    CACHE STRING "Scheme and host of the version service")
set(TESS_WEB_ADDRESS "www.tessera.example" CACHE STRING "Vendor web address as shown")
set(TESS_CONTACT_ADDRESS "Via dell'Industria 1, 00000 Example Town" CACHE STRING "Vendor postal address")
set(TESS_CONTACT_PHONE "+00 000 0000000" CACHE STRING "Vendor telephone")
set(TESS_CONTACT_FAX "+00 000 0000001" CACHE STRING "Vendor fax")
set(TESS_CONTACT_EMAIL "info@tessera-automation.example" CACHE STRING "Vendor e-mail")
set(TESS_PROFINET_VENDOR_ID "0x0A5C" CACHE STRING "PROFINET vendor ID (0x and four hex digits)")
set(TESS_PROFINET_DEVICE_ID_BASE "0x0100" CACHE STRING "PROFINET device ID of variant 0; others follow")
set(TESS_PROFIBUS_IDENT_BASE "0x0E00" CACHE STRING "PROFIBUS ident number of variant 0; others follow")
set(TESS_MIB_ENTERPRISE_NUMBER "99999" CACHE STRING "IANA private enterprise number for the MIB")
set(TESS_VENDOR_WORD "Tessera" CACHE STRING
    "One-word vendor name for description-file names, texts and the MIB root (lower-cased there)")
set(TESS_EDS_PRODUCT_NUMBERS "108;124;133" CACHE STRING
    "EDS product numbers (three characters each) of the CANopen products 8, 24 and 33")
list(LENGTH TESS_EDS_PRODUCT_NUMBERS _eds_count)
if(NOT _eds_count EQUAL 3)
  message(FATAL_ERROR "TESS_EDS_PRODUCT_NUMBERS needs three entries (products 8, 24, 33)")
endif()
foreach(_eds_number IN LISTS TESS_EDS_PRODUCT_NUMBERS)
  string(LENGTH "${_eds_number}" _eds_length)
  if(NOT _eds_length EQUAL 3)
    message(FATAL_ERROR "EDS product number '${_eds_number}' must have three characters")
  endif()
endforeach()
list(GET TESS_EDS_PRODUCT_NUMBERS 0 TESS_EDS_PRODUCT_NUMBER_8)
list(GET TESS_EDS_PRODUCT_NUMBERS 1 TESS_EDS_PRODUCT_NUMBER_24)
list(GET TESS_EDS_PRODUCT_NUMBERS 2 TESS_EDS_PRODUCT_NUMBER_33)
set(TESS_PROTECTION_CODE_BASE "0x100" CACHE STRING
    "First boot-loader protection code; each product's codes follow in steps of four")
# Boot-loader protection codes of one or more products, replacing the ones derived from the base:
# a list of VARIANT=CODE[,CODE...] ("0=0x1A,0x2B;10=0x31,0x32,0x33"), each code "0x" and two or
# three upper-case hexadecimal digits, as many codes as the product has processors with a code.
set(TESS_PROTECTION_CODES "" CACHE STRING "Protection codes per product: VARIANT=CODE[,CODE...];...")
set(_protection_counts "0=2;4=2;6=2;8=2;9=2;10=3;11=2;12=2;13=2;15=1;16=1;17=2;18=2;19=1;20=1;21=2"
    "25=1;26=1;27=1;28=1;29=1;30=1;31=1;32=1;33=1;34=1;35=1;36=2;37=1;1018=2;2004=2")
math(EXPR _protection_last "${TESS_PROTECTION_CODE_BASE} + 4 * 40" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR _protection_base "${TESS_PROTECTION_CODE_BASE}")
if(_protection_base LESS 16 OR _protection_last GREATER 4095)
  message(FATAL_ERROR "TESS_PROTECTION_CODE_BASE must leave every derived code between 0x10 and "
                      "0xFFF (the last one would be ${_protection_last})")
endif()
foreach(_entry IN LISTS TESS_PROTECTION_CODES)
  if(NOT _entry MATCHES "^([0-9]+)=(0x[0-9A-F][0-9A-F][0-9A-F]?(,0x[0-9A-F][0-9A-F][0-9A-F]?)*)$")
    message(FATAL_ERROR "TESS_PROTECTION_CODES entry '${_entry}' is not VARIANT=CODE[,CODE...] with "
                        "codes of \"0x\" and two or three upper-case hexadecimal digits")
  endif()
  set(_variant ${CMAKE_MATCH_1})
  string(REPLACE "," ";" _codes "${CMAKE_MATCH_2}")
  list(LENGTH _codes _given)
  set(_wanted "")
  foreach(_count IN LISTS _protection_counts)
    if(_count MATCHES "^${_variant}=([0-9]+)$")
      set(_wanted ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(_wanted STREQUAL "")
    message(FATAL_ERROR "TESS_PROTECTION_CODES: product ${_variant} is not updated through the "
                        "update descriptor and has no protection codes")
  elseif(NOT _given EQUAL _wanted)
    message(FATAL_ERROR "TESS_PROTECTION_CODES: product ${_variant} needs ${_wanted} code(s), "
                        "${_given} given")
  endif()
endforeach()
string(REPLACE ";" " " TESS_PROTECTION_CODES_TEXT "${TESS_PROTECTION_CODES}")
set(TESS_UPDATER_ETHERNET "Ethernet_Update.exe" CACHE STRING "Descriptor-driven updater program")
set(TESS_UPDATER_OEM_A "Ethernet_Update_X90.exe" CACHE STRING "Updater program of OEM edition A")
set(TESS_UPDATER_OEM_B "Ethernet_Update_X91.exe" CACHE STRING "Updater program of OEM edition B")
set(TESS_UPDATER_TCP_PREFIX "TCP_" CACHE STRING
    "Command-line updaters: this, the model code and the suffix (TCP_X01_Update.exe)")
set(TESS_UPDATER_TCP_SUFFIX "_Update.exe" CACHE STRING "Suffix of the command-line updater names")
foreach(_updater IN ITEMS "${TESS_UPDATER_ETHERNET}" "${TESS_UPDATER_OEM_A}" "${TESS_UPDATER_OEM_B}"
                          "${TESS_UPDATER_TCP_PREFIX}X00${TESS_UPDATER_TCP_SUFFIX}")
  if(_updater MATCHES "[/\\]" OR _updater STREQUAL "")
    message(FATAL_ERROR "Updater name '${_updater}' must be a plain file name")
  endif()
endforeach()
set(TESS_OEM_A_LOGO "" CACHE FILEPATH "Logo picture of OEM edition A (empty: placeholder)")
set(TESS_OEM_B_LOGO "" CACHE FILEPATH "Logo picture of OEM edition B (empty: placeholder)")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
