#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the real program's accessibility tree over AT-SPI, as a screen reader
# on Linux does, and fails when a control a teacher needs has lost its name.
#
#   scripts/atspi_check.py [BUILD_DIR]        (default: build)
#
# It writes the screenshots' fixture data into a temporary data directory,
# starts a private X server (Xvfb) and a private D-Bus session bus, lets that
# bus start the accessibility bus, and runs BUILD_DIR/kladdora there with
# Qt's AT-SPI bridge switched on. Then it walks the tree: the start screen,
# the exam screen (reached through the tree's own actions: the class entry,
# the subject, the exam) and the dialog "Neue Klasse". For each it prints
# every operable element (role, name and, after a dash, the description a
# screen reader reads with it), indented as the tree nests them, and checks
# the names expected below.
#
# Debian's python3 is meant (pyatspi comes as the package python3-pyatspi,
# which other Python installations do not see). Nothing outside the
# temporary directory is touched, and every wait has a time limit: the whole
# run ends after TOTAL_SECONDS with a message saying where it stood.

import os
import random
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

# What the check expects, as data. A name is either an exact text or a
# regular expression (re.compile). A pair listed twice must be there twice.

# The fixture's classes in the sidebar, and the way to a new class.
START_SCREEN = [
    ("list item", "5a"),
    ("list item", "Physik-AG"),
    ("list item", "10a"),
    ("list item", "7b"),
    ("list item", "8c"),
    ("list item", "6d"),
    ("list item", "Gelöschte Klassen"),
    ("list item", "Einstellungen"),
    ("push button", "Seitenleiste einklappen"),
    # The sidebar's button and the start screen's own.
    ("push button", "Neue Klasse"),
    ("push button", "Neue Klasse"),
]

# The way from the start screen to an exam, one element pressed per step; a
# step of several pairs looks for each pair inside the element found before.
CLASS_ENTRY = (("list item", "7b"),)
STUDENTS_TAB = (("page tab", "Schüler"),)
TO_EXAM = [
    (("page tab", "Fächer"),),
    # "Öffnen" in the subject's card; a name that carries the subject's,
    # "Mathematik öffnen", leads there as well.
    (("frame", "Mathematik"), ("push button", re.compile(r"^(Mathematik )?öffnen$", re.IGNORECASE))),
    (("frame", "Schriftlich"), ("push button", re.compile(r"^1, "))),
]

# The students of the class as the students tab lists them: each card is an
# element of this role holding the button that edits the student ("Schüler
# bearbeiten", or with the student's name before "bearbeiten"), and carries
# the student's name as "Last, First".
STUDENT_CARD = "frame"
STUDENT_CARD_BUTTON = ("push button", re.compile(r"bearbeiten$"))

# On the exam screen, per student of the class ({first} {last}).
EXAM_PER_STUDENT = [
    ("text", "Ergebnis von {first} {last}"),
    ("check box", "Abwesend: {first} {last}"),
]
# On the exam screen once: the exam's actions and its grading key.
EXAM_SCREEN = [
    ("push button", "Mathematik"),
    ("check box", "Direkt"),
    ("check box", "Punkte"),
    ("push button", "Bericht"),
    ("push button", "Prüfung bearbeiten"),
    ("push button", "Prüfung löschen"),
    ("text", "Gesamtpunkte"),
    ("text", "Note 1 ab Prozent"),
    ("text", "Note 1 ab Punkten"),
    ("combo box", "Vorlage anwenden"),
    ("push button", "Als Vorlage speichern"),
]

# The dialog, opened by the sidebar's button of this name, closed by its
# button "Abbrechen".
DIALOG_OPENER = (("push button", "Neue Klasse"),)
DIALOG = ("dialog", "Neue Klasse")
DIALOG_CONTENT = [
    ("text", "Name"),
    # The school year: the box carries the year it shows as its name today
    # ("26/27"), which changes with the date; any name will do here.
    ("combo box", re.compile(r".")),
    ("push button", "Abbrechen"),
    ("push button", "Anlegen"),
]
DIALOG_CLOSER = (("push button", "Abbrechen"),)

# Roles a user operates; the tree printed shows these and the named
# containers around them.
OPERABLE = {
    "push button", "toggle button", "check box", "radio button", "text",
    "password text", "spin button", "combo box", "list item", "page tab",
    "menu item", "link", "slider", "table cell", "tree item", "list",
    "table", "tree", "tree table", "page tab list", "scroll bar",
}
CONTAINERS = {"frame", "dialog", "page tab list", "panel", "filler", "layered pane"}

STARTED = time.monotonic()
TOTAL_SECONDS = 120  # the whole run
STEP_SECONDS = 20  # one wait: a process starting, a screen appearing
APPLICATION = "Kladdora"


# The X server and the program under test with their output files, for the
# message when one of them ended early.
program_run = {}


def fail(message):
    kladdora_ended = "kladdora" in program_run and program_run["kladdora"][0].poll() is not None
    for what in ("xvfb", "kladdora"):
        child, log_path = program_run.get(what, (None, None))
        if child is None:
            continue
        if child.poll() is not None:
            state = f"ended with code {child.returncode}"
        elif what == "xvfb" and kladdora_ended:
            state = "still running"
        else:
            continue
        with open(log_path, encoding="utf-8", errors="replace") as log:
            message += f"\n({what} {state}; its output:)\n{log.read()}"
    print("FAILED: " + message, flush=True)
    sys.exit(1)


class Processes:
    """The children this check starts; each one also dies with the check."""

    def __init__(self):
        self.children = []

    def start(self, args, **kwargs):
        def die_with_parent():
            import ctypes

            ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
            os.setsid()

        child = subprocess.Popen(args, preexec_fn=die_with_parent, **kwargs)
        self.children.append(child)
        return child

    def stop_one(self, child):
        if child.poll() is None:
            try:
                os.killpg(child.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            child.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
        self.children.remove(child)

    def stop(self):
        for child in reversed(self.children):
            if child.poll() is None:
                try:
                    os.killpg(child.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for child in reversed(self.children):
            try:
                child.wait(timeout=5)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(child.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass


def read_line(child, what, may_end=False):
    """The first line a child writes to its standard output, within the limit.
    A child that ends first fails the check, or gives None if it may_end."""
    deadline = time.monotonic() + STEP_SECONDS
    fd = child.stdout.fileno()
    os.set_blocking(fd, False)
    data = b""
    while b"\n" not in data:
        if child.poll() is not None:
            if may_end:
                return None
            fail(f"{what} ended with code {child.returncode} before it was ready")
        if time.monotonic() > deadline:
            fail(f"{what} was not ready after {STEP_SECONDS} s")
        try:
            chunk = os.read(fd, 4096)
        except BlockingIOError:
            chunk = b""
        if chunk:
            data += chunk
        else:
            time.sleep(0.05)
    return data.split(b"\n", 1)[0].decode().strip()


def x_sockets(display):
    """The addresses a client library tries for a display, in its order: the
    abstract socket (shared by every process in the network namespace, even
    one with its own /tmp) before the file in /tmp/.X11-unix."""
    return (f"\0/tmp/.X11-unix/X{display}", f"/tmp/.X11-unix/X{display}")


def x_server_accepts(display):
    """Whether the first socket a client would reach for the display belongs
    to a server that lets a client without a cookie in, as ours does. A
    server of someone else's (another session's display of the same number)
    either refuses or is not ours to use."""
    for address in x_sockets(display):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.settimeout(STEP_SECONDS)
            try:
                connection.connect(address)
            except OSError:
                continue
            try:
                # Connection setup, little-endian, protocol 11.0, no authorisation.
                connection.sendall(b"l\0" + struct.pack("<HHHH", 11, 0, 0, 0) + b"\0\0")
                return connection.recv(1) == b"\1"
            except OSError:
                return False
    return False


def x_display_taken(display):
    if os.path.exists(f"/tmp/.X{display}-lock"):
        return True
    for address in x_sockets(display):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            try:
                connection.connect(address)
                return True
            except OSError:
                pass
    return False


def start_x_server(processes, log_path):
    """A private Xvfb on a display nobody else uses, ready for clients.

    A display number whose lock file is missing from this /tmp may still
    have its abstract socket held by a server in another mount namespace of
    the same machine, and a client tries that socket first: it would reach
    the other server, not ours (seen once in CI as "could not connect to
    display :0"). So the number is drawn from a range nobody picks by
    default, skipped while anything answers on it, and the server is only
    taken once a client's first connection reaches it and is let in."""
    for _ in range(8):
        display = random.randrange(100, 30000)
        if x_display_taken(display):
            continue
        read_end, write_end = os.pipe()
        with open(log_path, "ab") as log:
            # -noreset: by default an X server resets when its last client
            # leaves, and the readiness probe below is a client; a program
            # connecting during that reset is refused.
            xvfb = processes.start(
                ["Xvfb", f":{display}", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,),
                stdout=subprocess.DEVNULL,
                stderr=log,
            )
        os.close(write_end)
        xvfb.stdout = os.fdopen(read_end, "rb")
        if read_line(xvfb, "Xvfb", may_end=True) is not None and x_server_accepts(display):
            return xvfb, display
        processes.stop_one(xvfb)
    fail("no free X display found for Xvfb in 8 tries")


def wait_for(what, probe, timeout=STEP_SECONDS):
    """Polls probe() until it returns something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            fail(f"{what}: not there after {timeout} s")
        time.sleep(0.1)


# The tree, read through pyatspi (imported once the buses are up).
atspi = None


def fits(text, name):
    """Whether text is the expected name: the same text, or found by the pattern."""
    return bool(name.search(text)) if isinstance(name, re.Pattern) else text == name


def matches(node, role, name):
    try:
        return node.getRoleName() == role and fits(node.name or "", name)
    except Exception:
        return False


def showing(node):
    try:
        return node.getState().contains(atspi.STATE_SHOWING)
    except Exception:
        return False


def children(node):
    try:
        count = node.childCount
    except Exception:
        return []
    found = []
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            found.append(child)
    return found


def walk(node):
    """Every showing element below node, depth first, with its depth."""
    stack = [(child, 1) for child in reversed(children(node))]
    while stack:
        child, depth = stack.pop()
        if not showing(child):
            continue
        yield child, depth
        stack.extend((grandchild, depth + 1) for grandchild in reversed(children(child)))


def find(node, role, name):
    return next((child for child, _ in walk(node) if matches(child, role, name)), None)


def find_path(node, path):
    for role, name in path:
        node = find(node, role, name) if node is not None else None
    return node


def describe(path):
    return " › ".join(f"{role} „{shown(name)}“" for role, name in path)


def shown(name):
    return name.pattern if isinstance(name, re.Pattern) else name


def application():
    desktop = atspi.Registry.getDesktop(0)
    return next((app for app in children(desktop) if app.name == APPLICATION), None)


def press(root, path):
    element = wait_for(describe(path), lambda: find_path(root, path))
    action = element.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("Press", "Toggle"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    fail(f"{describe(path)} offers no action to press (it has: {', '.join(names) or 'none'})")


def missing_names(root, expected):
    """The expected (role, name) pairs the tree below root lacks."""
    present = [(child.getRoleName(), child.name or "") for child, _ in walk(root)]
    missing = []
    for role, name in expected:
        index = next((i for i, (r, text) in enumerate(present) if r == role and fits(text, name)), None)
        if index is None:
            missing.append((role, name))
        else:
            del present[index]
    return missing


def print_tree(title, root):
    """The operable elements below root and the named containers that hold
    them, indented by their nesting."""
    print(f"\n== {title}", flush=True)
    # Indented by the printed elements around each one, so the dozens of
    # unnamed layout levels between them do not push the text off screen.
    def visit(node, indent):
        for child in children(node):
            if not showing(child):
                continue
            role = child.getRoleName()
            name = child.name or ""
            if role in OPERABLE or (role in CONTAINERS and name):
                description = child.description or ""
                extra = f" — {description}" if description and description != name else ""
                print("  " * indent + f"[{role}] {name}{extra}")
                visit(child, indent + 1)
            else:
                visit(child, indent)

    visit(root, 0)
    sys.stdout.flush()


def check(title, root, expected):
    """Waits until the expected names are there; then prints the tree and
    returns the ones still missing."""
    deadline = time.monotonic() + STEP_SECONDS
    missing = missing_names(root, expected)
    while missing and time.monotonic() < deadline:
        time.sleep(0.2)
        missing = missing_names(root, expected)
    print_tree(title, root)
    for role, name in missing:
        print(f"MISSING on {title}: [{role}] {shown(name)}")
    return [(title, role, name) for role, name in missing]


def students_of(screen_root):
    """The students' (first, last) names from the students tab's cards."""
    names = []
    for node, _ in walk(screen_root):
        if matches(node, *STUDENT_CARD_BUTTON):
            card = node.parent
            if card is not None and card.getRoleName() == STUDENT_CARD:
                last, _, first = (card.name or "").partition(", ")
                names.append((first, last))
    return names


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
    program = os.path.join(build, "kladdora")
    screenshot = os.path.join(build, "tools", "screenshot")
    for path in (program, screenshot):
        if not os.access(path, os.X_OK):
            fail(f"{path} is missing; build first")
    for tool in ("Xvfb", "dbus-daemon"):
        if not shutil.which(tool):
            fail(f"{tool} is missing (Debian packages xvfb, dbus)")

    processes = Processes()
    step = ["starting"]
    temp = tempfile.mkdtemp(prefix="kladdora-atspi-")

    def begin(text):
        step[0] = text
        print(f"{time.monotonic() - STARTED:5.1f} s  {text}", flush=True)

    def give_up():
        print(f"FAILED: still {step[0]} after {TOTAL_SECONDS} s in all", flush=True)
        processes.stop()
        shutil.rmtree(temp, ignore_errors=True)
        os._exit(1)

    watchdog = threading.Timer(TOTAL_SECONDS, give_up)
    watchdog.daemon = True
    watchdog.start()

    try:
        env = dict(os.environ)
        for name in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        runtime = os.path.join(temp, "runtime")
        os.mkdir(runtime, 0o700)
        env.update(
            {
                "XDG_DATA_HOME": os.path.join(temp, "data"),
                "XDG_CONFIG_HOME": os.path.join(temp, "config"),
                "XDG_CACHE_HOME": os.path.join(temp, "cache"),
                "XDG_RUNTIME_DIR": runtime,
                "LC_ALL": "C.UTF-8",
            }
        )

        begin("writing the fixture data")
        subprocess.run(
            [screenshot, "--write-data", os.path.join(temp, "data", "net.vostrel", "Kladdora")],
            env=dict(env, QT_QPA_PLATFORM="offscreen"),
            check=True,
            timeout=STEP_SECONDS * 3,
            stdout=subprocess.DEVNULL,
        )

        begin("starting Xvfb")
        xvfb_log = os.path.join(temp, "xvfb.log")
        xvfb, display = start_x_server(processes, xvfb_log)
        env["DISPLAY"] = f":{display}"
        program_run["xvfb"] = (xvfb, xvfb_log)

        begin("starting the session bus")
        bus = processes.start(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            env=env,
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        env["DBUS_SESSION_BUS_ADDRESS"] = read_line(bus, "dbus-daemon")

        # Qt joins the accessibility bus only once it is there; asking the
        # session bus for its address starts it.
        begin("starting the accessibility bus")
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", f"--reply-timeout={STEP_SECONDS * 1000}",
             "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=env,
            capture_output=True,
            text=True,
            timeout=STEP_SECONDS + 5,
        )
        if reply.returncode != 0:
            fail("the accessibility bus did not start (Debian package at-spi2-core): " + reply.stderr.strip())

        os.environ.clear()
        os.environ.update(env)
        global atspi
        begin("loading pyatspi")
        try:
            import pyatspi
        except ImportError:
            fail("pyatspi is missing (Debian package python3-pyatspi, for /usr/bin/python3)")
        atspi = pyatspi

        begin("starting kladdora")
        log_path = os.path.join(temp, "kladdora.log")
        with open(log_path, "wb") as log:
            kladdora = processes.start(
                [program],
                env=dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                stdout=log,
                stderr=subprocess.STDOUT,
            )

        program_run["kladdora"] = (kladdora, log_path)

        def running_application():
            if kladdora.poll() is not None:
                fail("kladdora ended before it joined the accessibility bus")
            return application()

        begin("waiting for kladdora on the accessibility bus")
        app = wait_for("the application „Kladdora“ on the accessibility bus", running_application)

        missing = []
        begin("reading the start screen")
        missing += check("start screen", app, START_SCREEN)

        begin("going to the class's students")
        press(app, CLASS_ENTRY)
        press(app, STUDENTS_TAB)
        students = wait_for(
            "the students tab's cards (" + describe(((STUDENT_CARD, ""), STUDENT_CARD_BUTTON)) + ")",
            lambda: students_of(app),
        )

        begin("going to the exam screen")
        for path in TO_EXAM:
            press(app, path)
        expected = list(EXAM_SCREEN)
        for first, last in students:
            expected += [(role, name.format(first=first, last=last)) for role, name in EXAM_PER_STUDENT]
        missing += check(f"exam screen ({len(students)} students)", app, expected)

        begin("opening the dialog")
        frame = find(app, "frame", re.compile(""))
        press(frame, DIALOG_OPENER)
        dialog = wait_for(describe((DIALOG,)), lambda: find(app, *DIALOG))
        missing += check(f"dialog „{DIALOG[1]}“", dialog, DIALOG_CONTENT)
        press(dialog, DIALOG_CLOSER)
        wait_for("the dialog closed", lambda: find(app, *DIALOG) is None)

        print(f"\n{time.monotonic() - STARTED:.1f} s")
        if missing:
            fail(f"{len(missing)} expected names missing (see MISSING above)")
        print("all expected names found")
    finally:
        watchdog.cancel()
        processes.stop()
        shutil.rmtree(temp, ignore_errors=True)


if __name__ == "__main__":
    main()
