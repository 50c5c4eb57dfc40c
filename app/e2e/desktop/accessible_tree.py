#!/usr/bin/python3
"""Starts the launcher and prints its windows as a screen reader sees them
through AT-SPI: one line per accessible object, indented by its depth,
"role|name", then the value and range of objects that have one and the
names of the objects that label it. Run it on a session bus of its own
(dbus-run-session), on which the accessibility bus starts when first asked.

Usage: accessible_tree.py LAUNCHER MIN_CONTROLS [--step]
Waits until the application shows two windows, one of them holding at least
MIN_CONTROLS objects; exit code 2 when that does not come within two
minutes (a bound reached only when something is wrong: a start under a
sanitizer on a busy machine takes long).

With --step it then presses the spin button's step buttons through their
actions, down and up in turn, as a screen reader's user does, until the
spin button announces a new value (an accessible-value change), and prints
a last line "role|name|announces a new value"; exit code 3 when no
announcement comes within two minutes. The presses go on until one is
announced because the application learns only after a while that a screen
reader listens for such changes.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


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


def find(accessible, role_name):
    if accessible.getRoleName() == role_name:
        return accessible
    for child in accessible:
        found = find(child, role_name) if child is not None else None
        if found is not None:
            return found
    return None


def handle_waiting_events():
    while GLib.MainContext.default().iteration(False):
        pass


def announces_steps(app, end):
    spin = find(app, "spin button")
    buttons = {button.name: button for button in spin if button is not None}
    announced = []

    def note(event):
        if event.source.getRoleName() == "spin button" and event.source.name == spin.name:
            announced.append(event)

    pyatspi.Registry.registerEventListener(note, "object:property-change:accessible-value")
    presses = 0
    while not announced and time.monotonic() < end:
        before = spin.queryValue().currentValue
        buttons["Down" if presses % 2 == 0 else "Up"].queryAction().doAction(0)
        presses += 1
        # The value changes in the application; its announcement, when it
        # sends one, has come by the time the new value can be read.
        while spin.queryValue().currentValue == before and time.monotonic() < end:
            time.sleep(0.01)
        handle_waiting_events()
    if not announced:
        return None
    return f"{spin.getRoleName()}|{spin.name}|announces a new value"


def main():
    launcher, min_controls = sys.argv[1], int(sys.argv[2])
    step = sys.argv[3:] == ["--step"]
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
        if step:
            announcement = announces_steps(app, time.monotonic() + 120)
            if announcement is None:
                print("no new value was announced", file=sys.stderr)
                return 3
            print(announcement)
        return 0
    finally:
        started.kill()
        started.wait()


if __name__ == "__main__":
    sys.exit(main())
