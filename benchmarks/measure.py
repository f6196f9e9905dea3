#!/usr/bin/python3
"""Measures the client beside the baseline window and curl, in one run, and prints one table.

Every row is measured on the baseline (or curl) and on the client in the same run, several times,
and the median is shown, with the ratio of the two: ratios hold on a noisy machine where absolute
figures do not. Run it through scripts/bench, which builds in Release and provides the D-Bus
session with its keyring and the sound server; the client runs on a virtual X display.

Usage: measure.py BIN_DIR [--runs N] [--starts N] [--idle S] [--download-mb N] [--hour-rate R] [--hour-seconds S]
                          [--markdown FILE] [--quick] [--installed-bin DIR]
"""

import argparse
import datetime
import functools
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import walk  # noqa: E402  (the end-to-end walk's display, AT-SPI and keyboard helpers)

MARK = re.compile(r"first frame (\w+) (\d+)")
DOC_BEGIN, DOC_END = "<!-- bench table -->", "<!-- end of bench table -->"


class MeasureFailure(Exception):
    pass


def resident_mb(pid, field="VmRSS"):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024.0
    raise MeasureFailure("no %s for process %d" % (field, pid))


class Program:
    """One run of the baseline or the client: its start time, its first-frame marks, its memory."""

    def __init__(self, args, env, cwd=None):
        self.marks = {}
        self.lines = []
        self.lock = threading.Condition()
        self.started = time.time()
        self.app = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, cwd=cwd)
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for raw in self.app.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.lock:
                self.lines.append(line)
                found = MARK.search(line)
                if found:
                    self.marks.setdefault(found.group(1), int(found.group(2)) / 1e6)
                self.lock.notify_all()

    def first_frame(self, screen, timeout=60):
        """Seconds from the process's start to the first frame that showed `screen`."""
        deadline = time.time() + timeout
        with self.lock:
            while screen not in self.marks:
                if self.app.poll() is not None:
                    raise MeasureFailure("the program ended before showing %s:\n%s" % (screen, "\n".join(self.lines[-20:])))
                left = deadline - time.time()
                if left <= 0:
                    raise MeasureFailure("no first frame of %s within %d s:\n%s" % (screen, timeout, "\n".join(self.lines[-20:])))
                self.lock.wait(min(left, 0.5))
            return self.marks[screen] - self.started

    def rss(self):
        return resident_mb(self.app.pid)

    # What the walk's helpers ask of a client.
    def check_alive(self):
        if self.app.poll() is not None:
            raise MeasureFailure("the client ended with status %s:\n%s" % (self.app.returncode, "\n".join(self.lines[-20:])))

    def stop(self):
        if self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(10)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()


class Bench:
    def __init__(self, opts):
        self.opts = opts
        self.bin_dir = os.path.abspath(opts.bin_dir)
        self.work = tempfile.mkdtemp(prefix="zefamo-bench-")
        self.rows = []
        self.notes = []
        self.display = None
        self.xvfb = None
        self.portal = None
        self.port = None

    # --- the display and the portal ------------------------------------------------------------
    def start(self):
        holder = walk.Client(self.bin_dir, "", self.work)
        holder._start_display()
        self.xvfb, self.display = holder.xvfb, holder.display
        try:
            holder._start_portal(["--big-file-mb", str(self.opts.download_mb), "--no-replies"])
        except walk.WalkFailure as failure:
            raise MeasureFailure(str(failure))
        self.portal, self.port = holder.portal, holder.port
        # The client's system launcher records what it opens and when (the end of a download).
        launcher = os.path.join(self.work, "launcher")
        os.makedirs(launcher)
        self.opened_log = os.path.join(self.work, "opened.txt")
        with open(os.path.join(launcher, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\necho "$(date +%%s.%%N) $1" >> "%s"\n' % self.opened_log)
        os.chmod(os.path.join(launcher, "xdg-open"), 0o755)
        self.launcher = launcher
        self.tmp = os.path.join(self.work, "tmp")
        os.makedirs(self.tmp)

    def stop(self):
        for proc in (self.portal, self.xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                proc.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def env(self, a11y, extra=None):
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LOGGING_RULES": "zefamo.perf=true",
            "TMPDIR": self.tmp,
            "PATH": self.launcher + os.pathsep + env.get("PATH", ""),
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "HOME": os.path.join(self.work, "home"),
            "XDG_CACHE_HOME": os.path.join(self.work, "cache"),
            "XDG_DATA_HOME": os.path.join(self.work, "data"),
            "XDG_CURRENT_DESKTOP": "",
        })
        env.pop("DESKTOP_SESSION", None)
        if a11y:
            env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"})
        else:
            env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
            env["QT_ACCESSIBILITY"] = "0"
        env.update(extra or {})
        return env

    def baseline(self, a11y=False):
        return Program([os.path.join(self.bin_dir, "zefamo-baseline")], self.env(a11y))

    def client(self, a11y=False, extra=None, installed=False):
        program = os.path.join(self.opts.installed_bin if installed else self.bin_dir, "zefamo")
        return Program([program, "--api-base-url", "http://127.0.0.1:%d" % self.port],
                       self.env(a11y, extra), cwd=self.work)

    def walker(self, program):
        program.display = self.display
        return walk.Walker(program, self.opts.shots)

    def admin_tokens(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/__admin/tokens" % self.port, timeout=10) as answer:
            return json.loads(answer.read().decode())["tokens"]

    # --- rows ------------------------------------------------------------------------------------
    def row(self, measure, unit, base, client, goal=None, limit=None, higher_is_better=False, note=""):
        """`base` and `client` are lists of figures; the medians and their ratio are shown."""
        b = statistics.median(base) if base else None
        c = statistics.median(client)
        ratio = (c / b) if b else None
        met = ""
        if limit is not None:
            value = ratio if goal == "ratio" else c
            met = "yes" if (value >= limit if higher_is_better else value <= limit) else "NO"
        self.rows.append({"measure": measure, "unit": unit, "base": b, "client": c, "ratio": ratio,
                          "goal": note, "met": met, "runs": len(client)})
        print("  %s: baseline %s, client %s %s" % (measure, "—" if b is None else "%.3g" % b, "%.3g" % c, unit), flush=True)

    def idle(self):
        time.sleep(self.opts.idle)

    def starts(self, make_client, screens):
        """First frames from `--starts` starts of the baseline and of the client, taken in turn.

        A start's first frame moves more from one start to the next than the goals' margins, and
        with the machine's load: each row has its own baseline starts, taken between the client's,
        and many of them. One start of each comes first and is not counted: the first start after
        a change compiles the driver's shaders (and the first on this display sets it up). Each
        program is stopped half a second after its frames are in."""
        base, client = [], {screen: [] for screen in screens}
        for turn in range(self.opts.starts + 1):
            for kind in ("baseline", "client"):
                program = self.baseline() if kind == "baseline" else make_client()
                try:
                    if kind == "baseline":
                        frame = program.first_frame("login")
                        if turn:
                            base.append(frame)
                    else:
                        frames = [program.first_frame(screen) for screen in screens]
                        if turn:
                            for screen, frame in zip(screens, frames):
                                client[screen].append(frame)
                    time.sleep(0.5)
                finally:
                    program.stop()
        return base, client

    def signed_out(self):
        """The login screen: first frame and memory after the idle time, baseline and client."""
        print("login screen", flush=True)
        frames_b, frames_c = self.starts(self.client, ("login", "window"))
        rss_b, rss_c = [], []
        for _ in range(self.opts.runs):
            for kind, rss in (("baseline", rss_b), ("client", rss_c)):
                program = self.baseline() if kind == "baseline" else self.client()
                try:
                    program.first_frame("login")
                    self.idle()
                    rss.append(program.rss())
                finally:
                    program.stop()
        self.baseline_rss = rss_b
        self.row("first frame of the window, whatever it shows (client: its start screen)", "s", frames_b,
                 frames_c["window"])
        self.row("first frame, login screen", "s", frames_b, frames_c["login"], goal="ratio", limit=1.1,
                 note="≤ 1.1 × baseline")
        self.row("resident memory after %d s idle, login screen" % self.opts.idle, "MB", rss_b, rss_c)

    def sign_in(self):
        program = self.client(a11y=True)
        try:
            w = self.walker(program)
            walk.sign_in(w, by_keyboard=True)
            w.wait_for("کلاس‌های من", what="the dashboard")
            program.first_frame("dashboard")
        finally:
            program.stop()

    def signed_in(self):
        print("signed-in shell", flush=True)
        # Signed in before, the client shows the dashboard it kept at once, then its data.
        base, frames = self.starts(self.client, ("kept_dashboard", "dashboard"))
        rss = []
        for _ in range(self.opts.runs):
            program = self.client()
            try:
                program.first_frame("dashboard")
                self.idle()
                rss.append(program.rss())
            finally:
                program.stop()
        self.shell_rss = statistics.median(rss)
        self.row("first frame, signed-in dashboard from what was kept", "s", base, frames["kept_dashboard"],
                 goal="ratio", limit=1.3, note="≤ 1.3 × baseline (its login form)")
        self.row("first frame, signed-in dashboard (after its data)", "s", base, frames["dashboard"],
                 note="baseline: its login form")
        self.row("resident memory after %d s idle, signed-in shell on the dashboard" % self.opts.idle, "MB",
                 self.baseline_rss, rss, goal="ratio", limit=1.15, note="≤ 1.15 × baseline")

    def installed(self):
        """The same start-up rows from the files the package installs (extracted into a clean root)."""
        print("installed package", flush=True)
        installed = functools.partial(self.client, installed=True)
        base_kept, kept = self.starts(installed, ("kept_dashboard",))
        rss = []
        for _ in range(self.opts.runs):
            program = installed()
            try:
                program.first_frame("dashboard")
                self.idle()
                rss.append(program.rss())
            finally:
                program.stop()
        # Signed out: without the session's preferences (and what was kept for it), moved aside.
        aside = {}
        for name in ("config", "data"):
            path = os.path.join(self.work, name)
            aside[path] = path + "-signed-in"
            if os.path.exists(path):
                os.rename(path, aside[path])
        try:
            base_login, login = self.starts(installed, ("login",))
        finally:
            for path, moved in aside.items():
                shutil.rmtree(path, ignore_errors=True)
                if os.path.exists(moved):
                    os.rename(moved, path)
        self.row("installed package: first frame, login screen", "s", base_login, login["login"],
                 goal="ratio", limit=1.1, note="≤ 1.1 × baseline")
        self.row("installed package: first frame, signed-in dashboard from what was kept", "s",
                 base_kept, kept["kept_dashboard"], goal="ratio", limit=1.3, note="≤ 1.3 × baseline")
        self.row("installed package: resident memory after %d s idle, signed-in shell" % self.opts.idle, "MB",
                 self.baseline_rss, rss, goal="ratio", limit=1.15, note="≤ 1.15 × baseline")

    def tour(self, w):
        """Every screen of the signed-in client, and back to the dashboard."""
        w.click_named("کلاس و دوره‌های من")
        w.wait_for("مشاهده جزئیات و فایل‌ها", exact=False)
        w.click_named("انتخاب دوره")
        w.wait_for("مشاهده جزئیات و فایل‌ها", exact=False)
        w.click_named("تاریخچه")
        w.wait_for("مبانی کامپیوتر", exact=False)
        w.click_named("کلاس و دوره‌های من")
        w.click_named("مشاهده جزئیات و فایل‌ها", exact=False)
        w.wait_for("دانلود و مشاهده")
        w.click_named("بازگشت")
        w.click_named("خانه")
        w.click_named("پایتون مقدماتی — گروه الف", exact=False)
        w.click_named("جلسه‌ها، تکالیف و حضور و غیاب")
        w.wait_for("جلسه‌ها • پایتون مقدماتی", exact=False)
        w.click_named("بازگشت")
        w.click_named("بازگشت")
        w.wait_for("کلاس‌های من")
        w.click_named("منو")
        w.click_named("حضور و غیاب من")
        w.wait_for("حضور و غیاب من")
        w.click_named("بازگشت")
        w.click_named("منو")
        w.click_named("اعلان‌ها")
        w.wait_for("اعلان‌ها")
        w.click_named("بازگشت")
        w.click_named("منو")
        w.click_named("گفت‌وگوها")
        w.click_named("پایتون مقدماتی — گروه الف", exact=False)
        w.wait_for("متن پیام")
        w.click_named("بازگشت")
        w.click_named("بازگشت")
        w.click_named("منو")
        w.click_named("پیام خصوصی")
        w.click_named("پشتیبانی شعبه")
        w.wait_for("متن پیام")
        w.click_named("بازگشت")
        w.click_named("بازگشت")
        w.click_named("پروفایل")
        w.reveal("خروج از حساب", exact=False)
        w.click_named("حریم خصوصی", exact=False)
        w.wait_for("Qt 6، LGPL-3.0")
        w.key("Escape")
        w.click_named("تغییر رمز عبور", exact=False)
        w.wait_for("ذخیره رمز جدید")
        w.key("Escape")
        w.wait_for("خروج از حساب")
        w.click_named("بازگشت")
        w.wait_for("کلاس‌های من")

    def every_screen(self):
        """With the accessibility bridge on (the tour is driven through it), on both sides."""
        print("every screen (accessibility on)", flush=True)
        # The first tours on a machine are not counted, as a student's first days are not: the
        # driver compiles the shaders of the screens first seen and holds what it compiled for as
        # long as the program runs (about 10 MB here). A shader can still be missing from its cache on the
        # second tour (one was, in the runs looked at); from the third on the runs agree. The
        # first tour is shown in a row of its own.
        first = 0 if self.opts.quick else 2
        base, shell, toured = [], [], []
        first_toured = []
        for turn in range(first + max(1, min(self.opts.runs, 3))):
            counted = turn >= first
            program = self.baseline(a11y=True)
            try:
                program.first_frame("login")
                self.idle()
                if counted:
                    base.append(program.rss())
            finally:
                program.stop()
            program = self.client(a11y=True)
            try:
                program.first_frame("dashboard")
                self.idle()
                if counted:
                    shell.append(program.rss())
                    self.keep_smaps(program, "shell")
                self.tour(self.walker(program))
                self.idle()
                (toured if counted else first_toured).append(program.rss())
                if counted:
                    self.keep_smaps(program, "toured")
            finally:
                program.stop()
        self.row("resident memory, signed-in shell, accessibility on", "MB", base, shell, goal="ratio", limit=1.15,
                 note="≤ 1.15 × baseline")
        self.row("resident memory after visiting every screen and coming back, accessibility on", "MB", base, toured,
                 goal="ratio", limit=1.25, note="≤ 1.25 × baseline")
        if first_toured:
            # No ratio: the baseline's one screen is in the driver's cache by then.
            self.row("resident memory after the first visit of every screen, their shaders not yet in the "
                     "driver's cache, accessibility on (one run)", "MB", [], first_toured[:1])

    def keep_smaps(self, program, name):
        """With --smaps DIR, the process's memory map at this moment, for the breakdown."""
        if not self.opts.smaps:
            return
        os.makedirs(self.opts.smaps, exist_ok=True)
        shutil.copyfile("/proc/%d/smaps" % program.app.pid, os.path.join(self.opts.smaps, name + ".smaps"))

    def compressed_hour(self):
        """An hour in a class conversation (8 s refresh) inside the shell (25 s poll), the clock
        running fast; memory sampled every clock-minute after the first five."""
        rate = self.opts.hour_rate
        seconds = 3600.0 / rate
        print("one hour at %g× (%.0f s)" % (rate, seconds), flush=True)
        program = self.client(a11y=True, extra={"ZEFAMO_CLOCK_RATE": str(rate)})
        try:
            program.first_frame("dashboard")
            w = self.walker(program)
            w.click_named("منو")
            w.click_named("گفت‌وگوها")
            w.click_named("پایتون مقدماتی — گروه الف", exact=False)
            w.wait_for("متن پیام")
            start = time.time()
            samples = []
            while time.time() - start < seconds:
                program.check_alive()
                minute = (time.time() - start) * rate / 60
                samples.append((minute, program.rss()))
                time.sleep(60.0 / rate)
        finally:
            program.stop()
        settled = [rss for minute, rss in samples if minute >= 5]
        if len(settled) < 4:
            raise MeasureFailure("too few samples over the hour")
        quarter = max(1, len(settled) // 4)
        first, last = statistics.median(settled[:quarter]), statistics.median(settled[-quarter:])
        self.hour = {"first": first, "last": last, "min": min(settled), "max": max(settled), "samples": len(settled)}
        self.rows.append({"measure": "resident memory over one hour of 25 s poll and 8 s chat refresh "
                                     "(clock %g× faster): first quarter → last quarter (min–max)" % rate,
                          "unit": "MB", "base": None, "client": last, "ratio": None,
                          "text": "%.1f → %.1f (%.1f–%.1f)" % (first, last, min(settled), max(settled)),
                          "goal": "flat: growth ≤ 5 MB", "met": "yes" if last - first <= 5 else "NO",
                          "runs": 1})
        print("  hour: %.1f → %.1f MB over %d samples" % (first, last, len(settled)), flush=True)

    def download(self, extra=None, how=""):
        extra = extra or {}
        print("a %d MB learning file%s" % (self.opts.download_mb, how), flush=True)
        size = self.opts.download_mb * 1024 * 1024
        program = self.client(a11y=True, extra=extra)
        client_times, peaks, idles = [], [], []
        url = None
        try:
            program.first_frame("dashboard")
            w = self.walker(program)
            w.click_named("پایتون مقدماتی — گروه الف", exact=False)
            title = "فیلم کامل جلسه‌ها"
            for _ in range(self.opts.runs):
                tile = w.wait_for(title, exact=False, what="the large file's row")
                time.sleep(self.opts.idle)
                idles.append(program.rss())
                # The peak is counted from here (writing 5 resets the process's high-water mark).
                with open("/proc/%d/clear_refs" % program.app.pid, "w") as f:
                    f.write("5")
                if os.path.exists(self.opened_log):
                    os.remove(self.opened_log)
                x, y, width, height = w.extents(tile)
                w.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2))
                clicked = time.time()
                subprocess.Popen(["xdotool", "click", "1"], env=dict(os.environ, DISPLAY=self.display))
                # The copy is complete when it takes its name (nothing has it before): it moves from the
                # client's private folder of working copies under its cache folder to where the account's
                # downloads are kept, under its data folder.
                copies = os.path.join(self.work, "cache", "Zefa", "Zefamo", "copies")
                kept = os.path.join(self.work, "data", "Zefa", "Zefamo", "offline")

                def in_copies():
                    return os.listdir(copies) if os.path.isdir(copies) else []

                def in_kept():
                    return [name for _, _, names in os.walk(kept) for name in names if name == "big-file.bin"]
                deadline = clicked + (60 if self.opts.quick else 600)
                complete = None
                while time.time() < deadline and not complete:
                    if in_kept():
                        complete = time.time()
                    else:
                        time.sleep(0.01)
                if not complete:
                    w.shot("download")
                    raise MeasureFailure("the large file's copy did not appear")
                client_times.append(complete - clicked)

                opened = None
                while time.time() < deadline and not opened:
                    program.check_alive()
                    if os.path.exists(self.opened_log):
                        with open(self.opened_log) as f:
                            opened = f.read().split()
                    time.sleep(0.02)
                if not opened:
                    raise MeasureFailure("the large file was not opened")
                peaks.append(resident_mb(program.app.pid, "VmHWM"))
                path = urllib.request.url2pathname(opened[1][len("file://"):])
                if os.path.getsize(path) != size:
                    raise MeasureFailure("the copy has %d bytes, not %d" % (os.path.getsize(path), size))
                # Removed, it is downloaded again at the next click rather than opened from where it was
                # kept.
                os.remove(path)
                leftovers = os.listdir(self.tmp) + in_copies()
                if leftovers:
                    raise MeasureFailure("the download left %s behind" % leftovers)
            url = "http://127.0.0.1:%d/api/portal/classes/501/files/90/download" % self.port
        finally:
            program.stop()
        token = self.admin_tokens()[-1]
        curl_times = []
        target = os.path.join(self.tmp, "curl-copy")
        for _ in range(self.opts.runs):
            out = subprocess.run(["curl", "-sS", "-o", target, "-H", "Authorization: Bearer " + token,
                                  "-w", "%{time_total} %{size_download}", url],
                                 check=True, capture_output=True, text=True).stdout.split()
            if int(out[1]) != size:
                raise MeasureFailure("curl fetched %s bytes" % out[1])
            curl_times.append(float(out[0]))
            os.remove(target)
        mb = self.opts.download_mb
        self.row("%d MB learning file%s: throughput until the copy is complete (baseline: curl)" % (mb, how), "MB/s",
                 [mb / t for t in curl_times], [mb / t for t in client_times], goal="ratio", limit=0.8,
                 higher_is_better=True, note="≥ 0.8 × curl")
        idle = statistics.median(idles)
        self.row("%d MB learning file%s: peak resident memory (idle before it: %.0f MB)" % (mb, how, idle), "MB",
                 [], peaks, goal="value", limit=idle + 64, note="≤ idle + 64 MB = %.0f" % (idle + 64))

    def conversation(self):
        """The 10,000-message conversation (bench_conversation, offscreen): memory, live bubbles, and
        the offline cache's read of it."""
        path = os.path.join(self.bin_dir, "bench_conversation")
        if self.opts.quick:
            # Its two ten-second settles are too long for the short pass.
            self.notes.append("bench_conversation is left out of the short pass")
            return
        if not os.path.exists(path):
            self.notes.append("bench_conversation was not built")
            return
        print("a conversation of 10,000 messages", flush=True)
        env = dict(self.env(False), QT_QPA_PLATFORM="offscreen")
        out = subprocess.run([path], env=env, capture_output=True, text=True, cwd=self.work)
        values = {}
        for line in out.stdout.splitlines():
            parts = line.rsplit(None, 1)
            if len(parts) == 2:
                try:
                    values[parts[0].strip()] = float(parts[1])
                except ValueError:
                    pass
        if out.returncode not in (0, 1) or not values:
            raise MeasureFailure("bench_conversation failed:\n%s%s" % (out.stdout[-2000:], out.stderr[-2000:]))
        goals = {"growth over the idle shell (MB; goal < 40)": ("MB", 40, "< 40 MB"),
                 "most bubbles alive at once while scrolling": ("", 100, "only the visible ones (< 100)")}
        for measure, value in values.items():
            named = re.search(r"\((MB|ms)[;)]", measure)
            unit, limit, note = goals.get(measure, (named.group(1) if named else "", None, ""))
            met = "" if limit is None else ("yes" if value < limit else "NO")
            self.rows.append({"measure": "bench_conversation: " + measure, "unit": unit, "base": None,
                              "client": value, "ratio": None, "goal": note, "met": met, "runs": 1})

    def google_benchmarks(self):
        for program in ("bench_chatmerge", "bench_datehelper"):
            path = os.path.join(self.bin_dir, program)
            if not os.path.exists(path):
                self.notes.append("%s was not built (Google Benchmark missing)" % program)
                continue
            print(program, flush=True)
            out = subprocess.run([path, "--benchmark_format=json", "--benchmark_repetitions=%d" % self.opts.runs,
                                  "--benchmark_report_aggregates_only=true",
                                  "--benchmark_min_time=%s" % ("0.01" if self.opts.quick else "0.2")],
                                 check=True, capture_output=True, text=True).stdout
            for bench in json.loads(out)["benchmarks"]:
                if bench.get("aggregate_name") != "median":
                    continue
                unit = bench.get("time_unit", "ns")
                name = bench["run_name"]
                goal, met = "", ""
                if program == "bench_chatmerge":
                    # A page merged into a conversation of 10,000 messages: under 5 ms.
                    ms = bench["real_time"] / {"ns": 1e6, "us": 1e3, "ms": 1.0, "s": 1e-3}[unit]
                    goal, met = "< 5 ms", ("yes" if ms < 5 else "NO")
                self.rows.append({"measure": "%s: %s" % (program, name), "unit": unit, "base": None,
                                  "client": bench["real_time"], "ratio": None, "goal": goal, "met": met,
                                  "runs": self.opts.runs})

    # --- output ----------------------------------------------------------------------------------
    def machine(self):
        cpu = ""
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
        with open("/proc/meminfo") as f:
            memory = int(f.readline().split()[1]) / 1024 / 1024
        distro = ""
        if os.path.exists("/etc/os-release"):
            with open("/etc/os-release") as f:
                for line in f:
                    if line.startswith("PRETTY_NAME="):
                        distro = line.split("=", 1)[1].strip().strip('"')
        qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "qt6-base-dev"], capture_output=True, text=True).stdout
        return "%s; %s, %d cores; %.0f GiB; Linux %s; Qt %s; Xvfb (llvmpipe)" % (
            distro, cpu, os.cpu_count(), memory, platform.release(), qt.split("+")[0] or "?")

    def table(self, command):
        lines = ["Command: `%s`" % command, "",
                 "Machine: %s" % self.machine(), "",
                 "Run: %s, %d runs per row (median), %d s idle; first frames: %d starts of each program, "
                 "taken in turn, for each row (median)" % (
                     datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), self.opts.runs, self.opts.idle,
                     self.opts.starts), "",
                 "| Measure | Unit | Baseline | Client | Ratio | Goal | Met |",
                 "|---|---|---|---|---|---|---|"]
        for r in self.rows:
            base = "—" if r["base"] is None else "%.3g" % r["base"]
            client = r.get("text") or ("%.3g" % r["client"])
            ratio = "—" if r["ratio"] is None else "%.2f" % r["ratio"]
            lines.append("| %s | %s | %s | %s | %s | %s | %s |" % (r["measure"], r["unit"], base, client, ratio,
                                                                  r["goal"] or "", r["met"]))
        for note in self.notes:
            lines += ["", note]
        return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--starts", type=int, default=15,
                        help="starts of each program for every first-frame row (taken in turn)")
    parser.add_argument("--idle", type=int, default=10)
    parser.add_argument("--download-mb", type=int, default=200)
    parser.add_argument("--hour-rate", type=float, default=60)
    parser.add_argument("--markdown", default="", help="also write the table to this file")
    parser.add_argument("--update-doc", default="",
                        help="replace the table between the markers %s and %s of this file" % (DOC_BEGIN, DOC_END))
    parser.add_argument("--quick", action="store_true",
                        help="one short pass that checks the measuring works (CI): 1 run and 1 start, 2 s idle, 20 MB, "
                             "the hour at 360×")
    parser.add_argument("--only", choices=["start", "tour", "download", "hour", "google"], default="",
                        help="one group of rows only")
    parser.add_argument("--smaps", default="", help="keep the client's /proc/PID/smaps before and after the tour here")
    parser.add_argument("--shots", default="", help="pictures of the screens where navigation failed")
    parser.add_argument("--command", default="", help="the command shown above the table")
    parser.add_argument("--installed-bin", default="",
                        help="where the installed package's zefamo lies (a root it was extracted into): "
                             "the start-up rows are taken from it too")
    opts = parser.parse_args()
    if opts.quick:
        opts.runs, opts.starts, opts.idle, opts.download_mb, opts.hour_rate = 1, 1, 2, 20, 360
    if opts.installed_bin:
        opts.installed_bin = os.path.abspath(opts.installed_bin)
    for tool in ("Xvfb", "xdotool", "curl"):
        if not shutil.which(tool):
            print("missing tool: " + tool)
            return 1
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("the measures need a D-Bus session with a secret service (run them through scripts/bench)")
        return 1
    bench = Bench(opts)
    try:
        bench.start()
        if not opts.only or opts.only == "start":
            bench.signed_out()
        bench.sign_in()
        if not opts.only or opts.only == "start":
            bench.signed_in()
            if opts.installed_bin:
                bench.installed()
        else:
            bench.baseline_rss = []
        if not opts.only or opts.only == "tour":
            bench.every_screen()
        if not opts.only or opts.only == "download":
            # Drawn as users' machines draw it (OpenGL; on a machine without a graphics card, Mesa's
            # llvmpipe, which shares the processor with the transfer), and with Qt Quick's software
            # renderer, which draws only what changed.
            bench.download()
            bench.download({"QT_QUICK_BACKEND": "software"}, ", software renderer")
        if not opts.only or opts.only == "hour":
            bench.compressed_hour()
        if not opts.only or opts.only == "google":
            bench.conversation()
            bench.google_benchmarks()
    except (MeasureFailure, walk.WalkFailure) as failure:
        print("MEASURING FAILED: %s" % failure, flush=True)
        return 1
    finally:
        bench.stop()
    table = bench.table(opts.command or " ".join(sys.argv))
    print()
    print(table)
    if opts.markdown:
        with open(opts.markdown, "w") as f:
            f.write(table)
    if opts.update_doc:
        with open(opts.update_doc) as f:
            doc = f.read()
        begin, end = doc.find(DOC_BEGIN), doc.find(DOC_END)
        if begin < 0 or end < begin:
            print("%s has no %s … %s markers" % (opts.update_doc, DOC_BEGIN, DOC_END))
            return 1
        with open(opts.update_doc, "w") as f:
            f.write(doc[:begin + len(DOC_BEGIN)] + "\n" + table + doc[end:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
