#!/usr/bin/env python3
"""The installed Windows player, run as a whole under wine64 on an X server of its own.

    wine_app.py CHECK --build WINDOWS_BUILD_DIR --work DIR --source SOURCE_DIR --version X.Y

CHECK "install" makes a fresh prefix (a font in it), runs Tandemvue_setup.exe /S and checks what
it put in place; that prefix is the template of the other checks, each of which runs in a fresh
copy of it:
    start      the video window "Tandemvue" shows the demo clip, the control window beside it
    handoff    a second start hands its file to the first and exits
    scheme     the four per-user link-scheme values name the installed program
    about      F1 opens the About dialog with the player's version (read off the screen)
    cast       the cast server answers a phone stand-in (network namespace of the test's own)
    stereo     the shutter and anaglyph modes draw both eyes (switched by the phone stand-in)
    update     the installer started over a running player (as Update Player does) waits for it
    uninstall  over a player that does not quit the uninstaller removes nothing; over one that
               does it closes it and leaves none of the installed files or entries behind
    retry      the installer started by the user over a running player asks at once, with Retry
               and Cancel; after Retry it installs, and its last page offers to run the player
    pictures   every picture compiled into the player loads with the deployed image plug-ins, and
               the cast dialog shows the player's (WebP) picture
    explorer   Explorer's entries for the player are in place and no default was taken; a file
               with a space and letters beyond ASCII in its name opens through them, in a running
               player too
    subtitles  an SRT, an ASS naming Arial and one naming a family the machine lacks are drawn, in
               2D and in the anaglyph mode
    online     a page's address resolved by a stand-in yt-dlp.exe plays; a yt-dlp.exe that prints
               nonsense or crashes, and none at all, each give a sentence in the status line
    spatial    a two-view (MV-HEVC) clip plays in 3D: in the side-by-side shutter mode its red left
               view and green right view take turns (the base view alone would be red only)
Exit status 0 when the check held, 1 when it failed, 77 when it could not run here (no network
namespace without root); with CI=true that is a failure too. A passing check's prefix copy is
removed; a failing one's stays under WORK for inspection (the output names the folder), with
the screen as it failed in WORK/screen-CHECK/failed.xwd.
"""

import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

WINE = os.environ.get("TANDEMVUE_WINE", "/usr/lib/wine/wine64")
INSTALL_DIR = r"C:\Program Files\Tandemvue"
EXE = INSTALL_DIR + r"\tandemvue.exe"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tandemvue"
SCHEME_KEY = r"HKCU\Software\Classes\corvalis"
SETTINGS_KEY = r"HKCU\Software\Veltrane Tech\Tandemvue"
FONTS = ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
# The families every Windows machine has, as DejaVu faces named after them: libass draws with
# DirectWrite, which finds a family only in a font of that name (GDI's substitutes do not count).
# (family, file, DejaVu face, style)
WINDOWS_FONTS = [
    ("Arial", "arial.ttf", "DejaVuSans.ttf", "Regular"),
    ("Arial", "arialbd.ttf", "DejaVuSans-Bold.ttf", "Bold"),
    ("Segoe UI", "segoeui.ttf", "DejaVuSans.ttf", "Regular"),
    ("Segoe UI", "segoeuib.ttf", "DejaVuSans-Bold.ttf", "Bold"),
    ("Times New Roman", "times.ttf", "DejaVuSerif.ttf", "Regular"),
    ("Times New Roman", "timesbd.ttf", "DejaVuSerif-Bold.ttf", "Bold"),
    ("Courier New", "cour.ttf", "DejaVuSansMono.ttf", "Regular"),
    ("Courier New", "courbd.ttf", "DejaVuSansMono-Bold.ttf", "Bold"),
]
# Names Qt and wine's dialogs ask for that no font above has, given DejaVu Sans.
FONT_SUBSTITUTES = ["MS Shell Dlg", "MS Shell Dlg 2", "Tahoma", "Microsoft Sans Serif"]
# The demo clip: a dark field, a red bar on top of the left eye, a cyan one on the right eye's.
DEMO_FIELD = (0x0B, 0x1A, 0x2A)
LEFT_BAR = (0xD0, 0x20, 0x20)
RIGHT_BAR = (0x20, 0xC0, 0xD0)
# The eyes of scripts/spatial/make-two-view-clips.sh.
EYE_RED = (0xFF, 0x00, 0x00)
EYE_GREEN = (0x00, 0xFF, 0x00)


class Failure(Exception):
    def __init__(self, text):
        super().__init__(text)
        # The screen as it is now: by the time the failure is reported the check has ended the
        # prefix's programs.
        for server in XServer.running:
            server.keep_screen("failed.xwd")


class NotRun(Exception):
    pass


def log(text):
    print(text, flush=True)


def close_to(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


# --- X server, screenshots and windows ---------------------------------------------------------

class XServer:
    running = []

    def __init__(self, frame_folder, size="1600x1000x24"):
        # The server keeps its screen in a file (XWD format): screenshots need no X client.
        os.makedirs(frame_folder, exist_ok=True)
        self.frame = os.path.join(frame_folder, "Xvfb_screen0")
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp",
             "-noreset", "-fbdir", frame_folder], pass_fds=(write_end,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.stop()
            raise Failure("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        XServer.running.append(self)

    def keep_screen(self, name):
        """Copies the screen into the frame folder (the server removes its own file when it
        ends); returns the copy's path, or None."""
        kept = os.path.join(os.path.dirname(self.frame), name)
        try:
            shutil.copy(self.frame, kept)
        except OSError:
            return None
        return kept

    def stop(self):
        if self in XServer.running:
            XServer.running.remove(self)
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def tool(self, *args, check=True):
        done = subprocess.run(list(args), env=self.env(), capture_output=True, text=True,
                              timeout=30)
        if check and done.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(args), done.stderr.strip()))
        return done.stdout

    def windows(self):
        """Viewable top-level windows: [(id, name, (x, y, width, height))]."""
        found = []
        listing = self.tool("xwininfo", "-root", "-children")
        for line in listing.splitlines():
            match = re.match(r'\s+(0x[0-9a-f]+) (?:"((?:[^"\\]|\\.)*)"|\(has no name\))', line)
            if not match:
                continue
            window = match.group(1)
            info = self.tool("xwininfo", "-id", window, check=False)
            if "IsViewable" not in info:
                continue
            geometry = {}
            for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                               ("w", "Width"), ("h", "Height")):
                value = re.search(label + r":\s+(-?\d+)", info)
                geometry[key] = int(value.group(1)) if value else 0
            if geometry["w"] < 40 or geometry["h"] < 40:
                continue
            found.append((window, match.group(2) or "",
                          (geometry["x"], geometry["y"], geometry["w"], geometry["h"])))
        return found

    def wait_for(self, describe, test, timeout=60, process=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            result = test(self.windows())
            if result:
                return result
            if process is not None and process.poll() is not None:
                raise Failure("the player ended (status %s) before %s" % (process.returncode,
                                                                          describe))
            time.sleep(0.5)
        raise Failure("no %s within %d s; windows: %s" % (describe, timeout, self.windows()))

    def screenshot(self):
        with open(self.frame, "rb") as frame:
            return Screenshot(frame.read())


class Screenshot:
    """An XWD image of the whole screen (ZPixmap, 32 bits a pixel)."""

    def __init__(self, data):
        fields = [int.from_bytes(data[i:i + 4], "big") for i in range(0, 100, 4)]
        header_size, _, pixmap_format, depth, width, height = fields[:6]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
        colours = fields[19]
        if pixmap_format != 2 or bits_per_pixel != 32 or depth < 24 or \
                (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise Failure("unexpected screenshot format")
        self.width, self.height, self.stride = width, height, bytes_per_line
        self.little = byte_order == 0
        self.pixels = data[header_size + colours * 12:]

    def pixel(self, x, y):
        at = y * self.stride + x * 4
        b0, b1, b2, b3 = self.pixels[at:at + 4]
        return (b2, b1, b0) if self.little else (b1, b2, b3)

    def samples(self, box, step=3):
        x0, y0, w, h = box
        return [self.pixel(x, y)
                for y in range(max(y0, 0), min(y0 + h, self.height), step)
                for x in range(max(x0, 0), min(x0 + w, self.width), step)]

    def grey_pgm(self, box, scale=3):
        """The box as an inverted, enlarged grey image: dark text on light ground reads best."""
        x0, y0, w, h = box
        rows = []
        for y in range(y0, y0 + h):
            row = bytearray()
            for x in range(x0, x0 + w):
                r, g, b = self.pixel(x, y)
                row += bytes([255 - (r * 30 + g * 59 + b * 11) // 100]) * scale
            rows.extend([bytes(row)] * scale)
        return b"P5\n%d %d\n255\n" % (w * scale, h * scale) + b"".join(rows)


def share(pixels, test):
    return sum(1 for p in pixels if test(p)) / max(len(pixels), 1)


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


# --- wine --------------------------------------------------------------------------------------

class Prefix:
    def __init__(self, path, xserver):
        self.path = path
        self.xserver = xserver
        self.env = xserver.env()
        # Qt logs to the debugger channel on Windows, which nobody reads here: to stderr, so that
        # a player's log file says what it said.
        self.env.update(WINEPREFIX=path, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d",
                        QT_FORCE_STDERR_LOGGING="1")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wineserver = os.path.join(os.path.dirname(os.path.realpath(WINE)), "wineserver")
        if not os.path.exists(self.wineserver):
            self.wineserver = shutil.which("wineserver") or "wineserver"
        self.started = []

    def run(self, args, timeout=60, extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        try:
            return subprocess.run([WINE] + args, env=env, capture_output=True, text=True,
                                  errors="replace", timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not finish within %d s" % (" ".join(args), timeout))

    def start(self, args, extra_env=None, log_path=None):
        env = dict(self.env)
        env.update(extra_env or {})
        out = open(log_path, "wb") if log_path else subprocess.DEVNULL
        process = subprocess.Popen([WINE] + args, env=env, stdout=out, stderr=subprocess.STDOUT)
        self.started.append(process)
        return process

    def wait_idle(self, timeout=60):
        try:
            subprocess.run([self.wineserver, "-w"], env=self.env, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the prefix's programs did not end within %d s" % timeout)

    def stop(self):
        subprocess.run([self.wineserver, "-k"], env=self.env, capture_output=True, timeout=30)
        for process in self.started:
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def unix_path(self, windows_path):
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.path, "drive_c", *windows_path[3:].split("\\"))

    def query(self, key):
        """The values of a registry key as {name: data}; "" is the default value; None: no key."""
        done = self.run(["reg", "query", key], timeout=60)
        if done.returncode != 0:
            return None
        values = {}
        for line in done.stdout.replace("\r", "").splitlines():
            match = re.match(r"^    (.*?)    (REG_\w+)    ?(.*)$", line)
            if match:
                name = "" if match.group(1) == "(Default)" else match.group(1)
                values[name] = match.group(3)
        return values

    def import_registry(self, text):
        reg = os.path.join(self.path, "drive_c", "tandemvue-test.reg")
        with open(reg, "w", encoding="utf-16") as out:
            out.write("Windows Registry Editor Version 5.00\r\n\r\n" + text.replace("\n", "\r\n"))
        done = self.run(["regedit", "/S", r"C:\tandemvue-test.reg"], timeout=60)
        os.remove(reg)
        if done.returncode != 0:
            raise Failure("regedit could not import the test's values")


def reg_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def renamed_font(source, target, family, style):
    """Writes the TrueType font source as target with a naming table for family and style."""
    import struct
    data = open(source, "rb").read()
    version, count = struct.unpack_from(">IH", data, 0)
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        tables[tag] = data[offset:offset + length]
    full = family if style == "Regular" else "%s %s" % (family, style)
    names = {1: family, 2: style, 3: "%s; tandemvue test" % full, 4: full,
             6: (family + ("" if style == "Regular" else "-" + style)).replace(" ", "")}
    strings = b""
    records = b""
    for name_id, text in sorted(names.items()):
        encoded = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(encoded), len(strings))
        strings += encoded
    tables[b"name"] = struct.pack(">HHH", 0, len(names), 6 + len(records)) + records + strings

    def checksum(block):
        block += b"\0" * (-len(block) % 4)
        return sum(struct.unpack(">%dI" % (len(block) // 4), block)) & 0xFFFFFFFF

    head = bytearray(tables[b"head"])
    head[8:12] = b"\0\0\0\0"
    tables[b"head"] = bytes(head)
    tags = sorted(tables)
    power = 1
    while power * 2 <= len(tags):
        power *= 2
    out = struct.pack(">IHHHH", version, len(tags), power * 16, power.bit_length() - 1,
                      len(tags) * 16 - power * 16)
    offset = 12 + 16 * len(tags)
    body = b""
    for tag in tags:
        block = tables[tag]
        out += struct.pack(">4sIII", tag, checksum(block), offset + len(body), len(block))
        body += block + b"\0" * (-len(block) % 4)
    whole = bytearray(out + body)
    head_at = offset + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index(b"head")])
    whole[head_at + 8:head_at + 12] = struct.pack(">I", (0xB1B0AFBA - checksum(bytes(whole)))
                                                  & 0xFFFFFFFF)
    with open(target, "wb") as out_file:
        out_file.write(whole)


def install_fonts(prefix):
    fonts = prefix.unix_path(r"C:\windows\Fonts")
    os.makedirs(fonts, exist_ok=True)
    for font in FONTS:
        shutil.copy(os.path.join(FONT_DIR, font), fonts)
    registered = ""
    for family, name, face, style in WINDOWS_FONTS:
        renamed_font(os.path.join(FONT_DIR, face), os.path.join(fonts, name), family, style)
        label = family if style == "Regular" else "%s %s" % (family, style)
        registered += "%s=%s\n" % (reg_string(label + " (TrueType)"), reg_string(name))
    substitutes = "".join("%s=%s\n" % (reg_string(name), reg_string("DejaVu Sans"))
                          for name in FONT_SUBSTITUTES)
    prefix.import_registry(
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\n"
        + registered + "\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\"
        "FontSubstitutes]\n" + substitutes)


def make_template(args, xserver):
    template = os.path.join(args.work, "template")
    shutil.rmtree(template, ignore_errors=True)
    os.makedirs(args.work, exist_ok=True)
    prefix = Prefix(template, xserver)
    try:
        done = prefix.run(["wineboot", "-i"], timeout=180)
        prefix.wait_idle()
        if done.returncode != 0 or not os.path.isdir(prefix.unix_path(r"C:\windows\system32")):
            raise Failure("wineboot could not make the prefix")
        install_fonts(prefix)

        setup = os.path.join(args.build, "Tandemvue_setup.exe")
        if not os.path.isfile(setup):
            raise Failure("%s was not built" % setup)
        # A silent install needs nobody: one that waits for a click runs into the time limit.
        started = time.time()
        done = prefix.run([setup, "/S"], timeout=120)
        prefix.wait_idle()
        log("installer: exit status %d after %.1f s" % (done.returncode, time.time() - started))
        if (done.returncode != 0 and time.time() - started < 2
                and not (done.stdout + done.stderr).strip()):
            # Seen now and then in a fresh prefix on a busy machine: the setup program ends at
            # once with status 1 and says nothing; started again it installs. An installer that
            # really fails fails again here.
            started = time.time()
            done = prefix.run([setup, "/S"], timeout=120)
            prefix.wait_idle()
            log("installer, started again: exit status %d after %.1f s"
                % (done.returncode, time.time() - started))
        if done.returncode != 0:
            raise Failure("Tandemvue_setup.exe /S ended with status %d: %s"
                          % (done.returncode, (done.stdout + done.stderr).strip()[-800:]))
        check_installed(args, prefix)
    finally:
        prefix.stop()
    with open(os.path.join(template, ".tandemvue-installed"), "w") as out:
        out.write(args.version + "\n")


def deployed_files(args):
    deploy = os.path.join(args.build, "deploy")
    files = []
    for folder, _, names in os.walk(deploy):
        for name in names:
            files.append(os.path.relpath(os.path.join(folder, name), deploy))
    if "tandemvue.exe" not in files:
        raise Failure("no deploy folder in %s" % args.build)
    return deploy, sorted(files)


def check_installed(args, prefix):
    deploy, files = deployed_files(args)
    installed = prefix.unix_path(INSTALL_DIR)
    for rel in files:
        target = os.path.join(installed, rel)
        if not os.path.isfile(target):
            raise Failure("not installed: %s" % rel)
        if os.path.getsize(target) != os.path.getsize(os.path.join(deploy, rel)):
            raise Failure("installed %s differs from the built one" % rel)
    log("installed: %d files in %s" % (len(files), INSTALL_DIR))
    if not os.path.isfile(os.path.join(installed, "uninstall.exe")):
        raise Failure("no uninstall.exe in the install folder")
    shortcut = prefix.unix_path(
        r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tandemvue.lnk")
    if not os.path.isfile(shortcut):
        raise Failure("no Start-menu entry")
    entry = prefix.query(UNINSTALL_KEY)
    if entry is None:
        raise Failure("no Apps & Features entry (%s)" % UNINSTALL_KEY)
    expected = {
        "DisplayName": "Tandemvue",
        "DisplayVersion": args.version,
        "Publisher": "Veltrane Tech",
        "InstallLocation": INSTALL_DIR,
        "UninstallString": '"%s\\uninstall.exe"' % INSTALL_DIR,
        "QuietUninstallString": '"%s\\uninstall.exe" /S' % INSTALL_DIR,
        "DisplayIcon": '"%s",0' % EXE,
    }
    for name, value in expected.items():
        if entry.get(name) != value:
            raise Failure("Apps & Features %s is %r, not %r" % (name, entry.get(name), value))
    log("Start-menu entry and Apps & Features entry are in place")


# The prefix copies this run made: removed when the check passes, kept when it fails.
COPIES = []


def fresh_copy(args, check, xserver):
    """A copy of the installed template for one check; the big system folder is linked."""
    template = os.path.join(args.work, "template")
    if not os.path.isfile(os.path.join(template, ".tandemvue-installed")):
        raise Failure("no installed prefix: the wine_app_install test makes it")
    target = os.path.join(args.work, check)
    shutil.rmtree(target, ignore_errors=True)
    COPIES.append(target)
    linked = os.path.join(template, "drive_c", "windows", "system32")

    def copy(source, destination):
        if source.startswith(linked + os.sep):
            os.link(source, destination)
        else:
            shutil.copy2(source, destination)

    shutil.copytree(template, target, symlinks=True, copy_function=copy)
    # Debian's wine names the prefix's server folder (a temporary folder of its own) in this file,
    # and the server inside it by the prefix folder's inode. Copied, every copy would share the
    # template's folder, and a new copy on the inode of one just removed could meet that copy's
    # server still going down (the likely reason why a player once ended at once with status 1
    # and no word in a parallel run). Without the file the copy gets a folder of its own.
    server_pointer = os.path.join(target, "wineserver")
    if os.path.isfile(server_pointer):
        os.remove(server_pointer)
    return Prefix(target, xserver)


# --- the player --------------------------------------------------------------------------------

def media(args, prefix, name):
    """A clip put into the prefix (the demo clip, or a solid green one): its Windows path."""
    path = r"C:\users\Public\%s" % name
    target = prefix.unix_path(path)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if name == "demo.mp4":
        shutil.copy(os.path.join(args.source, "resources", "demo", "tandemvue-demo-sbs.mp4"),
                    target)
    else:
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "color=c=0x00c000:s=320x180:r=25:d=30", "-c:v", "ffv1", "-pix_fmt",
                        "yuv420p", target], check=True, timeout=60)
    return path


def start_player(prefix, args, files=(), extra_env=None, name="player"):
    return prefix.start([EXE] + list(files), extra_env=extra_env,
                        log_path=os.path.join(prefix.path, name + ".log"))


# The video window's title once it has one of its own: the rate, after the name of what plays
# when a file is open ("green.mkv — Tandemvue\tFPS: —").
VIDEO_TITLE = re.compile(r"Tandemvue\tFPS: ")


def video_window(windows):
    titled = [w for w in windows if VIDEO_TITLE.search(w[1])]
    if titled:
        return max(titled, key=lambda w: w[2][2] * w[2][3])
    # Before that both windows may be named just "Tandemvue": the video window is the larger.
    # (Taking the larger "Tandemvue" window once the video window names its file picks the
    # control window, whose dark panel and white letters pass for the demo clip's field and bars.)
    named = [w for w in windows if w[1] == "Tandemvue"]
    return max(named, key=lambda w: w[2][2] * w[2][3]) if named else None


def open_dialog(xserver, process, describe, action, attempts=3, each=15):
    """Does action (a key or a click) until a new window of a dialog's size shows; returns it.
    On a busy machine the player's first windows may take input only a moment after they show:
    an event that came before is lost, so the action is done again (the dialog is modal, so one
    that came late takes no second event)."""
    before = {w[0] for w in xserver.windows()}

    def dialog(windows):
        # The button's tooltip, which may come first, has no dialog's size.
        new = [w for w in windows if w[0] not in before and w[2][2] >= 200 and w[2][3] >= 120]
        return max(new, key=lambda w: w[2][2] * w[2][3]) if new else None
    for attempt in range(attempts):
        action()
        deadline = time.time() + each
        while time.time() < deadline:
            found = dialog(xserver.windows())
            if found:
                return found
            if process.poll() is not None:
                raise Failure("the player ended (status %s) before %s showed"
                              % (process.returncode, describe))
            time.sleep(0.5)
        log("no %s %d s after try %d" % (describe, each, attempt + 1))
    raise Failure("no %s after %d tries; windows: %s" % (describe, attempts, xserver.windows()))


def wait_for_pair(xserver, process):
    def pair(windows):
        video = video_window(windows)
        others = [w for w in windows if video and w[0] != video[0]]
        return (video, others) if video and others else None
    return xserver.wait_for("video window \"Tandemvue\" with the control window beside it", pair,
                            process=process)


def picture_box(box):
    """The video window's client area less a border that the window's edge may cover."""
    x, y, w, h = box
    return (x + 4, y + 4, w - 8, h - 8)


def wait_for_picture(xserver, box, describe, test, timeout=40):
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        pixels = xserver.screenshot().samples(picture_box(box))
        last = test(pixels)
        if last is True:
            return
        time.sleep(0.5)
    raise Failure("the video window never showed %s (%s)" % (describe, last))


def demo_picture(pixels):
    """The demo clip in any mode: mostly its dark field, a bar of one eye's colour or both."""
    field = share(pixels, lambda p: close_to(p, DEMO_FIELD, 24))
    bars = share(pixels, lambda p: close_to(p, LEFT_BAR) or close_to(p, RIGHT_BAR) or
                 is_anaglyph_bar(p))
    black = share(pixels, lambda p: max(p) < 8)
    if field > 0.2 and bars > 0.01:
        return True
    return "field %.2f, bars %.3f, black %.2f" % (field, bars, black)


def is_anaglyph_bar(p):
    # Red from the left eye's bar, green and blue from the right eye's: both eyes in one pixel.
    return close_to(p, (LEFT_BAR[0], RIGHT_BAR[1], RIGHT_BAR[2]))


def check_start(args, xserver):
    prefix = fresh_copy(args, "start", xserver)
    try:
        player = start_player(prefix, args, [media(args, prefix, "demo.mp4")])
        video, others = wait_for_pair(xserver, player)
        log("video window %s %s; other windows %s" % (video[0], video[2], others))
        control = max(others, key=lambda w: w[2][2] * w[2][3])
        if overlap(video[2], control[2]):
            raise Failure("the control window %s covers the video window %s" % (control[2],
                                                                               video[2]))
        wait_for_picture(xserver, video[2], "the demo clip", demo_picture)
        log("the video window shows the demo clip; the control window is beside it at %s"
            % (control[2],))
        if player.poll() is not None:
            raise Failure("the player ended with status %s" % player.returncode)
    finally:
        prefix.stop()


def solid_green(pixels):
    green = share(pixels, lambda p: close_to(p, (0x00, 0xC0, 0x00), 40))
    return True if green > 0.3 else "green %.2f" % green


def check_handoff(args, xserver):
    prefix = fresh_copy(args, "handoff", xserver)
    try:
        first = start_player(prefix, args, [media(args, prefix, "demo.mp4")], name="first")
        video, _ = wait_for_pair(xserver, first)
        wait_for_picture(xserver, video[2], "the demo clip", demo_picture)
        green = media(args, prefix, "green.mkv")
        second = start_player(prefix, args, [green], name="second")
        try:
            status = second.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the second start did not exit within 30 s")
        if status != 0:
            raise Failure("the second start ended with status %d" % status)
        log("the second start exited with status 0")
        wait_for_picture(xserver, video[2], "the handed-over clip", solid_green)
        if first.poll() is not None:
            raise Failure("the first player ended")
        log("the first player plays the handed-over file; windows now: %s" % xserver.windows())
    finally:
        prefix.stop()


def check_scheme(args, xserver):
    prefix = fresh_copy(args, "scheme", xserver)
    try:
        player = start_player(prefix, args)
        wait_for_pair(xserver, player)
        expected = {
            SCHEME_KEY: {"": "URL:corvalis Protocol", "URL Protocol": ""},
            SCHEME_KEY + r"\DefaultIcon": {"": '"%s",0' % EXE},
            SCHEME_KEY + r"\shell\open\command": {"": '"%s" "%%1"' % EXE},
        }
        deadline = time.time() + 20
        while True:
            problems = []
            for key, values in expected.items():
                found = prefix.query(key)
                for name, value in values.items():
                    got = None if found is None else found.get(name)
                    if got != value:
                        problems.append("%s %s is %r, not %r" % (key, name or "(default)", got,
                                                                 value))
            if not problems:
                break
            if time.time() > deadline:
                raise Failure("; ".join(problems))
            time.sleep(1)
        log("the four scheme values name %s" % EXE)
    finally:
        prefix.stop()


def check_about(args, xserver):
    prefix = fresh_copy(args, "about", xserver)
    try:
        player = start_player(prefix, args)
        video, others = wait_for_pair(xserver, player)

        def press_f1():
            xserver.tool("xdotool", "windowfocus", "--sync", video[0], check=False)
            xserver.tool("xdotool", "key", "F1")
        about = open_dialog(xserver, player, "About dialog after F1", press_f1)
        log("About dialog %s at %s" % (about[1], about[2]))
        pattern = re.compile(r"Version\s*[:;.]?\s*" + re.escape(args.version).replace(
            r"\.", r"\s*[.,]\s*") + r"\b")
        deadline = time.time() + 20
        text = ""
        while time.time() < deadline:
            text = read_screen_text(xserver, prefix, about[2])
            if pattern.search(text):
                log("the About dialog reads: %s" % pattern.search(text).group(0))
                return
            time.sleep(1)
        raise Failure("the About dialog does not show \"Version: %s\"; it reads: %r"
                      % (args.version, text))
    finally:
        prefix.stop()


def read_screen_text(xserver, prefix, box):
    """The text tesseract reads in a box of the screen."""
    image = os.path.join(prefix.path, "text.pgm")
    with open(image, "wb") as out:
        out.write(xserver.screenshot().grey_pgm(box))
    # One thread: tesseract's OpenMP threads spin against each other on a busy machine, where one
    # small image then took more than a minute.
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    try:
        return subprocess.run(["tesseract", image, "-", "--psm", "6"], capture_output=True,
                              text=True, timeout=60, env=env).stdout
    except subprocess.TimeoutExpired:
        raise Failure("tesseract did not read %s within 60 s" % image)


def wait_for_status(xserver, prefix, pattern, process, timeout=40):
    """Waits until the control window's status line reads pattern (a regular expression)."""
    deadline = time.time() + timeout
    text = ""
    while time.time() < deadline:
        # Looked up each time: the pair moves when a clip gives the picture another size.
        windows = xserver.windows()
        video = video_window(windows)
        others = [w for w in windows if video and w[0] != video[0]]
        if not others:
            time.sleep(1)
            continue
        x, y, w, _ = max(others, key=lambda w: w[2][2] * w[2][3])[2]
        # The status line's part of the top row, left of the window buttons.
        text = read_screen_text(xserver, prefix, (x, y, max(w - 360, 200), 46))
        flat = " ".join(text.split())
        if re.search(pattern, flat, re.IGNORECASE):
            return flat
        if process.poll() is not None:
            raise Failure("the player ended (status %s) while its status line read %r"
                          % (process.returncode, flat))
        time.sleep(1)
    raise Failure("the status line never read %r; it reads %r" % (pattern, " ".join(text.split())))


class ClipServer:
    """A local HTTP server for one clip (with byte ranges) at /demo.mp4 and a web page at any
    other path; it listens on every address of the network namespace and reports its port."""

    def __init__(self, path):
        import http.server
        import threading
        data = open(path, "rb").read()
        self.requests = []
        requests = self.requests

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                requests.append(self.path)
                if not self.path.startswith("/demo.mp4"):
                    page = b"<html><body><p>A video page.</p></body></html>"
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html")
                    self.send_header("Content-Length", str(len(page)))
                    self.end_headers()
                    self.wfile.write(page)
                    return
                start, end = 0, len(data) - 1
                match = re.match(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
                if match:
                    start = int(match.group(1))
                    end = int(match.group(2)) if match.group(2) else end
                self.send_response(206 if match else 200)
                self.send_header("Content-Type", "video/mp4")
                self.send_header("Accept-Ranges", "bytes")
                self.send_header("Content-Length", str(end - start + 1))
                if match:
                    self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, len(data)))
                self.end_headers()
                try:
                    self.wfile.write(data[start:end + 1])
                except (BrokenPipeError, ConnectionResetError):
                    pass

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("0.0.0.0", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def build_yt_dlp_stand_in(args, target):
    source = os.path.join(args.source, "tests", "windows", "yt_dlp_answer.cpp")
    done = subprocess.run(["x86_64-w64-mingw32-g++-posix", "-std=c++17", "-O1", "-municode",
                           "-static", "-I", os.path.join(args.source, "tests", "common"),
                           "-o", target, source], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise Failure("the yt-dlp stand-in did not build: %s" % done.stderr.strip()[-800:])


# The video page's host: an address of the test's network namespace that is neither loopback nor
# link-local, as a web site's would be (a link naming this machine itself is refused).
PAGE_HOST = "192.168.77.1"


def deep_link(address):
    """A link of the player's scheme for an address, escaped whole as a web page would."""
    import urllib.parse
    return "corvalis://" + urllib.parse.quote(address, safe="")


def check_online(args, xserver):
    subprocess.run(["ip", "addr", "add", PAGE_HOST + "/24", "dev", "lo"], check=True)
    prefix = fresh_copy(args, "online", xserver)
    server = ClipServer(os.path.join(args.source, "resources", "demo", "tandemvue-demo-sbs.mp4"))
    try:
        folder = prefix.unix_path(INSTALL_DIR)
        build_yt_dlp_stand_in(args, os.path.join(folder, "yt-dlp.exe"))
        page = "http://%s:%d/watch?v=" % (PAGE_HOST, server.port)
        clip = "http://127.0.0.1:%d/demo.mp4" % server.port
        with open(os.path.join(folder, "yt-dlp-answer.json"), "w") as out:
            out.write('{"id": "demo", "title": "Online demo", "extractor": "generic", '
                      '"webpage_url": "%sdemo", "ext": "mp4", "protocol": "http", '
                      '"url": "%s"}\n' % (page, clip))
        calls = os.path.join(folder, "yt-dlp-calls.txt")
        # A web page's address, as a page's link hands it over: the engine finds no video in the
        # page and asks yt-dlp for its stream, which is the clip.
        player = start_player(prefix, args, [deep_link(page + "demo")])
        video, _ = wait_for_pair(xserver, player)
        wait_for_picture(xserver, video[2], "the clip yt-dlp named", demo_picture, timeout=60)
        log_text = open(calls).read() if os.path.exists(calls) else ""
        if not re.search(r"(^| )(-J|--dump-json)( |$).*" + re.escape(page + "demo"), log_text,
                         re.MULTILINE):
            raise Failure("yt-dlp was not asked for the page's stream; its calls: %r" % log_text)
        if not any(r.startswith("/demo.mp4") for r in server.requests):
            raise Failure("the local server was never asked for the clip")
        log("yt-dlp resolved the page into %s, which plays" % clip)

        # A yt-dlp.exe that prints nonsense, one that crashes, and none at all: a failure
        # sentence in the status line each time (naming yt-dlp where its answer says why), and the
        # player goes on. (The patterns allow for tesseract's reading of "yt-dlp" as "yt-dip".)
        cases = [("nonsense", r"Playback error: .*(ytdl|youtube-dl)"),
                 ("crash", r"Playback error: "),
                 ("missing", r"yt-d[l1iI]p is missing: online videos cannot be opened")]
        for number, (mode, pattern) in enumerate(cases):
            if mode == "missing":
                os.remove(os.path.join(folder, "yt-dlp.exe"))
            else:
                with open(os.path.join(folder, "yt-dlp-mode.txt"), "w") as out:
                    out.write(mode + "\n")
            link = deep_link("%s%s%d" % (page, mode, number))
            second = start_player(prefix, args, [link], name="second-%s" % mode)
            try:
                second.wait(30)
            except subprocess.TimeoutExpired:
                raise Failure("the start handing over %s did not exit" % link)
            text = wait_for_status(xserver, prefix, pattern, player, timeout=60)
            log("yt-dlp %s: the status line reads %r" % (mode, text))
    finally:
        server.stop()
        prefix.stop()


SUBTITLE_TEXT = "SUBTITLE LINE SHOWN HERE"
ASS_HEADER = """[Script Info]
ScriptType: v4.00+
PlayResX: 640
PlayResY: 360

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, \
Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, \
Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,%s,40,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,\
10,10,30,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:00.00,0:01:00.00,Default,,0,0,0,,%s
"""


def subtitled_clip(prefix, name, field, subtitles, kind):
    """A 60 s clip of one colour with one subtitle line throughout: its Windows path."""
    path = r"C:\users\Public\%s" % name
    target = prefix.unix_path(path)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    text_file = target + "." + kind
    with open(text_file, "w") as out:
        out.write(subtitles)
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=0x%02x%02x%02x:s=640x360:r=10:d=60" % field, "-i", text_file,
                    "-map", "0", "-map", "1", "-c:v", "ffv1", "-pix_fmt", "yuv420p", "-c:s", kind,
                    "-disposition:s:0", "default", target], check=True, timeout=120)
    os.remove(text_file)
    return path


def subtitle_over(field):
    """The clip's field with white subtitle letters in the lower part of the picture."""
    def test(pixels):
        on_field = share(pixels, lambda p: close_to(p, field, 30))
        white = share(pixels, lambda p: min(p) > 200)
        if on_field > 0.3 and white > 0.004:
            return True
        return "field %.2f, white %.4f" % (on_field, white)
    return test


def check_subtitles(args, xserver):
    srt = "1\n00:00:00,000 --> 00:01:00,000\n%s\n\n" % SUBTITLE_TEXT
    for mode in ("off", "rb"):
        # Each mode in a prefix of its own, with the mode stored as the user left it.
        prefix = fresh_copy(args, "subtitles-" + mode, xserver)
        try:
            # A plain SRT is drawn in the default face; an ASS names Arial, or a family this
            # machine lacks (drawn in the fallback face).
            cases = [
                ("SRT", subtitled_clip(prefix, "subs-srt.mkv", (0x20, 0x40, 0xA0), srt, "srt"),
                 (0x20, 0x40, 0xA0)),
                ("ASS in Arial", subtitled_clip(prefix, "subs-arial.mkv", (0x20, 0x70, 0x30),
                                                ASS_HEADER % ("Arial", SUBTITLE_TEXT), "ass"),
                 (0x20, 0x70, 0x30)),
                ("ASS in a missing family",
                 subtitled_clip(prefix, "subs-missing.mkv", (0x70, 0x20, 0x40),
                                ASS_HEADER % ("No Such Family Anywhere", SUBTITLE_TEXT), "ass"),
                 (0x70, 0x20, 0x40)),
            ]
            prefix.import_registry("[HKEY_CURRENT_USER\\Software\\Veltrane Tech\\Tandemvue\\"
                                   "player]\n\"3dMode\"=\"%s\"\n" % mode)
            player = None
            for number, (what, path, field) in enumerate(cases):
                if player is None:
                    player = start_player(prefix, args, [path])
                    wait_for_pair(xserver, player)
                else:
                    second = start_player(prefix, args, [path], name="next-%d" % number)
                    try:
                        second.wait(30)
                    except subprocess.TimeoutExpired:
                        raise Failure("the start handing over %s did not exit" % path)
                deadline = time.time() + 40
                last = None
                while time.time() < deadline:
                    # Looked up each time: the pair settles into its place after the start.
                    video = video_window(xserver.windows())
                    x, y, w, h = video[2] if video else (0, 0, 0, 0)
                    lower = (x, y + h // 2, w, h // 2)
                    last = subtitle_over(field)(xserver.screenshot().samples(picture_box(lower)))
                    if last is True:
                        break
                    time.sleep(0.5)
                if last is not True:
                    raise Failure("3D mode %s: the %s subtitle was not drawn (%s)"
                                  % (mode, what, last))
                log("3D mode %s: the %s subtitle is drawn" % (mode, what))
        finally:
            prefix.stop()
        shutil.rmtree(prefix.path, ignore_errors=True)


APP_KEY = r"HKLM\Software\Classes\Applications\tandemvue.exe"
PROGID_KEY = r"HKLM\Software\Classes\Tandemvue.Video"
CAPABILITIES = r"Software\Veltrane Tech\Tandemvue\Capabilities"
APP_PATHS_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\tandemvue.exe"
VIDEO_TYPES = [".mp4", ".mkv", ".avi", ".mov", ".webm", ".m4v", ".ts", ".m2ts", ".flv"]


def explorer_keys():
    """Every key and value the installer writes for Explorer: {key: {name: data}}."""
    keys = {
        APP_KEY: {"FriendlyAppName": "Tandemvue"},
        APP_KEY + r"\shell\open\command": {"": '"%s" "%%1"' % EXE},
        APP_KEY + r"\SupportedTypes": {t: "" for t in VIDEO_TYPES},
        PROGID_KEY + r"\shell\open\command": {"": '"%s" "%%1"' % EXE},
        "HKLM\\" + CAPABILITIES: {"ApplicationName": "Tandemvue"},
        "HKLM\\" + CAPABILITIES + r"\FileAssociations": {t: "Tandemvue.Video"
                                                         for t in VIDEO_TYPES},
        r"HKLM\Software\RegisteredApplications": {"Tandemvue": CAPABILITIES},
        APP_PATHS_KEY: {"": EXE, "Path": INSTALL_DIR},
    }
    for t in VIDEO_TYPES:
        keys[r"HKLM\Software\Classes\%s\OpenWithProgids" % t] = {"Tandemvue.Video": ""}
    return keys


def registry_problems(prefix, keys):
    problems = []
    for key, values in keys.items():
        found = prefix.query(key)
        for name, value in values.items():
            got = None if found is None else found.get(name)
            if got != value:
                problems.append("%s %s is %r, not %r" % (key, name or "(default)", got, value))
    return problems


def command_for(template, path):
    """The program and arguments of an open command (as Explorer runs it) for one file."""
    line = template.replace("%1", path)
    return [a if a is not None else b
            for a, b in re.findall(r'"([^"]*)"|(\S+)', line)]


def check_explorer(args, xserver):
    prefix = fresh_copy(args, "explorer", xserver)
    try:
        problems = registry_problems(prefix, explorer_keys())
        if problems:
            raise Failure("; ".join(problems))
        # "Open with" offers the player; the default of each type stays whoever's it is.
        for t in VIDEO_TYPES:
            default = (prefix.query(r"HKLM\Software\Classes\%s" % t) or {}).get("")
            if default:
                raise Failure("the installer made itself the default for %s (%r)" % (t, default))
        log("Explorer's entries are in place; no file type's default was taken")

        command = prefix.query(PROGID_KEY + r"\shell\open\command")[""]
        first = r"C:\users\Public\Mein Fïlm ä.mkv"
        second = r"C:\users\Public\Zweiter Film ß.mkv"
        for path, colour in ((first, "0x00c000"), (second, "0xc00000")):
            subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                            "-i", "color=c=%s:s=320x180:r=25:d=30" % colour, "-c:v", "ffv1",
                            "-pix_fmt", "yuv420p", prefix.unix_path(path)], check=True,
                           timeout=60)
        # Letters beyond ASCII reach the program as they are only from a UTF-8 locale.
        utf8 = {"LC_ALL": "C.UTF-8"}
        player = prefix.start(command_for(command, first), extra_env=utf8,
                              log_path=os.path.join(prefix.path, "player.log"))
        video, _ = wait_for_pair(xserver, player)
        wait_for_picture(xserver, video[2], "the file opened from Explorer", solid_green)
        log("opened through the file type's command: %s" % first)
        again = prefix.start(command_for(command, second), extra_env=utf8,
                             log_path=os.path.join(prefix.path, "again.log"))
        try:
            status = again.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the second open from Explorer did not exit within 30 s")
        if status != 0:
            raise Failure("the second open from Explorer ended with status %d" % status)
        wait_for_picture(xserver, video_window(xserver.windows())[2],
                         "the second file, handed to the running player",
                         lambda pixels: True if share(pixels, lambda p: close_to(
                             p, (0xC0, 0x00, 0x00), 40)) > 0.3 else "not red")
        if player.poll() is not None:
            raise Failure("the first player ended")
        log("and the running player took over: %s" % second)
    finally:
        prefix.stop()


# The checks that talk to the cast server run in a network namespace of their own
# (enter_network_namespace), where the player's own port is free: nothing else listens there.
CAST_PORT = 8887


def wait_for_port(port, process, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return
        if process.poll() is not None:
            raise Failure("the player ended before its cast server listened")
        time.sleep(0.5)
    raise Failure("the cast server did not listen on port %d within %d s" % (port, timeout))


def phone(args, port, *commands, script=None, timeout=15):
    command = [sys.executable, os.path.join(args.source, "tests", "cast", "phone.py"), "--port",
               str(port), "--timeout", str(timeout)]
    if script:
        command += ["--script", script]
    done = subprocess.run(command + list(commands), capture_output=True, text=True,
                          timeout=timeout * 6)
    log(done.stdout.rstrip())
    if done.returncode != 0:
        raise Failure("the phone stand-in failed (status %d): %s" % (done.returncode,
                                                                    done.stderr.strip()))


def check_cast(args, xserver):
    prefix = fresh_copy(args, "cast", xserver)
    try:
        port = CAST_PORT
        player = start_player(prefix, args, [media(args, prefix, "demo.mp4")])
        wait_for_pair(xserver, player)
        wait_for_port(port, player)
        script = os.path.join(prefix.path, "session.json")
        with open(script, "w") as out:
            out.write('[{"send": {"action": "getStatus"}},'
                      ' {"expect": {"action": "progress", "title": "demo.mp4"}, "timeout": 20},'
                      ' {"send": {"action": "pause"}},'
                      ' {"expect": {"action": "progress", "state": "paused"}, "timeout": 20},'
                      ' {"send_text": "not json"},'
                      ' {"expect": {"action": "error", "error": "invalid_json"}},'
                      ' {"send": {"action": "close_player"}}, {"close": true}]')
        phone(args, port, script=script)
        # Casting has ended, the player has not: a phone that comes again is greeted.
        phone(args, port, "getStatus", timeout=10)
        if player.poll() is not None:
            raise Failure("the player ended after the phone's session")
        log("the cast server answered the phone in a network namespace of its own")
    finally:
        prefix.stop()


def check_stereo(args, xserver):
    prefix = fresh_copy(args, "stereo", xserver)
    try:
        port = CAST_PORT
        player = start_player(prefix, args, [media(args, prefix, "demo.mp4")])
        video, _ = wait_for_pair(xserver, player)
        wait_for_picture(xserver, video[2], "the demo clip", demo_picture)
        wait_for_port(port, player)

        # Shutter glasses, side by side: one eye per refresh, so screenshots catch both bars.
        phone(args, port, "setMode3D:mode=1")
        deadline = time.time() + 30
        seen = set()
        while time.time() < deadline and len(seen) < 2:
            pixels = xserver.screenshot().samples(picture_box(video[2]), step=4)
            left = share(pixels, lambda p: close_to(p, LEFT_BAR))
            right = share(pixels, lambda p: close_to(p, RIGHT_BAR))
            # One eye fills the window: its bar spans the width, the other eye's is absent.
            if left > 0.03 and right < 0.005:
                seen.add("left")
            if right > 0.03 and left < 0.005:
                seen.add("right")
        if seen != {"left", "right"}:
            raise Failure("the side-by-side shutter mode showed only %s" % (sorted(seen) or
                                                                           "no eye"))
        log("side by side: both eyes were shown in turn")

        # Anaglyph: both eyes in every picture.
        phone(args, port, "setMode3D:mode=3")
        wait_for_picture(xserver, video[2], "both eyes' bars mixed in the anaglyph",
                         lambda pixels: True if share(pixels, is_anaglyph_bar) > 0.03 else
                         "mixed bar %.3f" % share(pixels, is_anaglyph_bar))
        log("anaglyph: the left eye's red and the right eye's cyan are in one picture")
    finally:
        prefix.stop()


def check_uninstall(args, xserver):
    prefix = fresh_copy(args, "uninstall", xserver)
    uninstaller = INSTALL_DIR + r"\uninstall.exe"
    try:
        # A start first: the player registers its link scheme, which the uninstaller takes away.
        player = start_player(prefix, args)
        wait_for_pair(xserver, player)
        deadline = time.time() + 20
        while prefix.query(SCHEME_KEY + r"\shell\open\command") is None:
            if time.time() > deadline:
                raise Failure("the player did not register its link scheme")
            time.sleep(1)
        _, files = deployed_files(args)
        installed = prefix.unix_path(INSTALL_DIR)

        # A player that does not answer (stopped here) is asked to quit and waited for; then the
        # uninstall stops before it removes anything, and says so in its exit status. Run in
        # place (_?=, which takes the rest of the command line as it is: so from a batch file),
        # so that its status is the uninstall's own.
        in_place = prefix.unix_path(r"C:\uninstall-in-place.cmd")
        with open(in_place, "w", newline="\r\n") as out:
            out.write('@"%s" /S _?=%s\n@exit /b %%ERRORLEVEL%%\n' % (uninstaller, INSTALL_DIR))
        os.kill(player.pid, signal.SIGSTOP)
        try:
            started = time.time()
            done = prefix.run(["cmd", "/c", r"C:\uninstall-in-place.cmd"], timeout=120)
            log("uninstall over a player that does not quit: status %d after %.0f s"
                % (done.returncode, time.time() - started))
            if done.returncode != 2:
                raise Failure("the uninstall over a running player ended with status %d, not 2"
                              % done.returncode)
            left = [rel for rel in files + ["uninstall.exe"]
                    if os.path.exists(os.path.join(installed, rel))]
            if len(left) != len(files) + 1:
                raise Failure("the stopped uninstall removed %d files"
                              % (len(files) + 1 - len(left)))
            if prefix.query(UNINSTALL_KEY) is None or prefix.query(APP_KEY) is None:
                raise Failure("the stopped uninstall removed the program's registry entries")
        finally:
            os.kill(player.pid, signal.SIGCONT)
        log("nothing was removed while the player ran")

        # Explorer's open commands as a moved copy of the program left them: still the player's,
        # removed by name wherever they point.
        moved = r'"C:\Old Place\tandemvue.exe" "%1"'
        for key in (APP_KEY, PROGID_KEY):
            command = key + r"\shell\open\command"
            full = command.replace("HKLM", "HKEY_LOCAL_MACHINE", 1)
            prefix.import_registry("[%s]\n@=%s\n" % (full, reg_string(moved)))
            if (prefix.query(command) or {}).get("") != moved:
                raise Failure("%s could not be pointed at a moved program" % command)

        # Over a player that answers: it is asked to quit, quits, and everything goes.
        done = prefix.run([uninstaller, "/S"], timeout=60)
        # The uninstaller runs on from a copy of itself: wait for every program of the prefix.
        prefix.wait_idle(timeout=90)
        if done.returncode != 0:
            raise Failure("uninstall.exe /S ended with status %d" % done.returncode)
        if player.poll() is None:
            raise Failure("the player did not quit when the uninstaller asked it to")
        left = [rel for rel in files + ["uninstall.exe"]
                if os.path.exists(os.path.join(installed, rel))]
        if left:
            raise Failure("the uninstaller left %d files: %s" % (len(left), left[:5]))
        if os.path.exists(installed):
            raise Failure("the install folder is still there: %s" % os.listdir(installed))
        if os.path.exists(prefix.unix_path(
                r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Tandemvue.lnk")):
            raise Failure("the Start-menu entry is still there")
        if prefix.query(UNINSTALL_KEY) is not None:
            raise Failure("the Apps & Features entry is still there")
        if prefix.query(SCHEME_KEY) is not None:
            raise Failure("the link scheme still names the removed program")
        left_keys = []
        for key, values in explorer_keys().items():
            found = prefix.query(key)
            # The shared keys lose only the player's values; the player's own keys go.
            shared = key.endswith("OpenWithProgids") or key.endswith("RegisteredApplications")
            if found is not None and (not shared or any(name in found for name in values)):
                left_keys.append(key)
        if left_keys:
            raise Failure("Explorer's entries are still there: %s" % left_keys)
        bookkeeping = prefix.query(SETTINGS_KEY + r"\protocol\corvalis") or {}
        if "lastRegisteredExeDir" in bookkeeping:
            raise Failure("the settings still name the removed folder: %r"
                          % bookkeeping["lastRegisteredExeDir"])
        log("the uninstaller closed the player and removed all %d installed files, the folder, "
            "the Start-menu entry, the Apps & Features entry, Explorer's entries, the link "
            "scheme and the settings' note of the folder" % (len(files) + 1))
    finally:
        prefix.stop()


def check_pictures(args, xserver):
    prefix = fresh_copy(args, "pictures", xserver)
    try:
        checker = os.path.join(args.build, "tandemvue_picture_check.exe")
        if not os.path.isfile(checker):
            raise Failure("%s was not built" % checker)
        # Beside the installed program, so it loads the deployed image plug-ins and no others.
        shutil.copy(checker, prefix.unix_path(INSTALL_DIR))
        done = prefix.run([INSTALL_DIR + r"\tandemvue_picture_check.exe"], timeout=120)
        output = (done.stdout + done.stderr).strip()
        if done.returncode != 0:
            raise Failure("not every picture loads (status %d): %s" % (done.returncode,
                                                                      output[-1500:]))
        log(output.splitlines()[-1] if output else "no output")

        # The cast dialog (the control window's cast button, left of the drag handle in its top
        # row) shows the player's WebP picture: the red and cyan of the artwork on its screen,
        # which nothing else in the dialog has.
        player = start_player(prefix, args)
        _, others = wait_for_pair(xserver, player)
        x, y, w, _ = max(others, key=lambda w: w[2][2] * w[2][3])[2]
        cast = open_dialog(xserver, player, "cast dialog", lambda: xserver.tool(
            "xdotool", "mousemove", str(x + w - 155), str(y + 26), "click", "1"))
        dx, dy, dw, dh = cast[2]
        top = (dx, dy, dw, dh // 4)

        def artwork(pixels):
            # As the picture draws them, on its screen's dark blue.
            red = share(pixels, lambda p: close_to(p, (0xCB, 0x4C, 0x57), 30))
            cyan = share(pixels, lambda p: close_to(p, (0x60, 0xA9, 0xC2), 30))
            return True if red > 0.001 and cyan > 0.001 else "red %.4f, cyan %.4f" % (red, cyan)
        deadline = time.time() + 20
        last = None
        while time.time() < deadline:
            last = artwork(xserver.screenshot().samples(top, step=2))
            if last is True:
                break
            time.sleep(0.5)
        if last is not True:
            raise Failure("the cast dialog shows no player picture (%s)" % last)
        log("the cast dialog shows the player's picture")
    finally:
        prefix.stop()


def check_update(args, xserver):
    prefix = fresh_copy(args, "update", xserver)
    try:
        # Update Player starts the installer and quits half a second later: the installer waits
        # for the running program instead of failing on its files.
        player = start_player(prefix, args, [media(args, prefix, "demo.mp4")], name="old")
        wait_for_pair(xserver, player)
        setup = os.path.join(args.build, "Tandemvue_setup.exe")
        installer = prefix.start([setup, "/S"], log_path=os.path.join(prefix.path, "setup.log"))
        time.sleep(6)
        if installer.poll() is not None:
            raise Failure("the installer did not wait for the running player (status %s)"
                          % installer.returncode)
        # The orderly quit: the windows are asked to close, as the user or Update Player does.
        prefix.run(["taskkill", "/im", "tandemvue.exe"], timeout=30)
        try:
            player.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the old player did not quit when its windows were closed")
        try:
            status = installer.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure("the installer did not finish after the player had quit")
        prefix.wait_idle()
        if status != 0:
            raise Failure("the installer ended with status %d" % status)
        check_installed(args, prefix)
        again = start_player(prefix, args, name="new")
        wait_for_pair(xserver, again)
        log("the installer waited for the running player, replaced it, and the new one starts")
    finally:
        prefix.stop()


def check_update_retry(args, xserver):
    prefix = fresh_copy(args, "retry", xserver)
    try:
        player = start_player(prefix, args, [media(args, prefix, "demo.mp4")], name="old")
        wait_for_pair(xserver, player)
        before = {w[0] for w in xserver.windows()}
        setup = os.path.join(args.build, "Tandemvue_setup.exe")
        installer = prefix.start([setup], log_path=os.path.join(prefix.path, "setup.log"))

        def new_windows():
            return [w for w in xserver.windows() if w[0] not in before]

        def page(words, timeout=60):
            """Waits for the installer's window to read words; returns the window."""
            deadline = time.time() + timeout
            text = ""
            while time.time() < deadline:
                windows = new_windows()
                if windows:
                    window = max(windows, key=lambda w: w[2][2] * w[2][3])
                    text = " ".join(read_screen_text(xserver, prefix, window[2]).split())
                    if re.search(words, text, re.IGNORECASE):
                        return window
                if installer.poll() is not None:
                    raise Failure("the installer ended (status %s) before showing %r"
                                  % (installer.returncode, words))
                time.sleep(1)
            raise Failure("the installer never showed %r; it read %r" % (words, text))

        def press(window, key):
            xserver.tool("xdotool", "windowfocus", "--sync", window[0], check=False)
            xserver.tool("xdotool", "key", key)

        # The pages a user sees: welcome, licence, folder; the picture beside the welcome.
        window = page(r"Welcome to")
        press(window, "Return")
        window = page(r"License Agreement")
        press(window, "Return")
        window = page(r"Install Location")
        pressed = time.time()
        press(window, "Return")
        # Over the running player: at once a question with Retry and Cancel.
        box = None
        deadline = time.time() + 20
        while box is None and time.time() < deadline:
            installer_windows = new_windows()
            smaller = [w for w in installer_windows if w[0] != window[0]]
            for candidate in smaller:
                text = " ".join(read_screen_text(xserver, prefix, candidate[2]).split())
                if re.search(r"is running", text) and re.search(r"Retry", text):
                    box = candidate
                    break
            time.sleep(0.5)
        if box is None:
            raise Failure("no Retry question over the running player within 20 s")
        log("%.0f s after Install: %r" % (time.time() - pressed, text))
        if player.poll() is not None:
            raise Failure("the player ended while the installer asked")
        # The user closes the player and clicks Retry (the default button).
        prefix.run(["taskkill", "/im", "tandemvue.exe"], timeout=30)
        try:
            player.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("the old player did not quit when its windows were closed")
        press(box, "Return")
        window = page(r"Run Tandemvue")
        log("the finish page offers to run Tandemvue and a desktop shortcut")
        press(window, "Return")
        try:
            status = installer.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure("the installer did not end after Finish")
        if status != 0:
            raise Failure("the installer ended with status %d" % status)
        check_installed(args, prefix)
        if not os.path.isfile(prefix.unix_path(r"C:\users\Public\Desktop\Tandemvue.lnk")):
            raise Failure("no desktop shortcut although its box was ticked")
        log("installed after Retry, with a desktop shortcut")
    finally:
        prefix.stop()


def two_view_clip(args, prefix):
    """The two-view (MV-HEVC) clip in mp4 with the second layer's parameter sets (lhvC), made
    with scripts/spatial/make-two-view-clips.sh (left eye red, right eye green): its Windows
    path."""
    tools = subprocess.run(["bash", os.path.join(args.source, "scripts", "spatial",
                                                 "build-clip-tools.sh"), "--cache-dir"],
                           capture_output=True, text=True)
    if tools.returncode != 0:
        raise NotRun("no two-view clip tools (bash scripts/spatial/build-clip-tools.sh builds "
                     "them)")
    folder = os.path.join(prefix.path, "two-view-clips")
    subprocess.run(["bash", os.path.join(args.source, "scripts", "spatial",
                                         "make-two-view-clips.sh"), folder, "20"],
                   check=True, timeout=240, stdout=subprocess.DEVNULL)
    path = r"C:\users\Public\two-view.mp4"
    shutil.copy(os.path.join(folder, "two-view-lhvc.mp4"), prefix.unix_path(path))
    return path


def check_spatial(args, xserver):
    """A two-view file plays in 3D: in side-by-side shutter mode the eyes take turns, each
    filling the window with its own colour (the base view alone would show only the left)."""
    prefix = fresh_copy(args, "spatial", xserver)
    try:
        port = CAST_PORT
        player = start_player(prefix, args, [two_view_clip(args, prefix)])
        video, _ = wait_for_pair(xserver, player)
        wait_for_picture(xserver, video[2], "the two-view clip",
                         lambda pixels: True if share(pixels, lambda p: close_to(p, EYE_RED)) > 0.2
                         else "red %.2f" % share(pixels, lambda p: close_to(p, EYE_RED)))
        wait_for_port(port, player)
        phone(args, port, "setMode3D:mode=1")
        deadline = time.time() + 40
        seen = set()
        while time.time() < deadline and len(seen) < 2:
            pixels = xserver.screenshot().samples(picture_box(video[2]), step=4)
            red = share(pixels, lambda p: close_to(p, EYE_RED))
            green = share(pixels, lambda p: close_to(p, EYE_GREEN))
            if red > 0.3 and green < 0.01:
                seen.add("left")
            if green > 0.3 and red < 0.01:
                seen.add("right")
        if seen != {"left", "right"}:
            raise Failure("the two-view clip in side-by-side shutter mode showed only %s"
                          % (sorted(seen) or "no eye"))
        log("two views, side by side: the red left view and the green right view in turn")
        if player.poll() is not None:
            raise Failure("the player ended with status %s" % player.returncode)
    finally:
        prefix.stop()


CHECKS = {
    "install": None,
    "start": check_start,
    "handoff": check_handoff,
    "scheme": check_scheme,
    "about": check_about,
    "cast": check_cast,
    "stereo": check_stereo,
    "update": check_update,
    "uninstall": check_uninstall,
    "online": check_online,
    "subtitles": check_subtitles,
    "explorer": check_explorer,
    "pictures": check_pictures,
    "retry": check_update_retry,
    "spatial": check_spatial,
}
# The online check needs a network of its own too: the page and the clip are served there.
NETWORK_CHECKS = {"cast", "stereo", "online", "spatial"}


def enter_network_namespace():
    """Runs this script again in a network namespace with nothing but its own loopback."""
    if os.environ.get("TANDEMVUE_IN_NETNS") == "1":
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        # The X server started here cannot see the abstract sockets of the servers outside: in
        # the shared /tmp/.X11-unix it would take their display numbers and remove their socket
        # files. A folder of this namespace's own keeps them apart.
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp/.X11-unix"],
                       check=True)
        return
    if not shutil.which("unshare") or os.geteuid() != 0:
        raise NotRun("a network namespace of the test's own needs root and unshare")
    env = dict(os.environ, TANDEMVUE_IN_NETNS="1")
    done = subprocess.run(["unshare", "--net", "--mount", "--propagation", "private", "--",
                           sys.executable] + sys.argv, env=env)
    sys.exit(done.returncode)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("check", choices=sorted(CHECKS))
    parser.add_argument("--build", required=True, help="the Windows build folder")
    parser.add_argument("--work", required=True, help="folder for the prefixes")
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    args.build, args.work, args.source = (os.path.abspath(p) for p in (args.build, args.work,
                                                                     args.source))
    try:
        if not os.access(WINE, os.X_OK):
            raise NotRun("wine64 is not installed (scripts/install-deps.sh --test installs it)")
        if args.check in NETWORK_CHECKS:
            enter_network_namespace()
        screen = os.path.join(args.work, "screen-" + args.check)
        shutil.rmtree(screen, ignore_errors=True)
        xserver = XServer(screen)
        try:
            if args.check == "install":
                make_template(args, xserver)
            else:
                CHECKS[args.check](args, xserver)
        except Failure:
            kept = os.path.join(screen, "failed.xwd")
            if os.path.isfile(kept):
                log("the screen when it failed: %s (convert xwd:FILE out.png shows it)" % kept)
            raise
        finally:
            xserver.stop()
    except NotRun as reason:
        print("wine-app test not run: %s" % reason)
        return 1 if os.environ.get("CI") == "true" else 77
    except Failure as problem:
        print("FAILED: %s" % problem)
        for copy in COPIES:
            if os.path.isdir(copy):
                print("the prefix is kept for inspection: %s (its player logs: *.log there)"
                      % copy)
        return 1
    log("passed: %s" % args.check)
    # A passing check's prefix copy (its own files beside the linked system folder) and its
    # screen folder go; the template stays for the checks after it.
    for copy in COPIES:
        shutil.rmtree(copy, ignore_errors=True)
    shutil.rmtree(os.path.join(args.work, "screen-" + args.check), ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
