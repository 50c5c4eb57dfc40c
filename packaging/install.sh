#!/bin/sh
# Installs Tolvane Loader from this folder for the current user, as
# `make install` does, or removes it again, by the XDG base directory
# variables in force when it runs:
#
#   $XDG_DATA_HOME/tolvane-loader/tolvane-loader    the launcher; its settings
#                                                   file tolvane-loader.ini lies beside it
#   ~/.local/bin/tolvane-loader                     the command: a symbolic link to it
#   $XDG_DATA_HOME/applications/tolvane-loader.desktop    the menu entry
#   $XDG_DATA_HOME/icons/hicolor/*/apps/tolvane-loader.*  the icon at each size
#   $XDG_CONFIG_HOME/autostart/tolvane-loader.desktop     the start at login
#
# ($XDG_DATA_HOME defaults to ~/.local/share, $XDG_CONFIG_HOME to ~/.config.)
#
#   ./install.sh               install, or replace an installed launcher
#   ./install.sh --uninstall   remove all of it but the settings file
set -eu

here=$(cd "$(dirname "$0")" && pwd)

case "${HOME:-}" in
  /*) ;;
  *) echo "HOME must name your home folder" >&2; exit 1 ;;
esac
# A base directory variable counts only when it holds an absolute path.
case "${XDG_DATA_HOME:-}" in /*) data_home=$XDG_DATA_HOME ;; *) data_home=$HOME/.local/share ;; esac
case "${XDG_CONFIG_HOME:-}" in /*) config_home=$XDG_CONFIG_HOME ;; *) config_home=$HOME/.config ;; esac

launcher_folder=$data_home/tolvane-loader
launcher=$launcher_folder/tolvane-loader
settings_file=$launcher_folder/tolvane-loader.ini
bin_folder=$HOME/.local/bin
command=$bin_folder/tolvane-loader
menu_entry=$data_home/applications/tolvane-loader.desktop
autostart_entry=$config_home/autostart/tolvane-loader.desktop
icons=$data_home/icons/hicolor

# The launcher's path as a desktop entry's Exec= program: quoted where the
# desktop entry rules ask for it, then escaped as a desktop entry string.
exec_program() {
  value=$1
  case $value in
    *[]\ \	\"\'\\\>\<~\|\&\;\$\*\?#\(\)\`[]*)
      value=\"$(printf '%s' "$value" | sed 's/[\"`$\\]/\\&/g')\" ;;
  esac
  printf '%s' "$value" | sed 's/\\/\\\\/g; s/%/%%/g'
}

# The desktop entry of this folder with every Exec= that starts the command
# tolvane-loader starting the installed launcher instead.
write_entry() {
  mkdir -p "$(dirname "$1")"
  EXEC_PROGRAM=$(exec_program "$launcher") awk '
    /^Exec=tolvane-loader( |$)/ { print "Exec=" ENVIRON["EXEC_PROGRAM"] substr($0, 20); next }
    { print }' "$here/tolvane-loader.desktop" >"$1"
  echo "Installed: $1"
}

install_for_user() {
  if [ -e "$command" ] && [ ! -L "$command" ]; then
    echo "$command exists and is not a link to the launcher: move it away first" >&2
    exit 1
  fi
  # A new copy is renamed over the old one, so a launcher that is running
  # meanwhile keeps its own file.
  mkdir -p "$launcher_folder"
  cp "$here/tolvane-loader" "$launcher.new"
  chmod 755 "$launcher.new"
  mv -f "$launcher.new" "$launcher"
  echo "Installed: $launcher"

  mkdir -p "$bin_folder"
  ln -sfn "$launcher" "$command"
  echo "Installed: $command -> $launcher"

  write_entry "$menu_entry"
  write_entry "$autostart_entry"
  (cd "$here/icons/hicolor" && find . -type f) | while read -r icon; do
    mkdir -p "$(dirname "$icons/$icon")"
    cp "$here/icons/hicolor/$icon" "$icons/$icon"
    echo "Installed: $icons/${icon#./}"
  done

  echo "Tolvane Loader starts at your next login, from the menu, or as \`tolvane-loader\`."
  echo "Its settings file is $settings_file."
  case ":$PATH:" in
    *":$bin_folder:"*) ;;
    *) echo "$bin_folder is not on your PATH yet: add it, or log in again." ;;
  esac
}

remove() {
  if [ -e "$1" ] || [ -L "$1" ]; then
    rm -f "$1"
    echo "Removed: $1"
  fi
}

uninstall_for_user() {
  if [ -L "$command" ] && [ "$(readlink "$command")" = "$launcher" ]; then
    remove "$command"
  fi
  remove "$launcher"
  remove "$menu_entry"
  remove "$autostart_entry"
  (cd "$here/icons/hicolor" && find . -type f) | while read -r icon; do
    remove "$icons/${icon#./}"
  done
  if [ -e "$settings_file" ]; then
    echo "Your settings file stays: $settings_file"
  else
    rmdir "$launcher_folder" 2>/dev/null || true
  fi
}

case "${1:-}" in
  "") install_for_user ;;
  --uninstall) uninstall_for_user ;;
  *) echo "usage: $0 [--uninstall]" >&2; exit 2 ;;
esac
