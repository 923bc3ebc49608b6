"""Drives the real vireon program as the people of a practice do.

Everything goes through what a person has: the screen (read through the accessibility bus,
as a screen reader reads it) and the keyboard. Each workstation is its own vireon process on
its own X display, with its own HOME and settings; all of them share one session bus, so that
one accessibility registry sees them all, and one served practice database on the Firebird
server at 127.0.0.1. The harness ends only what it started.
"""

import contextlib
import fcntl
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import traceback

import pyatspi
from gi.repository import Gio, GLib

APP = os.environ.get("VIREON_APP", "build/vireon")
ADMIN = os.environ.get("VIREON_ADMIN", "build/vireon-admin")
ARTIFACTS = os.environ.get("VIREON_E2E_ARTIFACTS", os.path.join(tempfile.gettempdir(), "vireon-e2e"))
FIREBIRD_DATA = "/var/lib/firebird/3.0/data"
PREVIEW = "Aperçu avant impression"
PASSWORDS = {"ADMINISTRATEUR": "admin", "SECRETAIRE": "secretaire", "DOCTEUR": "docteur"}

# Roles whose controls a person types into or clicks: each must carry a name.
NAMED_ROLES = {"push button", "check box", "radio button", "combo box", "text", "password text",
               "spin button", "menu item", "page tab", "toggle button", "date editor"}


class Failure(AssertionError):
    pass


def wait_until(probe, timeout=10.0, what="the expected state"):
    """Polls probe() until it returns something true; that value is returned."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # a widget may vanish while it is being read
            last_error = error
        if time.monotonic() > deadline:
            raise Failure(f"after {timeout:.0f} s, still waiting for {what}"
                          + (f" ({last_error})" if last_error else ""))
        time.sleep(0.05)


def _server_admin_env():
    """The server's administrator, read as start-firebird.sh reads it: never on a command line."""
    env = dict(os.environ)
    if "ISC_PASSWORD" not in env:
        sudo = [] if os.geteuid() == 0 else ["sudo", "-n"]
        env["ISC_PASSWORD"] = subprocess.run(
            sudo + ["sh", "-c", '. /etc/firebird/3.0/SYSDBA.password && printf %s "$ISC_PASSWORD"'],
            check=True, capture_output=True, text=True).stdout
    env.setdefault("ISC_USER", "SYSDBA")
    return env


class Database:
    """The served practice database, created for this run and dropped after it."""

    def __init__(self, name):
        self.path = f"{FIREBIRD_DATA}/{name}.fdb"
        self.dsn = f"127.0.0.1:{self.path}"
        self.env = _server_admin_env()

    def create(self):
        env = dict(self.env, VIREON_ADMIN_PASSWORD=PASSWORDS["ADMINISTRATEUR"],
                   VIREON_SECRETARY_PASSWORD=PASSWORDS["SECRETAIRE"],
                   VIREON_DOCTOR_PASSWORD=PASSWORDS["DOCTEUR"])
        # The server's accounts are shared by all its databases: two runs making theirs at the
        # same moment would change the same accounts at once, and one would be refused.
        with open(os.path.join(tempfile.gettempdir(), "vireon-e2e-accounts.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            for command in ("create", "demo"):
                run = subprocess.run([ADMIN, command, self.dsn], env=env, capture_output=True,
                                     text=True)
                if run.returncode != 0:
                    raise Failure(f"vireon-admin {command}: {run.stdout}{run.stderr}")

    def drop(self):
        subprocess.run(["isql-fb", "-q", self.dsn], input="drop database;\n", env=self.env,
                       capture_output=True, text=True)

    def rows(self, sql, **params):
        """Rows of a SELECT, as dicts of texts (None for NULL), read as the administrator."""
        for name, value in params.items():
            literal = "NULL" if value is None else (
                str(value) if isinstance(value, (int, float)) else "'" + str(value).replace("'", "''") + "'")
            sql = re.sub(rf":{name}\b", literal, sql)
        script = f"set list on;\nset blob all;\n{sql.rstrip(';')};\n"
        run = subprocess.run(["isql-fb", "-q", "-ch", "UTF8", self.dsn], input=script, env=self.env,
                             capture_output=True, text=True)
        if run.returncode != 0 or run.stderr.strip():
            raise Failure(f"isql: {sql}\n{run.stderr}")
        rows, row = [], {}
        for line in run.stdout.splitlines():
            if not line.strip():
                if row:
                    rows.append(row)
                    row = {}
                continue
            match = re.match(r"(\S+)\s+(.*)$", line)
            if match:
                key, value = match.group(1), match.group(2).rstrip()
                row[key] = None if value == "<null>" else value
        if row:
            rows.append(row)
        return rows

    def value(self, sql, **params):
        rows = self.rows(sql, **params)
        return next(iter(rows[0].values())) if rows else None


def role(acc):
    return acc.getRoleName()


def states(acc):
    return acc.getState()


def is_showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


def text_of(acc):
    """What a person reads: a field's text, else its name."""
    try:
        text = acc.queryText()
        return text.getText(0, -1)
    except NotImplementedError:
        return acc.name


def top_level(acc):
    """The window that holds acc."""
    while acc.parent is not None and role(acc.parent) != "application":
        acc = acc.parent
    return acc


def walk(acc, depth=0, max_depth=40):
    yield acc, depth
    if depth >= max_depth:
        return
    for child in acc:
        if child is not None:
            yield from walk(child, depth + 1, max_depth)


def tree(acc, max_lines=400):
    lines = []
    for node, depth in walk(acc):
        try:
            line = f"{'  ' * depth}[{role(node)}] {node.name!r}"
            if role(node) in ("text", "password text", "spin button"):
                line += f" = {text_of(node)!r}"
            if states(node).contains(pyatspi.STATE_FOCUSED):
                line += " (focus)"
        except Exception as error:
            line = f"{'  ' * depth}<{error}>"
        lines.append(line)
        if len(lines) >= max_lines:
            lines.append("...")
            break
    return "\n".join(lines)


class Workstation:
    """One vireon process on its own display, as a person at one desk sees and types."""

    def __init__(self, run, name):
        self.run = run
        self.name = name
        self.home = os.path.join(run.dir, name)
        self.display = run.new_display()
        self.process = None
        self._app = None
        os.makedirs(os.path.join(self.home, ".config", "Vireon"))
        with open(os.path.join(self.home, ".config", "Vireon", "Vireon.conf"), "w") as settings:
            settings.write("[General]\nconnexion=Distante\n"
                           f"Chemin={run.db.path}\nadresse%20IP=127.0.0.1\nMEMORISER=0\n")

    # -- the program ------------------------------------------------------------------------
    def start(self):
        env = dict(os.environ, HOME=self.home, DISPLAY=self.display,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_RUNTIME_DIR=self.run.runtime_dir,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   DBUS_SESSION_BUS_ADDRESS=self.run.bus)
        env.pop("QT_QPA_PLATFORM", None)
        self.log = open(os.path.join(self.run.dir, f"{self.name}.log"), "w")
        self.process = subprocess.Popen([APP], env=env, cwd=self.home, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.run.started.append(self.process)
        self._app = None
        self.window("Identification", timeout=20)
        return self

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._app = None

    @property
    def app(self):
        if self._app is None:
            def found():
                for app in pyatspi.Registry.getDesktop(0):
                    if app is not None and app.get_process_id() == self.process.pid:
                        return app
                return None
            self._app = wait_until(found, 20, f"{self.name}'s vireon on the accessibility bus")
        return self._app

    # -- finding ----------------------------------------------------------------------------
    def windows(self):
        return [w for w in self.app if w is not None]

    def active_window(self):
        shown = [w for w in self.windows() if is_showing(w)]
        active = [w for w in shown if states(w).contains(pyatspi.STATE_ACTIVE)]
        return (active or shown or [None])[-1]

    def window(self, title, timeout=10):
        """A shown top-level window whose title holds title."""
        return wait_until(lambda: next((w for w in self.windows()
                                        if title in w.name and is_showing(w)), None),
                          timeout, f"window '{title}' on {self.name}")

    def find(self, name=None, roles=None, within=None, timeout=10, showing=True, match=None):
        """The first control with that accessible name (exact) and one of the roles."""
        if isinstance(roles, str):
            roles = {roles}

        def probe():
            roots = [within] if within is not None else self.windows()[::-1]
            for root in roots:
                for node, _ in walk(root):
                    if roles and role(node) not in roles:
                        continue
                    if name is not None and node.name != name:
                        continue
                    if match is not None and not match(node):
                        continue
                    if showing and not is_showing(node):
                        continue
                    return node
            return None
        return wait_until(probe, timeout, f"{'/'.join(roles or ['control'])} '{name}' on {self.name}")

    def all(self, roles, within):
        roles = {roles} if isinstance(roles, str) else roles
        return [node for node, _ in walk(within) if role(node) in roles and is_showing(node)]

    # -- acting -----------------------------------------------------------------------------
    def press(self, name, roles=("push button", "toggle button", "menu item", "page tab",
                                 "check box", "radio button"), within=None, timeout=10):
        """Clicks the control of that name, as a mouse would, through its default action."""
        control = self.find(name, set(roles), within, timeout)
        wait_until(lambda: states(control).contains(pyatspi.STATE_ENABLED), timeout,
                   f"'{name}' enabled on {self.name}")
        # A person cannot reach a window that a dialog or a message box covers.
        window = top_level(control)
        wait_until(lambda: states(window).contains(pyatspi.STATE_ACTIVE), 5,
                   f"'{name}' in the window in front ('{window.name}' is behind another)")
        action = control.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        wanted = next((n for n in ("Press", "press", "click", "Toggle", "toggle", "SetFocus")
                       if n in names), names[0])
        self.run.do_action(control, names.index(wanted))
        return control

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display), check=True)

    def _come_forward(self):
        """On a display shared with other workstations, the keys must go to this one's window."""
        if self.run.shared_display:
            self._activate(self.active_window())

    def _activate(self, window):
        if window is None:
            return
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.process.pid), "--name", re.escape(window.name)],
                               env=dict(os.environ, DISPLAY=self.display), capture_output=True,
                               text=True).stdout.split()
        if found:
            self.xdotool("windowactivate", "--sync", found[-1])

    def key(self, *keys):
        """Keys as xdotool names them: F1, Return, ctrl+a, Tab."""
        self._come_forward()
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(0.05)

    def type(self, text):
        self._come_forward()
        self.xdotool("type", "--delay", "20", text)
        time.sleep(0.1)

    def type_into(self, editor, text, timeout=3):
        """Types text into the focused editor and waits for it there. xdotool on a loaded
        machine now and then loses a key of an accented word (seen on CI: "sensibilit
        épigastrique"); the text is then typed again once, and said, so that a product that
        drops keys still fails here."""
        self.type(text)
        try:
            wait_until(lambda: text_of(editor) == text, timeout, f"'{text}' in its editor")
        except Failure:
            print(f"   typed again: the editor held {text_of(editor)!r}")
            self.key("ctrl+a", "BackSpace")
            self.type(text)
            wait_until(lambda: text_of(editor) == text, timeout, f"'{text}' in its editor")

    def focused(self):
        window = self.active_window()
        if window is None:
            return None
        for node, _ in walk(window):
            if states(node).contains(pyatspi.STATE_FOCUSED):
                return node
        return None

    def focus(self, control, limit=60):
        """Puts the keyboard focus on control: as the program allows, else by Tab as a person does."""
        if states(control).contains(pyatspi.STATE_FOCUSED):
            return
        try:
            if control.queryComponent().grabFocus():
                wait_until(lambda: states(control).contains(pyatspi.STATE_FOCUSED), 2,
                           f"focus on {control.name!r}")
                return
        except (NotImplementedError, Failure):
            pass
        for attempt in range(limit):
            if attempt == limit // 2:
                # Half the Tabs lost: the window lacks the keyboard; a person clicks its title.
                self._activate(top_level(control))
            self.key("Tab")
            if states(control).contains(pyatspi.STATE_FOCUSED):
                return
        raise Failure(f"Tab never reached {role(control)} {control.name!r} on {self.name}")

    def fill(self, name, text, roles=("text", "spin button", "password text", "combo box"), within=None):
        """Types text into the field of that name, replacing what it held."""
        field = self.find(name, set(roles), within)
        self.focus(field)
        self.key("ctrl+a", "BackSpace")
        self.type(text)
        return field

    def export_pdf(self, path, layout=True):
        """In the print preview in front: "Exporter en PDF", the path typed into the file
        dialog, Enter, then Escape closes the preview. Returns the PDF's text (pdftotext), its
        non-breaking blanks made plain."""
        preview = self.window(PREVIEW, timeout=20)
        if os.path.exists(path):
            os.remove(path)
        self.press("Exporter en PDF", within=preview)
        dialog = self.window("Exporter en PDF")
        self.run.unnamed.update(self.unnamed_controls(dialog))
        self.fill("Nom de fichier :", path, ("text",), dialog)
        self.key("Return")
        wait_until(lambda: not is_showing(dialog), 5, "the file dialog closed")
        wait_until(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 10,
                   f"{path} written")
        self.no_message()
        self.key("Escape")
        wait_until(lambda: not is_showing(preview), 5, "the preview closed")
        text = subprocess.run(["pdftotext", *(["-layout"] if layout else []), "-enc", "UTF-8",
                               path, "-"], check=True, capture_output=True, text=True).stdout
        return text.replace("\u00a0", " ").replace("\u202f", " ")

    # -- reading ----------------------------------------------------------------------------
    def message(self, timeout=10):
        """The message box on top: (its text, its window)."""
        box = wait_until(lambda: next((w for w in self.windows()
                                       if role(w) == "alert" and is_showing(w)), None),
                         timeout, f"a message box on {self.name}")
        labels = [n.name for n, _ in walk(box) if role(n) == "label" and n.name]
        return " ".join(labels), box

    def answer(self, button, expect=None, timeout=10):
        """Reads the message box and presses one of its buttons; returns its text."""
        text, box = self.message(timeout)
        if expect is not None and expect not in text:
            raise Failure(f"message box on {self.name} says {text!r}, expected {expect!r}")
        self.press(button, within=box)
        wait_until(lambda: not is_showing(box), 5, f"the box '{text}' closed")
        return text

    def no_message(self):
        boxes = [w for w in self.windows() if role(w) == "alert" and is_showing(w)]
        if boxes:
            texts = [" ".join(n.name for n, _ in walk(b) if role(n) == "label") for b in boxes]
            raise Failure(f"unexpected message box on {self.name}: {texts}")

    def table_rows(self, table):
        """A grid's shown rows, as lists of the cells' texts."""
        t = table.queryTable()
        rows = []
        for r in range(t.nRows):
            rows.append([(t.getAccessibleAt(r, c).name if t.getAccessibleAt(r, c) else "")
                         for c in range(t.nColumns)])
        return rows

    def headers(self, table):
        t = table.queryTable()
        return [t.getColumnDescription(c) for c in range(t.nColumns)]

    def unnamed_controls(self, window):
        """Controls a person types into or clicks that a screen reader cannot name."""
        missing = []
        try:
            for node, _ in walk(window):
                try:
                    if role(node) in NAMED_ROLES and not node.name.strip() and is_showing(node):
                        parent = node.parent
                        missing.append(f"{window.name}: {role(node)} in {role(parent)} "
                                       f"{parent.name!r}")
                except GLib.GError:  # closed while it was read
                    continue
        except GLib.GError:
            pass
        return missing

    def note_unnamed(self):
        """Keeps, for the run's report, the unnamed controls of the windows now shown."""
        for window in self.windows():
            self.run.unnamed.update(self.unnamed_controls(window))

    # -- evidence ---------------------------------------------------------------------------
    def evidence(self, label):
        os.makedirs(ARTIFACTS, exist_ok=True)
        stem = os.path.join(ARTIFACTS, f"{label}-{self.name}")
        try:
            from PIL import ImageGrab
            ImageGrab.grab(xdisplay=self.display).save(stem + ".png")
        except Exception as error:
            print(f"no screenshot of {self.name}: {error}")
        try:
            dump = "\n\n".join(tree(w) for w in self.windows() if is_showing(w))
        except Exception as error:
            dump = f"<tree unreadable: {error}>"
        with open(stem + ".txt", "w") as out:
            out.write(dump)
        return stem, dump


class Run:
    """One run: displays, the session bus, the keyring and the practice database."""

    def __init__(self, label):
        self.label = label
        self.dir = tempfile.mkdtemp(prefix="vireon-e2e-")
        self.runtime_dir = os.path.join(self.dir, "runtime")
        os.makedirs(self.runtime_dir, mode=0o700)
        self.started = []
        self.displays = []
        self.stations = []
        self.unnamed = set()
        self.shared_display = False
        self.db = Database(f"vireon-e2e-{os.getpid()}-{label}")

    def __enter__(self):
        try:
            self._start_bus()
            self.db.create()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _spawn(self, argv, **kw):
        process = subprocess.Popen(argv, start_new_session=True, **kw)
        self.started.append(process)
        return process

    def _start_bus(self):
        env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=self.runtime_dir)
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          env=env, stdout=subprocess.PIPE, text=True)
        self.bus = bus.stdout.readline().strip()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        os.environ["XDG_RUNTIME_DIR"] = self.runtime_dir
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        # A keyring that needs no password: "Mémoriser" must not make gcr ask for a new one.
        keyring = subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets",
                                  "--daemonize"], input="\n", env=env, capture_output=True, text=True)
        for line in keyring.stdout.splitlines():
            if line.startswith("GNOME_KEYRING_PID="):
                self.keyring_pid = int(line.split("=", 1)[1])

    def do_action(self, control, index):
        """Sends the action without waiting for its answer. A click that opens a modal box
        answers only when the box closes, as a person's click would not wait either."""
        if getattr(self, "_a11y", None) is None:
            session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
            address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                        "GetAddress", None, GLib.VariantType("(s)"),
                                        Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
            self._a11y = Gio.DBusConnection.new_for_address_sync(
                address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        message = Gio.DBusMessage.new_method_call(control.app.bus_name, control.path,
                                                  "org.a11y.atspi.Action", "DoAction")
        message.set_body(GLib.Variant("(i)", (index,)))
        message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
        self._a11y.send_message(message, Gio.DBusSendMessageFlags.NONE)
        self._a11y.flush_sync(None)

    def new_display(self):
        # Watching a run: every workstation on the given display, which the user's own window
        # manager already runs.
        if os.environ.get("VIREON_E2E_DISPLAY"):
            self.shared_display = True
            return os.environ["VIREON_E2E_DISPLAY"]
        read, write = os.pipe()
        # -noreset: by default the server resets when its last client leaves, and setxkbmap
        # below is one; openbox, connecting meanwhile, was cut off and quit silently, leaving
        # the keyboard to whatever lay under the pointer ("Tab never reached" on CI).
        xvfb = self._spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24",
                            "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        display = f":{number}"
        self.displays.append(display)
        # A French keyboard, as at the practice: "é", "è", "à" have keys of their own, so that
        # typing them needs no keymap change in the middle of a word, which can lose a letter.
        subprocess.run(["setxkbmap", "-display", display, "fr"], check=True)
        # A window manager, as on any desktop: it gives new windows and dialogs the keyboard.
        # A window mapped before it manages the screen would never get the keyboard.
        self._spawn(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=display, HOME=self.dir),
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "window id" in subprocess.run(
            ["xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"],
            capture_output=True, text=True).stdout, 20, f"the window manager on {display}")
        return display

    def workstation(self, name):
        station = Workstation(self, name)
        self.stations.append(station)
        return station

    @contextlib.contextmanager
    def step(self, title):
        """A step of the scenario: when it fails, what each screen showed is kept and printed."""
        print(f"-- {title}", flush=True)
        started = time.monotonic()
        try:
            yield
        except BaseException:
            slug = re.sub(r"[^A-Za-z0-9]+", "-", title)[:50]
            print(f"!! failed at: {title}\n{traceback.format_exc()}")
            for station in self.stations:
                if station.process and station.process.poll() is None:
                    stem, dump = station.evidence(f"{self.label}-{slug}")
                    print(f"== {station.name}: screenshot {stem}.png\n{dump}\n")
            raise
        print(f"   {time.monotonic() - started:.2f} s", flush=True)

    def close(self):
        for station in self.stations:
            station.stop()
        if getattr(self, "keyring_pid", None):
            with contextlib.suppress(ProcessLookupError):
                os.kill(self.keyring_pid, signal.SIGTERM)
        for process in reversed(self.started):
            if process.poll() is None:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        self.db.drop()
        shutil.rmtree(self.dir, ignore_errors=True)
