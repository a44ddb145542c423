#!/bin/sh
# Runs a command inside a private D-Bus session with an unlocked gnome-keyring (the Secret
# Service) and a throwaway HOME, so the user's own keyring is never touched.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" dbus-run-session -- sh -c '
  printf %s zephro-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  "$@"
' sh "$@"
