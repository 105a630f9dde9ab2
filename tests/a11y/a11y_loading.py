"""The walk's third launch: a database read from a private copy (a -wal with rows, a folder that
cannot be written) and a cache with no room for it. The loading error (what failed, where, what to
do) takes some eight lines: Orca must say it whole, once, as it appears and on the Tab onto it.
It needs a mount namespace of its own: a mode bit does not stop root."""

import glob
import os
import shutil
import sqlite3
import subprocess

from a11y_many import to_picker

BUTTON, FIELD = "push button", "text"


def no_room_world(work, database, home):
    """(The database's path, the home's cache folder) with both mounted, or None where nothing can be."""
    messages = os.path.join(work, "no-room-messages")
    shutil.rmtree(messages, ignore_errors=True)
    os.makedirs(messages)
    copy = os.path.join(work, "no-room.db")
    shutil.copy(database, copy)
    db = sqlite3.connect(copy)  # a change kept in the -wal, copied while the connection holds it
    db.executescript("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE walk_note (note TEXT);")
    for suffix in ("", "-wal"):
        shutil.copy(copy + suffix, os.path.join(messages, "chat.db" + suffix))
    db.close()
    cache = os.path.join(home, "cache")
    mounts = (["--bind", messages, messages], ["-o", "remount,bind,ro", messages],
              ["-t", "tmpfs", "-o", "size=1m", "tmpfs", cache])
    if os.environ.get("MURMELA_A11Y_MOUNTS") != "1" or any(
            subprocess.run(["mount"] + m, capture_output=True).returncode for m in mounts):
        return None
    return os.path.join(messages, "chat.db"), cache


def loading_error(app, say, orca, cache):
    import pyatspi  # bound to the accessibility bus as it is imported
    to_picker(app)
    heard = orca.mark()
    app.key("Return")
    whole = ("*Could not open Messages database: Not enough free space in %s: a private copy of the database "
             "needs * and * are free. Free some space there, or copy the database with its -wal file to a folder "
             "you can write and open that copy. The database is read from a private copy because its folder "
             "cannot be written (*)*" % glob.escape(os.path.join(cache, "murmela-app", "database-copies")))
    app.wait_control("Retry", BUTTON)
    for moment, key in (("arriving with no room for a copy", None), ("Tab onto the loading error", "Tab")):
        if key:
            app.wait("the keys in the search field", lambda: app.find("Search contacts*", FIELD, [app.focused()]))
            heard = orca.mark()
            app.key(key)
            app.wait("the keys on the error",
                     lambda: [n for n in app.find("Error", FIELD) if n.has(pyatspi.STATE_FOCUSED)])
        orca.heard_once(moment, heard, whole, 1000)
        say("%s, Orca said: %s" % (moment, orca.said(heard)))
