"""Whether this Python can run charcell: the engine must have been built for
its kind and version, and NumPy must be there. Checked before either is
imported, so that another Python first on the PATH (pyenv, a virtual
environment, conda) is told what to do rather than failing deep inside.

Kept to what every Python 3 can parse, so that an old one gets the message
too."""

import importlib.machinery
import os
import platform
import sys

from charcell import _built_for


def describe(executable, implementation, version):
    return "%s (%s %d.%d)" % (executable, implementation, version[0], version[1])


def this_python():
    return describe(sys.executable, platform.python_implementation(), sys.version_info)


def check():
    """Raises ImportError telling how to go on when this Python cannot run charcell."""
    if _built_for.EXTENSION_SUFFIX not in importlib.machinery.EXTENSION_SUFFIXES:
        source = _built_for.SOURCE
        if not os.path.isfile(os.path.join(source, "pyproject.toml")):
            source = "the charcell project folder"  # installed from a package built elsewhere
        raise ImportError("charcell's engine was built for %s; this is %s. Install it for this Python: "
                          "%s -m pip install %s, or run %s." % (
                              describe(_built_for.EXECUTABLE, _built_for.IMPLEMENTATION, _built_for.VERSION),
                              this_python(), sys.executable, source, _built_for.EXECUTABLE))
    try:
        import numpy  # noqa: F401
    except ImportError as error:
        if error.name != "numpy":
            raise  # NumPy is there but broken: its own message says more
        # Debian's own Python (not a virtual environment of it) takes Debian's
        # NumPy; pip refuses to install into it.
        if sys.prefix == sys.base_prefix == "/usr":
            advice = "apt-get install python3-numpy"
        else:
            advice = "%s -m pip install numpy" % sys.executable
        raise ImportError("charcell needs NumPy, which this Python, %s, does not have: %s." % (
            this_python(), advice)) from None
