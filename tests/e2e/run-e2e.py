#!/usr/bin/env python3
"""End-to-end runs of the real updater against a real HTTP server.

Each run plays one scenario inside a private user, network and mount namespace: only loopback, a
hosts file bind-mounted over /etc/hosts that sends the update host to 127.0.0.1, and nginx (or,
for a body cut short, truncating_server.py) on 127.0.0.1:80. The updater is the native build's
ELF or, with --wine-run, the PE32 under Wine.

Usage: run-e2e.py SCENARIO --updater FILE --product FILE --host NAME --work DIR
                  [--wine-run FILE --wine-prefix DIR]

Exit status: 0 passed, 1 failed, 77 skipped (no user namespaces here). The scenario's files stay
in DIR/SCENARIO for a look after a failure; the next run starts it afresh.
"""
import argparse
import ctypes
import hashlib
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tarfile
import time
import traceback

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
URL_PATH = "/mirendos/6.36.2/quon-6.36.2.tgz"
REFERENCE = "quon-6.36.2.tgz.sha256"
PACKAGE = "quon.tgz"
# Any one wait: a program's exit, a server's start, the end of what a run left behind.
TIMEOUT = 60
# The first Wine run in a build tree creates its prefix first.
FIRST_RUN_TIMEOUT = 180
PR_SET_CHILD_SUBREAPER = 36


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def tool(name):
    found = shutil.which(name) or shutil.which(name, path="/usr/sbin:/sbin:/usr/bin:/bin")
    if found is None:
        raise Failure(f"{name} is not installed (scripts/install-deps installs it)")
    return found


def windows_path(posix):
    """How the updater shows a path: both builds see the file system as drive Z:."""
    return "Z:" + posix.replace("/", "\\")


def posix_path(recorded):
    """The product's working directory as recorded: Z:\\... under Wine, a POSIX path natively."""
    if re.match(r"^[A-Za-z]:\\", recorded):
        check(recorded[0] in "zZ", f"recorded directory {recorded!r} is not on drive Z:")
        recorded = recorded[2:].replace("\\", "/")
    return recorded.rstrip("/") or "/"


# ---- processes ---------------------------------------------------------------------------------

def children():
    """Own child processes, with their state; orphans of the runs land here (subreaper)."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == me:
            found.append((int(entry), fields[0]))
    return found


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


def wait_for(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


# ---- the sandbox -------------------------------------------------------------------------------

class Sandbox:
    """One scenario's namespace set-up, server and programs; close() leaves no process behind."""

    def __init__(self, options, directory):
        self.options = options
        self.dir = directory
        self.wine = options.wine_run is not None
        self.server = None
        self.server_log = None
        self.runs = 0
        libc = ctypes.CDLL(None, use_errno=True)
        # A relaunched updater and the product it starts outlive their parents; as subreaper
        # the runner sees them and can wait for them.
        if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
            raise Failure("prctl(PR_SET_CHILD_SUBREAPER): " + os.strerror(ctypes.get_errno()))
        subprocess.run([tool("ip"), "link", "set", "lo", "up"], check=True)
        hosts = os.path.join(directory, "hosts")
        write(hosts, f"127.0.0.1 localhost\n127.0.0.1 {options.host}\n".encode())
        subprocess.run([tool("mount"), "--bind", hosts, "/etc/hosts"], check=True)
        if self.wine:
            # Wine creates its sockets in wineserver, so this namespace needs a wineserver of its
            # own: one of the same prefix elsewhere (a unit test running beside this one) would
            # connect from the outer network, or from another scenario's. Debian's Wine finds
            # the server under /run/user/UID/wine when that exists, otherwise under $TMPDIR, in
            # the directory named by the prefix's "wineserver" file; both are made private here.
            private = os.path.join(directory, "tmp")
            os.mkdir(private, 0o700)
            os.environ["TMPDIR"] = private
            run_user = f"/run/user/{os.getuid()}"
            if os.path.isdir(run_user):
                own_run = os.path.join(directory, "run-user")
                os.mkdir(own_run, 0o700)
                subprocess.run([tool("mount"), "--bind", own_run, run_user], check=True)

    # -- servers --

    def start_nginx(self, web_root):
        state = os.path.join(self.dir, "nginx")
        os.mkdir(state)
        with open(os.path.join(HERE, "nginx.conf")) as f:
            conf = f.read().replace("@DIR@", state).replace("@WEB_ROOT@", web_root)
        conf_path = os.path.join(state, "nginx.conf")
        write(conf_path, conf.encode())
        self.server_log = os.path.join(state, "error.log")
        self._start([tool("nginx"), "-p", state, "-c", conf_path, "-e", self.server_log],
                    "nginx")
        wait_for(self._listening, "nginx to listen on 127.0.0.1:80")

    def start_truncating_server(self, package, sent):
        self.request_log = os.path.join(self.dir, "request.bin")
        ready = os.path.join(self.dir, "server.ready")
        self._start([sys.executable, os.path.join(HERE, "truncating_server.py"), package,
                     str(sent), self.request_log, ready], "truncating server")
        self.server_log = os.path.join(self.dir, "server.out")
        wait_for(lambda: os.path.exists(ready) or self.server.poll() is not None,
                 "the truncating server to listen")
        check(self.server.poll() is None, "the truncating server ended at start")

    def _start(self, command, name):
        log = open(os.path.join(self.dir, "server.out"), "wb")
        self.server = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT)
        log.close()
        self.server_name = name

    def _listening(self):
        if self.server.poll() is not None:
            raise Failure(f"{self.server_name} ended at start: " +
                          read(os.path.join(self.dir, "server.out")).decode(errors="replace"))
        with socket.socket() as s:
            return s.connect_ex(("127.0.0.1", 80)) == 0

    # -- programs --

    def run(self, program, cwd, name):
        """Runs a program to its end; returns its exit code and its captured output."""
        command = [program]
        if self.wine:
            command = [self.options.wine_run, self.options.wine_prefix] + command
        stdout_path = os.path.join(self.dir, name + ".stdout")
        stderr_path = os.path.join(self.dir, name + ".stderr")
        # Files, not pipes: a wineserver started by the run would hold a pipe open.
        with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
            process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=err)
        timeout = FIRST_RUN_TIMEOUT if self.runs == 0 and self.wine else TIMEOUT
        self.runs += 1
        try:
            code = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{name} still runs after {timeout} s")
        self.wait_for_leftovers()
        stderr = read(stderr_path)
        # The native programs print nothing on standard error; a sanitizer report lands there.
        if not self.wine:
            check(stderr == b"", f"{name} wrote to standard error:\n" +
                  stderr.decode(errors="replace"))
        return code, read(stdout_path).decode("utf-8", errors="replace")

    def wait_for_leftovers(self):
        """Waits for every process a run left behind (relaunched updater, product, wineserver)."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            left = [(pid, state) for pid, state in children()
                    if self.server is None or pid != self.server.pid]
            for pid, state in left:
                if state == "Z":
                    os.waitpid(pid, 0)
            running = [pid for pid, state in left if state != "Z"]
            if not running:
                return
            if time.monotonic() > deadline:
                raise Failure(f"still running after {TIMEOUT} s: " +
                              "; ".join(f"{pid} {command_line(pid)}" for pid in running))
            time.sleep(0.05)

    def close(self):
        """Stops Wine, the server and anything left; whatever happened before."""
        if self.wine:
            env = dict(os.environ, WINEPREFIX=self.options.wine_prefix)
            subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if self.server is not None and self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        for _ in range(100):
            left = children()
            if not left:
                break
            for pid, state in left:
                if state == "Z":
                    os.waitpid(pid, 0)
                else:
                    os.kill(pid, signal.SIGKILL)
            time.sleep(0.05)


# ---- packages and install directories ----------------------------------------------------------

def package_bytes(members, directory):
    """A gzip'd tar (ustar) of (name, content, mode) members; content None makes a directory."""
    path = os.path.join(directory, "package.tgz")
    with tarfile.open(path, "w:gz", format=tarfile.USTAR_FORMAT) as tar:
        for name, content, mode in members:
            info = tarfile.TarInfo(name)
            info.mode = mode
            info.mtime = 1700000000
            if content is None:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = len(content)
                tar.addfile(info, _Bytes(content))
    return read(path)


class _Bytes:
    def __init__(self, data):
        self.data, self.at = data, 0

    def read(self, n=-1):
        n = len(self.data) - self.at if n < 0 else n
        piece = self.data[self.at:self.at + n]
        self.at += len(piece)
        return piece


def regular_members(product):
    """The package of the successful runs: the product, a directory entry, a file below it, and a
    large incompressible file in directories that the archive never names (so that they are
    created as parents, and so that the download takes many receives)."""
    return [
        ("quon.exe", product, 0o755),
        ("readme.txt", b"quon 6.36.2\r\nThe network product, freshly updated.\r\n", 0o644),
        ("docs/", None, 0o755),
        ("docs/guide.txt", b"Start quon.exe to connect.\n", 0o644),
        ("data/levels/one.dat", random.Random(636).randbytes(300 * 1024), 0o644),
    ]


def reference_for(data):
    return f"{sha256(data)}  quon-6.36.2.tgz\n".encode()


class Scenario:
    def __init__(self, sandbox, options):
        self.sandbox = sandbox
        self.options = options
        self.dir = sandbox.dir
        self.host = options.host
        self.updater = read(options.updater)
        self.product = read(options.product)
        self.install = os.path.join(self.dir, "install")
        self.web_root = os.path.join(self.dir, "www")
        os.mkdir(self.install)
        os.makedirs(self.web_root + os.path.dirname(URL_PATH))

    def publish(self, package):
        write(self.web_root + URL_PATH, package)

    def place(self, name, data, mode=0o755):
        write(os.path.join(self.install, name), data, mode)

    def install_listing(self):
        found = []
        for root, dirs, files in os.walk(self.install):
            for name in dirs + files:
                found.append(os.path.relpath(os.path.join(root, name), self.install))
        return sorted(found)

    def expect_listing(self, expected):
        listing = self.install_listing()
        check(listing == sorted(expected),
              f"install directory holds {listing}, expected {sorted(expected)}")
        print(f"ok  install directory holds exactly {', '.join(sorted(expected))}")

    def expect_members(self, members):
        for name, content, _ in members:
            path = os.path.join(self.install, name)
            if content is None:
                check(os.path.isdir(path), f"{name} was not created as a directory")
            else:
                check(os.path.isfile(path), f"{name} was not extracted")
                check(read(path) == content, f"{name} differs from the packaged file")
        print(f"ok  extracted as packaged: {', '.join(m[0] for m in members)}")

    def expect_started_once(self):
        started = os.path.join(self.install, "started.txt")
        check(os.path.exists(started), "the product was not started (no started.txt)")
        lines = read(started).decode().splitlines()
        check(len(lines) == 1, f"the product was started {len(lines)} times: {lines}")
        fields = lines[0].split("\t")
        check(fields[1:] == ["--do-update"],
              f"the product got the arguments {fields[1:]}, expected exactly ['--do-update']")
        check(posix_path(fields[0]) == self.install,
              f"the product ran in {fields[0]!r}, expected the install directory {self.install}")
        print(f"ok  the product started once, with exactly --do-update, in {fields[0]}")
        return fields[0]

    def expect_not_started(self):
        check(not os.path.exists(os.path.join(self.install, "started.txt")),
              "the product was started")
        print("ok  nothing started")

    def expect_access_log(self, status, size):
        log = read(os.path.join(self.dir, "nginx", "access.log")).decode().splitlines()
        expected = (f'{status} {size} "GET {URL_PATH} HTTP/1.1" host="{self.host}" '
                    f'agent="Quon" range="-"')
        check(log == [expected], f"nginx served {log}, expected [{expected!r}]")
        print(f"ok  one request: {expected}")

    def run_updater_role(self):
        """The updater as the relaunch leaves it: updater.exe, run in its own directory."""
        self.place("updater.exe", self.updater)
        code, output = self.sandbox.run(os.path.join(self.install, "updater.exe"), self.install,
                                        "updater")
        check(code == 0, f"the updater exited with {code}")
        return output


# ---- the console output ------------------------------------------------------------------------

PROGRESS = re.compile(r"(?:\rdownloading (\d+)% complete)+")


def progress_values(line):
    check(PROGRESS.fullmatch(line) is not None, f"not a progress line: {line!r}")
    values = [int(v) for v in re.findall(r"\rdownloading (\d+)% complete", line)]
    check(values == sorted(values), f"the percentages go back: {values}")
    return values


def expect_download_lines(lines, host, last_percentage):
    """The lines every run that reaches the body shows first; returns the rest."""
    check(lines[:3] == [f"resolving {host}", f"connecting to {host}", "sending request"],
          f"the first lines are {lines[:3]}")
    check(len(lines) > 3, "no progress line")
    values = progress_values(lines[3])
    check(values[-1] == last_percentage,
          f"the progress ends at {values[-1]}%, expected {last_percentage}%")
    print(f"ok  resolving, connecting, sending; progress {values[0]}% .. {values[-1]}% "
          f"in {len(values)} updates")
    return lines[4:]


def expect_pause_at_end(output):
    check(output.endswith("\n\npress any key to exit\n"),
          f"the output does not end with the pause: {output[-80:]!r}")


def show(output):
    return "\n".join("    | " + repr(line) for line in output.split("\n"))


# ---- scenarios ---------------------------------------------------------------------------------

def relaunch_install(s):
    """Installed as quon.exe and started from elsewhere: relaunch, delete, download, verify,
    extract, start the product."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.publish(package)
    s.place("quon.exe", s.updater)
    s.place(REFERENCE, reference_for(package), 0o644)
    elsewhere = os.path.join(s.dir, "elsewhere")
    os.mkdir(elsewhere)
    s.sandbox.start_nginx(s.web_root)

    code, output = s.sandbox.run(os.path.join(s.install, "quon.exe"), elsewhere, "relaunch")
    check(code == 0, f"the relaunch role exited with {code}")
    # Natively the relaunched updater and the product share the console with the relaunch;
    # under Wine each started program gets a console of its own, and the relaunch says nothing.
    if s.sandbox.wine:
        check(output == "", f"the relaunch role wrote:\n{show(output)}")
        print("ok  the relaunch role wrote nothing")
    else:
        lines = output.split("\n")
        rest = expect_download_lines(lines, s.host, 100)
        check(rest == ["uncompressing",
                       f"quon demo product started with --do-update in {s.install}", ""],
              f"after the download:\n{show(output)}")
        print("ok  console: uncompressing, then the product's own line")

    check(read(os.path.join(s.install, "updater.exe")) == s.updater,
          "updater.exe is not a copy of the updater")
    print("ok  updater.exe is a copy of the updater")
    check(read(os.path.join(s.install, "quon.exe")) == s.product,
          "quon.exe was not replaced by the packaged product")
    print("ok  the old quon.exe was deleted and replaced by the packaged product")
    s.expect_members(members)
    s.expect_started_once()
    check(read(os.path.join(s.install, PACKAGE)) == package,
          "quon.tgz in the install directory is not the package")
    check(os.listdir(elsewhere) == [], f"the starting directory got {os.listdir(elsewhere)}")
    print("ok  quon.tgz left in the install directory (the updater's working directory), "
          "nothing in the starting directory")
    s.expect_access_log(200, len(package))
    s.expect_listing([m[0].rstrip("/") for m in members] +
                     ["updater.exe", REFERENCE, PACKAGE, "started.txt", "data", "data/levels"])


def bad_reference(s):
    """A reference that does not match the package: nothing extracted, nothing started."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.publish(package)
    wrong = sha256(b"some other package")
    s.place(REFERENCE, f"{wrong}  quon-6.36.2.tgz\n".encode(), 0o644)
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    rest = expect_download_lines(output.split("\n"), s.host, 100)
    check(rest == ["uncompressing",
                   f"package failed verification: expected SHA-256 {wrong}, got {sha256(package)}",
                   "", "press any key to exit", ""],
          f"after the download:\n{show(output)}")
    print("ok  console: uncompressing, the verification line with both digests, the pause")
    check(read(os.path.join(s.install, PACKAGE)) == package, "quon.tgz is not the package")
    s.expect_listing(["updater.exe", REFERENCE, PACKAGE])
    s.expect_not_started()


def not_found(s):
    """The package missing on the server: nginx's 404 page has a length and a body, which is
    saved and then fails verification."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)  # only for the reference; never published
    s.place(REFERENCE, reference_for(package), 0o644)
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    saved = read(os.path.join(s.install, PACKAGE))
    check(b"404 Not Found" in saved, f"quon.tgz is not the 404 page: {saved[:200]!r}")
    print(f"ok  the 404 page ({len(saved)} bytes) was saved as quon.tgz")
    rest = expect_download_lines(output.split("\n"), s.host, 100)
    check(rest == ["uncompressing",
                   f"package failed verification: expected SHA-256 {sha256(package)}, "
                   f"got {sha256(saved)}",
                   "", "press any key to exit", ""],
          f"after the download:\n{show(output)}")
    print("ok  console: uncompressing, the verification line for the 404 page, the pause")
    s.expect_access_log(404, len(saved))
    s.expect_listing(["updater.exe", REFERENCE, PACKAGE])
    s.expect_not_started()


def truncated_body(s):
    """The server closes the connection halfway through the body: the receive failure, then the
    pause; no file written."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.place(REFERENCE, reference_for(package), 0o644)
    packaged = os.path.join(s.dir, "package.tgz")
    sent = len(package) // 2
    s.sandbox.start_truncating_server(packaged, sent)

    output = s.run_updater_role()
    request = read(s.sandbox.request_log)
    expected = (f"GET {URL_PATH} HTTP/1.1\r\nHost: {s.host}\r\nUser-Agent: Quon\r\n\r\n").encode()
    check(request == expected, f"the request was {request!r}, expected {expected!r}")
    print(f"ok  the request, byte for byte: {expected!r}")
    rest = expect_download_lines(output.split("\n"), s.host, sent * 100 // len(package))
    check(rest and re.fullmatch(r"recv failed: \d+:.*", rest[0]) is not None,
          f"no receive failure line after the progress:\n{show(output)}")
    expect_pause_at_end(output)
    print(f"ok  console: {rest[0]!r}, then the pause")
    s.expect_listing(["updater.exe", REFERENCE])
    print("ok  no quon.tgz written")
    s.expect_not_started()


def file_as_parent(s):
    """A member below a path that the archive made a file: the extraction stops there; what came
    before stays, nothing is started."""
    before = [("readme.txt", b"first member\n", 0o644), ("data", b"a file, not a directory\n",
                                                           0o644)]
    members = before + [("data/inner.txt", b"cannot be written\n", 0o644),
                        ("quon.exe", s.product, 0o755)]
    package = package_bytes(members, s.dir)
    s.publish(package)
    s.place(REFERENCE, reference_for(package), 0o644)
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    install = windows_path(s.install)
    rest = expect_download_lines(output.split("\n"), s.host, 100)
    check(rest == ["uncompressing",
                   f"filetool: createDirectoryParents({install}\\data\\): not a directory: "
                   f"{install}\\data",
                   f"Untar quon.tgz: ostream failed: {install}\\data\\inner.txt",
                   "", "press any key to exit", ""],
          f"after the download:\n{show(output)}")
    print("ok  console: the not-a-directory line, the failed member, the pause")
    s.expect_members(before)
    s.expect_listing(["updater.exe", REFERENCE, PACKAGE, "readme.txt", "data"])
    s.expect_not_started()


def updater_console(s):
    """The updater role started directly, beside an old quon.exe: its whole console output."""
    members = regular_members(s.product)
    package = package_bytes(members, s.dir)
    s.publish(package)
    s.place("quon.exe", b"MZ the old product\n")
    s.place(REFERENCE, reference_for(package), 0o644)
    s.sandbox.start_nginx(s.web_root)

    output = s.run_updater_role()
    lines = output.split("\n")
    rest = expect_download_lines(lines, s.host, 100)
    # The product writes to the updater's console natively; under Wine to one of its own.
    product_lines = [] if s.sandbox.wine else [
        f"quon demo product started with --do-update in {s.install}"]
    check(rest == ["uncompressing"] + product_lines + [""],
          f"after the download:\n{show(output)}")
    check("delete file" not in output, "a deletion failed")
    print("ok  console: no deletion failure, uncompressing, no pause" +
          ("" if s.sandbox.wine else ", the product's own line"))
    check(read(os.path.join(s.install, "quon.exe")) == s.product,
          "the old quon.exe was not replaced")
    print("ok  the old quon.exe was deleted and replaced")
    s.expect_members(members)
    s.expect_started_once()
    s.expect_access_log(200, len(package))


SCENARIOS = {f.__name__: f for f in (relaunch_install, bad_reference, not_found, truncated_body,
                                     file_as_parent, updater_console)}


# ---- main --------------------------------------------------------------------------------------

def namespaces_missing():
    """Why the namespaces cannot be made here, or None."""
    try:
        probe = subprocess.run(["unshare", "--user", "--map-root-user", "--net", "--mount",
                                "true"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    except OSError as e:
        return f"unshare: {e}"
    if probe.returncode != 0:
        return probe.stderr.decode(errors="replace").strip() or f"exit code {probe.returncode}"
    return None


def inside(options):
    directory = os.path.join(os.path.realpath(options.work), options.scenario)
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    build = "windows (Wine)" if options.wine_run else "native"
    print(f"== {options.scenario}, {build} build, in {directory}")
    started = time.monotonic()
    # A stopped run still stops its servers (the finally below).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sandbox = None
    try:
        sandbox = Sandbox(options, directory)
        SCENARIOS[options.scenario](Scenario(sandbox, options))
    except Exception as failure:
        if isinstance(failure, Failure):
            print(f"FAILED: {failure}")
        else:  # a file the run should have made is missing, say
            print("FAILED: " + "".join(traceback.format_exception(failure)))
        if sandbox is not None and sandbox.server_log and os.path.exists(sandbox.server_log):
            print("server log:\n" + read(sandbox.server_log).decode(errors="replace"))
        print(f"the scenario's files are in {directory}")
        return 1
    finally:
        if sandbox is not None:
            sandbox.close()
    print(f"== passed in {time.monotonic() - started:.1f} s")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--updater", required=True)
    parser.add_argument("--product", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine-run")
    parser.add_argument("--wine-prefix")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    options = parser.parse_args()
    if (options.wine_run is None) != (options.wine_prefix is None):
        parser.error("--wine-run and --wine-prefix go together")
    if options.inside:
        return inside(options)
    reason = namespaces_missing()
    if reason is not None:
        print(f"SKIPPED: no private user, network and mount namespace here "
              f"(unshare --user --map-root-user --net --mount: {reason})")
        return SKIP
    sys.stdout.flush()
    return subprocess.call(["unshare", "--user", "--map-root-user", "--net", "--mount",
                            sys.executable, os.path.abspath(__file__), "--inside"] + sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
