#!/usr/bin/python3
"""Reads the calculator window through AT-SPI, as a screen reader would.

Usage: atspi.py --pid PID COMMAND [ARGS...]
  tree                    one line per accessible object of the program's
                          windows, tab-separated: depth, role, name, x, y,
                          width, height (on the screen), caret offset and
                          character count (or -), showing (1 or 0),
                          description
  text NAME               the whole text of the object named NAME
  set-caret NAME OFFSET   moves the caret of the text object named NAME
  menu COMMAND...         runs COMMAND (which opens a menu and moves into
                          it), then prints the names of that menu's items
Tabs and line feeds in names are written as \\t and \\n.

Waits up to 15 s for the program to appear on the accessibility bus, since
it registers some time after its window shows. Exit status 0 on success,
1 when the program or the object is not found.
"""

import argparse
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)


def escape(text):
    return (text or "").replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def find_application(pid, deadline):
    while True:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                    return app
            except GLib.Error:
                pass  # a program that went away while being listed
        if time.monotonic() > deadline:
            sys.exit(f"atspi: no program with process id {pid} on the accessibility bus")
        time.sleep(0.1)


def walk(obj, depth=0):
    yield depth, obj
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def describe(depth, obj):
    extents = "-\t-\t-\t-"
    if obj.get_component_iface() is not None:
        e = Atspi.Component.get_extents(obj, Atspi.CoordType.SCREEN)
        extents = f"{e.x}\t{e.y}\t{e.width}\t{e.height}"
    text = "-\t-"
    if obj.get_text_iface() is not None:
        text = f"{Atspi.Text.get_caret_offset(obj)}\t{Atspi.Text.get_character_count(obj)}"
    showing = int(obj.get_state_set().contains(Atspi.StateType.SHOWING))
    return "\t".join(
        [str(depth), obj.get_role_name(), escape(obj.get_name()), extents, text, str(showing),
         escape(obj.get_description())])


def find_text(app, name):
    for _, obj in walk(app):
        if obj.get_name() == name and obj.get_text_iface() is not None:
            return obj
    sys.exit(f"atspi: no text object named {name!r}")


def whole_text(obj):
    return Atspi.Text.get_text(obj, 0, Atspi.Text.get_character_count(obj))


def menu_items(command, seconds=10):
    """Runs command and waits for a menu item to take the focus.

    Qt leaves its popup menus out of the program's tree of windows, so the
    menu is reached through the focus event of its first item."""
    found = []

    def on_event(event):
        source = event.source
        try:
            is_item = source.get_role() in (Atspi.Role.MENU_ITEM, Atspi.Role.CHECK_MENU_ITEM)
        except GLib.Error:
            return
        if is_item and event.detail1 and not found:
            menu = source.get_parent()
            found.append([menu.get_child_at_index(i).get_name()
                          for i in range(menu.get_child_count())])
            Atspi.event_quit()

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:focused")
    result = {}

    def drive():
        result["status"] = subprocess.run(command).returncode
        return False

    def give_up():
        Atspi.event_quit()
        return False

    GLib.timeout_add(100, drive)
    GLib.timeout_add(seconds * 1000, give_up)
    Atspi.event_main()
    listener.deregister("object:state-changed:focused")
    if result.get("status", 0) != 0:
        sys.exit(f"atspi: {command[0]} failed")
    if not found:
        sys.exit("atspi: no menu item took the focus")
    return found[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("command")
    parser.add_argument("args", nargs=argparse.REMAINDER)
    options = parser.parse_args()

    app = find_application(options.pid, time.monotonic() + 15)
    if options.command == "tree":
        for window_index in range(app.get_child_count()):
            for depth, obj in walk(app.get_child_at_index(window_index)):
                print(describe(depth, obj))
    elif options.command == "text":
        print(whole_text(find_text(app, options.args[0])))
    elif options.command == "set-caret":
        obj = find_text(app, options.args[0])
        if not Atspi.Text.set_caret_offset(obj, int(options.args[1])):
            sys.exit("atspi: the caret did not move")
    elif options.command == "menu":
        for name in menu_items(options.args):
            print(escape(name))
    else:
        parser.error(f"unknown command {options.command}")


if __name__ == "__main__":
    main()
