"""The README as its reader uses it: every quick start pasted into a shell on
a machine set up by the two set-up commands, and every relative link of the
README and of docs/ leading somewhere. Run by CTest with CHARCELL_BUILD and
CHARCELL_SOURCE in the environment.

Every fenced block of README.md is ```sh (run by bash) or ```python (run by
a fresh python3), and all of them run in order in one shell, in a scratch copy
of the project folder (its entries linked, `build` a folder of links to the
build under test's entries), so that the quick starts' `export` and `cd`
reach the later blocks. The quick starts write only into a folder of their
own: a source that is a git checkout is left as `git status` saw it before
they ran. A block may be preceded by one marker line:

  <!-- quickstart: not run (REASON) -->
      the block is left out: the set-up commands themselves, what installs
      as root, what opens the window, what needs data sets not at hand;
  <!-- quickstart: on the test's own scheduler, put in place of SCHEDULER:8786 -->
      the test starts a Dask scheduler and a worker on a free port and puts
      their address where the block says SCHEDULER:8786.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ["CHARCELL_SOURCE"]
BUILD = os.environ["CHARCELL_BUILD"]
README = os.path.join(SOURCE, "README.md")

NOT_RUN = re.compile(r"<!-- quickstart: not run \(.+\) -->")
ON_SCHEDULER = "<!-- quickstart: on the test's own scheduler, put in place of SCHEDULER:8786 -->"
PLACEHOLDER = "SCHEDULER:8786"
# No process of the test's cluster may outlive a stuck run by long.
LIFETIME = 300


class Block:
    def __init__(self, line, language, text, marker):
        self.line, self.language, self.text, self.marker = line, language, text, marker


def fenced_blocks(path):
    """The fenced blocks of a Markdown file, each with the marker line just
    before it (blank lines between allowed), or None."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    blocks = []
    i = 0
    while i < len(lines):
        fence = re.match(r"^```(\S*)\s*$", lines[i])
        if not fence:
            i += 1
            continue
        start = i
        end = next(j for j in range(i + 1, len(lines)) if lines[j].startswith("```"))
        before = next((lines[j] for j in range(start - 1, -1, -1) if lines[j].strip()), "")
        marker = before if before.startswith("<!-- quickstart:") else None
        blocks.append(Block(start + 1, fence.group(1), "\n".join(lines[start + 1:end]), marker))
        i = end + 1
    return blocks


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Cluster:
    """A scheduler and one worker, each its own process group; the worker
    finds charcell in the build, as a worker machine finds it installed."""

    def __init__(self, folder):
        import distributed

        self.address = "127.0.0.1:%d" % free_port()
        self.processes = []
        self.start(["distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port",
                    self.address.split(":")[1], "--no-dashboard"], folder, "scheduler")
        self.start(["distributed.cli.dask_worker", "tcp://" + self.address, "--nworkers", "1", "--nthreads", "2",
                    "--no-dashboard", "--death-timeout", "30", "--local-directory", folder], folder, "worker")
        try:
            with distributed.Client("tcp://" + self.address, timeout=30) as client:
                client.wait_for_workers(1, timeout=60)
        except BaseException:
            self.stop()
            raise

    def start(self, args, folder, name):
        log = open(os.path.join(folder, name + ".log"), "wb")
        env = dict(os.environ, PYTHONPATH=os.path.join(BUILD, "python"))
        self.processes.append(subprocess.Popen(["timeout", "-s", "KILL", str(LIFETIME), sys.executable, "-m"] + args,
                                               stdout=log, stderr=subprocess.STDOUT, cwd=folder, env=env,
                                               start_new_session=True))

    def stop(self):
        for process in self.processes:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def scratch_project(folder, source, build):
    """A project folder whose entries are the source's and whose build/
    holds the entries of the build under test, each linked: a quick start
    that writes into the project's own folders writes into the source, where
    `git status` sees it, and one that makes a new entry of build/ (a folder
    of its own) leaves the build under test alone."""
    for name in os.listdir(source):
        if name not in (".git", "build"):
            os.symlink(os.path.join(source, name), os.path.join(folder, name))
    os.mkdir(os.path.join(folder, "build"))
    for name in os.listdir(build):
        os.symlink(os.path.join(build, name), os.path.join(folder, "build", name))


def checkout_status(source):
    """`git status` of the source, untracked files one by one, or None when
    the source is no git checkout (an unpacked release) or git is missing."""
    try:
        run = subprocess.run(["git", "-C", source, "status", "--porcelain", "--untracked-files=all"],
                             capture_output=True)
    except FileNotFoundError:
        return None
    return run.stdout if run.returncode == 0 else None


def run_quick_starts(readme, source, build, folder, cluster=None):
    """Runs the quick starts of readme in order in one shell, in a scratch
    project in folder; returns the run, the blocks run, the README lines of
    the blocks announced, and the source's git status before and after."""
    blocks = [b for b in fenced_blocks(readme) if b.marker is None or b.marker == ON_SCHEDULER]
    project = os.path.join(folder, "project")
    os.mkdir(project)
    scratch_project(project, source, build)
    script = ["set -euo pipefail"]
    for block in blocks:
        text = block.text
        if block.marker == ON_SCHEDULER:
            text = text.replace(PLACEHOLDER, cluster.address)
        script.append("echo '>>> README.md:%d' >&2" % block.line)
        if block.language == "python":
            script.append("python3 - <<'README_PYTHON_BLOCK'\n%s\nREADME_PYTHON_BLOCK" % text)
        else:
            script.append(text)
    # The reader's shell: nothing of the build on the paths until the
    # README puts it there.
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "QT_QPA_PLATFORM")}
    env["PATH"] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
    before = checkout_status(source)
    run = subprocess.run(["bash", "-c", "\n".join(script)], cwd=project, env=env, capture_output=True,
                         timeout=LIFETIME)
    announced = re.findall(r">>> (README\.md:\d+)", run.stderr.decode(errors="replace"))
    return run, blocks, announced, before, checkout_status(source)


class QuickStarts(unittest.TestCase):
    def test_every_block_is_shell_or_python_and_every_marker_is_known(self):
        blocks = fenced_blocks(README)
        self.assertTrue(any(b.marker is None for b in blocks))
        for block in blocks:
            self.assertIn(block.language, ("sh", "python"), "README.md:%d" % block.line)
            if block.marker is not None:
                self.assertTrue(NOT_RUN.fullmatch(block.marker) or block.marker == ON_SCHEDULER,
                                "README.md:%d: unknown marker %s" % (block.line, block.marker))
            if block.marker == ON_SCHEDULER:
                self.assertIn(PLACEHOLDER, block.text, "README.md:%d" % block.line)
        # The two set-up commands are the README's first commands, as they are.
        first = blocks[0].text.split("\n")
        self.assertEqual([line.split("#")[0].strip() for line in first],
                         ["bash scripts/start.sh", "bash scripts/test.sh"])

    def test_the_quick_starts_run_in_a_shell_and_leave_the_checkout_as_it_was(self):
        folder = tempfile.mkdtemp(prefix="charcell-readme-")
        cluster = None
        try:
            if any(b.marker == ON_SCHEDULER for b in fenced_blocks(README)):
                cluster_home = os.path.join(folder, "cluster")
                os.mkdir(cluster_home)
                cluster = Cluster(cluster_home)
            run, blocks, announced, before, after = run_quick_starts(README, SOURCE, BUILD, folder, cluster)
            self.assertEqual(run.returncode, 0, "the block at %s failed:\n%s\n%s" % (
                announced[-1] if announced else "?", run.stdout.decode(errors="replace")[-3000:],
                run.stderr.decode(errors="replace")[-3000:]))
            # Each block ran: the last one announced is the last one there is.
            self.assertEqual(announced[-1], "README.md:%d" % blocks[-1].line)
            if before is not None:
                self.assertEqual(after.decode(errors="replace"), before.decode(errors="replace"),
                                 "the quick starts wrote into the project")
        finally:
            if cluster:
                cluster.stop()
            shutil.rmtree(folder)

    def test_a_quick_start_writing_into_the_project_is_seen(self):
        """A git checkout of its own whose README writes once into a folder
        of its own below the build and once beside its pictures' sources."""
        folder = tempfile.mkdtemp(prefix="charcell-readme-")
        try:
            source, build = os.path.join(folder, "source"), os.path.join(folder, "build")
            os.makedirs(os.path.join(source, "pictures"))
            os.mkdir(build)
            with open(os.path.join(source, "README.md"), "w") as f:
                f.write("```sh\nmkdir -p build/try && cd build/try && touch kept\n```\n"
                        "```sh\ntouch ../../pictures/char00000.bmp\n```\n")
            open(os.path.join(source, "pictures", "OpenPicture.cpp"), "w").close()
            git = ["git", "-C", source, "-c", "user.name=t", "-c", "user.email=t@t"]
            subprocess.run(git + ["init", "-q"], check=True)
            subprocess.run(git + ["add", "."], check=True)
            subprocess.run(git + ["commit", "-q", "-m", "first"], check=True)
            run, _, _, before, after = run_quick_starts(os.path.join(source, "README.md"), source, build, folder)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(before, b"")
            self.assertEqual(after, b"?? pictures/char00000.bmp\n")
            self.assertEqual(os.listdir(build), [], "the build under test was written into")
        finally:
            shutil.rmtree(folder)


def slug(heading):
    """The anchor a Markdown heading is given on GitHub."""
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    inside_fence = False
    found = set()
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    for line in lines:
        if line.startswith("```"):
            inside_fence = not inside_fence
        elif not inside_fence and line.startswith("#"):
            found.add(slug(line.lstrip("#")))
    return found


def relative_links(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    text = re.sub(r"`[^`\n]*`", "", text)
    return [t for t in re.findall(r"\]\(([^)\s]+)\)", text) if not re.match(r"[a-z]+:", t)]


def broken_links(root):
    """Every relative link of root/README.md and root/docs/*.md that names no
    file, or an anchor its page does not have."""
    pages = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    pages += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    broken = []
    for page in pages:
        for link in relative_links(page):
            target, _, anchor = link.partition("#")
            target_path = os.path.normpath(os.path.join(os.path.dirname(page), target)) if target else page
            if not os.path.exists(target_path):
                broken.append("%s: %s (no such file)" % (os.path.relpath(page, root), link))
            elif anchor and target_path.endswith(".md") and anchor not in anchors(target_path):
                broken.append("%s: %s (no such heading)" % (os.path.relpath(page, root), link))
    return broken


class Links(unittest.TestCase):
    def test_every_relative_link_leads_to_a_file_and_heading(self):
        self.assertEqual(broken_links(SOURCE), [])

    def test_a_broken_link_is_found(self):
        folder = tempfile.mkdtemp()
        try:
            os.mkdir(os.path.join(folder, "docs"))
            with open(os.path.join(folder, "README.md"), "w") as f:
                f.write("# Top\n[a](docs/a.md#the-part) [b](docs/b.md) [c](#top) `[d](no.md)`\n")
            with open(os.path.join(folder, "docs", "a.md"), "w") as f:
                f.write("# A\n## Another part\n[up](../README.md#nowhere)\n```sh\n# The part\n```\n")
            self.assertEqual(broken_links(folder), [
                "README.md: docs/a.md#the-part (no such heading)",
                "README.md: docs/b.md (no such file)",
                "docs/a.md: ../README.md#nowhere (no such heading)",
            ])
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main()
