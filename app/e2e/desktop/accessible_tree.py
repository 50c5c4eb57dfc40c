#!/usr/bin/python3
"""Starts the launcher and prints its windows as a screen reader sees them
through AT-SPI: one line per accessible object, indented by its depth,
"role|name", then the value and range of objects that have one and the
names of the objects that label it. Run it on a session bus of its own
(dbus-run-session), on which the accessibility bus starts when first asked.

Usage: accessible_tree.py LAUNCHER MIN_CONTROLS
Waits until the application shows two windows, one of them holding at least
MIN_CONTROLS objects; exit code 2 when that does not come within two
minutes (a bound reached only when something is wrong: a start under a
sanitizer on a busy machine takes long).
"""

import os
import subprocess
import sys
import time

import pyatspi


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def complete(app, min_controls):
    windows = [window for window in app if window is not None]
    return len(windows) >= 2 and max(window.childCount for window in windows) >= min_controls


def lines(accessible, depth=0):
    line = "  " * depth + f"{accessible.getRoleName()}|{accessible.name}"
    try:
        value = accessible.queryValue()
        line += f"|value {value.currentValue:g} of {value.minimumValue:g} to {value.maximumValue:g}"
    except NotImplementedError:
        pass
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            labels = [relation.getTarget(i).name for i in range(relation.getNTargets())]
            line += "|labelled by " + ", ".join(labels)
    yield line
    for child in accessible:
        if child is not None:
            yield from lines(child, depth + 1)


def main():
    launcher, min_controls = sys.argv[1], int(sys.argv[2])
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    started = subprocess.Popen([launcher], env=environment, cwd=os.path.dirname(launcher))
    try:
        end = time.monotonic() + 120
        app = None
        while time.monotonic() < end:
            app = application(os.path.basename(launcher))
            if app is not None and complete(app, min_controls):
                break
            app = None
            time.sleep(0.05)
        if app is None:
            print("the launcher's windows did not come", file=sys.stderr)
            return 2
        print("\n".join(lines(app)))
        return 0
    finally:
        started.kill()
        started.wait()


if __name__ == "__main__":
    sys.exit(main())
