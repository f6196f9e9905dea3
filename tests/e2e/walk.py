#!/usr/bin/python3
"""End-to-end walk of the real client.

Starts a virtual X display, the demo portal and the real `zefamo` executable (with the real
keychain of the D-Bus session it runs in), then uses it as a person would: it finds controls by
their accessible names over AT-SPI, clicks them and types with xdotool, and waits for each screen
to show. It fails when the client dies, prints a QML warning, or a screen does not show.

Usage: walk.py BIN_DIR [--sample NAME] [--keep-going] [--shots DIR]
"""

import argparse
import http.server
import json
import os
import re
import shlex
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
import urllib.parse
import urllib.request

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

ZWNJ = "\u200c"
# Sanitizer builds run several times slower: they give each step longer.
STEP_TIMEOUT = float(os.environ.get("ZEFAMO_WALK_STEP_TIMEOUT", "25"))
# Marks that change the order text is shown in (embeddings, overrides, isolates): a received file's
# name is shown isolated, and a hostile one may carry an override.
BIDI_MARKS = re.compile("[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]")
# Programs that open a file or address for a desktop (Qt runs xdg-open when it is on the PATH and no
# portal is needed); in the walk each is one stand-in that only writes down what it was given.
LAUNCHERS = ("xdg-open", "gio", "kde-open", "kde-open5", "gnome-open")
# Types that run code when a launcher opens them; none may ever reach one.
CODE_TYPES = {"bat", "cmd", "exe", "msi", "com", "scr", "ps1", "vbs", "js", "lnk", "url", "reg", "jar", "desktop",
              "sh", "appimage", "deb", "rpm", "hta", "cpl", "msc", "pif", "iso"}
# What a row or the message holding it says beside a file of such a type.
RUNS_CODE = "این نوع فایل می‌تواند برنامه اجرا کند"
RISKY_TITLE = "این فایل باز نمی‌شود"
RISKY_KEEP = "باز نکن"


def norm(text):
    """Names compared without zero-width non-joiners and surrounding space."""
    return (text or "").replace(ZWNJ, "").strip()


def plain(text):
    """A name as read, without bidi marks: what a contains-match compares."""
    return BIDI_MARKS.sub("", norm(text))


class WalkFailure(Exception):
    pass


def exit_text(code):
    """A process's exit code as words: the signal that ended it, or its status."""
    return ("signal %s" % signal.Signals(-code).name) if code < 0 else ("status %d" % code)


class Client:
    """The display, the demo portal and the client process, with what the client printed."""

    def __init__(self, bin_dir, sample, work):
        self.bin_dir = bin_dir
        self.work = work
        self.lines = []
        self.lock = threading.Lock()
        self.display = None
        self.xvfb = None
        self.wm = None
        self.portal = None
        self.app = None
        self.port = None
        self.sample = sample

    # --- processes -------------------------------------------------------------------------
    def start(self):
        self._start_display()
        self._start_portal()
        self._start_client()

    def restart_client(self, api_url=None):
        """Quits the client with its shortcut and starts it again (same settings, same keychain),
        speaking to the demo portal or to `api_url`."""
        self.quit("ctrl+q")
        self._start_client(api_url)

    def quit(self, how):
        """Ends the client as a student does: "ctrl+q", its quit shortcut, or "close", the window
        manager's close (Alt+F4 in openbox). It must end by itself with status 0 and, in the sanitizer
        build, without a sanitizer report (the client's leaks excepted there: see _start_client)."""
        env = dict(os.environ, DISPLAY=self.display)
        windows = self.windows()
        if not windows:
            raise WalkFailure("the client shows no window to quit from")
        subprocess.run(["xdotool", "windowactivate", "--sync", windows[0]], env=env, capture_output=True,
                       timeout=STEP_TIMEOUT)
        subprocess.run(["xdotool", "key", {"ctrl+q": "ctrl+q", "close": "alt+F4"}[how]], env=env, check=True,
                       timeout=STEP_TIMEOUT)
        self.wait_ended(how)

    def wait_ended(self, how):
        """The client, asked to end by `how`, ends by itself with status 0 and no sanitizer report."""
        try:
            code = self.app.wait(STEP_TIMEOUT * 2)
        except subprocess.TimeoutExpired:
            self.app.kill()
            self.app.wait()
            raise WalkFailure("the client did not end after %s" % how)
        # Everything it printed while ending is read before it is judged.
        self.pump.join(STEP_TIMEOUT)
        if self.pump.is_alive():
            raise WalkFailure("the client's output stayed open after it ended (a child process holds it)")
        if code != 0:
            raise WalkFailure("the client ended with %s after %s" % (exit_text(code), how))
        with self.lock:
            reports = [line for line in self.lines if self.SANITIZER.search(line)]
        if reports:
            raise WalkFailure("the client ended with sanitizer reports:\n" + "\n".join(reports[:40]))
        print("quit by %s: status 0" % how, flush=True)

    def _start_display(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1366x800x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            raise WalkFailure("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self._start_window_manager()

    def _start_window_manager(self):
        """Openbox on the display, so that windows are framed, focused, minimised and restored as on
        a desktop; its own files stay in the walk's folder. It runs `--startup` once it manages the
        screen."""
        home = os.path.join(self.work, "wm")
        os.makedirs(home, exist_ok=True)
        ready = os.path.join(home, "ready")
        env = dict(os.environ, DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"))
        self.wm = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + shlex.quote(ready)],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        deadline = time.time() + 20
        while not os.path.exists(ready):
            if self.wm.poll() is not None or time.time() > deadline:
                raise WalkFailure("the window manager did not start")
            time.sleep(0.1)

    def stop_portal(self):
        """The demo portal ends: its port refuses every connection."""
        self.portal.terminate()
        self.portal.wait(10)

    def start_portal_again(self, extra_args=()):
        """The demo portal starts again on the port it had (its sample data as at its first start)."""
        self._start_portal(extra_args, port=self.port)

    def _start_portal(self, extra_args=(), port=None):
        if port is None:
            with socket.socket() as s:
                s.bind(("127.0.0.1", 0))
                port = s.getsockname()[1]
        self.port = port
        args = [os.path.join(self.bin_dir, "zefamo-devportal"), "--port", str(self.port)] + list(extra_args)
        if self.sample:
            args += ["--sample", self.sample]
        self.portal = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                time.sleep(0.1)
        raise WalkFailure("the demo portal did not start")

    def _start_client(self, api_url=None):
        launcher_dir = os.path.join(self.work, "launcher")
        os.makedirs(launcher_dir, exist_ok=True)
        self.opened_log = os.path.join(self.work, "opened.txt")
        # The system launchers of this desktop-less machine, first on the client's PATH: each writes
        # every argument it is given on a line of the log and opens nothing.
        stand_in = os.path.join(launcher_dir, LAUNCHERS[0])
        with open(stand_in, "w") as f:
            f.write('#!/bin/sh\nfor argument in "$@"; do printf "%%s\\n" "$argument" >> %s; done\nexit 0\n'
                    % shlex.quote(self.opened_log))
        os.chmod(stand_in, 0o755)
        for name in LAUNCHERS[1:]:
            if not os.path.lexists(os.path.join(launcher_dir, name)):
                os.symlink(LAUNCHERS[0], os.path.join(launcher_dir, name))
        self.tmp = os.path.join(self.work, "tmp")
        os.makedirs(self.tmp, exist_ok=True)
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "TMPDIR": self.tmp,
            "PATH": launcher_dir + os.pathsep + env.get("PATH", ""),
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            # Everything the client may write lands in the walk's folder, where it is searched for
            # secrets at the end (the keyring holds the token, behind D-Bus, elsewhere).
            "HOME": os.path.join(self.work, "home"),
            "XDG_CACHE_HOME": os.path.join(self.work, "cache"),
            "XDG_STATE_HOME": os.path.join(self.work, "state"),
            # The client's data (its one-copy lock among it) belongs to this walk, not to the test
            # session's keyring, which other walks share.
            "XDG_DATA_HOME": os.path.join(self.work, "data"),
            "XDG_CURRENT_DESKTOP": "",
            # Every category of the client, and Qt's network ones, at their most talkative.
            "QT_LOGGING_RULES": "zefamo.*=true;qt.network.*=true",
        })
        env.pop("DESKTOP_SESSION", None)
        if env.get("ASAN_OPTIONS"):
            # The sanitizer build. The whole application unwinding every allocation slowly does not
            # even show its window in minutes: it keeps the fast unwinder, whose stacks stop at the
            # first frame of a library built without frame pointers. With such stacks the caches of
            # Qt and of the GL driver (Mesa's, unloaded before the report, so its blocks name no
            # module) match no suppression by function; the executable's leaks are therefore not
            # checked here (the suite's QML tests check ours, with whole stacks). Every other report
            # still fails the walk, and so does any exit but status 0.
            options = [o for o in env["ASAN_OPTIONS"].split(":")
                       if not o.startswith(("fast_unwind_on_malloc=", "detect_leaks="))]
            env["ASAN_OPTIONS"] = ":".join(options + ["fast_unwind_on_malloc=1", "detect_leaks=0"])
        # The file dialog opens in the client's working folder, which holds one file to send.
        self.documents = os.path.join(self.work, "documents")
        os.makedirs(self.documents, exist_ok=True)
        with open(os.path.join(self.documents, "walk-notes.txt"), "w") as f:
            f.write("notes sent by the walk\n")
        self.env = env
        self.app = subprocess.Popen(
            [os.path.join(self.bin_dir, "zefamo"), "--api-base-url", api_url or "http://127.0.0.1:%d" % self.port],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, cwd=self.documents)
        self.pump = threading.Thread(target=self._pump, daemon=True)
        self.pump.start()

    def _pump(self):
        for raw in self.app.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.lock:
                self.lines.append(line)
            print("  client: " + line, flush=True)

    def stop(self):
        for proc in (self.app, self.portal, self.wm, self.xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()

    # --- health ---------------------------------------------------------------------------------
    SANITIZER = re.compile(r"(Address|Leak|UndefinedBehavior)Sanitizer|runtime error:")
    QML_PROBLEM = re.compile(r"(qrc:|file:)\S*\.qml|QML |ReferenceError|TypeError|Binding loop|"
                             r"AddressSanitizer|runtime error:")

    def mapped(self, name):
        """Whether the client has a file whose name holds `name` mapped into its memory."""
        with open("/proc/%d/maps" % self.app.pid) as maps:
            return any(name in os.path.basename(line.split(None, 5)[-1]) for line in maps if len(line.split()) > 5)

    def check_alive(self):
        code = self.app.poll()
        if code is not None:
            raise WalkFailure("the client ended with %s" % exit_text(code))
        with self.lock:
            problems = [line for line in self.lines if self.QML_PROBLEM.search(line)]
        if problems:
            raise WalkFailure("the client printed QML problems:\n" + "\n".join(problems))

    def admin(self, path, body=None, method=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method)
        with urllib.request.urlopen(request, timeout=STEP_TIMEOUT) as answer:
            return answer.read().decode()

    def windows(self):
        """The client's windows the display shows (minimised ones are not shown)."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid)],
                             capture_output=True, text=True, env=dict(os.environ, DISPLAY=self.display)).stdout
        return out.split()

    # --- the system launcher ----------------------------------------------------------------
    def launched(self):
        """Every line the stand-in launchers wrote, in order."""
        if not os.path.exists(self.opened_log):
            return []
        with open(self.opened_log, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f if line.strip()]

    @staticmethod
    def local_path(line):
        """The local file a launcher line names (a file: address or an absolute path), else None."""
        if line.startswith("file:"):
            return urllib.parse.unquote(urllib.parse.urlparse(line).path)
        if line.startswith("/"):
            return line
        return None

    def check_launcher(self):
        """No file handed to a launcher is of a type that runs code, or marked executable."""
        found = []
        for line in self.launched():
            path = self.local_path(line)
            if path is None:
                continue
            # The name as a file system or a launcher takes it: marks gone, trailing dots and spaces
            # dropped (Windows drops them itself).
            name = BIDI_MARKS.sub("", os.path.basename(path)).rstrip(". ")
            extension = name.rsplit(".", 1)[1].lower() if "." in name else ""
            if extension in CODE_TYPES:
                found.append("%s (a .%s file)" % (line, extension))
            elif os.path.isfile(path) and os.access(path, os.X_OK):
                found.append("%s (marked executable)" % line)
        if found:
            raise WalkFailure("the system launcher was handed what can run code:\n  " + "\n  ".join(found))
        return len(self.launched())


class RecordingPortal:
    """Another address than the demo portal's: a server on a free local port that answers every
    request with 404 and a JSON body, and writes down each one's method, path, headers and body."""

    def __init__(self):
        self.requests = []
        lock = self.lock = threading.Lock()
        requests = self.requests

        class Handler(http.server.BaseHTTPRequestHandler):
            def answer(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length > 0 else b""
                with lock:
                    requests.append({"method": self.command, "path": self.path,
                                     "headers": list(self.headers.items()), "body": body})
                payload = b'{"message": "not found"}'
                self.send_response(404)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(payload)))
                self.end_headers()
                if self.command != "HEAD":
                    self.wfile.write(payload)

            do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = do_OPTIONS = answer

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def seen(self):
        with self.lock:
            return list(self.requests)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Walker:
    """Finds controls over AT-SPI and works them with xdotool."""

    def __init__(self, client, shots):
        self.client = client
        self.shots = shots
        self.step = 0

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), check=True,
                       env=dict(os.environ, DISPLAY=self.client.display))

    def pointer(self):
        out = subprocess.run(["xdotool", "getmouselocation", "--shell"], check=True, capture_output=True, text=True,
                             env=dict(os.environ, DISPLAY=self.client.display)).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return (int(values.get("X", -1)), int(values.get("Y", -1)))

    def application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == self.client.app.pid:
                    return app
            except Exception:
                continue
        return None

    def showing(self, node, depth=0):
        """Every accessible below `node` (itself included) that is on screen."""
        if node is None or depth > 60:
            return
        try:
            states = node.get_state_set()
            if not states.contains(Atspi.StateType.SHOWING):
                return
            yield node
            count = node.get_child_count()
        except Exception:
            return
        for i in range(count):
            try:
                child = node.get_child_at_index(i)
            except Exception:
                continue
            yield from self.showing(child, depth + 1)

    def focused(self):
        """The control that has the keyboard focus, or None."""
        for node in self.showing(self.application()):
            try:
                if node.get_role() not in (Atspi.Role.LAYERED_PANE, Atspi.Role.PAGE_TAB) and \
                        node.get_state_set().contains(Atspi.StateType.FOCUSED):
                    return node
            except Exception:
                continue
        return None

    def find_all(self, name, exact=True):
        app = self.application()
        if app is None:
            return []
        want = plain(name)
        found = []
        for node in self.showing(app):
            try:
                have = plain(node.get_name())
            except Exception:
                continue
            if (have == want) if exact else have.startswith(want):
                found.append(node)
        return found

    def find_containing(self, text, role=None):
        """Every control on screen whose name holds `text` (bidi marks aside), of `role` if given."""
        app = self.application()
        if app is None:
            return []
        want = plain(text)
        found = []
        for node in self.showing(app):
            try:
                if want in plain(node.get_name()) and (role is None or node.get_role() == role):
                    found.append(node)
            except Exception:
                continue
        return found

    def window_frame(self):
        """The client's window, as the reader sees it."""
        app = self.application()
        frame = None
        for i in range(app.get_child_count() if app else 0):
            child = app.get_child_at_index(i)
            if child.get_role() == Atspi.Role.FRAME:
                frame = child
        if frame is None:
            raise WalkFailure("the client has no window")
        return frame

    def wait_for(self, name, exact=True, timeout=STEP_TIMEOUT, what=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.client.check_alive()
            nodes = [n for n in self.find_all(name, exact) if self.extents(n)[2] > 0]
            if nodes:
                return nodes[0]
            time.sleep(0.25)
        self.client.check_alive()
        self.shot("missing")
        raise WalkFailure("%s did not show (no control named «%s»)" % (what or "a screen", name))

    def wait_gone(self, name, exact=True, timeout=STEP_TIMEOUT):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.client.check_alive()
            if not self.find_all(name, exact):
                return
            time.sleep(0.25)
        raise WalkFailure("«%s» is still shown" % name)

    @staticmethod
    def extents(node):
        try:
            box = node.get_extents(Atspi.CoordType.SCREEN)
            return box.x, box.y, box.width, box.height
        except Exception:
            return 0, 0, 0, 0

    def window_extents(self):
        app = self.application()
        for i in range(app.get_child_count() if app else 0):
            child = app.get_child_at_index(i)
            if child is not None and child.get_role() == Atspi.Role.FRAME:
                return self.extents(child)
        return None

    def click(self, node):
        x, y, w, h = self.extents(node)
        if w <= 0 or h <= 0:
            raise WalkFailure("«%s» has no place on the screen" % node.get_name())
        target = (x + w // 2, y + h // 2)
        frame = self.window_extents()
        tries = 0
        while frame and frame[3] > 0 and target[1] >= frame[1] + frame[3] - 4 and tries < 20:
            # Below the window's edge (a short window): the student scrolls down to it.
            middle = (frame[0] + frame[2] // 2, frame[1] + frame[3] // 2)
            if self.pointer() != middle:
                self.xdotool("mousemove", "--sync", str(middle[0]), str(middle[1]))
            self.xdotool("click", "5")
            time.sleep(0.3)
            tries += 1
            x, y, w, h = self.extents(node)
            target = (x + w // 2, y + h // 2)
        # "--sync" waits for the pointer to move, forever when it is already there.
        if self.pointer() != target:
            self.xdotool("mousemove", "--sync", str(target[0]), str(target[1]))
        self.xdotool("click", "1")
        time.sleep(0.2)

    def reveal(self, name, exact=True):
        """Scrolls the window down with the mouse wheel, as a student does, until «name» shows
        (the end of a page that is taller than a short window)."""
        for _ in range(12):
            if [n for n in self.find_all(name, exact) if self.extents(n)[2] > 0]:
                return
            frame = self.window_extents()
            if not frame or frame[3] <= 0:
                return
            middle = (frame[0] + frame[2] // 2, frame[1] + frame[3] // 2)
            if self.pointer() != middle:
                self.xdotool("mousemove", "--sync", str(middle[0]), str(middle[1]))
            self.xdotool("click", "5")
            time.sleep(0.3)

    def click_named(self, name, exact=True, what=None):
        node = self.wait_for(name, exact, what=what)
        # Wait until the control stops moving (a page sliding in, a list settling).
        last = None
        for _ in range(40):
            now = self.extents(node)
            if now == last:
                break
            last = now
            time.sleep(0.15)
        self.click(node)
        return node

    def type_text(self, text):
        self.xdotool("type", "--delay", "30", text)

    def key(self, *keys):
        self.xdotool("key", *keys)
        time.sleep(0.2)

    def shot(self, label):
        if not self.shots:
            return
        self.step += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.step, label))
        subprocess.run(["import", "-display", self.client.display, "-window", "root", path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def screen(self, label, marker, exact=True):
        print("screen: " + label, flush=True)
        self.wait_for(marker, exact, what="the screen «%s»" % label)
        self.shot(label)


def sign_in(w, by_keyboard, password="zefa1234", typed_user=False):
    """As sara: the pointer to the user name, then the pointer or the keyboard for the rest."""
    w.screen("login", "نام کاربری")
    if not typed_user:
        w.click_named("نام کاربری")
        w.type_text("sara")
    if by_keyboard:
        w.key("Tab")
        w.type_text(password)
        w.key("Return")
    else:
        w.click_named("رمز عبور")
        w.type_text(password)
        w.click_named("ورود به حساب")


def recover_password(w, client, new_password):
    """A forgotten password: the account, the SMS code (read from the demo portal), a new password."""
    w.screen("login", "نام کاربری")
    w.click_named("نام کاربری")
    w.type_text("sara")
    w.click_named("فراموشی رمز عبور")
    w.screen("recovery, account", "اطلاعات حساب")
    w.click_named("نام کاربری")
    w.type_text("sara")
    w.key("Tab")
    w.type_text("09121234567")
    w.key("Return")
    w.screen("recovery, code", "تأیید شماره موبایل")
    code = json.loads(client.admin("/__admin/recovery-code?user=sara"))["code"]
    if len(code) != 6:
        raise WalkFailure("the demo portal sent no recovery code to sara")
    w.click_named("کد پیامک")
    w.type_text(code)
    w.key("Return")
    w.screen("recovery, new password", "انتخاب رمز جدید")
    w.click_named("رمز جدید (حداقل ۶ کاراکتر)")
    w.type_text(new_password)
    w.click_named("تکرار رمز جدید")
    w.type_text(new_password)
    w.key("Return")
    w.screen("login after recovery", "ورود به حساب")
    # The old password field was cleared; the user name is still there.
    w.wait_gone("اطلاعات حساب")


def account_and_sign_out(w, client, password):
    """The profile: the licences, share and support, a password change, then signing out for good."""
    w.click_named("پروفایل")
    w.screen("profile", "تغییر رمز عبور", exact=False)
    # The rows below the window's edge come up with the wheel.
    w.reveal("خروج از حساب", exact=False)
    w.click_named("حریم خصوصی", exact=False)
    w.screen("licences", "Qt 6، LGPL-3.0")
    w.key("Escape")
    w.wait_gone("Qt 6، LGPL-3.0")
    # No share panel on this desktop: the text goes to the clipboard with a notice.
    w.click_named("معرفی برنامه به دیگران")
    w.wait_for("اشتراک‌گذاری در دسترس نیست", exact=False, what="the share notice")
    w.shot("profile, share notice")
    w.click_named("ارتباط با پشتیبانی", exact=False)
    deadline = time.time() + STEP_TIMEOUT
    mail = []
    while time.time() < deadline and not mail:
        if os.path.exists(client.opened_log):
            with open(client.opened_log) as f:
                mail = [line.strip() for line in f if line.startswith("mailto:")]
        time.sleep(0.25)
    if not mail or "?subject=%D9%BE" not in mail[0]:
        raise WalkFailure("support did not hand a mail address to the launcher: %r" % mail)
    print("support opened " + mail[0], flush=True)
    # The settings of this computer: a switch turned off and on again by keyboard, then back.
    w.click_named("تنظیمات", exact=False)
    w.screen("settings", "اعلان پیام‌ها و اعلان‌های تازه", exact=False)
    switch = plain("اعلان پیام‌ها و اعلان‌های تازه")
    autostart = plain("اجرای زفامو با روشن شدن رایانه")

    def focus_state():
        focused = w.focused()
        try:
            return focused and (plain(focused.get_name()),
                                focused.get_state_set().contains(Atspi.StateType.CHECKED))
        except Exception:
            return None
    for key, wanted in (("", (switch, True)), ("space", (switch, False)), ("space", (switch, True)),
                        ("Tab", (autostart, False)), ("shift+Tab", (switch, True))):
        if key:
            w.key(key)
        deadline = time.time() + STEP_TIMEOUT
        while focus_state() != wanted and time.time() < deadline:
            time.sleep(0.2)
        if focus_state() != wanted:
            raise WalkFailure("the settings by keyboard: after %r the focus and state are %s, not %s"
                              % (key, focus_state(), wanted))
    w.key("Escape")
    w.screen("profile after the settings", "تغییر رمز عبور", exact=False)
    w.click_named("تغییر رمز عبور", exact=False)
    w.screen("change password", "ذخیره رمز جدید")
    w.click_named("رمز فعلی")
    w.type_text(password)
    w.key("Return")
    w.type_text("zefa1234")
    w.key("Return")
    w.type_text("zefa1234")
    w.key("Return")
    w.screen("profile after the change", "تغییر رمز عبور", exact=False)
    w.wait_gone("ذخیره رمز جدید")
    w.reveal("خروج از حساب")
    w.click_named("خروج از حساب")
    w.screen("login after sign-out", "ورود به حساب")
    # Nothing leads back.
    for keys in ("Escape", "alt+Left"):
        w.key(keys)
        time.sleep(1)
    if w.find_all("خروج از حساب") or w.find_all("منو"):
        raise WalkFailure("the signed-out client went back to the account")
    client.check_alive()


def expired_session(w, client, password):
    """The portal ends every session: the next request is refused, and the client returns to the
    login screen by itself. The student signs in again."""
    client.admin("/__admin/expire-tokens", {}, "POST")
    w.key("F5")
    w.screen("login after the session ended", "ورود به حساب")
    w.wait_gone("کلاس‌های من")
    sign_in(w, by_keyboard=True, password=password)
    w.screen("home after signing in again", "کلاس‌های من")


def other_address(w, client):
    """The stored session is the demo portal's: started against another address, the client shows
    the login screen and sends that session's token nowhere; started against the demo portal again,
    the student is still signed in there."""
    tokens = json.loads(client.admin("/__admin/tokens"))["tokens"]
    if not tokens:
        raise WalkFailure("the demo portal handed out no token")
    other = RecordingPortal()
    try:
        client.restart_client(other.url)
        w.screen("login at another address", "نام کاربری")
        # Whatever the client asks for at its start has been asked by now.
        time.sleep(3)
        client.check_alive()
        if w.find_all("کلاس‌های من") or w.find_all("منو"):
            raise WalkFailure("the client at another address shows the account's screens")
        # Back to the demo portal (the client at the other address ends first).
        client.restart_client()
        requests = other.seen()
    finally:
        other.close()
    carrying = []
    for request in requests:
        texts = [request["path"], request["body"].decode("utf-8", "replace")] + [v for _, v in request["headers"]]
        if any(name.lower() == "authorization" for name, _ in request["headers"]) or \
                any(token in text for token in tokens for text in texts):
            carrying.append("%s %s" % (request["method"], request["path"]))
    if carrying:
        raise WalkFailure("the demo portal's session went to another address:\n  " + "\n  ".join(carrying))
    if not requests:
        raise WalkFailure("the client asked nothing of the other address: it was not started against it")
    print("another address: %d requests (%s), none with a session" % (
        len(requests), ", ".join(sorted({r["path"] for r in requests}))), flush=True)
    w.screen("home back at the demo portal", "کلاس‌های من")
    time.sleep(1)
    if w.find_all("نام کاربری"):
        raise WalkFailure("the demo portal's session was lost at the other address")


def minimise_while_recording(w, client):
    """A voice message being recorded when the window is minimised: the recording ends and is kept,
    waiting above the composer when the window is back. It is removed again."""
    w.click_named("ضبط ویس")
    w.wait_for("پایان ضبط", what="the recording")
    w.wait_for("در حال ضبط", exact=False, what="the recording's time")
    time.sleep(2)
    w.shot("class conversation, recording")
    windows = client.windows()
    if len(windows) != 1:
        raise WalkFailure("the client shows %d windows, not one: %s" % (len(windows), windows))
    window = windows[0]

    def window_manager(action):
        # "--sync" waits until the window manager has done it.
        done = subprocess.run(["xdotool", action, "--sync", window], capture_output=True, text=True,
                              env=dict(os.environ, DISPLAY=client.display), timeout=STEP_TIMEOUT)
        if done.returncode != 0:
            raise WalkFailure("xdotool %s failed: %s" % (action, done.stderr.strip()))

    window_manager("windowminimize")
    if window in client.windows():
        raise WalkFailure("the client's window is still shown after minimising it")
    time.sleep(2)
    client.check_alive()
    window_manager("windowactivate")
    if window not in client.windows():
        raise WalkFailure("the client's window did not come back")
    # The attachment waiting to be sent has its remove button, and is the voice message: its play
    # button sits above the composer, outside the list of messages.
    w.wait_for("حذف پیوست", what="the recording kept for sending")

    def in_messages(node):
        parent = node.get_parent()
        while parent is not None and parent.get_role() != Atspi.Role.FRAME:
            if parent.get_role() == Atspi.Role.LIST:
                return True
            parent = parent.get_parent()
        return False

    if not [n for n in w.find_all("پخش ویس، پیام صوتی، آماده ارسال", exact=False) if not in_messages(n)]:
        raise WalkFailure("the attachment waiting to be sent is not a voice message")
    if w.find_all("پایان ضبط") or w.find_all("در حال ضبط", exact=False):
        raise WalkFailure("the recording still runs after the window was minimised")
    w.shot("class conversation, recording kept")
    print("minimised while recording: the voice message waits to be sent", flush=True)
    w.click_named("حذف پیوست")
    w.wait_gone("حذف پیوست")
    if [n for n in w.find_all("پخش ویس، پیام صوتی، آماده ارسال", exact=False) if not in_messages(n)]:
        raise WalkFailure("the removed voice message still waits to be sent")


NOTIFICATIONS_XML = """<node><interface name="org.freedesktop.Notifications">
<method name="GetCapabilities"><arg type="as" direction="out"/></method>
<method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
<arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
<arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
<method name="CloseNotification"><arg type="u" direction="in"/></method>
<method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
<arg type="s" direction="out"/><arg type="s" direction="out"/></method>
</interface></node>"""


class NotificationStandIn:
    """The desktop's notification service, on a connection of its own to the walk's session bus,
    served by a thread of its own: it records every notification it is asked to show."""

    def __init__(self):
        self.shown = []
        self.lock = threading.Lock()
        ready = threading.Event()
        self.thread = threading.Thread(target=self._serve, args=(ready,), daemon=True)
        self.thread.start()
        if not ready.wait(STEP_TIMEOUT):
            raise WalkFailure("the stand-in notification service did not start")

    def _serve(self, ready):
        context = GLib.MainContext.new()
        context.push_thread_default()
        address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        info = Gio.DBusNodeInfo.new_for_xml(NOTIFICATIONS_XML)
        self.bus.register_object("/org/freedesktop/Notifications", info.interfaces[0], self._call, None, None)
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                           GLib.Variant("(su)", ("org.freedesktop.Notifications", 4)), None,
                           Gio.DBusCallFlags.NONE, -1, None)
        self.loop = GLib.MainLoop.new(context, False)
        ready.set()
        self.loop.run()

    def _call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body", "actions", "body-markup"],)))
        elif method == "Notify":
            app, _, _, summary, body, actions, _, _ = parameters.unpack()
            with self.lock:
                self.shown.append({"app": app, "summary": summary, "body": body, "actions": actions})
                number = len(self.shown)
            invocation.return_value(GLib.Variant("(u)", (number,)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "zefamo", "1", "1.2")))
        else:
            invocation.return_value(None)

    def seen(self):
        with self.lock:
            return list(self.shown)

    def stop(self):
        self.loop.quit()
        self.thread.join(STEP_TIMEOUT)
        # The name goes with the connection: later notifications find no service, as on a bare desktop.
        self.bus.close_sync(None)


def window_title(client, window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True,
                          env=dict(os.environ, DISPLAY=client.display)).stdout.strip()


def window_geometry(client, window):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                         env=dict(os.environ, DISPLAY=client.display)).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))


def desktop_companion(w, client):
    """Kept open all day: a second start brings the running window forward and leaves at once; a
    teacher's message, a grade and a direct message while the window is minimised each arrive as a
    desktop notification within two polls (25 s each), the message also in the title's unread total;
    the window comes back at the size it was left."""
    env = dict(os.environ, DISPLAY=client.display)
    windows = client.windows()
    if len(windows) != 1:
        raise WalkFailure("the client shows %d windows, not one: %s" % (len(windows), windows))
    window = windows[0]

    # A second start: status 0 at once, and the first copy still runs with its window.
    second = subprocess.run([os.path.join(client.bin_dir, "zefamo"), "--api-base-url",
                             "http://127.0.0.1:%d" % client.port], env=client.env, cwd=client.documents,
                            capture_output=True, text=True, timeout=STEP_TIMEOUT)
    if second.returncode != 0:
        raise WalkFailure("a second start ended with %s: %s" % (exit_text(second.returncode), second.stdout))
    client.check_alive()
    if window not in client.windows():
        raise WalkFailure("the first window is gone after a second start")
    print("second start: status 0, the first window stays", flush=True)

    # A new message while the window is minimised.
    service = NotificationStandIn()
    try:
        subprocess.run(["xdotool", "windowminimize", "--sync", window], env=env, capture_output=True,
                       timeout=STEP_TIMEOUT, check=True)
        text = "تمرین این هفته را تا جمعه بفرستید"
        client.admin("/__admin/teacher-message", {"classId": 501, "text": text}, "POST")
        # A grade, which the portal tells of in a notification of its own.
        client.admin("/__admin/grade", {"classId": 501, "kind": "final", "score": 18.5}, "POST")
        grade = "نمرهٔ پایانی پایتون مقدماتی"
        # A direct message in the conversation with the branch, which the walk opened before.
        direct = "کارت دانشجویی شما آماده است"
        client.admin("/__admin/direct-message",
                     {"userName": "sara", "recipientType": "staff", "recipientId": 1, "text": direct}, "POST")

        def all_seen():
            seen = service.seen()
            return (any(text in n["body"] for n in seen) and any(grade in n["summary"] for n in seen)
                    and any(direct in n["body"] for n in seen))
        deadline = time.time() + 2 * 25 + STEP_TIMEOUT
        while time.time() < deadline and not all_seen():
            client.check_alive()
            time.sleep(0.5)
        graded = [n for n in service.seen() if grade in n["summary"]]
        if len(graded) != 1 or "۱۸٫۵" not in graded[0]["body"]:
            raise WalkFailure("the grade was announced %d times within two polls: %s" % (len(graded), service.seen()))
        told = [n for n in service.seen() if direct in n["body"]]
        if len(told) != 1 or told[0]["summary"] != "پشتیبانی شعبه":
            raise WalkFailure("the direct message was announced %d times within two polls: %s"
                              % (len(told), service.seen()))
        shown = [n for n in service.seen() if text in n["body"]]
        if len(shown) != 1:
            raise WalkFailure("the teacher's message was announced %d times within two polls: %s"
                              % (len(shown), service.seen()))
        if "پایتون مقدماتی" not in shown[0]["summary"] or "default" not in shown[0]["actions"]:
            raise WalkFailure("the notification does not name the class or cannot be clicked: %s" % shown[0])
        title = window_title(client, window)
        if not re.match(r"^\([۰-۹]+\) زفامو$", title):
            raise WalkFailure("the window's title does not show the unread total: %r" % title)
        print("notification while minimised: %r, title %r" % (shown[0]["summary"], title), flush=True)
    finally:
        service.stop()
    subprocess.run(["xdotool", "windowactivate", "--sync", window], env=env, capture_output=True,
                   timeout=STEP_TIMEOUT)
    if window not in client.windows():
        raise WalkFailure("the client's window did not come back")

    # The size it is left at is the size it comes back at.
    first_size = window_geometry(client, window)
    subprocess.run(["xdotool", "windowsize", "--sync", window, "1060", "740"], env=env, capture_output=True,
                   timeout=STEP_TIMEOUT)
    time.sleep(1)
    left = window_geometry(client, window)
    client.restart_client()
    w.screen("home after a restart", "کلاس‌های من")
    again = client.windows()
    if not again or window_geometry(client, again[0]) != left:
        raise WalkFailure("the window came back at %s, not the %s it was left at"
                          % (again and window_geometry(client, again[0]), left))
    print("window size kept across a restart: %sx%s" % left, flush=True)
    # The rest of the walk at the first size, where every page's controls are in view.
    subprocess.run(["xdotool", "windowsize", "--sync", again[0], str(first_size[0]), str(first_size[1])],
                   env=env, capture_output=True, timeout=STEP_TIMEOUT)
    time.sleep(1)


TRAY_NOTICE = "زفامو باز می‌ماند"


def tray_companion(w, client):
    """Where the desktop has a tray (trayer, an XEmbed system tray): the client's icon sits there;
    closing the window hides it in the tray, the first time only with a notice of where it went; a
    click on the icon brings the window back; quitting from the icon's menu ends the client."""
    env = dict(os.environ, DISPLAY=client.display)
    tray = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "left", "--widthtype", "request",
                             "--height", "32", "--SetDockType", "true", "--transparent", "false",
                             "--tint", "0x303030"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    service = NotificationStandIn()

    def shown(title):
        """The client's shown windows whose title is `title` (or ends with it, for "…زفامو")."""
        return [x for x in client.windows()
                if (window_title(client, x).endswith(title[1:]) if title.startswith("…")
                    else window_title(client, x) == title)]

    def tray_shown():
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^panel$"], capture_output=True,
                              text=True, env=env).stdout.split()

    def wait(what, done):
        deadline = time.time() + STEP_TIMEOUT
        while not done():
            if time.time() > deadline:
                raise WalkFailure("with a tray: " + what)
            time.sleep(0.2)

    def close_window():
        window = client.windows()
        subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], env=env, capture_output=True,
                       timeout=STEP_TIMEOUT)
        subprocess.run(["xdotool", "key", "alt+F4"], env=env, check=True, timeout=STEP_TIMEOUT)
        wait("closing the window did not hide it", lambda: not shown("…زفامو"))
        client.check_alive()

    def notices():
        return [n for n in service.seen() if n["summary"] == TRAY_NOTICE]

    try:
        wait("the tray did not start", tray_shown)
        # The tray is looked for once the window has shown its first frame.
        client.restart_client()
        w.screen("home beside a tray", "کلاس‌های من")
        # Qt's icon window in the tray carries the application's name.
        wait("the client shows no icon in the tray", lambda: shown("Zefamo"))
        icon = shown("Zefamo")[0]

        close_window()
        wait("no notice says where the window went", lambda: notices())
        if "سینی" not in notices()[0]["body"] or "خروج" not in notices()[0]["body"]:
            raise WalkFailure("the tray notice does not say where the client is and how to quit: %s" % notices())
        print("closed to the tray, with the notice %r" % notices()[0]["body"], flush=True)

        subprocess.run(["xdotool", "mousemove", "--window", icon, "10", "14", "click", "1"], env=env, check=True,
                       timeout=STEP_TIMEOUT)
        wait("a click on the icon did not bring the window back", lambda: shown("…زفامو"))
        w.screen("home back from the tray", "کلاس‌های من")

        close_window()
        time.sleep(1)
        if len(notices()) != 1:
            raise WalkFailure("the tray notice came %d times" % len(notices()))

        # The icon's menu: open, the unread total, quit. The last one is chosen by keyboard.
        before = set(client.windows())
        subprocess.run(["xdotool", "mousemove", "--window", icon, "2", "1", "click", "3"], env=env, check=True,
                       timeout=STEP_TIMEOUT)
        # A popup menu is no child of the application in the accessibility tree (a screen reader
        # hears its items as they take the focus): it is known here as the client's new window.
        wait("the icon's menu did not open", lambda: set(client.windows()) - before)
        time.sleep(0.5)
        w.shot("tray menu")
        subprocess.run(["xdotool", "key", "Up", "Return"], env=env, check=True, timeout=STEP_TIMEOUT)
        client.wait_ended("the tray menu's quit")
    finally:
        service.stop()
        tray.terminate()
        tray.wait(STEP_TIMEOUT)
    # The rest of the walk without a tray, where closing the window quits as before.
    client._start_client()
    w.screen("home after the tray", "کلاس‌های من")


def update_gate(w, client):
    """The portal asks for a newer build: a forced update blocks everything until it is lifted; an
    optional one can be postponed."""
    client.admin("/__admin/builds", {"latest": 2, "min": 2})
    client.restart_client()
    w.screen("forced update", "بررسی دوباره")
    w.wait_for("دریافت از سایت زِفا")
    if w.find_all("ورود به حساب") or w.find_all("نام کاربری"):
        raise WalkFailure("the screens under the forced update card are reachable")
    # Lifted on the portal: checking again lets the student in.
    client.admin("/__admin/builds", {"latest": 1, "min": 1})
    w.click_named("بررسی دوباره")
    w.screen("login after the forced update", "ورود به حساب")
    w.wait_gone("بررسی دوباره")
    client.admin("/__admin/builds", {"latest": 2, "min": 1})
    client.restart_client()
    w.screen("optional update", "بعداً دانلود می‌کنم")
    w.click_named("بعداً دانلود می‌کنم")
    w.screen("login after postponing", "ورود به حساب")
    w.wait_gone("بعداً دانلود می‌کنم")
    # Postponed stays postponed at the next start.
    client.restart_client()
    w.screen("login at the next start", "ورود به حساب")
    time.sleep(2)
    if w.find_all("بعداً دانلود می‌کنم"):
        raise WalkFailure("the postponed update came back")
    client.check_alive()


def walk(walker, client):
    w = walker
    new_password = "walk-pass-1"
    recover_password(w, client, new_password)
    sign_in(w, by_keyboard=False, password=new_password, typed_user=True)

    # The shell and its four tabs.
    w.screen("home", "کلاس‌های من")
    other_address(w, client)
    w.click_named("کلاس و دوره‌های من")
    w.screen("my courses", "مشاهده جزئیات و فایل‌ها", exact=False)
    w.click_named("انتخاب دوره")
    w.screen("catalogue", "مشاهده جزئیات و فایل‌ها", exact=False)
    w.click_named("تاریخچه")
    w.screen("history", "مبانی کامپیوتر", exact=False)
    w.click_named("خانه")
    w.screen("home again", "کلاس‌های من")

    # A class, one of its files (a working copy is written and handed to the launcher).
    w.click_named("پایتون مقدماتی — گروه الف", exact=False)
    w.screen("class", "جلسه‌ها، تکالیف و حضور و غیاب")
    w.click_named("دانلود و مشاهده")
    deadline = time.time() + STEP_TIMEOUT
    opened = []
    while time.time() < deadline and not opened:
        client.check_alive()
        opened = [line for line in client.launched() if client.local_path(line)]
        time.sleep(0.25)
    if not opened:
        raise WalkFailure("the class file was not handed to the system launcher")
    copy = client.local_path(opened[0])
    check_kept_copy(client, copy, opened[0])
    client.check_launcher()
    print("opened a kept copy: " + os.path.relpath(copy, client.work), flush=True)

    # The class sessions.
    w.click_named("جلسه‌ها، تکالیف و حضور و غیاب")
    w.screen("class sessions", "جلسه‌ها • پایتون مقدماتی", exact=False)
    w.click_named("بازگشت")
    w.screen("class after sessions", "جلسه‌ها، تکالیف و حضور و غیاب")
    w.click_named("بازگشت")
    w.screen("home after class", "کلاس‌های من")

    # A course from my courses, whose tab was let go while the student stayed on the dashboard
    # (tabs left go once the student has settled for four seconds) and is built again.
    time.sleep(4.5)
    w.click_named("کلاس و دوره‌های من")
    w.click_named("مشاهده جزئیات و فایل‌ها", exact=False)
    w.screen("course", "دانلود و مشاهده")
    w.click_named("بازگشت")
    w.screen("my courses after course", "مشاهده جزئیات و فایل‌ها", exact=False)
    w.click_named("خانه")

    # The menu: attendance and one of its sessions.
    w.click_named("منو")
    w.screen("menu", "حضور و غیاب من")
    w.click_named("حضور و غیاب من")
    w.screen("attendance", "حضور و غیاب من")
    rows = [n for n in w.find_all("پایتون", exact=False) if n.get_role() == Atspi.Role.PUSH_BUTTON]
    if not rows:
        raise WalkFailure("the attendance page shows no row to open")
    w.click(rows[0])
    w.screen("attendance session", "جلسه‌ها • ", exact=False)
    w.click_named("بازگشت")
    w.screen("attendance after session", "حضور و غیاب من")
    w.click_named("بازگشت")

    # Notifications.
    w.click_named("منو")
    w.click_named("اعلان‌ها")
    w.screen("notifications", "اعلان‌ها")
    w.click_named("بازگشت")

    # Conversations: the class list, a class conversation paged back once, a message sent.
    w.click_named("منو")
    w.click_named("گفت‌وگوها")
    w.screen("class conversations", "گفت‌وگوی کلاس‌ها")
    w.click_named("پایتون مقدماتی — گروه الف", exact=False)
    w.screen("class conversation", "متن پیام")
    # The older page's button heads the list; Shift+Tab from the message field reaches it and
    # brings it into view, Enter presses it.
    w.click_named("متن پیام")
    for _ in range(6):
        w.key("shift+Tab")
        time.sleep(0.3)
        if w.find_all("پیام‌های قدیمی‌تر"):
            break
    w.wait_for("پیام‌های قدیمی‌تر")
    w.key("Return")
    w.wait_gone("پیام‌های قدیمی‌تر")
    w.shot("class conversation, older page")
    # The teacher's voice message plays inside its row: its button turns into "stop" while it plays.
    # Audio (its module and Qt Multimedia) is loaded only now, the first time it is used.
    if client.mapped("zefamo-audio") or client.mapped("libQt6Multimedia"):
        raise WalkFailure("the audio libraries were loaded before anything was played or recorded")
    w.key("ctrl+End")
    w.click_named("پخش ویس، پیام صوتی", exact=False)
    w.wait_for("توقف", exact=False, what="the voice message playing")
    if not client.mapped("zefamo-audio"):
        raise WalkFailure("the voice message plays, but the client has not loaded its audio module")
    w.shot("class conversation, voice playing")
    w.click_named("متن پیام")
    w.type_text("Hello from the walk")
    w.click_named("ارسال")
    w.wait_for("پیام شما، Hello from the walk", exact=False, what="the sent message in the conversation")
    w.shot("class conversation, message sent")
    search_and_paste(w, client)
    # A file sent through the file dialog: it waits above the composer, then goes.
    w.click_named("پیوست فایل")
    w.wait_for("walk-notes.txt", what="the file dialog")
    w.shot("file dialog")
    w.click_named("walk-notes.txt")
    w.click_named("Open")
    w.wait_for("حذف پیوست", what="the pending attachment")
    w.shot("class conversation, file waiting")
    w.click_named("ارسال")
    w.wait_gone("حذف پیوست")
    w.wait_for("پیام شما، دریافت فایل، walk-notes.txt", exact=False, what="the sent file in the conversation")
    w.shot("class conversation, file sent")
    minimise_while_recording(w, client)
    w.click_named("بازگشت")
    w.screen("class conversations again", "گفت‌وگوی کلاس‌ها")
    w.click_named("بازگشت")

    # Direct messages: the recipients and one conversation.
    w.click_named("منو")
    w.click_named("پیام خصوصی")
    w.screen("direct recipients", "پیام‌های خصوصی")
    w.click_named("پشتیبانی شعبه")
    w.screen("direct conversation", "متن پیام")
    draft_kept(w, client)
    w.click_named("بازگشت")
    w.screen("home at the end", "کلاس‌های من")
    time.sleep(1)
    client.check_alive()
    desktop_companion(w, client)
    tray_companion(w, client)
    expired_session(w, client, new_password)
    account_and_sign_out(w, client, new_password)
    if os.path.exists(copy):
        raise WalkFailure("the working copy %s outlived the sign-out" % os.path.relpath(copy, client.work))
    check_secrets(client, ["zefa1234", new_password])
    update_gate(w, client)
    offline_walk(w, client)


def check_kept_copy(client, copy, line):
    """A downloaded file is kept, under its own name, in the account's folder of the client's data
    location, which only its owner may enter; never in the shared temporary folder."""
    offline = os.path.join(client.work, "data") + os.sep
    account = os.path.dirname(os.path.dirname(os.path.dirname(copy)))
    if not (copy.startswith(offline) and os.path.basename(os.path.dirname(os.path.dirname(copy))) == "files"
            and os.stat(account).st_mode & 0o077 == 0 and os.stat(copy).st_mode & 0o077 == 0
            and os.path.getsize(copy) > 0):
        raise WalkFailure("the launcher got %s, not a private kept copy with content" % line)


OFFLINE_BAR = "آفلاین — آخرین به‌روزرسانی"


def wait_containing(w, text, what):
    deadline = time.time() + STEP_TIMEOUT
    while not w.find_containing(text):
        w.client.check_alive()
        if time.time() > deadline:
            raise WalkFailure("%s: nothing on screen holds «%s»" % (what, text))
        time.sleep(0.25)


def offline_walk(w, client):
    """Signed in and through the main screens, the demo portal stops. The client started again shows
    the dashboard, the classes, a conversation and opens the file it downloaded, each page with the
    offline bar; the portal comes back and the bar goes at the next refresh."""
    sign_in(w, by_keyboard=False)
    w.screen("home before the outage", "کلاس‌های من")
    w.click_named("کلاس‌های من، مشاهده همه")
    w.screen("classes before the outage", "در حال برگزاری")
    w.click_named("بازگشت")
    w.click_named("پایتون مقدماتی — گروه الف", exact=False)
    w.screen("class before the outage", "جلسه‌ها، تکالیف و حضور و غیاب")
    before = len(client.launched())
    w.click_named("دانلود و مشاهده")
    deadline = time.time() + STEP_TIMEOUT
    while time.time() < deadline and len(client.launched()) == before:
        time.sleep(0.25)
    if len(client.launched()) == before:
        raise WalkFailure("the class file was not handed to the system launcher")
    kept = client.local_path(client.launched()[-1])
    check_kept_copy(client, kept, client.launched()[-1])
    w.click_named("بازگشت")
    w.click_named("منو")
    w.click_named("گفت‌وگوها")
    w.click_named("پایتون مقدماتی — گروه الف", exact=False)
    w.screen("conversation before the outage", "متن پیام")
    wait_containing(w, "پیام شما، ", "the conversation's messages")
    w.click_named("بازگشت")
    w.click_named("بازگشت")
    w.screen("home before the outage, again", "کلاس‌های من")

    # What was kept holds no secret.
    check_secrets(client, ["zefa1234"])
    # The portal stops; its sessions outlive it, as a real portal's do.
    sessions = os.path.join(client.work, "sessions.json")
    with open(sessions, "w") as f:
        f.write(client.admin("/__admin/live-tokens"))
    client.stop_portal()
    client.restart_client()
    w.screen("home offline", "کلاس‌های من")
    w.wait_for(OFFLINE_BAR, exact=False, what="the offline bar on the dashboard")
    w.wait_for("پایتون مقدماتی — گروه الف", exact=False, what="the kept class on the dashboard")
    w.shot("home offline, with the bar")
    w.click_named("کلاس‌های من، مشاهده همه")
    w.screen("classes offline", "در حال برگزاری")
    w.wait_for(OFFLINE_BAR, exact=False, what="the offline bar on the classes")
    w.wait_for("پایتون مقدماتی — گروه الف", exact=False, what="the kept classes")
    w.click_named("بازگشت")
    w.click_named("پایتون مقدماتی — گروه الف", exact=False)
    w.screen("class offline", "دانلود و مشاهده")
    w.wait_for(OFFLINE_BAR, exact=False, what="the offline bar on the class")
    before = len(client.launched())
    w.click_named("دانلود و مشاهده")
    deadline = time.time() + STEP_TIMEOUT
    while time.time() < deadline and len(client.launched()) == before:
        time.sleep(0.25)
    if len(client.launched()) == before or client.local_path(client.launched()[-1]) != kept:
        raise WalkFailure("the downloaded file did not open from where it was kept without the network")
    print("opened without the network: " + os.path.relpath(kept, client.work), flush=True)
    w.click_named("بازگشت")
    w.click_named("منو")
    w.click_named("گفت‌وگوها")
    w.screen("class conversations offline", "گفت‌وگوی کلاس‌ها")
    w.wait_for(OFFLINE_BAR, exact=False, what="the offline bar on the conversations")
    w.click_named("پایتون مقدماتی — گروه الف", exact=False)
    w.screen("conversation offline", "متن پیام")
    w.wait_for(OFFLINE_BAR, exact=False, what="the offline bar on the conversation")
    wait_containing(w, "پیام شما، ", "the kept messages")

    # The portal comes back: the conversation's next refresh finds it, and the bar goes.
    client.start_portal_again(["--live-tokens", sessions])
    w.wait_gone(OFFLINE_BAR, exact=False, timeout=STEP_TIMEOUT + 10)
    w.shot("conversation back online")
    w.click_named("بازگشت")
    w.click_named("بازگشت")
    w.screen("home back online", "کلاس‌های من")
    w.wait_gone(OFFLINE_BAR, exact=False)

    # The profile lists the file kept, with its size and date.
    w.click_named("پروفایل")
    w.reveal("فایل‌های دریافت‌شده", exact=False)
    w.click_named("فایل‌های دریافت‌شده", exact=False)
    w.screen("downloaded files", "پاک کردن همه")
    wait_containing(w, os.path.basename(kept), "the kept file on the downloaded files page")
    w.click_named("بازگشت")
    w.screen("profile after the downloaded files", "تغییر رمز عبور", exact=False)

    # Signing out leaves nothing of the account: no database, no kept file.
    w.reveal("خروج از حساب")
    w.click_named("خروج از حساب")
    w.screen("login after signing out of the kept account", "ورود به حساب")
    offline = os.path.join(client.work, "data", "Zefa", "Zefamo", "offline")
    left = [os.path.join(root, name) for root, _, names in os.walk(offline) for name in names]
    if left or os.path.exists(kept):
        raise WalkFailure("signing out left the account's offline copies: %s"
                          % [os.path.relpath(p, client.work) for p in left])
    client.check_alive()


def field_text(node):
    try:
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    except Exception:
        return None


def tiny_png(path, width=40, height=30):
    """A PNG of one colour, written without any image library."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
    rows = b"".join(b"\x00" + b"\x5b\x3f\xd6" * width for _ in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def search_and_paste(w, client):
    """In the class conversation: Ctrl+F finds a message of the demo conversation (whatever the
    case of the words typed); Escape closes the bar. A picture put on the clipboard (xclip) and pasted with
    Ctrl+V becomes the pending attachment, and is removed again."""
    w.click_named("متن پیام")
    w.key("ctrl+f")
    w.wait_for("جستجو در گفتگو", what="the search bar")
    w.type_text("DOCS.Python")
    w.wait_for("۱ از ۱", what="the search's one match")
    deadline = time.time() + STEP_TIMEOUT
    while not [n for n in w.find_containing("راهنمای رسمی پایتون") if w.extents(n)[2] > 0]:
        if time.time() > deadline:
            raise WalkFailure("the found message is not in view")
        time.sleep(0.25)
    w.shot("class conversation, search")
    w.key("Escape")
    w.wait_gone("جستجو در گفتگو")
    picture = os.path.join(client.work, "walk-picture.png")
    tiny_png(picture)
    clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-t", "image/png", "-i", picture],
                            env=dict(os.environ, DISPLAY=client.display))
    try:
        clip.wait(timeout=10)
        w.click_named("متن پیام")
        w.key("ctrl+v")
        w.wait_for("حذف پیوست", what="the pasted picture waiting to be sent")
        w.shot("class conversation, picture pasted")
        w.click_named("حذف پیوست")
        w.wait_gone("حذف پیوست")
    finally:
        if clip.poll() is None:
            clip.kill()


def draft_kept(w, client):
    """A half-written message to the branch stays when the student goes back (its row says so) and
    across a restart; sending it clears the draft."""
    draft = "Draft kept by the walk"
    w.click_named("متن پیام")
    w.type_text(draft)
    w.click_named("بازگشت")
    w.screen("direct recipients with a draft", "پیام‌های خصوصی")
    row = w.wait_for("پشتیبانی شعبه")
    deadline = time.time() + STEP_TIMEOUT
    while draft not in (row.get_description() or "") and time.time() < deadline:
        time.sleep(0.25)
    if draft not in (row.get_description() or ""):
        raise WalkFailure("the recipients' row does not say a draft is left (it says «%s»)" % row.get_description())
    for round in ("back", "restart"):
        if round == "restart":
            client.restart_client()
            w.screen("home after a restart with a draft", "کلاس‌های من")
            w.click_named("منو")
            w.click_named("پیام خصوصی")
            w.screen("direct recipients after the restart", "پیام‌های خصوصی")
        w.click_named("پشتیبانی شعبه")
        field = w.wait_for("متن پیام", what="the direct conversation")
        deadline = time.time() + STEP_TIMEOUT
        while field_text(field) != draft and time.time() < deadline:
            time.sleep(0.25)
        if field_text(field) != draft:
            raise WalkFailure("the draft did not come back after going %s (the field holds «%s»)"
                              % (round, field_text(field)))
        w.shot("direct conversation, draft after " + round)
        if round == "back":
            w.click_named("بازگشت")
            w.screen("direct recipients", "پیام‌های خصوصی")
    w.click_named("ارسال")
    w.wait_for("پیام شما، " + draft, exact=False, what="the draft sent")
    w.click_named("بازگشت")
    w.screen("direct recipients after sending", "پیام‌های خصوصی")
    row = w.wait_for("پشتیبانی شعبه")
    time.sleep(0.5)
    if draft in (row.get_description() or ""):
        raise WalkFailure("the sent draft is still on the recipients' row")


def check_secrets(client, passwords):
    """After a whole session: no token the portal handed out and no password typed is in the log, the
    preferences or any file the client wrote."""
    tokens = json.loads(client.admin("/__admin/tokens"))["tokens"]
    if not tokens:
        raise WalkFailure("the demo portal handed out no token")
    secrets = [("a token", t) for t in tokens] + [("a password", p) for p in passwords]
    with client.lock:
        log = "\n".join(client.lines)
    if "zefamo." not in log:
        raise WalkFailure("the client wrote no log lines: the logging rules did not take")
    found = []
    for kind, secret in secrets:
        if secret in log:
            found.append("%s in the log" % kind)
    searched = 0
    for root, _, files in os.walk(client.work):
        # The walk's own files: the file it sent, the launcher it installed, the window manager's.
        if root.startswith(client.documents) or any(root.startswith(os.path.join(client.work, own))
                                                    for own in ("launcher", "wm")):
            continue
        for name in files:
            path = os.path.join(root, name)
            try:
                with open(path, "rb") as f:
                    content = f.read()
            except OSError:
                continue
            searched += 1
            for kind, secret in secrets:
                for form in (secret.encode("utf-8"), secret.encode("utf-16-le")):
                    if form in content:
                        found.append("%s in %s" % (kind, os.path.relpath(path, client.work)))
    if found:
        raise WalkFailure("secrets were written down:\n  " + "\n  ".join(sorted(set(found))))
    print("secrets: %d tokens and %d passwords found in none of %d log lines and %d files"
          % (len(tokens), len(passwords), log.count("\n") + 1, searched), flush=True)


def check_layout(walker, client):
    """Nothing the client shows sticks out of its window sideways, however long the server's texts.
    At a zoom the reader is told sizes unscaled (places are right), so they are scaled here."""
    zoom = getattr(walker, "zoom", 1.0)
    # A page pushed a moment ago may still be sliding in over the one it covers.
    settle(1.5)
    frame = walker.window_frame()
    fx, fy, fw, fh = walker.extents(frame)
    if (fw, fh) != (1100, 760):
        raise WalkFailure("the window changed its size to %dx%d" % (fw, fh))
    outside = []
    scrolling = (Atspi.Role.LIST, Atspi.Role.LIST_BOX, Atspi.Role.SCROLL_PANE, Atspi.Role.TABLE, Atspi.Role.TREE)

    def in_scrolling_list(node):
        parent = node.get_parent()
        while parent is not None and parent.get_role() != Atspi.Role.FRAME:
            if parent.get_role() in scrolling:
                return True
            parent = parent.get_parent()
        return False

    for node in walker.showing(frame):
        x, y, w, h = walker.extents(node)
        if node.get_role() != Atspi.Role.FRAME:
            w, h = round(w * zoom), round(h * zoom)
        if w <= 0 or h <= 0 or node.get_role() in (Atspi.Role.SCROLL_BAR,):
            continue
        # Rows scrolled sideways out of a list's view are clipped by the list, not outside.
        if (x < fx - 2 or x + w > fx + fw + 2) and in_scrolling_list(node):
            continue
        if x < fx - 2 or x + w > fx + fw + 2:
            outside.append("%s «%s» at x=%d width=%d" % (node.get_role_name(), norm(node.get_name())[:40], x, w))
    if outside:
        raise WalkFailure("controls leave the window (%d wide):\n  %s" % (fw, "\n  ".join(outside[:10])))


def refuse_risky_file(w, client, row, name, label, close_by_key):
    """Activates a row offering a file that can run code: the client shows «این فایل باز نمی‌شود»
    naming the file, which closes by its default button or Escape, and hands the launcher nothing."""
    before = client.launched()
    w.click(row)
    deadline = time.time() + STEP_TIMEOUT
    while True:
        client.check_alive()
        if client.launched() != before:
            raise WalkFailure("opening «%s» reached the launcher: %s" % (name, client.launched()[len(before):]))
        dialogs = [n for n in w.find_all(RISKY_TITLE) if w.extents(n)[2] > 0]
        if dialogs:
            break
        if time.time() > deadline:
            w.shot("missing")
            raise WalkFailure("the dialog for «%s» did not show (no control named «%s»)" % (name, RISKY_TITLE))
        time.sleep(0.25)
    dialog = dialogs[0]
    w.shot(label)
    # Its message, as a screen reader reads it, names the file as it is stored: marks that reorder
    # text gone, its type last.
    said = "«%s»" % name
    if said not in plain(dialog.get_description()) and not w.find_containing(said):
        raise WalkFailure("the dialog for «%s» does not name it" % name)
    if close_by_key:
        w.key("Escape")
    else:
        w.click_named(RISKY_KEEP)
    w.wait_gone(RISKY_TITLE)
    # Whatever the client might hand on, it would be on its way by now.
    time.sleep(2)
    client.check_alive()
    after = client.launched()
    if after != before:
        raise WalkFailure("opening «%s» reached the launcher: %s" % (name, after[len(before):]))
    client.check_launcher()
    print("refused to open " + name, flush=True)


def nested_poll_answers(w, client, path="/api/chat/classes", depth=200000):
    """The conversation poll answered with JSON nested `depth` deep, twice: the client stays up and
    usable, and writes the failure down."""
    def failures():
        with client.lock:
            return sum("conversation poll failed" in line for line in client.lines)

    logged = failures()
    client.admin("/__admin/nested", {"path": path, "depth": depth})
    # Two 25 s polls, moving between tabs meanwhile (none of which asks for the conversations).
    deadline = time.time() + 2 * 25 + STEP_TIMEOUT
    served = 0
    tabs = ["2", "3", "4", "1"]
    while served < 2:
        if time.time() > deadline:
            raise WalkFailure("%s was polled %d times in %d s, not twice" % (path, served, 2 * 25 + STEP_TIMEOUT))
        w.key("ctrl+" + tabs[0])
        tabs.append(tabs.pop(0))
        time.sleep(2)
        client.check_alive()
        served = json.loads(client.admin("/__admin/nested"))["nested"][path]["served"]
    w.shot("after two nested answers")
    # Still usable: the menu opens a screen and the way back leads home.
    w.key("ctrl+1")
    w.click_named("منو")
    w.click_named("حضور و غیاب من")
    w.screen("attendance while nested", "حضور و غیاب من")
    w.key("Escape")
    w.wait_gone("حضور و غیاب من")
    w.screen("home after nested", "منو")
    client.admin("/__admin/nested", method="DELETE")
    seen = failures() - logged
    if seen < 2:
        raise WalkFailure("%d nested answers to %s, but %d failed polls in the log" % (served, path, seen))
    print("%d nested answers %d deep to %s: %d failed polls logged, client alive" % (served, depth, path, seen),
          flush=True)


def settle(seconds):
    """A pause for what has no marker to wait for (a list scrolling, a tab's page coming), longer
    where every step is (the sanitizer build)."""
    time.sleep(seconds * STEP_TIMEOUT / 25)


def wait_for_log(client, text, since, what):
    deadline = time.time() + STEP_TIMEOUT
    while time.time() < deadline:
        with client.lock:
            if any(text in line for line in client.lines[since:]):
                return
        client.check_alive()
        time.sleep(0.3)
    raise WalkFailure("%s did not happen (no «%s» in the log)" % (what, text))


def hostile_walk(walker, client):
    """The hostile sample: the same screens, reached by keyboard where names are garbled, with the
    normal walk's markers and its ending (signing out, then no secret written down)."""
    w = walker
    sign_in(w, by_keyboard=True)
    w.screen("home", "منو")
    settle(2)
    check_layout(w, client)
    # Two steps larger (125 %): the rest of this walk, every layout check with it, is zoomed. Qt
    # gives a reader an item's place through the zoom but its size unscaled: the check scales it.
    w.key("ctrl+equal")
    w.key("ctrl+equal")
    w.wait_for("اندازهٔ نمایش: ۱۲۵٪", what="the toast of the new size")
    settle(1)
    w.shot("home at 125 %")
    kept = []
    for folder, _, files in os.walk(os.path.join(client.work, "config")):
        for name in files:
            if name.endswith(".ini"):
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as ini:
                    kept += [line.strip() for line in ini if line.startswith("computer_v1_zoom=")]
    if kept != ["computer_v1_zoom=125"]:
        raise WalkFailure("the size is not kept for the computer as 125: %s" % kept)
    w.zoom = 1.25
    check_layout(w, client)
    for tab in ("2", "3", "4", "1"):
        w.key("ctrl+" + tab)
        settle(1.5)
        client.check_alive()
        w.shot("tab " + tab)
        check_layout(w, client)
    w.screen("home again", "منو")
    # A class from the dashboard: its card is the first tall button of the class strip.
    cards = [n for n in w.find_all("", exact=False)
             if n.get_role() == Atspi.Role.PUSH_BUTTON and w.extents(n)[3] > 100 and w.extents(n)[0] > 0]
    if not cards:
        raise WalkFailure("the dashboard shows no class card")
    w.click(cards[0])
    w.screen("class", "جلسه‌ها، تکالیف و حضور و غیاب")
    check_layout(w, client)
    # Its batch script heads its files, with the warning, and does not open.
    deadline = time.time() + STEP_TIMEOUT
    rows = []
    while not rows and time.time() < deadline:
        rows = [n for n in w.find_containing(RUNS_CODE, Atspi.Role.PUSH_BUTTON)
                if "تمرین.bat" in plain(n.get_name()) and w.extents(n)[2] > 0]
        time.sleep(0.25)
    if not rows:
        w.shot("missing")
        raise WalkFailure("the class shows no warned row for «تمرین.bat»")
    refuse_risky_file(w, client, rows[0], "تمرین.bat", "class, script refused", close_by_key=False)
    w.click_named("جلسه‌ها، تکالیف و حضور و غیاب")
    w.screen("sessions", "جلسه‌ها • ", exact=False)
    check_layout(w, client)
    w.key("Escape")
    w.screen("class after sessions", "جلسه‌ها، تکالیف و حضور و غیاب")
    w.key("Escape")
    w.wait_gone("جلسه‌ها، تکالیف و حضور و غیاب")
    w.screen("home after the class", "منو")
    # The menu's pages: attendance, the 5,000 notifications, and the two kinds of conversation.
    for row, marker, request in (("حضور و غیاب من", "حضور و غیاب من", None),
                                 ("اعلان‌ها", "اعلان‌ها", None),
                                 ("گفت‌وگوها", "گفت‌وگوی کلاس‌ها", "/api/chat/classes status=200"),
                                 ("پیام خصوصی", "پیام‌های خصوصی", "/api/chat/recipients 200")):
        w.click_named("منو")
        with client.lock:
            seen = len(client.lines)
        w.click_named(row)
        w.screen(row, marker)
        settle(1)
        check_layout(w, client)
        if request:
            # The first conversation of the list, opened by keyboard once the list has come.
            wait_for_log(client, request, seen, "the list of «%s»" % row)
            settle(1)
            w.key("Tab")
            w.key("Tab")
            w.key("Return")
            # The conversation is open once its composer shows.
            w.wait_for("متن پیام", what="the conversation opened by keyboard")
            settle(1)
            client.check_alive()
            w.shot(row + ", conversation")
            check_layout(w, client)
            if row == "گفت‌وگوها":
                # Its newest message: a program whose name an override turns into a picture's.
                name = "عکسgpj.exe"
                w.wait_for("دریافت فایل، " + name, what="the disguised attachment")
                buttons = [n for n in w.find_all("دریافت فایل، " + name) if n.get_role() == Atspi.Role.PUSH_BUTTON]
                if not w.find_containing(RUNS_CODE, Atspi.Role.LIST_ITEM) or not buttons:
                    raise WalkFailure("the message with «%s» shows no warning or no button" % name)
                # Shown as it is stored: the override that disguised it is gone.
                if "\u202e" in buttons[0].get_name():
                    raise WalkFailure("the attachment is named with its override: %r" % buttons[0].get_name())
                refuse_risky_file(w, client, buttons[0], name, "conversation, program refused", close_by_key=True)
            w.key("Escape")
            w.wait_gone("متن پیام")
            w.screen(row + " again", marker)
        else:
            w.key("Tab")
            w.key("Tab")
            w.key("End")
            settle(1)
            client.check_alive()
        w.key("Escape")
        w.wait_gone(marker)
        w.screen("home after " + row, "منو")
    client.check_alive()
    nested_poll_answers(w, client)
    stats = json.loads(client.admin("/__admin/stats"))
    if stats.get("pixelRequests", 0) != 0:
        raise WalkFailure("the client fetched an image named in server text %d times" % stats["pixelRequests"])
    print("pixel requests: 0", flush=True)
    # The ending of the normal walk: signing out, nothing leads back, nothing secret was written.
    w.click_named("پروفایل")
    w.screen("profile", "تغییر رمز عبور", exact=False)
    w.reveal("خروج از حساب")
    w.click_named("خروج از حساب")
    w.screen("login after sign-out", "ورود به حساب")
    for keys in ("Escape", "alt+Left"):
        w.key(keys)
        settle(1)
    if w.find_all("خروج از حساب") or w.find_all("منو"):
        raise WalkFailure("the signed-out client went back to the account")
    check_secrets(client, ["zefa1234"])


class Keyring:
    """The session's secret service, spoken to over D-Bus as the client does."""

    def __init__(self):
        self.collection = self._call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service.ReadAlias",
                                     "default")
        match = re.search(r"objectpath '([^']+)'", self.collection)
        if not match or match.group(1) == "/":
            raise WalkFailure("the secret service has no default collection: " + self.collection)
        self.collection = match.group(1)

    @staticmethod
    def _call(path, method, *args):
        done = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets",
                               "--object-path", path, "--method", method] + list(args),
                              capture_output=True, text=True, timeout=STEP_TIMEOUT)
        if done.returncode != 0:
            raise WalkFailure("the secret service refused %s: %s" % (method, done.stderr.strip()))
        return done.stdout.strip()

    def locked(self):
        return "true" in self._call(self.collection, "org.freedesktop.DBus.Properties.Get",
                                    "org.freedesktop.Secret.Collection", "Locked")

    def lock(self):
        """Locks the collection: reading, writing and removing a secret then need an unlock prompt,
        which no one answers on this display."""
        self._call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                   "[objectpath '%s']" % self.collection)
        if not self.locked():
            raise WalkFailure("the keyring did not lock")

    def unlock(self):
        """Unlocking asks for the password through a prompt: the daemon is replaced by one that
        unlocks the same keyring with its password, as a desktop does at login."""
        done = subprocess.run(["gnome-keyring-daemon", "--replace", "--unlock", "--components=secrets"],
                              input="zefamo-keyring", capture_output=True, text=True, timeout=STEP_TIMEOUT)
        if done.returncode != 0:
            raise WalkFailure("the keyring could not be unlocked: " + done.stderr.strip())
        deadline = time.time() + STEP_TIMEOUT
        while True:
            try:
                if not self.locked():
                    return
            except WalkFailure:
                pass
            if time.time() > deadline:
                raise WalkFailure("the keyring stayed locked")
            time.sleep(0.2)

    def item_count(self):
        """How many secrets the collection holds."""
        items = self._call(self.collection, "org.freedesktop.DBus.Properties.Get",
                           "org.freedesktop.Secret.Collection", "Items")
        return items.count("objectpath")


def failing_store_walk(walker, client):
    """Signing out while the keychain cannot remove the token: the client says the sign-out was not
    complete and shows the login screen; started again, it still shows the login screen, and once
    the keychain works again the token left behind is removed."""
    w = walker
    keyring = Keyring()
    before = keyring.item_count()
    sign_in(w, by_keyboard=True)
    w.screen("home", "کلاس‌های من")
    if keyring.item_count() != before + 1:
        raise WalkFailure("signing in stored no token in the keychain")
    keyring.lock()
    w.click_named("پروفایل")
    w.screen("profile", "تغییر رمز عبور", exact=False)
    w.reveal("خروج از حساب")
    w.click_named("خروج از حساب")
    # The keychain's removal fails (or is given up after its time limit): the student is told.
    w.wait_for("خروج از حساب کامل نشد", exact=False, timeout=STEP_TIMEOUT + 15, what="the incomplete sign-out notice")
    w.screen("login after an incomplete sign-out", "ورود به حساب")
    with client.lock:
        said = [line for line in client.lines if "secure store failure" in line]
    if not said:
        raise WalkFailure("the keychain's failure was not logged")

    # The next start, with the token still in the locked keychain: the login screen.
    client.restart_client()
    w.screen("login at the next start", "نام کاربری")
    time.sleep(2)
    client.check_alive()
    if w.find_all("کلاس‌های من") or w.find_all("منو"):
        raise WalkFailure("the next start signed the student back in")
    with client.lock:
        retried = any("the token left by an incomplete sign-out is still stored" in line for line in client.lines)
    if not retried:
        raise WalkFailure("the next start did not try the removal again")

    # The keychain works again: the next start removes what was left.
    keyring.unlock()
    if keyring.item_count() != before + 1:
        raise WalkFailure("the token is no longer where the failed sign-out left it")
    client.restart_client()
    w.screen("login once the keychain works", "نام کاربری")
    deadline = time.time() + STEP_TIMEOUT
    while keyring.item_count() != before:
        if time.time() > deadline:
            raise WalkFailure("the token left by the incomplete sign-out was not removed")
        time.sleep(0.25)
    with client.lock:
        removed = any("the token left by an incomplete sign-out is removed" in line for line in client.lines)
    if not removed:
        raise WalkFailure("the client did not say it removed the token left behind")
    client.check_alive()
    print("incomplete sign-out: told, login at the next start, token removed once the keychain works",
          flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--sample", default="")
    parser.add_argument("--shots", default="")
    parser.add_argument("--failing-store", action="store_true",
                        help="sign out while the keychain cannot remove the token")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("missing tool: " + tool)
            return 1
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("the walk needs a D-Bus session with a secret service (run it through scripts/test)")
        return 1
    if args.shots:
        if not shutil.which("import"):
            print("missing tool: import (ImageMagick), which takes the pictures of --shots")
            return 1
        os.makedirs(args.shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="zefamo-walk-")
    client = Client(os.path.abspath(args.bin_dir), args.sample, work)
    try:
        client.start()
        walker = Walker(client, args.shots)
        if args.failing_store:
            failing_store_walk(walker, client)
            client.quit("close")
        elif args.sample == "hostile":
            hostile_walk(walker, client)
            client.quit("ctrl+q")
        else:
            walk(walker, client)
            client.quit("close")
        print("launcher: %d lines, none of a file that can run code" % client.check_launcher(), flush=True)
        print("walk completed", flush=True)
        return 0
    except WalkFailure as failure:
        print("WALK FAILED: %s" % failure, flush=True)
        # What reached the launcher before the failure is told too.
        try:
            client.check_launcher()
        except WalkFailure as launched:
            print("WALK FAILED: %s" % launched, flush=True)
        return 1
    finally:
        client.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
