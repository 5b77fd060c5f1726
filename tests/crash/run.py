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

Backups, restores and key changes are killed at every one of their steps on the disk in turn
(each rename, link, unlink, folder made or removed and flush, counted by a preloaded library,
zav_killshim): a replaced backup must hold the whole older backup or the whole new one (also
over a destination a killed writer left a journal in), two restores killed one after the other
and a killed key change must leave a data folder that opens, and the next run must complete.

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
        self.shim = os.path.join(build, "tests", "crash", "zav_killshim.so")
        self.work = work
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LANG="pt_BR.UTF-8")
        self.count = 0

    def run(self, args, check=True, timeout=600, env=None):
        p = subprocess.run(args, env=env or self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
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
        if lines.get("import") not in ("ok", "none"):
            return "Import.Mdb " + lines.get("import", "?")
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


def count_steps(d, command):
    """The steps on the disk of one uninterrupted run of command."""
    log = os.path.join(d.work, "steps.log")
    if os.path.exists(log):
        os.remove(log)
    d.run(command, env=dict(d.env, LD_PRELOAD=d.shim, ZAV_STEP_LOG=log))
    with open(log) as f:
        return len(f.read().splitlines())


def killed_at(d, command, step):
    """Runs command, killed just before its step-th step on the disk."""
    env = dict(d.env, LD_PRELOAD=d.shim, ZAV_KILL_AT=str(step))
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)


def hidden(*folders):
    return [os.path.join(f, n) for f in folders if os.path.isdir(f) for n in os.listdir(f) if n.startswith(".")]


def backup_steps(d, base, journal):
    """A backup replacing an older one (under another key, with less in it) killed before each
    of its steps: the destination holds the older backup or the new one, whole, each opening
    with its ZAV.ini; the next backup gives the new one and leaves nothing of the killed run."""
    src = d.fresh(base)
    older = os.path.join(d.work, "older-backup")
    shutil.rmtree(older, ignore_errors=True)
    d.run([d.zav, "--data", src, "copia-seguranca", "--destino", older])
    if journal:
        d.run([d.helper, "hot-journal", older], check=False)
        if not os.path.exists(os.path.join(older, "ZAV.mdb-journal")):
            raise RuntimeError("no journal left in " + older)
    probe = os.path.join(d.work, "older-probe")
    shutil.rmtree(probe, ignore_errors=True)
    shutil.copytree(older, probe)
    older_state = d.digest(probe)  # as a restore reads it: the journal rolled back
    d.run([d.zav, "--data", src, "trocar-senha"])
    d.run([d.helper, "lote", src])
    command = lambda bk: [d.zav, "--data", src, "copia-seguranca", "--destino", bk, "--substituir", "sim"]

    def destination(name):
        parent = os.path.join(d.work, name)
        shutil.rmtree(parent, ignore_errors=True)
        os.makedirs(parent)
        bk = os.path.join(parent, "copia")
        shutil.copytree(older, bk)
        return parent, bk

    _, reference = destination("backup-reference")
    d.run(command(reference))
    new_state = d.digest(reference)
    _, counted = destination("backup-counted")
    steps = count_steps(d, command(counted))
    failures = 0
    for step in range(1, steps + 2):
        parent, bk = destination("backup-step%03d" % step)
        killed_at(d, command(bk), step)
        state = d.digest(bk)
        problems = []
        if state not in (older_state, new_state):
            problems.append("left " + state)
        again = d.run(command(bk), check=False)
        if again.returncode != 0 or d.digest(bk) != new_state:
            problems.append("the next backup (%d) left %s" % (again.returncode, d.digest(bk)))
        if hidden(parent, bk):
            problems.append("left behind: " + ", ".join(hidden(parent, bk)))
        if problems:
            failures += 1
            print("  backup killed at step %d: %s" % (step, "; ".join(problems)), file=sys.stderr)
        else:
            shutil.rmtree(parent, ignore_errors=True)
    return steps + 1, failures


def restore_steps(d, base):
    """Two restores killed one after the other (the first at each of its steps with the second
    at a random one, and the other way round): the data folder opens, holding what it held or
    what one of the backups held, and a complete restore of the second backup then gives it."""
    src = d.fresh(base)
    backups, states = [], []
    for name in ("restore-x", "restore-y"):
        d.run([d.zav, "--data", src, "trocar-senha"])
        folder = os.path.join(d.work, name)
        shutil.rmtree(folder, ignore_errors=True)
        d.run([d.zav, "--data", src, "copia-seguranca", "--destino", folder])
        backups.append(folder)
        states.append(d.digest(folder))
        d.run([d.helper, "lote", src])
    d.run([d.zav, "--data", src, "trocar-senha"])
    states.append(d.digest(src))
    restore = lambda f, backup: [d.zav, "--data", f, "restaurar", "--origem", backup]
    first = count_steps(d, restore(d.fresh(src), backups[0]))
    second = count_steps(d, restore(d.fresh(src), backups[1]))
    rnd = random.Random(11)
    pairs = [(k, rnd.randint(1, second + 1)) for k in range(1, first + 2)]
    pairs += [(rnd.randint(1, first + 1), k) for k in range(1, second + 2)]
    failures = 0
    for k1, k2 in pairs:
        folder = d.fresh(src)
        killed_at(d, restore(folder, backups[0]), k1)
        killed_at(d, restore(folder, backups[1]), k2)
        state = d.digest(folder)
        problems = []
        if state not in states:
            problems.append("left " + state)
        again = d.run(restore(folder, backups[1]), check=False)
        if again.returncode != 0 or d.digest(folder) != states[1]:
            problems.append("the next restore (%d) left %s" % (again.returncode, d.digest(folder)))
        if problems:
            failures += 1
            print("  restores killed at steps %d and %d: %s: %s" % (k1, k2, folder, "; ".join(problems)),
                  file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return len(pairs), failures


def key_change_steps(d, base):
    """trocar-senha killed before each of its steps: the folder opens with what it held, and the
    next trocar-senha completes with one key left in ZAV.ini."""
    before = d.digest(base)
    command = lambda f: [d.zav, "--data", f, "trocar-senha"]
    steps = count_steps(d, command(d.fresh(base)))
    failures = 0
    for step in range(1, steps + 2):
        folder = d.fresh(base)
        killed_at(d, command(folder), step)
        problems = []
        if d.digest(folder) != before:
            problems.append("left " + d.digest(folder))
        again = d.run(command(folder), check=False)
        with open(os.path.join(folder, "ZAV.ini")) as f:
            pending = "ChaveNova" in f.read()
        if again.returncode != 0 or d.digest(folder) != before or pending:
            problems.append("the next change (%d) left %s%s" % (again.returncode, d.digest(folder),
                                                              ", a pending key" if pending else ""))
        if problems:
            failures += 1
            print("  key change killed at step %d: %s: %s" % (step, folder, "; ".join(problems)), file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return steps + 1, failures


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
    if wanted("backup_steps"):
        report("steps.backup", *backup_steps(d, base, journal=False))
    if wanted("backup_journal_steps"):
        report("steps.backup_over_a_journal", *backup_steps(d, base, journal=True))
    if wanted("restore_steps"):
        report("steps.two_restores", *restore_steps(d, base))
    if wanted("key_change_steps"):
        report("steps.key_change", *key_change_steps(d, base))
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
