# Installs the Linux launcher for the current user, or removes it again,
# by the XDG base directory variables in force when it runs:
#
#   $XDG_DATA_HOME/tolvane-loader/tolvane-loader      the launcher; its settings
#                                                     file tolvane-loader.ini lies beside it
#   ~/.local/bin/tolvane-loader                       the command: a symbolic link to it
#   $XDG_DATA_HOME/applications/tolvane-loader.desktop    the menu entry
#   $XDG_DATA_HOME/icons/hicolor/<size>/apps/tolvane-loader.png  the icon at 16x16 to
#                                                     256x256, and scalable/.../tolvane-loader.svg
#   $XDG_CONFIG_HOME/autostart/tolvane-loader.desktop     the start at login
#
# ($XDG_DATA_HOME defaults to ~/.local/share, $XDG_CONFIG_HOME to ~/.config.)
#
#   cmake -DTOLVANE_ACTION=install -DTOLVANE_LAUNCHER=<built launcher>
#         -DTOLVANE_RESOURCES=<resources folder> [-DTOLVANE_STRIP=<strip>]
#         -P cmake/UserInstall.cmake
#   cmake -DTOLVANE_ACTION=uninstall -P cmake/UserInstall.cmake
#
# The installed launcher is stripped of its symbols by TOLVANE_STRIP, where
# given. Uninstalling keeps the settings file and says where it is.

cmake_minimum_required(VERSION 3.25)

set(home "$ENV{HOME}")
if(NOT IS_ABSOLUTE "${home}")
  message(FATAL_ERROR "HOME must name your home folder")
endif()

# A base directory variable counts only when it holds an absolute path.
function(base_directory out_var variable fallback)
  set(value "$ENV{${variable}}")
  if(NOT IS_ABSOLUTE "${value}")
    set(value "${fallback}")
  endif()
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()
base_directory(data_home XDG_DATA_HOME "${home}/.local/share")
base_directory(config_home XDG_CONFIG_HOME "${home}/.config")

set(launcher_folder "${data_home}/tolvane-loader")
set(launcher "${launcher_folder}/tolvane-loader")
set(settings_file "${launcher_folder}/tolvane-loader.ini")
set(command "${home}/.local/bin/tolvane-loader")
set(menu_entry "${data_home}/applications/tolvane-loader.desktop")
# The icon at each size, and the picture each is copied from. The icons are
# listed by their paths in the data folder: a list's items are parted at
# ";", which a folder's name may hold.
include("${CMAKE_CURRENT_LIST_DIR}/IconSizes.cmake")
set(icons)
set(icon_sources)
foreach(size IN LISTS TOLVANE_ICON_SIZES)
  list(APPEND icons "icons/hicolor/${size}x${size}/apps/tolvane-loader.png")
  tolvane_icon_picture(picture ${size})
  list(APPEND icon_sources "${picture}")
endforeach()
list(APPEND icons "icons/hicolor/scalable/apps/tolvane-loader.svg")
list(APPEND icon_sources "icons/tolvane-loader.svg")
set(autostart_entry "${config_home}/autostart/tolvane-loader.desktop")

# The Exec= value that starts `program`: quoted where the
# desktop entry rules ask for it, then escaped as a desktop entry string.
function(exec_value out_var program)
  set(value "${program}")
  if(value MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "%" "%%" value "${value}")
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

function(write_entry template destination)
  file(READ "${template}" text)
  exec_value(exec "${launcher}")
  # Every Exec= line, the entry's and its actions', starts the installed
  # launcher, with the arguments the line gives it.
  string(REPLACE "\nExec=tolvane-loader" "\nExec=${exec}" text "${text}")
  get_filename_component(folder "${destination}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(WRITE "${destination}" "${text}")
  message(STATUS "Installed: ${destination}")
endfunction()

function(install_for_user)
  foreach(input TOLVANE_LAUNCHER TOLVANE_RESOURCES)
    if(NOT EXISTS "${${input}}")
      message(FATAL_ERROR "${input} must name the built launcher and the resources folder")
    endif()
  endforeach()
  if(EXISTS "${command}" AND NOT IS_SYMLINK "${command}")
    message(FATAL_ERROR "${command} exists and is not a link to the launcher: move it away first")
  endif()

  # A new copy is renamed over the old one, so a launcher that is running
  # meanwhile keeps its own file.
  file(MAKE_DIRECTORY "${launcher_folder}")
  file(COPY_FILE "${TOLVANE_LAUNCHER}" "${launcher}.new")
  if(TOLVANE_STRIP)
    execute_process(COMMAND "${TOLVANE_STRIP}" "${launcher}.new" COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(CHMOD "${launcher}.new" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(RENAME "${launcher}.new" "${launcher}")
  message(STATUS "Installed: ${launcher}")

  get_filename_component(bin_folder "${command}" DIRECTORY)
  file(MAKE_DIRECTORY "${bin_folder}")
  file(REMOVE "${command}")
  file(CREATE_LINK "${launcher}" "${command}" SYMBOLIC)
  message(STATUS "Installed: ${command} -> ${launcher}")

  write_entry("${TOLVANE_RESOURCES}/tolvane-loader.desktop" "${menu_entry}")
  write_entry("${TOLVANE_RESOURCES}/tolvane-loader.desktop" "${autostart_entry}")
  foreach(icon source IN ZIP_LISTS icons icon_sources)
    set(icon "${data_home}/${icon}")
    get_filename_component(icon_folder "${icon}" DIRECTORY)
    file(MAKE_DIRECTORY "${icon_folder}")
    file(COPY_FILE "${TOLVANE_RESOURCES}/${source}" "${icon}")
    message(STATUS "Installed: ${icon}")
  endforeach()

  message(STATUS "Tolvane Loader starts at your next login, from the menu, or as `tolvane-loader`.")
  message(STATUS "Its settings file is ${settings_file}.")
  string(REPLACE ":" ";" path "$ENV{PATH}")
  if(NOT bin_folder IN_LIST path)
    message(STATUS "${bin_folder} is not on your PATH yet: add it, or log in again.")
  endif()
endfunction()

function(remove_installed path)
  if(EXISTS "${path}")
    file(REMOVE "${path}")
    message(STATUS "Removed: ${path}")
  endif()
endfunction()

function(uninstall_for_user)
  if(IS_SYMLINK "${command}")
    file(READ_SYMLINK "${command}" target)
    if(target STREQUAL launcher)
      file(REMOVE "${command}")
      message(STATUS "Removed: ${command}")
    endif()
  endif()
  foreach(installed IN ITEMS "${launcher}" "${menu_entry}" "${autostart_entry}")
    remove_installed("${installed}")
  endforeach()
  foreach(icon IN LISTS icons)
    remove_installed("${data_home}/${icon}")
  endforeach()
  if(EXISTS "${settings_file}")
    message(STATUS "Your settings file stays: ${settings_file}")
  elseif(IS_DIRECTORY "${launcher_folder}")
    # Removed only where it is empty, as rmdir removes a folder: a file
    # pattern made of its path would take a "[", "*" or "?" in a folder's
    # name for the pattern's own.
    execute_process(COMMAND rmdir "${launcher_folder}" OUTPUT_QUIET ERROR_QUIET)
  endif()
endfunction()

if(TOLVANE_ACTION STREQUAL "install")
  install_for_user()
elseif(TOLVANE_ACTION STREQUAL "uninstall")
  uninstall_for_user()
else()
  message(FATAL_ERROR "TOLVANE_ACTION must be install or uninstall")
endif()
