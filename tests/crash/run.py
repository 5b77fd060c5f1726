#!/usr/bin/env python3
"""Crash and fault driver: interrupts the program's writing steps and checks what they leave.

For each step (lot creation, a return run, a client import, a compaction) it runs the step once
uninterrupted on a fresh copy of a prepared data folder, then N times on fresh copies killed
with SIGKILL at a random moment. After every kill the database must pass PRAGMA
integrity_check, hold either exactly what it held before the step or exactly what one
uninterrupted run leaves, and running the step again must leave what one uninterrupted run
leaves. A remittance killed the same way may leave in the transfer folder only a whole copy of
the company folder's file, and the next run must remove the killed run's temporary files. It
also fills a small file system (a tmpfs, when run as root; skipped otherwise) during
a remittance, a return and an import, and starts two return runs at once.

Prints one line per case: name tries failures.  Exit status 1 when any case failed.
    tests/crash/run.py [--tries 100] [--clients 20000] [--build build] [--keep DIR]
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
AGREEMENT = "4321"


class Driver:
    def __init__(self, build, work):
        self.zav = os.path.join(build, "zav")
        self.helper = os.path.join(build, "tests", "crash", "zav_crashdriver")
        self.work = work
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LANG="pt_BR.UTF-8")
        self.count = 0

    def run(self, args, check=True, timeout=600):
        p = subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True, timeout=timeout)
        if check and p.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(args), p.returncode, p.stderr.strip()))
        return p

    def digest(self, folder):
        out = self.run([self.helper, "digest", folder], check=False)
        if out.returncode != 0:
            return "unopenable: " + out.stderr.strip()
        lines = dict(line.split(" ", 1) for line in out.stdout.strip().splitlines())
        if lines.get("integrity") != "ok":
            return "damaged: " + lines.get("integrity", "")
        return lines["digest"]

    def fresh(self, source):
        self.count += 1
        target = os.path.join(self.work, "try%05d" % self.count)
        self.copy(source, target)
        return target

    def copy(self, source, target):
        shutil.copytree(source, target, symlinks=True)
        self.run([self.helper, "relocate", target, source])


def steps(d):
    """name -> (command for a folder, whether a re-run after a completed step is also checked)"""
    return {
        "lot": (lambda f: [d.helper, "lote", f], False),
        "return": (lambda f: [d.zav, "--data", f, "retorno", "--convenio", AGREEMENT, "--criar-pastas", "sim"], True),
        "import": (lambda f: [d.zav, "--data", f, "importar", "--arquivo", os.path.join(f, "CLIENTES.cad")], True),
        "compaction": (lambda f: [d.helper, "compactar", f], True),
    }


def account(n):
    base = str(n).rjust(6, "0")[-6:]
    digits = "0" + base
    total = 0
    for i, w in enumerate([2, 1, 2, 1, 2, 1, 2]):
        p = int(digits[i]) * w
        total += p - 9 if p > 9 else p
    return base + str(0 if total % 10 == 0 else 10 - total % 10)


def write_client_file(path, lines):
    rnd = random.Random(7)
    with open(path, "wb") as f:
        for i in range(lines):
            acct = account(rnd.randrange(100000, 999999))
            if i % 50 == 0:
                acct = acct[:-1] + str((int(acct[-1]) + 1) % 10)  # a wrong check digit
            name = ("importado %d" % i).ljust(30)
            ident = ("IMP%d" % i).ljust(25)
            f.write((name + ident + acct.rjust(14)).encode("cp1252") + b"\r\n")


def prepare(d, clients):
    base = os.path.join(d.work, "prepared")
    d.run([d.helper, "prepare", base, str(clients)])
    before_remittance = os.path.join(d.work, "before-remittance")
    d.copy(base, before_remittance)
    d.run([d.zav, "--data", base, "remessa", "--convenio", AGREEMENT, "--lote", "1", "--criar-pastas", "sim"])
    # The stand-in transfer program answers the remittance; the return waits in the reception folder.
    d.run(["sh", os.path.join(base, "EDI", "edi.sh")])
    write_client_file(os.path.join(base, "CLIENTES.cad"), max(1000, clients // 4))
    shutil.copy(os.path.join(base, "CLIENTES.cad"), os.path.join(before_remittance, "CLIENTES.cad"))
    return base, before_remittance


def supports_import(d):
    return "importar" in d.run([d.zav, "--help"], check=False).stdout + d.run([d.zav, "--help"], check=False).stderr


def crash_case(d, name, command, rerun_after, base, tries):
    before = d.digest(base)
    reference = d.fresh(base)
    start = time.monotonic()
    d.run(command(reference))
    duration = time.monotonic() - start
    after = d.digest(reference)
    failures = 0
    for _ in range(tries):
        folder = d.fresh(base)
        p = subprocess.Popen(command(folder), env=d.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(random.uniform(0, duration))
        p.send_signal(signal.SIGKILL)
        p.wait()
        state = d.digest(folder)
        ok = state in (before, after)
        if ok and (state == before or rerun_after):
            # The user runs the step again: the outcome is one uninterrupted run's.
            again = d.run(command(folder), check=False)
            # A completed return run leaves nothing to process (3); a completed import has moved
            # its file away, so the same command finds no file (1).
            moved = name == "import" and not os.path.exists(os.path.join(folder, "CLIENTES.cad"))
            ok = (again.returncode in (0, 3) or (moved and again.returncode == 1)) and d.digest(folder) == after
        if not ok:
            failures += 1
            print("  %s: %s left %s" % (name, folder, state), file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return failures


def two_at_once(d, base, tries):
    command = steps(d)["return"][0]
    reference = d.fresh(base)
    d.run(command(reference))
    after = d.digest(reference)
    failures = 0
    for _ in range(tries):
        folder = d.fresh(base)
        procs = [subprocess.Popen(command(folder), env=d.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                 for _ in range(2)]
        codes = [p.wait() for p in procs]
        state = d.digest(folder)
        if state != after or 0 not in codes:
            failures += 1
            print("  two returns at once: %s left %s (exit %s)" % (folder, state, codes), file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return failures


TEMPORARY = re.compile(r"^\..+\.[^.]+\.[A-Za-z0-9]{6}$")  # a PendingFile's name before its rename


def remittance_files(folder):
    """The lot's file in the company folder and its copy in the transfer folder (None: not there)."""
    found = []
    for sub in (os.path.join("Remessas", "CV00" + AGREEMENT), os.path.join("EDI", "Envio")):
        where = os.path.join(folder, sub)
        names = [n for n in (os.listdir(where) if os.path.isdir(where) else [])
                 if n.lower().startswith("da") and n.lower().endswith("0001.txt")]
        found.append(os.path.join(where, names[0]) if names else None)
    return found


def temporaries(folder):
    return [os.path.join(r, f) for r, _, fs in os.walk(folder) for f in fs if TEMPORARY.match(f)]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def remittance_case(d, base, tries):
    """A remittance killed at a random moment. The transfer folder may hold only a whole copy of
    the company folder's file (its copy takes its name last); the next run removes the temporary
    files the killed one left and writes both again."""
    command = lambda f: [d.zav, "--data", f, "remessa", "--convenio", AGREEMENT, "--lote", "1",
                         "--criar-pastas", "sim", "--substituir", "sim"]
    reference = d.fresh(base)
    start = time.monotonic()
    d.run(command(reference))
    duration = time.monotonic() - start
    whole = read(remittance_files(reference)[0])
    failures = 0
    for _ in range(tries):
        folder = d.fresh(base)
        p = subprocess.Popen(command(folder), env=d.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(random.uniform(0, duration))
        p.send_signal(signal.SIGKILL)
        p.wait()
        problems = []
        company, copy = remittance_files(folder)
        if copy and not company:
            problems.append("a copy to send and no file in Remessas")
        for path in (company, copy):
            if path and read(path) != whole:
                problems.append("%s is not the whole file" % path)
        again = d.run(command(folder), check=False)
        if again.returncode != 0:
            problems.append("the next run failed (%d): %s" % (again.returncode, again.stderr.strip()))
        left = temporaries(folder)
        if left:
            problems.append("left after the next run: %s" % ", ".join(left))
        company, copy = remittance_files(folder)
        if not company or not copy or read(company) != whole or read(copy) != whole:
            problems.append("the next run did not write both files")
        if problems:
            failures += 1
            print("  remittance: %s: %s" % (folder, "; ".join(problems)), file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return failures


def can_mount_tmpfs(work):
    if os.geteuid() != 0:
        return False
    probe = os.path.join(work, "probe")
    os.makedirs(probe, exist_ok=True)
    ok = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", probe],
                        stderr=subprocess.DEVNULL).returncode == 0
    if ok:
        subprocess.run(["umount", probe])
    return ok


def full_disk(d, name, command, base, tries):
    """The data folder on a tmpfs a little larger than the folder: the step runs out of space at a
    different point each try. It may fail, but must leave the database whole and either as it was
    or as one complete run leaves it; a remittance must leave no half file."""
    before = d.digest(base)
    reference = d.fresh(base)
    d.run(command(reference))
    after = d.digest(reference)
    size = sum(os.path.getsize(os.path.join(r, f)) for r, _, fs in os.walk(base) for f in fs)
    failures = 0
    for i in range(tries):
        mount = os.path.join(d.work, "full%04d" % i)
        os.makedirs(mount)
        room = size + 64 * 1024 + (i * size // max(1, tries)) * 2
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % room, "tmpfs", mount], check=True)
        try:
            folder = os.path.join(mount, "data")
            d.copy(base, folder)
            d.run(command(folder), check=False)
            state = d.digest(folder)
            ok = state in (before, after)
            for root, _, files in os.walk(os.path.join(folder, "EDI")):
                for f in files:
                    p = os.path.join(root, f)
                    if f.lower().endswith(".txt") and os.path.getsize(p) % 152 != 0:
                        ok = False
            if not ok:
                failures += 1
                print("  %s on a full disk (%d bytes): %s" % (name, room, state), file=sys.stderr)
        finally:
            subprocess.run(["umount", mount])
            shutil.rmtree(mount, ignore_errors=True)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tries", type=int, default=100)
    parser.add_argument("--clients", type=int, default=20000)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--keep", help="work folder to keep (default: a temporary one, removed)")
    parser.add_argument("--only", nargs="*", help="cases to run")
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="zav-crash-")
    os.makedirs(work, exist_ok=True)
    d = Driver(os.path.abspath(args.build), work)
    base, before_remittance = prepare(d, args.clients)
    wanted = lambda case: not args.only or case in args.only
    failed = False

    def report(case, tries, failures):
        nonlocal failed
        print("%s %d %d" % (case, tries, failures), flush=True)
        failed = failed or failures > 0

    for name, (command, rerun_after) in steps(d).items():
        if not wanted(name):
            continue
        if name == "import" and not supports_import(d):
            print("%s skipped (no importar command)" % name)
            continue
        report("kill9." + name, args.tries, crash_case(d, name, command, rerun_after, base, args.tries))
    if wanted("remittance"):
        report("kill9.remittance", args.tries, remittance_case(d, before_remittance, args.tries))
    if wanted("two_returns"):
        report("two_returns_at_once", args.tries, two_at_once(d, base, args.tries))
    if any(wanted(c) for c in ("full_remittance", "full_return", "full_import")):
        if can_mount_tmpfs(work):
            remit = lambda f: [d.zav, "--data", f, "remessa", "--convenio", AGREEMENT, "--lote", "1",
                               "--criar-pastas", "sim"]
            if wanted("full_remittance"):
                report("full_disk.remittance", args.tries, full_disk(d, "remittance", remit, before_remittance, args.tries))
            if wanted("full_return"):
                report("full_disk.return", args.tries, full_disk(d, "return", steps(d)["return"][0], base, args.tries))
            if wanted("full_import") and supports_import(d):
                report("full_disk.import", args.tries, full_disk(d, "import", steps(d)["import"][0], base, args.tries))
        else:
            print("full_disk skipped (needs root and tmpfs)")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
