#!/usr/bin/python3
"""Prints what a screen reader sees of one program's windows, read through AT-SPI.

Usage: atspi_tree.py PID [WINDOW-NAME]

One JSON object per accessible object that is showing: its path of roles, role, name,
description, whether it can take the focus, and its place on the screen. Exit status 2 when the
program is not on the accessibility bus (after waiting a few seconds), 3 when AT-SPI cannot be
used from Python here.
"""

import json
import sys
import time

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
except (ImportError, ValueError) as e:
    print(f"no AT-SPI for Python: {e}", file=sys.stderr)
    sys.exit(3)


def find_app(pid, wait_seconds=10.0):
    deadline = time.monotonic() + wait_seconds
    while True:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except gi.repository.GLib.Error:
                continue
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def walk(node, path, out, depth=0, window=""):
    if node is None or depth > 40:
        return
    states = node.get_state_set()
    if not states.contains(Atspi.StateType.SHOWING):
        return
    role = node.get_role_name()
    here = path + [role]
    try:
        ext = node.get_extents(Atspi.CoordType.SCREEN)
        box = [ext.x, ext.y, ext.width, ext.height]
    except gi.repository.GLib.Error:
        box = None
    labels = []
    try:
        for rel in node.get_relation_set() or []:
            if rel.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                for k in range(rel.get_n_targets()):
                    labels.append(rel.get_target(k).get_name() or "")
    except gi.repository.GLib.Error:
        pass
    out.append(
        {
            "window": window if depth else (node.get_name() or ""),
            "path": "/".join(here),
            "role": role,
            "name": node.get_name() or "",
            "description": node.get_description() or "",
            "labelled_by": " ".join(labels),
            "focusable": states.contains(Atspi.StateType.FOCUSABLE),
            "box": box,
        }
    )
    for i in range(node.get_child_count()):
        walk(node.get_child_at_index(i), here, out, depth + 1,
             window if depth else (node.get_name() or ""))


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 1
    pid = int(sys.argv[1])
    window = sys.argv[2] if len(sys.argv) > 2 else None
    app = find_app(pid)
    if app is None:
        print(f"process {pid} is not on the accessibility bus", file=sys.stderr)
        return 2
    out = []
    for i in range(app.get_child_count()):
        top = app.get_child_at_index(i)
        if top is None:
            continue
        if window is not None and top.get_name() != window:
            continue
        walk(top, [], out)
    for item in out:
        print(json.dumps(item))
    return 0


if __name__ == "__main__":
    sys.exit(main())
