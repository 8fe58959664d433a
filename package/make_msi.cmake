# cmake -DEXE=FILE -DOUTPUT=FILE -P build/windows/package/TARGET.cmake builds the package OUTPUT
# around the exe EXE. That script, which package/CMakeLists.txt writes for each package, sets what
# else this needs (WIXL, MSIBUILD, BUILD_DIR, SOURCE_DIR, ICON, VERSION, UPGRADE_CODE, PRODUCT_CODE,
# FAILING_UNINSTALL, SETTINGS_STEPS: the install-time settings' DLL, POLICY_PROPERTIES: every policy
# value's property) and includes this file. The build runs it around the built exe; a signed release
# (package/sign-release) runs it around the signed one. Relative paths are taken from the current
# folder. OUTPUT appears only once it is complete.
foreach(name WIXL MSIBUILD BUILD_DIR SOURCE_DIR ICON VERSION UPGRADE_CODE PRODUCT_CODE FAILING_UNINSTALL SETTINGS_STEPS
             POLICY_PROPERTIES EXE OUTPUT)
  if(NOT DEFINED ${name} OR "${${name}}" STREQUAL "")
    message(FATAL_ERROR "make_msi.cmake: ${name} is not set")
  endif()
endforeach()
get_filename_component(exe "${EXE}" ABSOLUTE)
get_filename_component(output "${OUTPUT}" ABSOLUTE)
if(NOT EXISTS "${exe}")
  message(FATAL_ERROR "make_msi.cmake: no exe at ${exe}")
endif()

string(REPLACE "." "," active_setup_version "${VERSION}")
# wixl is given every file relative to the build folder, in which it runs.
file(RELATIVE_PATH source "${BUILD_DIR}" "${SOURCE_DIR}")
file(RELATIVE_PATH icon "${BUILD_DIR}" "${ICON}")
file(RELATIVE_PATH exe "${BUILD_DIR}" "${exe}")
file(RELATIVE_PATH settings_steps "${BUILD_DIR}" "${SETTINGS_STEPS}")
set(partial "${output}.partial")
file(REMOVE "${partial}")

# The policy strings of each language but en-US (which marquell.wxs holds), one folder under
# PolicyDefinitions each, as the folders under policy/ have them. Each component's GUID follows from
# en-US's and the locale, so a language keeps its GUID from one package to the next.
set(includes "${output}.include")
file(GLOB locales LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}/policy" "${SOURCE_DIR}/policy/*")
set(folders "")
set(refs "")
foreach(locale ${locales})
  if(locale STREQUAL "en-US" OR NOT EXISTS "${SOURCE_DIR}/policy/${locale}/Marquell.adml")
    continue()
  endif()
  string(REPLACE "-" "" id "${locale}")
  string(UUID guid NAMESPACE 373AF056-2C4E-4CE6-B536-5F56EA23B853 NAME "${locale}" TYPE SHA1 UPPER)
  string(APPEND folders "  <Directory Id=\"PolicyLanguageFolder_${id}\" Name=\"${locale}\">
    <Component Id=\"PolicyLanguage_${id}\" Guid=\"${guid}\" Win64=\"yes\">
      <File Id=\"MarquellAdml_${id}\" Name=\"Marquell.adml\" Source=\"${source}/policy/${locale}/Marquell.adml\" KeyPath=\"yes\"/>
    </Component>
  </Directory>
")
  string(APPEND refs "  <ComponentRef Id=\"PolicyLanguage_${id}\"/>\n")
endforeach()
file(WRITE "${includes}/policy_languages.wxi" "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Include>\n${folders}</Include>\n")
file(WRITE "${includes}/policy_language_refs.wxi" "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Include>\n${refs}</Include>\n")

execute_process(
  COMMAND "${WIXL}" --arch x64 -o "${partial}" -I "${includes}"
          -D Version=${VERSION} -D UpgradeCode=${UPGRADE_CODE} -D ProductCode=${PRODUCT_CODE}
          -D ActiveSetupVersion=${active_setup_version} -D Exe=${exe} -D Source=${source}
          -D Icon=${icon} -D TestFailingUninstall=${FAILING_UNINSTALL} -D SettingsSteps=${settings_steps}
          "${SOURCE_DIR}/package/marquell.wxs"
  WORKING_DIRECTORY "${BUILD_DIR}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "wixl failed (${result}) on ${SOURCE_DIR}/package/marquell.wxs")
endif()

# What wixl cannot write, written into its tables after the build:
# - the rollback flag (msidbCustomActionTypeRollback, 0x100) of the two rollback steps, and the
#   terminal-server flag (msidbCustomActionTypeTSAware, 0x4000) of the two that run as the user.
#   The types are those of an installed file run as an exe (18) whose exit code is ignored (64),
#   in the script (1024), without impersonation (2048) or with it;
# - EndWidgetsInUse, an exe from the Binary table (2) whose exit code is ignored (64), run at once;
# - the install-time settings' steps, functions of a DLL from the Binary table (1): the check at
#   once, the change and its undoing in the script (1024) as SYSTEM (2048), the undoing as the
#   rollback (256); each one's failure fails the installation;
# - SecureCustomProperties with every policy value's property, which Windows Installer passes on
#   to the installation's server side only when listed there ("Restricted Public Properties").
set(rollback_resume [[UPDATE `CustomAction` SET `Type` = 3410 WHERE `Action` = 'ResumeAfterFailedChange']])
set(rollback_launcher [[UPDATE `CustomAction` SET `Type` = 17746 WHERE `Action` = 'RestoreUserLauncher']])
set(user_launcher [[UPDATE `CustomAction` SET `Type` = 17490 WHERE `Action` = 'RemoveUserLauncher']])
set(end_in_use [[INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('EndWidgetsInUse', 66, 'MarquellExeCopy', '--end-all "[INSTALLDIR]marquell.exe"')]])
set(settings_check [[INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('CheckInstallSettings', 1, 'MarquellSettingsSteps', 'CheckInstallSettings')]])
set(settings_undo [[INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('UndoInstallSettings', 3329, 'MarquellSettingsSteps', 'ApplyInstallSettings')]])
set(settings_write [[INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('WriteInstallSettings', 3073, 'MarquellSettingsSteps', 'ApplyInstallSettings')]])
set(secure_properties "UPDATE `Property` SET `Value` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;${POLICY_PROPERTIES}' WHERE `Property` = 'SecureCustomProperties'")
execute_process(
  COMMAND "${MSIBUILD}" "${partial}" -q "${rollback_resume}" -q "${rollback_launcher}" -q "${user_launcher}"
          -q "${end_in_use}" -q "${settings_check}" -q "${settings_undo}" -q "${settings_write}"
          -q "${secure_properties}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "msibuild failed (${result}) on ${partial}")
endif()
file(RENAME "${partial}" "${output}")
