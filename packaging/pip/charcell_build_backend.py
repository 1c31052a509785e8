"""The build backend of `pip install .`: CMake builds the module's target
alone for the Python running pip, in a folder of its own that goes away
afterwards, and the wheel holds the package folder that the build leaves
(build/python/charcell in the project's own build): the .py files, the
engine, libcharcell-qt.so beside it, where the engine looks for it, and
_built_for.py."""

import base64
import hashlib
import os
import re
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

try:
    import tomllib
except ImportError:  # before Python 3.11
    import tomli as tomllib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Every entry of a wheel carries this date rather than the time it was built.
ENTRY_DATE = (1980, 1, 1, 0, 0, 0)


def _version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(charcell VERSION ([0-9.]+)", f.read(), re.M).group(1)


def _metadata():
    with open(os.path.join(ROOT, "pyproject.toml"), "rb") as f:
        project = tomllib.load(f)["project"]
    lines = ["Metadata-Version: 2.1", "Name: " + project["name"], "Version: " + _version(),
             "Summary: " + project["description"], "Requires-Python: " + project["requires-python"]]
    lines += ["Requires-Dist: " + requirement for requirement in project["dependencies"]]
    for extra, requirements in project["optional-dependencies"].items():
        lines.append("Provides-Extra: " + extra)
        for requirement in requirements:
            name, _, marker = requirement.partition(";")
            condition = 'extra == "%s"' % extra
            lines.append("Requires-Dist: %s; %s" % (name.strip(), "(%s) and %s" % (marker.strip(), condition)
                                                    if marker else condition))
    return "\n".join(lines) + "\n"


def _tag():
    """The wheel's tag: this interpreter, its ABI and this machine."""
    implementation = sys.implementation.name
    python = "%s%d%d" % ({"cpython": "cp", "pypy": "pp"}.get(implementation, implementation),
                         sys.version_info[0], sys.version_info[1])
    soabi = sysconfig.get_config_var("SOABI").split("-")  # cpython-311-x86_64-linux-gnu
    abi = "cp" + soabi[1] if soabi[0] == "cpython" else "_".join(soabi[:2]).replace(".", "_")
    return "%s-%s-%s" % (python, abi, re.sub(r"[-.]", "_", sysconfig.get_platform()))


def _wheel_text():
    return "Wheel-Version: 1.0\nGenerator: charcell_build_backend\nRoot-Is-Purelib: false\nTag: %s\n" % _tag()


def _dist_info():
    return "charcell-%s.dist-info" % _version()


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    folder = os.path.join(metadata_directory, _dist_info())
    os.makedirs(folder)
    for name, text in (("METADATA", _metadata()), ("WHEEL", _wheel_text())):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    return _dist_info()


def _build_package(build):
    """The package folder of a build of the module for this Python."""
    # The tested build's flags, so that the module measures to the same bits;
    # the engine and libcharcell-qt.so are linked without their debugging
    # information, with which the engine is some forty times as large.
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DCMAKE_MODULE_LINKER_FLAGS=-s", "-DCHARCELL_BENCH=OFF", "-DCHARCELL_PYTHON=" + sys.executable],
                   check=True)
    # cmake --build's --parallel without a number runs make without a limit.
    jobs = [] if "CMAKE_BUILD_PARALLEL_LEVEL" in os.environ else ["--parallel", str(os.cpu_count() or 1)]
    subprocess.run(["cmake", "--build", build, "--target", "charcell_python"] + jobs, check=True)
    return os.path.join(build, "python", "charcell")


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d\n" % (name, digest, len(data))


def _entry(name, mode):
    entry = zipfile.ZipInfo(name, ENTRY_DATE)
    entry.external_attr = mode << 16
    entry.compress_type = zipfile.ZIP_DEFLATED
    return entry


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    wheel_name = "charcell-%s-%s.whl" % (_version(), _tag())
    dist_info = _dist_info()
    with tempfile.TemporaryDirectory(prefix="charcell-wheel-") as build:
        package = _build_package(build)
        contents = []
        # libcharcell-qt.so is a link in the build: the wheel holds what it leads to.
        for name in sorted(os.listdir(package)):
            path = os.path.join(package, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    contents.append(("charcell/" + name, f.read(), 0o755 if name.endswith(".so") else 0o644))
    contents += [(dist_info + "/METADATA", _metadata().encode(), 0o644),
                 (dist_info + "/WHEEL", _wheel_text().encode(), 0o644)]
    record = "".join(_record_line(name, data) for name, data, _ in contents) + dist_info + "/RECORD,,\n"
    contents.append((dist_info + "/RECORD", record.encode(), 0o644))
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w") as wheel:
        for name, data, mode in contents:
            wheel.writestr(_entry(name, mode), data)
    return wheel_name
