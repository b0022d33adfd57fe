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
set(TESS_PROTECTION_CODE_BASE "0x100" CACHE STRING "First boot-loader protection code; others follow")
set(TESS_UPDATER_ETHERNET "Ethernet_Update.exe" CACHE STRING "Descriptor-driven updater program")
set(TESS_UPDATER_OEM_A "NW_Update.exe" CACHE STRING "Updater program of OEM edition A")
set(TESS_UPDATER_OEM_B "OS_Update.exe" CACHE STRING "Updater program of OEM edition B")
set(TESS_OEM_A_LOGO "" CACHE FILEPATH "Logo picture of OEM edition A (empty: placeholder)")
set(TESS_OEM_B_LOGO "" CACHE FILEPATH "Logo picture of OEM edition B (empty: placeholder)")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
