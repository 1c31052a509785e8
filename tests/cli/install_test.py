"""What an installation leaves: the programs, the desktop entry and the
Debian package, each run from where it was installed. Run by CTest with
CHARCELL_BUILD, CHARCELL_SOURCE and CHARCELL_VERSION in the environment."""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["CHARCELL_SOURCE"], "tests", "support"))
sys.path.insert(0, os.path.join(os.environ["CHARCELL_SOURCE"], "tests", "docs"))
import pictures  # noqa: E402

BUILD = os.environ["CHARCELL_BUILD"]
VERSION = os.environ["CHARCELL_VERSION"]


class Installed(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.picture = pictures.write_pictures(os.path.join(self.dir, "pictures"), 1, "bmp", 50, 80)[0]

    def tearDown(self):
        shutil.rmtree(self.dir)

    def check_programs(self, prefix):
        cli = os.path.join(prefix, "bin", "charcell-cli")
        version = subprocess.run([cli, "--version"], capture_output=True, check=True)
        self.assertEqual(version.stdout.decode(), "charcell-cli %s\n" % VERSION)
        batch = subprocess.run([cli, "batch", self.picture], capture_output=True, check=True)
        record = json.loads(batch.stdout)
        self.assertEqual((record["width"], record["height"]), (50, 80))
        self.assertGreater(record["area"], 0)
        # Other kinds of picture and the chart pictures need the Qt GUI part,
        # found from where the program was installed.
        png = pictures.write_pictures(os.path.join(self.dir, "png"), 1, "png", 50, 80)[0]
        features = tempfile.mkdtemp(dir=self.dir)
        drawn = subprocess.run([cli, "open", png, "normalise", "threshold", "otsu", "features", "chaincode",
                                "save-features", features], capture_output=True)
        self.assertEqual(drawn.returncode, 0, drawn.stderr)
        self.assertTrue(os.path.isfile(os.path.join(features, "X.bmp")))
        self.assertTrue(os.access(os.path.join(prefix, "bin", "charcell"), os.X_OK))
        desktop = open(os.path.join(prefix, "share", "applications", "charcell.desktop")).read()
        self.assertIn("\nExec=charcell %f\n", desktop)
        self.assertIn("\nIcon=charcell\n", desktop)
        self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "icons", "hicolor", "scalable", "apps",
                                                    "charcell.svg")))
        self.check_manual_pages(prefix, cli)
        self.check_documents(prefix)
        self.check_completion(prefix, cli)
        self.check_python_module(prefix, record)

    def check_documents(self, prefix):
        """The README's links, and those of the pages it links, lead somewhere
        where they were installed too."""
        import readme_test
        docs = os.path.join(prefix, "share", "doc", "charcell")
        self.assertTrue(os.path.isfile(os.path.join(docs, "docs", "record.schema.json")))
        self.assertEqual(readme_test.broken_links(docs), [])

    def check_manual_pages(self, prefix, cli):
        """Every option and command the two usages list is on the installed page."""
        pages = os.path.join(prefix, "share", "man", "man1")

        def read(name):
            found = [f for f in (name + ".gz", name) if os.path.isfile(os.path.join(pages, f))]
            self.assertTrue(found, "no %s in %s" % (name, pages))
            # Wide enough that no line is broken inside a word.
            shown = subprocess.run(["man", "-l", os.path.join(pages, found[0])], capture_output=True, check=True,
                                   env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="250"))
            return shown.stdout.decode()

        page = read("charcell-cli.1")
        self.assertIn("charcell-cli - ", page)
        replay = subprocess.run([cli, "--help"], capture_output=True, check=True).stdout.decode()
        batch = subprocess.run([cli, "batch", "--help"], capture_output=True, check=True).stdout.decode()
        options = set(re.findall(r"(?<![\w*-])(--?[A-Za-z0-9][\w-]*)", replay + batch))
        commands = set(re.findall(r"^  ([a-z][a-z-]*)", replay, re.MULTILINE))
        self.assertTrue({"--verbose", "--version", "--road", "--null", "-0", "--label-map"} <= options, options)
        self.assertTrue({"open", "normalise", "thin", "save-jpeg"} <= commands, commands)
        for word in sorted(options | commands):
            with self.subTest(word=word):
                self.assertRegex(page, r"(?<![\w-])%s(?![\w-])" % re.escape(word))
        self.assertIn("charcell - ", read("charcell.1"))

    def complete(self, script, words, cwd):
        """What the installed completion offers for the last of `words`, the word being typed."""
        program = ("source %s\nfunction=$(complete -p charcell-cli | sed -n 's/.* -F \\([^ ]*\\) .*/\\1/p')\n"
                   "COMP_WORDS=(%s)\nCOMP_CWORD=%d\n\"$function\"\nprintf '%%s\\n' \"${COMPREPLY[@]}\"\n"
                   % (shlex.quote(script), " ".join(shlex.quote(w) for w in words), len(words) - 1))
        run = subprocess.run(["bash", "--norc", "--noprofile", "-c", program], capture_output=True, check=True,
                             cwd=cwd)
        self.assertEqual(run.stderr, b"")
        return set(run.stdout.decode().splitlines()) - {""}

    def listing(self, cli):
        """The words and options as the two usages list them: the replay's
        words with their arguments, its options, the batch's options with
        their values, and the road's words with their arguments."""
        replay = subprocess.run([cli, "--help"], capture_output=True, check=True).stdout.decode()
        batch = subprocess.run([cli, "batch", "--help"], capture_output=True, check=True).stdout.decode()
        synopsis = replay[:replay.index("\n\n")]
        words = dict(re.findall(r"^  ([a-z][a-z-]*)(?: ([^ ]+))? ", replay, re.MULTILINE))
        options = set(re.findall(r"(?<![\w*-])(--?[A-Za-z0-9][\w-]*)", synopsis))
        batch_options = {}
        for alias, name, value in re.findall(r'^  (?:(-\w), )?(--?[\w-]+)(?: ("?[A-Z]+"?))? ', batch, re.MULTILINE):
            batch_options.update({o: value for o in (alias, name) if o})
        # An option's words, listed on the line after its help: "(a|b|c; default a)".
        choices = {name: set(listed.split("|")) for name, listed in
                   re.findall(r'^  (--[\w-]+) [A-Z]+ [^\n]*\n(?: {19}[^(\n][^\n]*\n)*'
                              r' {19}\(([a-z|-]+); default [a-z-]+\)$', batch, re.MULTILINE)}
        road_list = re.search(r'--road "WORDS"[^(]*\(([^)]*)\)', " ".join(batch.split())).group(1)
        road = dict((item.split(" ") + [""])[:2] for item in road_list.split(", "))
        return words, options, batch_options, road, choices

    def check_completion(self, prefix, cli):
        """The installed completion offers the words and options the program
        lists, and after each word or option that takes a value what that
        value is: files, folders, a road's words or the words the value may be."""
        script = os.path.join(prefix, "share", "bash-completion", "completions", "charcell-cli")
        self.assertTrue(os.path.isfile(script), script)
        words, options, batch_options, road, choices = self.listing(cli)
        self.assertIn("--features", choices)
        self.assertTrue(road and set(road) < set(words), (road, words))
        self.assertIn("--verbose", options)
        self.assertIn("--null", batch_options)
        replay = set(words)
        work = tempfile.mkdtemp(dir=self.dir)
        os.makedirs(os.path.join(work, "sub"))
        for name in ("pic.bmp", "sa.bmp"):
            open(os.path.join(work, name), "wb").close()

        def value_words(argument):  # "N|otsu": otsu
            return {a for a in argument.split("|") if a.islower()}

        cases = [
            (["charcell-cli", ""], replay | {"batch"}),
            (["charcell-cli", "open", "x.bmp", "normalise", ""], replay),
            (["charcell-cli", "open", "x.bmp", "th"], {w for w in replay if w.startswith("th")}),
            (["charcell-cli", "-"], options),
            (["charcell-cli", "--v"], {o for o in options if o.startswith("--v")}),
            (["charcell-cli", "batch", "-"], set(batch_options)),
            (["charcell-cli", "batch", "--road", ""], set(road)),
            (["charcell-cli", "batch", "--road", "'normalise thr"],
             {"'normalise " + w for w in road if w.startswith("thr")}),
            (["charcell-cli", "batch", "--road", "normalise "], {"normalise " + w for w in road}),
            (["charcell-cli", "batch", "x.bmp", "p"], {"pic.bmp"}),
        ]
        # After each word or option, what its value is; files after a FILE,
        # folders alone after a DIR.
        names = {"FILE": {"sa.bmp", "sub"}, "DIR": {"sub"}}
        for word, argument in words.items():
            if argument in names:
                cases.append((["charcell-cli", word, "s"], names[argument]))
            else:
                cases.append((["charcell-cli", word, ""], value_words(argument) if argument else replay))
        for word, argument in road.items():
            if argument:
                cases.append((["charcell-cli", "batch", "--road", "normalise %s " % word],
                              {"normalise %s %s" % (word, w) for w in value_words(argument)}))
        for option, value in batch_options.items():
            named = ("", "FILE", "DIR", '"WORDS"', "N", "L")
            self.assertTrue(value in named or option in choices, option)
            if option in choices:
                cases.append((["charcell-cli", "batch", option, ""], choices[option]))
            elif value in names:
                cases.append((["charcell-cli", "batch", option, "s"], names[value]))
            elif value:
                cases.append((["charcell-cli", "batch", option, ""], set(road) if value == '"WORDS"' else set()))
            else:  # an input follows
                cases.append((["charcell-cli", "batch", option, "p"], {"pic.bmp"}))
        for words_typed, offered in cases:
            with self.subTest(words=words_typed):
                self.assertEqual(self.complete(script, words_typed, work), offered)

    def check_python_module(self, prefix, batch_record):
        """The module where Debian's Python looks under that prefix, measuring as the batch."""
        if not os.path.isdir(os.path.join(BUILD, "python", "charcell")):
            return  # the sanitized build has no Python module to install
        shared = os.path.join(prefix, "lib", "python3", "dist-packages")
        versioned = os.path.join(prefix, "lib", "python%d.%d" % sys.version_info[:2], "dist-packages")
        # A prefix ending in /usr is the Debian package's.
        folder = shared if prefix.endswith("/usr") else versioned
        png = pictures.write_pictures(os.path.join(self.dir, "png-python"), 1, "png", 50, 80)[0]
        code = ("import charcell, charcell.dask, json; r = charcell.measure(%r); p = charcell.measure(%r); "
                "print(json.dumps([charcell.__file__, r['area'], r['columns'].tolist(), p['width']]))"
                % (self.picture, png))
        run = subprocess.run([sys.executable, "-c", code], capture_output=True, check=True, cwd=self.dir,
                             env=dict(os.environ, PYTHONPATH=folder))
        module, area, columns, png_width = json.loads(run.stdout)
        self.assertEqual(png_width, 50)
        self.assertTrue(module.startswith(os.path.join(folder, "charcell") + os.sep), module)
        self.assertEqual((area, columns), (batch_record["area"], batch_record["columns"]))

    def test_cmake_install_into_a_prefix(self):
        prefix = os.path.join(self.dir, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, check=True)
        self.check_programs(prefix)

    def test_the_debian_package_holds_the_programs_and_names_its_dependencies(self):
        subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                        "-B", self.dir], capture_output=True, check=True)
        packages = [f for f in os.listdir(self.dir) if f.endswith(".deb")]
        self.assertEqual(len(packages), 1, packages)
        package = os.path.join(self.dir, packages[0])
        depends = subprocess.run(["dpkg-deb", "-f", package, "Depends"], capture_output=True, check=True)
        with_module = os.path.isdir(os.path.join(BUILD, "python", "charcell"))  # not in the sanitized build
        with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as cache:
            with_uring = "LIBURING_FOUND:INTERNAL=1\n" in cache.read()  # built where liburing-dev is installed
        for name in ("libqt6widgets6", "libqt6charts6", "libjpeg62-turbo", "qt6-qpa-plugins") + (
                ("python3-numpy",) if with_module else ()) + (("liburing2",) if with_uring else ()):
            self.assertIn(name, depends.stdout.decode())
        root = os.path.join(self.dir, "root")
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        self.check_programs(os.path.join(root, "usr"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
