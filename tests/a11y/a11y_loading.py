"""The walk's third launch: a Messages database that can only be read from a private copy, and a
cache folder with no room for that copy. The picker's loading error then says what failed, where,
and what to do, in some eight lines: Orca must say it whole once as it appears, and whole again,
once, on the Tab onto it (not the drawn line the caret stands on).

The world needs a mount namespace of its own (the walk runs itself in one where it can): a
read-only folder for the database (a mode bit does not stop root) and a small memory file system
for the cache."""

import glob
import os
import shutil
import sqlite3
import subprocess

BUTTON, CHECK, RADIO, FIELD = "push button", "check box", "radio button", "text"
CACHE_ROOM = "1m"  # the cache's size: far less than the copy needs


def first_launch_to_picker(app):
    """From the welcome screen of a first launch to the picker: the terms, cloud intelligence,
    Continue (the key is the caller's: it marks Orca's log first)."""
    import pyatspi  # bound to the accessibility bus as it is imported
    app.activate("Agree to Privacy Policy and Terms", CHECK)
    app.wait("the terms accepted", lambda: any(
        n.has(pyatspi.STATE_CHECKED) for n in app.find("Agree to Privacy Policy and Terms", CHECK)))
    app.activate("Get Started", BUTTON)
    app.wait_text("How should Murmela think?")
    app.activate("Cloud intelligence*", RADIO)
    app.tab_to("Continue", BUTTON)


def mount(*arguments):
    return subprocess.run(["mount"] + list(arguments), capture_output=True).returncode == 0


def no_room_world(work, database, home):
    """The database, its rows partly in its -wal, in a folder mounted read-only, and the home's
    cache folder a small memory file system; (the database's path, the cache folder), or None
    where nothing can be mounted here."""
    if os.environ.get("MURMELA_A11Y_MOUNTS") != "1":
        return None
    source = os.path.join(work, "no-room-source")
    messages = os.path.join(work, "no-room-messages")
    for folder in (source, messages):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    copy = os.path.join(source, "chat.db")
    shutil.copy(database, copy)
    # A committed change kept in the -wal (no checkpoint), copied while the connection holds it.
    db = sqlite3.connect(copy)
    db.execute("PRAGMA journal_mode=WAL")
    db.execute("PRAGMA wal_autocheckpoint=0")
    db.execute("CREATE TABLE walk_note (note TEXT)")
    db.execute("INSERT INTO walk_note VALUES ('kept in the -wal')")
    db.commit()
    for name in ("chat.db", "chat.db-wal"):
        shutil.copy(os.path.join(source, name), os.path.join(messages, name))
    db.close()
    cache = os.path.join(home, "cache")
    if not (mount("--bind", messages, messages) and mount("-o", "remount,bind,ro", messages) and
            mount("-t", "tmpfs", "-o", "size=" + CACHE_ROOM, "tmpfs", cache)):
        return None
    return os.path.join(messages, "chat.db"), cache


def loading_error(app, say, orca, cache):
    """Arriving at the picker with no room for the private copy: the error said whole, once; the
    Tab onto it says it whole, once."""
    import pyatspi  # bound to the accessibility bus as it is imported
    first_launch_to_picker(app)
    heard = orca.mark()
    app.key("Return")
    folder = glob.escape(os.path.join(cache, "murmela-app", "database-copies"))
    # What failed, where, and what to do: the error's first words, its folder and its advice.
    whole = ("*Could not open Messages database: Not enough free space in %s: a private copy of the database "
             "needs * and * are free. Free some space there, or copy the database with its -wal file to a folder "
             "you can write and open that copy. The database is read from a private copy because its folder "
             "cannot be written (*)*" % folder)
    app.wait_control("Retry", BUTTON)
    orca.heard_once("arriving with no room for a copy", heard, whole, 1000)
    say("no room for a copy, on arrival Orca said: %s" % orca.said(heard))
    app.wait("the keys in the search field", lambda: app.find("Search contacts or handles", FIELD, [app.focused()]))
    heard = orca.mark()
    app.key("Tab")
    app.wait("the keys on the loading error",
             lambda: any(n.has(pyatspi.STATE_FOCUSED) for n in app.find("Error", FIELD)))
    orca.heard_once("Tab onto the loading error", heard, whole, 1000)
    say("no room for a copy, on Tab Orca said: %s" % orca.said(heard))
