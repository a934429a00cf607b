"""Runs vantorix-dump on one case: the case's files are written into a private directory, every
run is made there under a timeout, and what the files and the directory hold is noted before and
after, so that the oracles can tell a write. The runs' TMPDIR is a second, empty directory, which
must stay empty.
"""

import hashlib
import os
import shutil
import subprocess
import tempfile
from dataclasses import dataclass

from runs import RUNS


@dataclass
class RunResult:
    name: str
    args: list
    exit_code: int  # negative: the signal that ended it; None: the timeout ended it
    out: bytes
    err: bytes


def snapshot(directory):
    """Each file's name, bytes' digest and modification time (a directory or link: its kind)."""
    state = {}
    for entry in sorted(os.listdir(directory)):
        path = os.path.join(directory, entry)
        info = os.lstat(path)
        if not os.path.isfile(path) or os.path.islink(path):
            state[entry] = ("not a plain file", info.st_mtime_ns, info.st_mode)
            continue
        with open(path, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        state[entry] = (digest, info.st_mtime_ns, info.st_size)
    return state


def dump_environment():
    """The environment of every run: no code page chosen from outside, sanitizers that stop and say so."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("VANTORIX_")}
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env["LC_ALL"] = "C.UTF-8"
    return env


class Runner:
    def __init__(self, dump, sound_dir, fixtures_dir, timeout, work_root):
        self.dump = dump
        self.sources = {"sound": sound_dir, "fixtures": fixtures_dir}
        self.timeout = timeout
        self.work_root = work_root
        self.env = dump_environment()

    def sound_bytes(self, file_set, name):
        with open(os.path.join(self.sources[file_set.source], name), "rb") as f:
            return f.read()

    def write_files(self, directory, file_set, damaged=None, damaged_bytes=None, form="bytes"):
        for name in file_set.files():
            path = os.path.join(directory, name)
            if name == damaged and form != "bytes":
                if form == "fifo":
                    os.mkfifo(path)  # nobody writes it: a reader that opens it blocking waits for ever
                elif form == "directory":
                    os.mkdir(path)
                continue  # missing: nothing under the name
            data = damaged_bytes if name == damaged else self.sound_bytes(file_set, name)
            with open(path, "wb") as f:
                f.write(data)

    def run_all(self, directory, file_set, env):
        results = []
        for run in RUNS:
            args = run.args(file_set)
            try:
                done = subprocess.run([self.dump, *args], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                                      capture_output=True, timeout=self.timeout)
                results.append(RunResult(run.name, args, done.returncode, done.stdout, done.stderr))
            except subprocess.TimeoutExpired as expired:
                results.append(RunResult(run.name, args, None, expired.stdout or b"", expired.stderr or b""))
        return results

    def run_sound(self, file_set):
        """The runs on the sound files of a set, which the unchanged runs of its cases must repeat."""
        directory = tempfile.mkdtemp(prefix=f"sound-{file_set.name}-", dir=self.work_root)
        try:
            self.write_files(directory, file_set)
            return {r.name: r for r in self.run_all(directory, file_set, self.env)}
        finally:
            shutil.rmtree(directory, ignore_errors=True)

    def run_case(self, case):
        """The case's results and its directory's state before and after the runs."""
        directory = tempfile.mkdtemp(prefix="case-", dir=self.work_root)
        temporary = tempfile.mkdtemp(prefix="tmp-", dir=self.work_root)
        try:
            self.write_files(directory, case.file_set, case.damaged, case.damaged_bytes, case.form)
            before = snapshot(directory)
            results = self.run_all(directory, case.file_set, dict(self.env, TMPDIR=temporary))
            after = snapshot(directory)
            after.update({"$TMPDIR/" + name: state for name, state in snapshot(temporary).items()})
            return results, before, after
        finally:
            shutil.rmtree(directory, ignore_errors=True)
            shutil.rmtree(temporary, ignore_errors=True)
