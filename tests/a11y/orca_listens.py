#!/usr/bin/python3
"""What a listener hears from the real program under the screen reader Orca.

Runs inside the tests' session (x-session.sh --a11y): Orca with its speech
going to speech-dispatcher's dummy module (no sound card needed) and its debug
log, which records every utterance as a "SPEECH OUTPUT" line; then the program
(argument 1) in its run folder (argument 2), driven by the keyboard alone
(xdotool), as a blind reader would:
  - the search box is spoken when the window takes the focus;
  - Alt+A, the poet's name typed, Enter: the count of poems found ("共 N 首")
    and the first poem's title, though the focus stays in the box;
    (and nothing of the list, where the focus has not gone);
  - Ctrl+I: the poet's page (name and "共收词 N 首", the same count);
  - Down: into the list, whose first poem is spoken;
  - Ctrl+R there: a random poem's title and author, the poem the pane shows;
  - Ctrl+T: "繁体显示", and again "简体显示";
  - Ctrl+F, Alt+T, a title search that finds nothing: "未找到 …";
  - Alt+W: the focus in the poem's text, which is spoken by its name.
Each line is waited for a few seconds at most; a missing one fails the test
with the tail of Orca's log. Prints one line per check; exits 1 on the first
that fails.
"""

import os
import pty
import re
import subprocess
import sys
import threading
import time
import tty

import pyatspi

# An utterance comes within this time of the key that causes it, or never.
HEAR_SECONDS = 8
# Orca and the program starting (the program opens its database first).
START_SECONDS = 60
POET = "李清照"
POET_PINYIN = "liqingzhao"
NOTHING = "zzqqxxzz"



ORCA = ["orca", "--debug-file=/dev/stdout"]


def orca_command():
    """Orca in a process namespace of its own where one can be made: root
    makes it itself, anyone else through a user namespace. Where neither can
    (a chroot, as a clean root is, refuses both a user namespace and a
    private copy of a root that is no mount point), Orca runs as it is, which
    is safe only when no other Orca of this user runs: then the test stops
    rather than let Orca's start kill a reader's screen reader."""
    user = [] if os.geteuid() == 0 else ["--map-current-user"]
    isolated = ["unshare", *user, "--pid", "--mount-proc", "--kill-child"]
    if subprocess.run([*isolated, "true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
        return [*isolated, *ORCA]
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                words = cmdline.read().split(b"\0")
            mine = os.stat(f"/proc/{pid}").st_uid == os.geteuid()
        except OSError:
            continue
        if mine and any(os.path.basename(word) == b"orca" for word in words[:2]):
            sys.exit("FAILED: no process namespace can be made here, and another Orca of this user runs "
                     f"(pid {pid}): starting one would end it")
    return ORCA

class CheckFailed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise CheckFailed(what)
    print("ok:", what, flush=True)


class OrcaLog:
    """Orca's debug log, read as it is written.

    Orca writes its log through a buffered file, flushed only when the buffer
    is full or Orca ends: a line could wait there indefinitely. Given a
    terminal as its log, Python writes line by line, so Orca logs to a
    pseudo-terminal whose other end this reads."""

    # The utterance, then what Orca adds: the voice's name, its settings.
    SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(?:voice=\S+\s*)?(?:\{.*\})?\s*$")

    def __init__(self, path):
        self.path = path
        self.lines = []
        self.lock = threading.Lock()
        self.master, slave = pty.openpty()
        # Raw: the lines arrive as written, no "\r" added, nothing echoed.
        tty.setraw(slave)
        # Orca refuses to start beside another Orca of the same user, and
        # --replace would kill it, wherever it runs (a developer's own screen
        # reader, this test run from another build): in a process namespace of
        # its own, it sees no other. Its speech-dispatcher ends with it.
        self.process = subprocess.Popen(orca_command(), stdin=subprocess.DEVNULL, stdout=slave, stderr=slave)
        os.close(slave)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        pending = b""
        with open(self.path, "wb") as copy:
            while True:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:  # the terminal closes when Orca ends
                    chunk = b""
                if not chunk:
                    break
                copy.write(chunk)
                copy.flush()
                pending += chunk
                *complete, pending = pending.split(b"\n")
                with self.lock:
                    self.lines.extend(line.decode("utf-8", "replace") for line in complete)

    def mark(self):
        with self.lock:
            return len(self.lines)

    def spoken(self, since=0):
        """What Orca said since the mark, one string per utterance."""
        with self.lock:
            lines = self.lines[since:]
        return [m.group(1) for m in map(self.SPEECH.search, lines) if m]

    def hear(self, match, what, since, seconds=HEAR_SECONDS):
        """Waits for an utterance after the mark that match() accepts (a
        string: that it contains it); returns the utterance, or fails with
        what was said and the log's tail."""
        if isinstance(match, str):
            text = match
            match = lambda said: text in said  # noqa: E731
        end = time.monotonic() + seconds
        while True:
            for said in self.spoken(since):
                if match(said):
                    check(True, "a listener hears %s: %s" % (what, said))
                    return said
            if time.monotonic() > end or self.process.poll() is not None:
                break
            time.sleep(0.1)
        with self.lock:
            tail = self.lines[-60:]
        raise CheckFailed("not heard within %d s: %s\n--- said since the key:\n%s\n--- the log's last lines:\n%s"
                          % (seconds, what, "\n".join(self.spoken(since)) or "(nothing)", "\n".join(tail)))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.reader.join(timeout=10)
        os.close(self.master)


def speak_to_dummy():
    """speech-dispatcher, started by Orca in this session, speaks through its
    dummy module into ALSA's null device: no sound card, no synthesiser."""
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "speech-dispatcher")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "speechd.conf"), "w") as conf:
        conf.write('AddModule "dummy" "sd_dummy" ""\n'
                   'DefaultModule dummy\n'
                   'AudioOutputMethod "alsa"\n'
                   'AudioALSADevice "null"\n')


def xdotool(*arguments):
    subprocess.run(("xdotool",) + arguments, check=True, timeout=30)


def program_window(pid):
    end = time.monotonic() + START_SECONDS
    while time.monotonic() < end:
        found = subprocess.run(("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "Vennali全集"),
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.2)
    raise CheckFailed("no window of the program within %d s" % START_SECONDS)


def pane_text(pid):
    """The reading pane's text, as the accessibility bus gives it."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.get_process_id() != pid:
            continue
        pane = pyatspi.findDescendant(app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.name == "正文")
        if pane is not None:
            text = pane.queryText()
            return text.getText(0, text.characterCount)
    return ""


def search(log, field_key, term):
    """From anywhere, the focus to the box (its text selected), the field
    chosen, the term typed over the text, Enter; returns the log's mark from
    before Enter."""
    xdotool("key", "ctrl+f")
    xdotool("key", field_key)
    xdotool("type", "--delay", "20", term)
    mark = log.mark()
    xdotool("key", "Return")
    return mark


def run(program, run_dir, log_path):
    if "VENNALI_X_SESSION" not in os.environ:
        sys.exit("orca_listens.py runs in the tests' session (tests/support/x-session.sh --a11y)")
    speak_to_dummy()
    log = OrcaLog(log_path)
    process = None
    try:
        # Orca greets when it is ready to listen to the bus.
        log.hear(lambda said: True, "Orca starting", 0, START_SECONDS)
        mark = log.mark()
        process = subprocess.Popen([program], cwd=run_dir)
        window = program_window(process.pid)
        # No window manager: the keyboard is given to the window directly.
        xdotool("windowfocus", "--sync", window)
        log.hear("请输入", "the search box, which has the focus at the start", mark, START_SECONDS)

        # A search by author, pinyin typed: the focus stays in the box, and
        # what was found is heard all the same.
        mark = search(log, "alt+a", POET_PINYIN)
        found = log.hear(re.compile(r"共 (\d+) 首，").search, "the count of poems found", mark)
        count, first = re.search(r"共 (\d+) 首，(\S+?)\.?$", found).groups()
        count = int(count)
        check(count > 0, "the search by author finds %d poems" % count)
        # The new list's current row is no focus: the keys still go to the box.
        check(not [said for said in log.spoken(mark) if "作品列表" in said],
              "nothing is said of the list, which the focus has not entered")

        mark = log.mark()
        xdotool("key", "ctrl+i")
        page = log.hear(lambda said: POET in said and "共收词" in said, "the poet's page", mark)
        check("共收词 %d 首" % count in page, "the poet's page counts the %d poems the search found" % count)
        xdotool("key", "ctrl+i")

        # From the box down into the list: the poem first found.
        mark = log.mark()
        xdotool("key", "Down")
        log.hear(first, "the list's current row on entering it", mark)

        mark = log.mark()
        xdotool("key", "ctrl+r")
        poem = re.compile(r"([^\s，]+)，([^\s，.]+)\.?$")
        said = log.hear(lambda said: "共" not in said and poem.search(said), "a random poem's title and author", mark)
        title, author = poem.search(said).groups()
        shown = pane_text(process.pid)
        check(title in shown and author in shown,
              "what is heard is the poem shown: %s by %s" % (title, author))

        mark = log.mark()
        xdotool("key", "ctrl+t")
        log.hear("繁体显示", "the traditional script switched on", mark)
        mark = log.mark()
        xdotool("key", "ctrl+t")
        log.hear("简体显示", "the traditional script switched off", mark)

        mark = search(log, "alt+t", NOTHING)
        log.hear("未找到 " + NOTHING, "a title search that finds nothing", mark)

        mark = log.mark()
        xdotool("key", "alt+w")
        log.hear("正文", "the poem's text taking the focus", mark)
        return 0
    except CheckFailed as failure:
        print("FAILED:", failure, flush=True)
        return 1
    finally:
        if process is not None:
            process.terminate()
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
        log.stop()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: orca_listens.py PROGRAM RUN_DIR ORCA_LOG")
    sys.exit(run(*sys.argv[1:]))
