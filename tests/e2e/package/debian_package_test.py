"""The Debian package made from this build tree, looked at as Debian's tools and a user see it.

The package is built once with cpack, then checked: its name, control fields and
contents, its desktop entry and AppStream metadata, lintian's verdict, its
maintainer scripts, an install into a scratch root with dpkg and the removal
from it, and the installed editor started under the suite's Xvfb.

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
         "apt-get", "objdump", "ldd", "xdotool", "import", "convert", "unshare")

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
        output = run("cpack", "--config", BUILD_DIR / "CPackConfig.cmake", "-B", cls.scratch / "cpack")
        made = re.findall(r"^CPack: - package: (.*) generated\.$", output, re.MULTILINE)
        if len(made) != 1:
            raise AssertionError(f"cpack made {made}, not one package:\n{output}")
        cls.deb = Path(made[0])
        cls.unpacked = cls.scratch / "unpacked"
        run("dpkg-deb", "--raw-extract", cls.deb, cls.unpacked)
        cls.control = cls.control_fields(run("dpkg-deb", "--field", cls.deb))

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

    def test_installed_editor_finds_its_pictures_and_shows_its_window(self):
        root = self.scratch / "installed"
        make_dpkg_root(root)
        dpkg_in_root(root, "--install", self.deb)
        work = self.scratch / "work"
        work.mkdir()
        errors = work / "stderr.txt"
        with errors.open("w") as error_file:
            editor = subprocess.Popen([root / "usr/bin/gyusb-editor"], cwd=work, env={**os.environ, "HOME": str(work)},
                                      stdout=subprocess.DEVNULL, stderr=error_file)
        try:
            # A first start in an empty folder lists the library folders it made.
            notice = self.wait_for_window(editor, "Information")
            self.assertTrue(notice, "no first-start notice; an error box or nothing appeared instead")
            run("xdotool", "windowfocus", "--sync", notice, "key", "Return")
            self.assertTrue(self.wait_for_window(editor, "Kordane Gyrot USB"), "the main window did not appear")
            self.assertEqual(self.window(editor, "Error"), "")
            time.sleep(1)
            ARTEFACTS.mkdir(parents=True, exist_ok=True)
            screenshot = ARTEFACTS / "installed-package-editor.png"
            run("import", "-window", "root", "-trim", "+repage", screenshot)
            self.assertIsNone(editor.poll(), "the installed editor ended by itself")
        finally:
            editor.terminate()
            editor.wait(timeout=10)
        self.assertNotIn("Missing", errors.read_text())
        self.assertTrue((work / "gyusb.ini").is_file())
        # The toolbar's pictures are drawn in the theme's solid blue and orange.
        for colour in ("#006CFF", "#FF9900"):
            self.assertGreater(pixels_of_colour(screenshot, colour), 500, f"{colour} in {screenshot}")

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
