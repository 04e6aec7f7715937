#!/bin/sh
# Runs a command in a network namespace of its own (inside a user namespace, so
# no privilege is needed), with its loopback up: the program's one-copy lock and
# any port it binds are then private to this run.
exec unshare -rn sh -c 'ip link set lo up && exec "$0" "$@"' "$@"
