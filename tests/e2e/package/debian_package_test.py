"""The Debian package made from this build tree, looked at as Debian's tools and a user see it.

The package is built once with cpack, then checked: its name, control fields and
contents, its desktop entry and AppStream metadata, lintian's verdict, its
maintainer scripts, its udev rule, a second build of the same tree that must
give the same bytes, an install into a scratch root with dpkg and the removal
from it, and the installed editor started under the suite's Xvfb, as the
desktop menu and a terminal start it.

Run by ctest with GY_BUILD_DIR, GY_SOURCE_DIR, GY_VERSION and GY_TEST_ARTIFACTS set.
"""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

BUILD_DIR = Path(os.environ["GY_BUILD_DIR"])
SOURCE_DIR = Path(os.environ["GY_SOURCE_DIR"])
VERSION = os.environ["GY_VERSION"]
ARTEFACTS = Path(os.environ.get("GY_TEST_ARTIFACTS", BUILD_DIR / "test-artifacts"))

PACKAGE = "gyusb-editor"
METAINFO = "usr/share/metainfo/example.kordane.gyusb_editor.metainfo.xml"
DESKTOP_ENTRY = "usr/share/applications/gyusb-editor.desktop"
ICON_SIZES = (32, 48, 64, 128, 256)
TOOLS = ("cpack", "dpkg", "dpkg-deb", "lintian", "desktop-file-validate", "appstreamcli",
         "apt-get", "objdump", "readelf", "ldd", "xdotool", "import", "convert", "unshare", "git")
UDEV_RULE = "usr/lib/udev/rules.d/70-gyusb-receiver.rules"

# A command prefix that runs the command in a mount namespace of its own.
PRIVATE_MOUNTS = ("unshare", "--mount") if os.geteuid() == 0 else ("unshare", "--mount", "--map-root-user")


def run(*command, **options):
    """Runs a command and returns its standard output; a failure shows its output."""
    result = subprocess.run([str(part) for part in command], capture_output=True, text=True, **options)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, command))} exited with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def dpkg_in_root(root, *arguments):
    """dpkg acting on the scratch root. Its maintainer scripts run outside a chroot
    (the root has no shell) with DPKG_ROOT set, as for any install into another root."""
    command = ["dpkg", f"--root={root}", "--log=/dev/null", "--force-script-chrootless", "--force-depends"]
    if os.geteuid() != 0:
        command = ["fakeroot", *command, "--force-not-root"]
    return run(*command, *arguments)


def owning_package(path):
    """The installed package that holds `path`, under /lib or /usr/lib (merged /usr)."""
    unmerged = path[len("/usr"):] if path.startswith("/usr/") else path
    for candidate in (unmerged, "/usr" + unmerged):
        result = subprocess.run(["dpkg", "--search", candidate], capture_output=True, text=True)
        if result.returncode == 0:
            return result.stdout.split(":")[0]
    raise AssertionError(f"no installed package holds {path}")


def package_status(root):
    """dpkg's status of the package in the scratch root; empty when dpkg knows nothing of it."""
    result = subprocess.run(["dpkg-query", f"--root={root}", "--show", "--showformat=${Status}", PACKAGE],
                            capture_output=True, text=True)
    return result.stdout


def make_dpkg_root(root):
    admin = root / "var/lib/dpkg"
    for folder in (admin / "info", admin / "updates"):
        folder.mkdir(parents=True)
    (admin / "status").touch()


def files_under(root):
    return {str(path.relative_to(root)) for path in root.rglob("*") if not path.is_dir()}


def png_size(path):
    header = path.read_bytes()[:24]
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG file"
    return struct.unpack(">II", header[16:24])


def pixels_of_colour(picture, colour):
    histogram = run("convert", picture, "-format", "%c", "histogram:info:-")
    counts = re.findall(rf"^\s*(\d+): \S+ {colour} ", histogram, re.MULTILINE)
    return int(counts[0]) if counts else 0


def visible_entries(home):
    """What lies directly in a home folder apart from the hidden folders that
    the toolkit and the base directories keep there."""
    return sorted(path.name for path in home.iterdir() if not (path.is_dir() and path.name.startswith(".")))


def wait_for(condition, seconds=15):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in TOOLS if shutil.which(tool) is None]
        if missing:
            raise AssertionError(f"missing {', '.join(missing)}: scripts/install-deps installs them")
        cls.scratch = Path(tempfile.mkdtemp(prefix="gy_package_"))
        # As scripts/package does: the time of the last commit.
        cls.epoch = run("git", "-C", SOURCE_DIR, "log", "-1", "--format=%ct").strip()
        cls.deb = cls.make_package(cls.scratch / "cpack")
        cls.unpacked = cls.scratch / "unpacked"
        run("dpkg-deb", "--raw-extract", cls.deb, cls.unpacked)
        cls.control = cls.control_fields(run("dpkg-deb", "--field", cls.deb))

    @classmethod
    def make_package(cls, folder):
        output = run("cpack", "--config", BUILD_DIR / "CPackConfig.cmake", "-B", folder,
                     env={**os.environ, "SOURCE_DATE_EPOCH": cls.epoch})
        made = re.findall(r"^CPack: - package: (.*) generated\.$", output, re.MULTILINE)
        if len(made) != 1:
            raise AssertionError(f"cpack made {made}, not one package:\n{output}")
        return Path(made[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    @staticmethod
    def control_fields(text):
        return dict(re.findall(r"^([A-Za-z-]+): (.*)$", text, re.MULTILINE))

    def depends(self):
        return set(re.findall(r"(?:^|,)\s*([^\s(,]+)", self.control.get("Depends", "")))

    def test_named_and_versioned_from_the_project(self):
        architecture = run("dpkg", "--print-architecture").strip()
        self.assertEqual(self.deb.name, f"{PACKAGE}_{VERSION}_{architecture}.deb")
        self.assertEqual(self.control["Package"], PACKAGE)
        self.assertEqual(self.control["Version"], VERSION)
        self.assertEqual(self.control["Architecture"], architecture)
        self.assertEqual(self.control["Section"], "sound")

        changelog = run("zcat", self.unpacked / f"usr/share/doc/{PACKAGE}/changelog.gz")
        self.assertRegex(changelog.splitlines()[0], rf"^{PACKAGE} \({re.escape(VERSION)}\) ")
        newest_release = ElementTree.parse(self.unpacked / METAINFO).find("releases/release")
        self.assertEqual(newest_release.get("version"), VERSION)

    def test_holds_the_programs_and_their_files_and_nothing_else(self):
        pictures = {f"usr/share/{PACKAGE}/{png.name}" for png in (SOURCE_DIR / "resources").glob("*.png")}
        icons = {f"usr/share/icons/hicolor/{n}x{n}/apps/{PACKAGE}.png" for n in ICON_SIZES}
        expected = pictures | icons | {
            "usr/bin/gyusb-editor",
            "usr/bin/gyusb-tool",
            "usr/lib/udev/rules.d/70-gyusb-receiver.rules",
            DESKTOP_ENTRY,
            METAINFO,
            f"usr/share/doc/{PACKAGE}/copyright",
            f"usr/share/doc/{PACKAGE}/changelog.gz",
            "usr/share/man/man1/gyusb-editor.1.gz",
            "usr/share/man/man1/gyusb-tool.1.gz",
        }
        packaged = {path for path in files_under(self.unpacked) if not path.startswith("DEBIAN/")}
        self.assertEqual(len(pictures), 21)
        self.assertEqual(packaged - expected, set(), "files that do not belong in the package")
        self.assertEqual(expected - packaged, set(), "files missing from the package")
        for size in ICON_SIZES:
            icon = self.unpacked / f"usr/share/icons/hicolor/{size}x{size}/apps/{PACKAGE}.png"
            self.assertEqual(png_size(icon), (size, size))

    def test_depends_on_the_package_of_every_library_the_programs_load(self):
        owners = set()
        for program in ("gyusb-editor", "gyusb-tool"):
            binary = self.unpacked / "usr/bin" / program
            needed = re.findall(r"NEEDED\s+(\S+)", run("objdump", "-p", binary))
            found = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", binary), re.MULTILINE))
            for library in needed:
                self.assertIn(library, found, f"{program} needs {library}, which is not found")
                owners.add(owning_package(found[library]))
        self.assertIn("libhidapi-hidraw0", owners)
        self.assertEqual(owners - self.depends(), set(), f"Depends: {self.control.get('Depends')}")
        # dpkg-shlibdeps writes the lowest version each library must have.
        self.assertRegex(self.control["Depends"], r"libc6 \(>= [0-9.]+\)")
        run("apt-get", "install", "--simulate", self.deb)

    def test_depends_on_the_libcurl_whose_options_the_downloads_need(self):
        self.assertIn("libcurl4 (>= 7.85.0)", self.control["Depends"])

    def test_programs_carry_the_hardening_of_debian_packages(self):
        """What hardening-check looks for, read with readelf: a position-independent
        program, read-only relocations bound at start, the stack protector and the
        checked (_chk) variants of the buffer functions."""
        for program in ("gyusb-editor", "gyusb-tool"):
            with self.subTest(program):
                binary = self.unpacked / "usr/bin" / program
                dynamic = run("readelf", "--wide", "--dynamic", binary)
                symbols = set(re.findall(r"\s(\w+)@", run("readelf", "--wide", "--dyn-syms", binary)))
                self.assertIn("DYN (Position-Independent Executable file)", run("readelf", "--file-header", binary))
                self.assertIn("GNU_RELRO", run("readelf", "--wide", "--program-headers", binary))
                self.assertRegex(dynamic, r"\(FLAGS\)\s.*\bBIND_NOW\b|\(FLAGS_1\)\s.*\bNOW\b")
                self.assertIn("__stack_chk_fail", symbols)
                self.assertTrue({name for name in symbols if re.fullmatch(r"__\w+_chk", name)} - {"__stack_chk_fail"},
                                f"{program} calls no checked buffer function: built without _FORTIFY_SOURCE")

    def test_a_second_build_of_the_same_tree_gives_the_same_bytes(self):
        time.sleep(1.1)  # a file time taken from the clock would now differ
        again = self.make_package(self.scratch / "cpack-again")
        self.assertEqual(again.read_bytes(), self.deb.read_bytes())
        times = run("sh", "-c", f"dpkg-deb --fsys-tarfile '{self.deb}' | tar -tv --full-time --numeric-owner",
                    env={**os.environ, "TZ": "UTC"})
        stamps = set(re.findall(r"\s(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\s", times))
        expected = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(int(self.epoch)))
        self.assertEqual(stamps, {expected})

    def test_udev_rule_gives_the_seat_user_the_receiver_and_nothing_else(self):
        rules = [line for line in (self.unpacked / UDEV_RULE).read_text().splitlines()
                 if line.strip() and not line.lstrip().startswith("#")]
        self.assertEqual(len(rules), 1, rules)
        keys = dict(re.findall(r'\s*([A-Z]+(?:\{\w+\})?\s*[=!+:]?=)\s*"([^"]*)"\s*,?', rules[0]))
        keys = {re.sub(r"\s", "", key): value for key, value in keys.items()}
        self.assertEqual(keys.get("KERNEL=="), "hidraw*")
        self.assertEqual(keys.get("ATTRS{idVendor}=="), "04d8")
        self.assertEqual(keys.get("ATTRS{idProduct}=="), "f66f")
        self.assertEqual(keys.get("TAG+="), "uaccess")
        self.assertEqual(set(keys), {"KERNEL==", "ATTRS{idVendor}==", "ATTRS{idProduct}==", "TAG+="},
                         "no MODE, GROUP or OWNER that would open the receiver to others")

    def test_desktop_entry_and_metainfo_pass_their_validators(self):
        run("desktop-file-validate", self.unpacked / DESKTOP_ENTRY)
        run("appstreamcli", "validate", "--no-net", self.unpacked / METAINFO)

    def test_metainfo_offers_the_editor_for_the_receiver_and_shows_the_readme_screenshot(self):
        component = ElementTree.parse(self.unpacked / METAINFO).getroot()
        self.assertEqual(component.findtext("provides/modalias"), "usb:v04D8pF66F*")
        launchable = component.findtext("launchable[@type='desktop-id']")
        self.assertTrue((self.unpacked / "usr/share/applications" / launchable).is_file())
        self.assertIsNotNone(component.find("content_rating[@type='oars-1.1']"))

        screenshot = component.findtext("screenshots/screenshot[@type='default']/image")
        self.assertRegex(screenshot, r"^https://.*/docs/main-window\.png$")
        self.assertIn("](docs/main-window.png)", (SOURCE_DIR / "README.md").read_text())
        self.assertTrue((SOURCE_DIR / "docs/main-window.png").is_file())

    def test_lintian_finds_no_error_and_no_warning(self):
        result = subprocess.run(["lintian", "--tag-display-limit", "0", self.deb], capture_output=True, text=True)
        findings = re.findall(r"^[EW]: .*$", result.stdout, re.MULTILINE)
        self.assertEqual(findings, [])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_installs_into_a_root_and_is_removed_from_it_without_a_trace(self):
        root = self.scratch / "install-remove"
        make_dpkg_root(root)
        dpkg_in_root(root, "--install", self.deb)
        self.assertEqual(package_status(root), "install ok installed")
        self.assertTrue(os.access(root / "usr/bin/gyusb-editor", os.X_OK))
        self.assertTrue((root / "usr/lib/udev/rules.d/70-gyusb-receiver.rules").is_file())

        dpkg_in_root(root, "--purge", PACKAGE)
        self.assertEqual(package_status(root), "")
        left = {path for path in files_under(root) if not path.startswith("var/lib/dpkg/")}
        self.assertEqual(left, set())

    def test_maintainer_scripts_reapply_udev_rules_only_where_udev_runs(self):
        try:
            run(*PRIVATE_MOUNTS, "true")
        except AssertionError as error:
            self.skipTest(f"no private mount namespace here, so no stand-in udev to watch: {error}")
        reload_and_trigger = "control --reload-rules\ntrigger --subsystem-match=hidraw --action=change\n"
        cases = [
            # script, argument, udev running, DPKG_ROOT, udevadm's exit status, calls expected
            ("postinst", "configure", True, "", 0, reload_and_trigger),
            ("postrm", "remove", True, "", 0, reload_and_trigger),
            ("postinst", "configure", True, "", 1, reload_and_trigger),
            ("postinst", "configure", False, "", 0, ""),
            ("postrm", "remove", False, "", 0, ""),
            ("postinst", "configure", True, "/srv/image", 0, ""),
        ]
        for script, argument, udev_running, dpkg_root, status, expected in cases:
            with self.subTest(script=script, argument=argument, udev_running=udev_running,
                              dpkg_root=dpkg_root, udevadm_status=status):
                self.assertEqual(self.run_maintainer_script(script, argument, udev_running, dpkg_root, status),
                                 expected)

    def run_maintainer_script(self, script, argument, udev_running, dpkg_root, udevadm_status):
        """Runs the package's script in a private mount namespace whose /run is empty or
        holds a udev control socket, with a stand-in udevadm that logs its arguments."""
        case = Path(tempfile.mkdtemp(dir=self.scratch))
        (case / "bin").mkdir()
        udevadm = case / "bin/udevadm"
        udevadm.write_text(f'#!/bin/sh\necho "$*" >> {case}/calls\nexit {udevadm_status}\n')
        udevadm.chmod(0o755)
        make_socket = ("import socket; socket.socket(socket.AF_UNIX).bind('/run/udev/control')"
                       if udev_running else "pass")
        inside = (f"mount -t tmpfs none /run && mkdir /run/udev && python3 -c \"{make_socket}\" && "
                  f'exec {self.unpacked / "DEBIAN" / script} {argument}')
        environment = {**os.environ, "PATH": f"{case / 'bin'}:{os.environ['PATH']}", "DPKG_ROOT": dpkg_root}
        run(*PRIVATE_MOUNTS, "sh", "-c", inside, env=environment)
        calls = case / "calls"
        return calls.read_text() if calls.exists() else ""

    @classmethod
    def installed_root(cls):
        root = cls.scratch / "installed"
        if not root.exists():
            make_dpkg_root(root)
            dpkg_in_root(root, "--install", cls.deb)
        return root

    def start_installed_editor(self, folder, home, xdg=None):
        """The installed editor started in `folder` with a fresh `home`, the XDG
        variables unset or set to the folders of `xdg`; its output kept in `home`'s parent."""
        environment = {name: value for name, value in os.environ.items() if not name.startswith("XDG_")}
        environment.update({"HOME": str(home), **{name: str(path) for name, path in (xdg or {}).items()}})
        log = home.parent / f"{home.name}-output.txt"
        with log.open("w") as output:
            editor = subprocess.Popen([self.installed_root() / "usr/bin/gyusb-editor"], cwd=folder, env=environment,
                                      stdout=output, stderr=subprocess.STDOUT)
        self.addCleanup(self.end, editor)
        return editor, log

    @staticmethod
    def end(editor):
        if editor.poll() is None:
            editor.terminate()
            editor.wait(timeout=10)

    def confirm_first_start(self, editor, log):
        """Presses Return in the first-start box and returns what it said."""
        notice = self.wait_for_window(editor, "Information")
        self.assertTrue(notice, f"no first-start notice; an error box or nothing appeared instead:\n{log.read_text()}")
        self.assertTrue(wait_for(lambda: "library folders" in log.read_text()))
        run("xdotool", "windowfocus", "--sync", notice, "key", "Return")
        self.assertTrue(self.wait_for_window(editor, "Kordane Gyrot USB"), "the main window did not appear")
        return log.read_text()

    def test_installed_editor_finds_its_pictures_and_shows_its_window(self):
        home = self.scratch / "pictures-home"
        home.mkdir()
        editor, log = self.start_installed_editor(home, home)
        self.confirm_first_start(editor, log)
        self.assertEqual(self.window(editor, "Error"), "")
        time.sleep(1)
        ARTEFACTS.mkdir(parents=True, exist_ok=True)
        screenshot = ARTEFACTS / "installed-package-editor.png"
        run("import", "-window", "root", "-trim", "+repage", screenshot)
        self.assertIsNone(editor.poll(), "the installed editor ended by itself")
        self.end(editor)
        self.assertNotIn("Missing", log.read_text())
        # The toolbar's pictures are drawn in the theme's solid blue and orange.
        for colour in ("#006CFF", "#FF9900"):
            self.assertGreater(pixels_of_colour(screenshot, colour), 500, f"{colour} in {screenshot}")

    def test_installed_editor_keeps_its_files_where_the_desktop_keeps_them(self):
        """Started from / and from the home folder (as the desktop menu does), with the
        XDG variables unset and set: the settings, the library and the lock go to their
        base directories, nothing lands directly in the home folder, and the first-start
        box names the library folders made."""
        cases = [
            # label, working folder ("home" or "/"), XDG variables set
            ("from / without XDG variables", "/", False),
            ("from the home folder without XDG variables", "home", False),
            ("from the home folder with XDG variables", "home", True),
        ]
        for label, start_in, with_xdg in cases:
            with self.subTest(label):
                case = Path(tempfile.mkdtemp(dir=self.scratch))
                home = case / "home"
                home.mkdir()
                xdg = {"XDG_CONFIG_HOME": case / "config", "XDG_DATA_HOME": case / "data",
                       "XDG_RUNTIME_DIR": case / "run"} if with_xdg else {}
                if with_xdg:
                    xdg["XDG_RUNTIME_DIR"].mkdir(mode=0o700)
                config = xdg.get("XDG_CONFIG_HOME", home / ".config") / "gyusb-editor"
                library = xdg.get("XDG_DATA_HOME", home / ".local/share") / "gyusb-editor/kdlibrary"
                lock = xdg.get("XDG_RUNTIME_DIR", config) / "gyusb-editor"

                editor, log = self.start_installed_editor(home if start_in == "home" else "/", home, xdg)
                said = self.confirm_first_start(editor, log)
                self.assertTrue(lock.is_file(), f"no lock at {lock}")
                self.end(editor)

                self.assertIn("They have been created in your behalf\n" + "".join(
                    f"{folder}\n" for folder in (library, library / "presets", library / "gyupdates")), said)
                self.assertTrue((config / "gyusb.ini").is_file())
                self.assertIn(f"LibraryPath={library}\n", (config / "gyusb.ini").read_text())
                for folder in (library / "presets", library / "gyupdates"):
                    self.assertTrue(folder.is_dir(), folder)
                self.assertEqual(visible_entries(home), [])
                if with_xdg:
                    self.assertFalse((home / ".config/gyusb-editor").exists())
                    self.assertFalse((home / ".local/share/gyusb-editor").exists())

    def test_installed_editor_started_in_a_folder_with_settings_keeps_them_there(self):
        case = Path(tempfile.mkdtemp(dir=self.scratch))
        home = case / "home"
        portable = case / "portable"
        for folder in (home, portable):
            folder.mkdir()
        (portable / "gyusb.ini").touch()

        editor, log = self.start_installed_editor(portable, home)
        said = self.confirm_first_start(editor, log)
        self.end(editor)

        self.assertIn(f"They have been created in your behalf\n{portable}/kdlibrary\n", said)
        self.assertIn(f"LibraryPath={portable}/kdlibrary\n", (portable / "gyusb.ini").read_text())
        self.assertTrue((portable / "kdlibrary/presets").is_dir())
        self.assertEqual(visible_entries(home), [])
        self.assertFalse((home / ".local/share/gyusb-editor").exists())
        self.assertEqual([path.name for path in (home / ".config/gyusb-editor").iterdir()], ["gyusb-editor"],
                         "only the lock")

    @staticmethod
    def window(process, title):
        found = subprocess.run(["xdotool", "search", "--all", "--pid", str(process.pid), "--name", f"^{title}"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else ""

    def wait_for_window(self, process, title):
        wait_for(lambda: self.window(process, title) or process.poll() is not None)
        return self.window(process, title)


if __name__ == "__main__":
    unittest.main(verbosity=2)
