"""python3 -m charcell.dask on a real cluster: a scheduler and two workers,
each its own process as on its own machine, give the batch's JSON lines byte
for byte."""
import os
import signal
import subprocess
import sys
import time

import pictures
from conftest import CLI, batch_lines, write_gnt


def test_the_cluster_writes_the_batch_lines(cluster, tmp_path):
    folder = tmp_path / "pictures"
    pictures.write_pictures(str(folder / "a"), 200, "bmp", 40, 60)
    listed = pictures.write_pictures(str(folder / "b"), 100, "png", 30, 48)
    (folder / "a" / "broken.bmp").write_bytes(b"BM cut short")
    inputs = [str(folder), listed[3], str(tmp_path / "missing.bmp"), "relative.bmp"]
    expected, status = batch_lines(inputs, "normalise threshold otsu thin")
    assert expected.count(b"\n") == 200 + 100 + 1 + 2 and status == 1

    out = tmp_path / "out.jsonl"
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", str(out),
                          "--road", "normalise threshold otsu thin", "--partition-size", "37"] + inputs,
                         capture_output=True, timeout=90, cwd=str(tmp_path))
    assert run.returncode == status, run.stderr
    assert out.read_bytes() == expected
    # As the batch: a summary line when a picture failed, and nothing else.
    assert run.stderr.decode().splitlines()[-1].startswith("303 pictures, 3 failed, "), run.stderr

    to_stdout = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "-",
                                listed[0], listed[1]], capture_output=True, timeout=60, cwd=str(tmp_path))
    assert to_stdout.returncode == 0 and to_stdout.stderr == b""
    assert to_stdout.stdout == batch_lines(listed[:2])[0]


def test_relative_inputs_are_read_where_they_were_listed(cluster, tmp_path):
    # The command runs in a folder no worker runs in; the records keep the
    # paths as given, byte for byte the batch's run from the same folder.
    work = tmp_path / "elsewhere"
    pictures.write_pictures(str(work / "set"), 30, "bmp", 40, 60)
    expected, status = batch_lines(["set"], cwd=str(work))
    assert status == 0 and expected.count(b"\n") == 30
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "out.jsonl",
                          "--partition-size", "7", "set"], capture_output=True, timeout=90, cwd=str(work))
    assert run.returncode == 0, run.stderr
    assert (work / "out.jsonl").read_bytes() == expected

    # A list on standard input, as the batch reads it.
    listed = b"".join(b"set/" + name.encode() + b"\n" for name in sorted(os.listdir(work / "set"))[:9])
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "-", "-"],
                         input=listed, capture_output=True, timeout=90, cwd=str(work))
    assert run.returncode == 0, run.stderr
    assert run.stdout == b"".join(expected.splitlines(keepends=True)[:9])


def test_a_bad_road_is_refused_before_the_cluster_is_asked(tmp_path):
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", "tcp://127.0.0.1:9", "--jsonl", "-",
                          "--road", "normalise sharpen", "x.bmp"], capture_output=True, timeout=60)
    assert run.returncode == 2
    assert b"the road takes only picture commands, not: sharpen" in run.stderr
    slip = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", "tcp://127.0.0.1:9", "--jsonl", "-",
                           "--road", "normalize threshold otsu", "x.bmp"], capture_output=True, timeout=60)
    assert slip.returncode == 2
    assert b"not: normalize (did you mean normalise?)" in slip.stderr, slip.stderr


def test_folders_with_nothing_to_measure_are_named_as_given_before_the_cluster_is_asked(tmp_path):
    (tmp_path / "empty").mkdir()
    (tmp_path / "notes" / "deeper").mkdir(parents=True)
    (tmp_path / "notes" / "read-me.txt").write_text("no pictures here")
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", "tcp://127.0.0.1:9", "--jsonl",
                          "out.jsonl", "empty/", "notes"], capture_output=True, timeout=60, cwd=str(tmp_path))
    assert run.returncode == 1
    assert run.stderr.decode() == ("charcell.dask: no pictures or samples found in empty/\n"
                                   "charcell.dask: no pictures or samples found in notes\n")
    assert not (tmp_path / "out.jsonl").exists()


def test_records_named_as_a_picture_of_an_input_folder_are_refused_as_the_batch_refuses_them(tmp_path):
    (tmp_path / "set").mkdir()
    (tmp_path / "set" / "old.bmp").write_bytes(b"kept")
    for name in ["set/new.png", "set/old.bmp", "new.jpg"]:
        inputs = ["."] if name == "new.jpg" else ["set"]
        run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", "tcp://127.0.0.1:9", "--jsonl",
                              name] + inputs, capture_output=True, timeout=60, cwd=str(tmp_path))
        assert run.returncode == 2, run.stderr
        assert b"names a picture of the input folder" in run.stderr, run.stderr
    assert not (tmp_path / "set" / "new.png").exists() and not (tmp_path / "new.jpg").exists()
    assert (tmp_path / "set" / "old.bmp").read_bytes() == b"kept"


# The gradient's options reach the workers: each request its own values.
FEATURE_OPTIONS = [[], ["--features", "gradient", "--normalise", "line-density", "--size", "24"]]


def test_containers_give_the_batch_lines_on_the_cluster(cluster, tmp_path):
    # A container's samples come back from the worker that read it, in order,
    # between the pictures around it.
    data = tmp_path / "data"
    subprocess.run([sys.executable, os.path.join(os.environ["CHARCELL_SOURCE"], "tests", "support", "containers.py"),
                    str(data)], check=True)
    inputs = ["data/casia", "data/mnist", "data/expected/casia", "data/tar"]
    outputs = set()
    for options in FEATURE_OPTIONS:
        expected, status = batch_lines(inputs, cwd=str(tmp_path), options=options)
        assert status == 0 and expected.count(b'"index":') > 10
        assert expected.count(b'"gradient":[') == (expected.count(b"\n") if options else 0)
        run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "-",
                              "--partition-size", "2"] + options + inputs, capture_output=True, timeout=90,
                             cwd=str(tmp_path))
        assert run.returncode == 0, (options, run.stderr)
        assert run.stdout == expected, options
        outputs.add(expected)
    assert len(outputs) == len(FEATURE_OPTIONS)


def test_bad_feature_options_are_refused_before_the_cluster_is_asked():
    for options, message in [(["--features", "shape"], b'unknown features "shape": design|gradient|both'),
                             (["--features", "gradient", "--normalise", "area"], b'unknown normalisation "area"'),
                             (["--features", "gradient", "--size", "4"], b"size must be 8 to 1024, not 4")]:
        run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", "tcp://127.0.0.1:9", "--jsonl",
                              "-"] + options + ["x.bmp"], capture_output=True, timeout=60)
        assert run.returncode == 2 and message in run.stderr, (options, run.stderr)


def test_a_run_that_cannot_finish_says_why_in_one_line(tmp_path):
    listed = pictures.write_pictures(str(tmp_path / "set"), 3, "bmp", 40, 60)
    out = tmp_path / "out.jsonl"
    out.write_bytes(b'{"path":"an earlier run"}\n')
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", "tcp://127.0.0.1:9", "--jsonl",
                          str(out)] + listed, capture_output=True, timeout=60)
    assert run.returncode == 3
    lines = run.stderr.decode().splitlines()
    assert len(lines) == 1 and lines[0].startswith("charcell.dask: the run could not finish: "), run.stderr
    assert out.read_bytes() == b'{"path":"an earlier run"}\n', "a run that never started emptied its output"
    full = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", "tcp://127.0.0.1:9", "--jsonl",
                           str(tmp_path / "no-such-folder" / "out.jsonl")] + listed, capture_output=True, timeout=60)
    assert full.returncode == 3 and full.stderr.decode().startswith("charcell.dask: cannot write the records: ")


def run_dask(cluster, args, cwd, **kwargs):
    return subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster] + args,
                          capture_output=True, timeout=120, cwd=cwd, **kwargs)


def test_a_container_is_shared_out_by_sample_ranges(running_cluster, tmp_path):
    import distributed

    write_gnt(tmp_path / "big.gnt", 3000)
    listed = pictures.write_pictures(str(tmp_path / "loose"), 2, "bmp", 40, 60)
    pictures.write_pictures(str(tmp_path / "set"), 5, "png", 30, 48)
    # Ranges of a container between pictures, and a broken container whose
    # last range ends at the sample the batch stops at.
    cut = (tmp_path / "big.gnt").read_bytes()
    (tmp_path / "cut.gnt").write_bytes(cut[:len(cut) * 2 // 3 + 5])
    inputs = [listed[0], "big.gnt", listed[1], "cut.gnt", "set"]
    expected, status = batch_lines(inputs, cwd=str(tmp_path))
    cut_records = expected.count(b'{"path":"cut.gnt",')
    assert status == 1 and 1000 < cut_records < 3000
    assert expected.count(b"\n") == 1 + 3000 + 1 + cut_records + 5

    with distributed.Client(running_cluster.address, timeout=30) as client:
        with distributed.get_task_stream(client) as stream:
            run = run_dask(running_cluster.address, ["--jsonl", "out.jsonl", "--samples-per-task", "250"] + inputs,
                           str(tmp_path))
    assert run.returncode == status, run.stderr
    assert (tmp_path / "out.jsonl").read_bytes() == expected
    summary = "%d pictures, 1 failed, " % expected.count(b"\n")
    assert run.stderr.decode().splitlines()[-1].startswith(summary), run.stderr
    # A task a range of a container, and one for each run of pictures
    # between them: the first picture, the second, the folder's five.
    tasks = [task for task in stream.data if task["key"].startswith("_measure_parts")]
    assert len(tasks) == 12 + (cut_records + 249) // 250 + 3, stream.data
    assert len({task["worker"] for task in tasks}) == 2, "one worker measured every task"


def lines_in(path):
    try:
        return path.read_bytes().count(b"\n")
    except FileNotFoundError:
        return 0


def wait_for_lines(path, count, process):
    deadline = time.monotonic() + 60
    while lines_in(path) < count:
        assert process.poll() is None and time.monotonic() < deadline, "the run ended before %d lines" % count
        time.sleep(0.02)


def test_a_worker_killed_in_the_middle_of_a_run_loses_nothing(running_cluster, tmp_path):
    write_gnt(tmp_path / "big.gnt", 12000)
    expected, status = batch_lines(["big.gnt"], cwd=str(tmp_path))
    assert status == 0
    out = tmp_path / "out.jsonl"
    run = subprocess.Popen([sys.executable, "-m", "charcell.dask", "--scheduler", running_cluster.address, "--jsonl",
                            str(out), "--samples-per-task", "300", "big.gnt"], cwd=str(tmp_path),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        wait_for_lines(out, 600, run)
        # The worker and its nanny: its tasks go to the other worker.
        os.killpg(running_cluster.workers[0].pid, signal.SIGKILL)
        written_at_kill = lines_in(out)
        _, stderr = run.communicate(timeout=120)
    finally:
        run.kill()
    assert written_at_kill < 12000, "the run was over before the worker was killed"
    assert run.returncode == status, stderr
    assert out.read_bytes() == expected


def test_a_stopped_run_resumed_gives_the_batch_lines(running_cluster, tmp_path):
    write_gnt(tmp_path / "big.gnt", 1200)
    listed = pictures.write_pictures(str(tmp_path / "loose"), 1, "bmp", 40, 60)
    pictures.write_pictures(str(tmp_path / "set"), 4, "png", 30, 48)
    inputs = [listed[0], "big.gnt", "set", "missing.bmp"]
    expected, status = batch_lines(inputs, cwd=str(tmp_path))
    lines = expected.splitlines(keepends=True)
    assert status == 1 and len(lines) == 1 + 1200 + 4 + 1
    out = tmp_path / "out.jsonl"
    resume = ["--jsonl", str(out), "--samples-per-task", "100", "--resume"] + inputs
    # Cut after whole lines, within a line (a torn last line), before the
    # first, at a range's end and in a range's middle, after the container,
    # and a run already whole.
    for kept, torn in [(0, b""), (0, b'{"pa'), (1, b""), (101, b""), (457, b'{"path":"big.gnt","ind'),
                       (1201, b""), (1203, b"{"), (len(lines), b"")]:
        out.write_bytes(b"".join(lines[:kept]) + torn)
        run = run_dask(running_cluster.address, resume, str(tmp_path))
        assert run.returncode == status, (kept, run.stderr)
        assert out.read_bytes() == expected, (kept, torn)
        # The summary counts the records kept from before, as the batch's does.
        assert run.stderr.decode().splitlines()[-1].startswith("1206 pictures, 1 failed, "), run.stderr

    # A client killed in the middle of its run leaves a file --resume ends.
    write_gnt(tmp_path / "big.gnt", 8000)
    expected, _ = batch_lines(inputs, cwd=str(tmp_path))
    out.unlink()
    run = subprocess.Popen([sys.executable, "-m", "charcell.dask", "--scheduler", running_cluster.address, "--jsonl",
                            str(out), "--samples-per-task", "200"] + inputs, cwd=str(tmp_path),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for_lines(out, 1000, run)
        run.send_signal(signal.SIGKILL)
        run.wait()
    finally:
        run.kill()
    assert 1000 <= lines_in(out) < 8006
    run = run_dask(running_cluster.address, resume, str(tmp_path))
    assert run.returncode == 1, run.stderr
    assert out.read_bytes() == expected


def test_ctrl_c_says_how_many_records_were_written_and_how_to_go_on(running_cluster, tmp_path):
    write_gnt(tmp_path / "big.gnt", 8000)
    expected, _ = batch_lines(["big.gnt"], cwd=str(tmp_path))
    out = tmp_path / "out.jsonl"
    command = [sys.executable, "-m", "charcell.dask", "--scheduler", running_cluster.address, "--jsonl", str(out),
               "--samples-per-task", "200", "big.gnt"]
    run = subprocess.Popen(command, cwd=str(tmp_path), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        wait_for_lines(out, 1000, run)
        run.send_signal(signal.SIGINT)
        _, stderr = run.communicate(timeout=60)
    finally:
        run.kill()
    assert run.returncode == 130, stderr
    written = lines_in(out)
    assert 1000 <= written < 8000
    assert stderr.decode().splitlines()[-1] == ("charcell.dask: stopped; %d records written; run the same command "
                                                "with --resume to continue" % written), stderr
    resumed = subprocess.run(command + ["--resume"], capture_output=True, timeout=120, cwd=str(tmp_path))
    assert resumed.returncode == 0, resumed.stderr
    assert out.read_bytes() == expected


def test_resume_refuses_a_file_of_another_run(running_cluster, tmp_path):
    write_gnt(tmp_path / "big.gnt", 50)
    write_gnt(tmp_path / "other.gnt", 50)
    lines = batch_lines(["other.gnt"], cwd=str(tmp_path))[0].splitlines(keepends=True)
    out = tmp_path / "out.jsonl"
    big = batch_lines(["big.gnt"], cwd=str(tmp_path))[0].splitlines(True)
    gradient = ["--features", "gradient", "--size", "32"]
    with_gradient = batch_lines(["big.gnt"], cwd=str(tmp_path), options=gradient)[0].splitlines(True)
    for kept, road in [(lines[:5], []), (big[:3], ["--road", "normalise threshold 128"]), (big[:3], gradient),
                       (with_gradient[:3], ["--features", "gradient", "--size", "33"])]:
        out.write_bytes(b"".join(kept) + b'{"path":"torn')
        run = run_dask(running_cluster.address, ["--jsonl", str(out), "--resume"] + road + ["big.gnt"],
                       str(tmp_path))
        assert run.returncode == 3, run.stderr
        assert b"does not continue this run" in run.stderr, run.stderr
        assert out.read_bytes() == b"".join(kept) + b'{"path":"torn', "a refused file is left as it was"
    usage = run_dask(running_cluster.address, ["--jsonl", "-", "--resume", "big.gnt"], str(tmp_path))
    assert usage.returncode == 2 and b"--resume needs --jsonl FILE" in usage.stderr


def test_resumes_whose_kept_records_begin_or_end_with_a_failure(running_cluster, tmp_path):
    """A failure kept at the start or the end of a stopped run's file is
    checked as what it is (the sample again, the listing again), not measured
    as a picture: the batch and the cluster both end the file as a whole run
    does."""
    import containers
    empty = containers.gnt_sample(containers.gbk_tag("永"), 0, 0, b"")
    good = [containers.gnt_sample(containers.gbk_tag("永"), w, h, containers.character_levels(i, w, h))
            for i, (w, h) in enumerate([(24, 30), (31, 22), (18, 27), (27, 27)])]
    (tmp_path / "z.gnt").write_bytes(empty + good[0] + good[1] + empty + good[2] + good[3])
    listed = pictures.write_pictures(str(tmp_path / "loose"), 1, "bmp", 40, 60)
    long_entry = "x" * 5000
    inputs = ["z.gnt", "missing.bmp", "-", listed[0]]
    stdin = (long_entry + "\n").encode()
    expected, status = batch_lines(inputs[:2] + [listed[0]], cwd=str(tmp_path))
    whole = subprocess.run([CLI, "batch", "--jsonl", "-"] + inputs, input=stdin, capture_output=True, cwd=str(tmp_path))
    expected = whole.stdout
    lines = expected.splitlines(keepends=True)
    assert len(lines) == 6 + 1 + 1 + 1 and whole.returncode == 1
    out = tmp_path / "out.jsonl"
    runners = {
        "batch": lambda: subprocess.run([CLI, "batch", "--resume", "--jsonl", str(out)] + inputs, input=stdin,
                                        capture_output=True, cwd=str(tmp_path)),
        "cluster": lambda: run_dask(running_cluster.address, ["--resume", "--jsonl", str(out),
                                                              "--samples-per-task", "2"] + inputs,
                                    str(tmp_path), input=stdin),
    }
    # Kept: the failed first sample alone; up to the failed fourth sample;
    # up to the missing file; up to the list entry too long to be a path.
    for kept in (1, 4, 7, 8):
        for name, resume in runners.items():
            out.write_bytes(b"".join(lines[:kept]))
            run = resume()
            assert run.returncode == 1, (name, kept, run.stderr)
            assert out.read_bytes() == expected, (name, kept)


def test_a_range_gives_a_record_a_sample_whatever_befell_its_file(tmp_path):
    """A worker that cannot open its range's file, or finds it shorter than
    when it was split, gives a failed record for each sample of the range."""
    import json
    from charcell import _engine
    write_gnt(tmp_path / "x.gnt", 6)
    for read_at, samples, failed in [(str(tmp_path / "gone.gnt"), (2, 7, 0, None), list(range(2, 7))),
                                     (str(tmp_path / "x.gnt"), (3, 10, 0, None), list(range(6, 10)))]:
        lines, records, count = _engine._measure_parts([("x.gnt", read_at, samples)])
        got = [json.loads(line) for line in lines.splitlines()]
        assert [record["index"] for record in got] == list(range(samples[0], samples[1]))
        assert [record["index"] for record in got if "error" in record] == failed
        assert records == len(got) and count == len(failed)
        assert all(record["path"] == "x.gnt" for record in got)


def test_a_worker_without_the_module_is_named_before_anything_is_written(tmp_path):
    """The README's quick start with a worker started as written, without the
    build on its path: the client names that worker and how to mend it, and
    leaves the output alone."""
    import contextlib
    import distributed
    from conftest import free_port, start
    address = "tcp://127.0.0.1:%d" % free_port()
    processes = [start(["distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port",
                        address.rsplit(":", 1)[1], "--no-dashboard"], str(tmp_path), "scheduler")]
    try:
        home = tmp_path / "elsewhere"
        home.mkdir()
        bare = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
        processes.append(start(["distributed.cli.dask_worker", address, "--nworkers", "1", "--nthreads", "1",
                                "--no-dashboard", "--death-timeout", "30"], str(home), "worker", env=bare))
        with distributed.Client(address, timeout=30) as client:
            client.wait_for_workers(1, timeout=60)
            [worker] = client.scheduler_info()["workers"]
        listed = pictures.write_pictures(str(tmp_path / "set"), 2, "bmp", 40, 60)
        out = tmp_path / "cluster.jsonl"
        out.write_bytes(b"kept\n")
        run = run_dask(address, ["--jsonl", str(out)] + listed, str(tmp_path))
        assert run.returncode == 3, run.stderr
        message = run.stderr.decode()
        assert "the worker at %s cannot import charcell" % worker in message, message
        assert "PYTHONPATH=%s" % os.environ["PYTHONPATH"] in message, message
        assert out.read_bytes() == b"kept\n"
    finally:
        for process in processes:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, 9)
            process.wait()


def test_a_reader_that_goes_away_ends_the_run_quietly_as_the_batch(cluster, tmp_path):
    """Piped into head: the batch's status for a closed pipe, 141, and not a
    word on standard error."""
    write_gnt(tmp_path / "big.gnt", 3000)
    for command in ([CLI, "batch", "--jsonl", "-", "big.gnt"],
                    [sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "-",
                     "--samples-per-task", "200", "big.gnt"]):
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=str(tmp_path))
        assert process.stdout.readline().startswith(b'{"path":"big.gnt"')
        process.stdout.close()
        error = process.stderr.read()
        assert process.wait(timeout=120) == -signal.SIGPIPE, (command[0], error)  # 141 to a shell
        assert b"charcell" not in error, error


def test_a_path_through_a_link_is_read_where_the_system_finds_it(cluster, tmp_path):
    """x.gnt and sub/../x.gnt, sub a link into another folder, are two
    files: the workers read each where the system finds it, not where its
    text tidies to, and the records are the batch's."""
    here, other = tmp_path / "here", tmp_path / "other"
    (other / "deep").mkdir(parents=True)
    here.mkdir()
    os.symlink(other / "deep", here / "sub")
    write_gnt(here / "x.gnt", 5, seed=0)
    write_gnt(other / "x.gnt", 5, seed=7)
    pictures.write_pictures(str(here / "p"), 1, "bmp", 40, 60)
    pictures.write_pictures(str(other / "p"), 1, "png", 30, 48)
    os.rename(other / "p" / "pic00000.png", other / "pic00000.bmp.png")
    inputs = ["x.gnt", "sub/../x.gnt", "p/pic00000.bmp", "sub/../pic00000.bmp.png"]
    expected, status = batch_lines(inputs, cwd=str(here))
    assert expected.count(b"\n") == 12
    run = run_dask(cluster, ["--jsonl", "-", "--samples-per-task", "2", "--partition-size", "1"] + inputs, str(here))
    assert run.returncode == status, run.stderr
    assert run.stdout == expected
