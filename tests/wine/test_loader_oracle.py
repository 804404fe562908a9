"""Our engine-runtime loader against the reference loader library, case by
case, in one Wine prefix: each case sets the registry (the probe rewrites
every key either loader reads) and the WEBVIEW2_* variables, then
loader_probe.exe asks the reference loader for the runtime's version and an
environment, and our loader for its decision and the environment as the
program creates it. The stand-in engine library, installed in several
runtime folders, logs where it was loaded from and the arguments of its
entry point. A case fails when the two disagree: the verdict (our program
shows the missing-runtime dialog exactly where the reference finds
nothing), the library chosen, the entry point's arguments, the outcome.

Where a runtime is there but broken, velmora.exe itself runs in the same
prefix and must make the fatal stop that names our loader's failure. The
suite runs under one Xvfb display (CTest starts it with xvfb-run).

Run directly (python3 test_loader_oracle.py); without the reference library
it says so in one line and exits with 77, which CTest reports as skipped.
VELMORA_LOADER_CASES=<text> runs only the cases whose name holds the text.

Environment: VELMORA_LOADER_ORACLE (the reference loader DLL), VELMORA_EXE,
VELMORA_LOADER_PROBE, VELMORA_STANDIN_ENGINE, VELMORA_ENGINE_WITHOUT_ENTRY,
VELMORA_WINE_ARTIFACTS."""

import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

WINE = "/usr/lib/wine/wine64"
SKIPPED = 77

STABLE = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
BETA = "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"
DEV = "{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"
CANARY = "{65C35B14-6C1D-4122-AC46-7148CC9D6497}"
CLIENT_STATE = "Software\\Microsoft\\EdgeUpdate\\ClientState\\"
CLIENTS = "Software\\Microsoft\\EdgeUpdate\\Clients\\"
POLICY = "Software\\Policies\\Microsoft\\Edge\\WebView2\\"
PROGRAM = "loader_probe.exe"
STANDIN_VERSION = "120.0.2210.91"  # the stand-in's version resource

# Runtime folders under C:\rt, made once: (folder, what sits at the engine
# library's place: the stand-in, a library without the entry point, a file
# that is no library, the stand-in marked for another processor, or nothing).
FOLDERS = {
    "m\\120.0.2210.91": "standin",
    "u\\121.0.2277.83": "standin",
    "beta\\122.0.2365.8": "standin",
    "dev\\123.0.2400.1": "standin",
    "canary\\124.0.2420.0": "standin",
    "old\\86.0.615.0": "standin",
    "floor\\86.0.616.0": "standin",
    "new\\200.0.0.0": "standin",
    "short\\120.0.2210": "standin",
    "two\\121.0": "standin",
    "one\\121": "standin",
    "five\\121.0.2277.83.1": "standin",
    "word\\current": "standin",
    "low1\\86": "standin",
    "floor3\\86.0.616": "standin",
    "empty\\120.0.2210.91": None,
    "noentry\\120.0.2210.91": "without_entry",
    "junk\\120.0.2210.91": "junk",
    "arm\\120.0.2210.91": "arm64",
    "fixed": "standin",
    "app\\runtime": "standin",
    "fixedempty": None,
    "Edge\\Application\\120.0.2210.91": "standin",
}
LIBRARY = "EBWebView\\x64\\EmbeddedBrowserWebView.dll"


def rt(folder):
    return "C:\\rt\\" + folder


def machine(channel, folder):
    return ["HKLM32", CLIENT_STATE + channel, "EBWebView", folder]


def user(channel, folder):
    return ["HKCU", CLIENT_STATE + channel, "EBWebView", folder]


def policy(root, name, value_name, data):
    return [root, POLICY + name, value_name, data]


ALL_CHANNELS = [user(STABLE, rt("u\\121.0.2277.83")), user(BETA, rt("beta\\122.0.2365.8")),
                user(DEV, rt("dev\\123.0.2400.1")), user(CANARY, rt("canary\\124.0.2420.0"))]

# name, registry values, WEBVIEW2_* variables, the reference loader's version
# string (None: no runtime found). The last column states what the case is
# about, so a case that stops testing it is noticed too.
CASES = [
    ("nothing installed", [], {}, None),
    ("per user", [user(STABLE, rt("u\\121.0.2277.83"))], {}, "121.0.2277.83"),
    ("per machine, 32-bit view", [machine(STABLE, rt("m\\120.0.2210.91"))], {}, "120.0.2210.91"),
    ("per machine in the 64-bit view only",
     [["HKLM64", CLIENT_STATE + STABLE, "EBWebView", rt("m\\120.0.2210.91")]], {}, None),
    ("machine and user: the machine wins",
     [machine(STABLE, rt("m\\120.0.2210.91")), user(STABLE, rt("u\\121.0.2277.83"))], {},
     "120.0.2210.91"),
    ("registered only under Clients",
     [["HKLM32", CLIENTS + STABLE, "pv", "120.0.2210.91"],
      ["HKLM32", CLIENTS + STABLE, "location", rt("m")],
      ["HKCU", CLIENTS + STABLE, "pv", "121.0.2277.83"]], {}, None),
    ("below the floor", [user(STABLE, rt("old\\86.0.615.0"))], {}, None),
    ("at the floor", [user(STABLE, rt("floor\\86.0.616.0"))], {}, "86.0.616.0"),
    ("far above the floor", [user(STABLE, rt("new\\200.0.0.0"))], {}, "200.0.0.0"),
    ("a folder name of three numbers", [user(STABLE, rt("short\\120.0.2210"))], {}, "120.0.2210"),
    ("a folder name of two numbers", [user(STABLE, rt("two\\121.0"))], {}, "121.0"),
    ("a folder name of one number", [user(STABLE, rt("one\\121"))], {}, "121"),
    ("a folder name of five numbers", [user(STABLE, rt("five\\121.0.2277.83.1"))], {},
     "121.0.2277.83.1"),
    ("a short folder name below the floor", [user(STABLE, rt("low1\\86"))], {}, None),
    ("a short folder name at the floor", [user(STABLE, rt("floor3\\86.0.616"))], {}, "86.0.616"),
    ("a folder not named by a version", [user(STABLE, rt("word\\current"))], {}, None),
    ("a trailing backslash", [user(STABLE, rt("u\\121.0.2277.83") + "\\")], {}, None),
    ("machine below the floor, user usable",
     [machine(STABLE, rt("old\\86.0.615.0")), user(STABLE, rt("u\\121.0.2277.83"))], {},
     "121.0.2277.83"),
    ("machine folder without the library, user usable",
     [machine(STABLE, rt("empty\\120.0.2210.91")), user(STABLE, rt("u\\121.0.2277.83"))], {},
     "121.0.2277.83"),
    ("a folder without the library", [user(STABLE, rt("empty\\120.0.2210.91"))], {}, None),
    ("beta only", [user(BETA, rt("beta\\122.0.2365.8"))], {}, "122.0.2365.8 beta"),
    ("dev only, per machine", [machine(DEV, rt("dev\\123.0.2400.1"))], {}, "123.0.2400.1 dev"),
    ("canary only", [user(CANARY, rt("canary\\124.0.2420.0"))], {}, "124.0.2420.0 canary"),
    ("every channel: stable first", ALL_CHANNELS, {}, "121.0.2277.83"),
    ("every channel, least stable first", ALL_CHANNELS, {"WEBVIEW2_CHANNEL_SEARCH_KIND": "1"},
     "124.0.2420.0 canary"),
    ("beta and dev only", ALL_CHANNELS, {"WEBVIEW2_RELEASE_CHANNELS": "1,2"},
     "122.0.2365.8 beta"),
    ("beta and dev, least stable first", ALL_CHANNELS,
     {"WEBVIEW2_RELEASE_CHANNELS": "1,2", "WEBVIEW2_CHANNEL_SEARCH_KIND": "1"}, "123.0.2400.1 dev"),
    ("a channel list with an invalid entry", ALL_CHANNELS[1:] + [],
     {"WEBVIEW2_RELEASE_CHANNELS": "x,3"}, "124.0.2420.0 canary"),
    ("the older order switch", ALL_CHANNELS, {"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE": "1"},
     "124.0.2420.0 canary"),
    ("channel list by machine policy for every program",
     ALL_CHANNELS + [policy("HKLM64", "ReleaseChannels", "*", "3")], {}, "124.0.2420.0 canary"),
    ("search order by user policy for this program",
     ALL_CHANNELS + [policy("HKCU", "ChannelSearchKind", PROGRAM, 1)], {}, "124.0.2420.0 canary"),
    ("explicit folder by variable", [user(STABLE, rt("u\\121.0.2277.83"))],
     {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": rt("fixed")}, STANDIN_VERSION),
    ("explicit folder by machine policy",
     [policy("HKLM64", "BrowserExecutableFolder", PROGRAM, rt("fixed"))], {}, STANDIN_VERSION),
    ("explicit folder by user policy for every program",
     [policy("HKCU", "BrowserExecutableFolder", "*", rt("fixed"))], {}, STANDIN_VERSION),
    ("explicit folder with a trailing backslash", [],
     {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": rt("fixed") + "\\"}, STANDIN_VERSION),
    ("explicit folder relative to the program", [],
     {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": "runtime"}, STANDIN_VERSION),
    ("explicit folder without the library", [user(STABLE, rt("u\\121.0.2277.83"))],
     {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": rt("fixedempty")}, None),
    ("explicit folder inside a browser's application folder", [],
     {"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": rt("Edge\\Application\\120.0.2210.91")},
     STANDIN_VERSION),
    ("user-data folder by variable", [user(STABLE, rt("u\\121.0.2277.83"))],
     {"WEBVIEW2_USER_DATA_FOLDER": rt("data")}, "121.0.2277.83"),
    ("user-data folder by policy for this program",
     [user(STABLE, rt("u\\121.0.2277.83")),
      policy("HKLM64", "UserDataFolder", PROGRAM, rt("policydata"))], {}, "121.0.2277.83"),
    ("user-data folder by policy for every program",
     [user(STABLE, rt("u\\121.0.2277.83")), policy("HKCU", "UserDataFolder", "*", rt("any"))], {},
     "121.0.2277.83"),
    ("user-data folder: the variable before the policy",
     [user(STABLE, rt("u\\121.0.2277.83")),
      policy("HKLM64", "UserDataFolder", PROGRAM, rt("policydata"))],
     {"WEBVIEW2_USER_DATA_FOLDER": rt("data")}, "121.0.2277.83"),
    ("explicit folder: machine policy before user policy",
     [policy("HKLM64", "BrowserExecutableFolder", PROGRAM, rt("fixed")),
      policy("HKCU", "BrowserExecutableFolder", PROGRAM, rt("app\\runtime"))], {},
     STANDIN_VERSION),
    ("more browser arguments by variable", [user(STABLE, rt("u\\121.0.2277.83"))],
     {"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS": "--lang=fr"}, "121.0.2277.83"),
    ("more browser arguments by policy",
     [user(STABLE, rt("u\\121.0.2277.83")),
      policy("HKCU", "AdditionalBrowserArguments", "*", "--lang=fr")], {}, "121.0.2277.83"),
    ("a library without the entry point", [user(STABLE, rt("noentry\\120.0.2210.91"))], {},
     "120.0.2210.91"),
    ("a file that is no library", [user(STABLE, rt("junk\\120.0.2210.91"))], {}, "120.0.2210.91"),
    ("a library for another processor", [user(STABLE, rt("arm\\120.0.2210.91"))], {},
     "120.0.2210.91"),
]

# What the program gives the environment.
USER_DATA_FOLDER = "C:\\rt\\profile\\EBWebView"
BROWSER_ARGUMENTS = ("--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
                     "--autoplay-policy=no-user-gesture-required")
LANGUAGE = "de-DE"
ENTRY_ARGUMENTS = ["library", "check_running_instance", "runtime_type", "user_data_folder",
                   "handler", "options", "additional_browser_arguments", "language",
                   "target_compatible_browser_version"]


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def machine_for_arm64(library):
    """The library with its file header's machine set to ARM64."""
    data = bytearray(library.read_bytes())
    header = int.from_bytes(data[0x3C:0x40], "little")
    assert data[header:header + 4] == b"PE\0\0"
    data[header + 4:header + 6] = (0xAA64).to_bytes(2, "little")
    return bytes(data)


def win32_error_of(code):
    """n of a failure HRESULT_FROM_WIN32(n), or None."""
    value = int(code, 16)
    return value & 0xFFFF if value & 0xFFFF0000 == 0x80070000 else None


class LoaderAgainstReference(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.oracle = windows_path(os.environ["VELMORA_LOADER_ORACLE"])
        cls.artifacts = pathlib.Path(os.environ.get("VELMORA_WINE_ARTIFACTS",
                                                    tempfile.gettempdir()))
        cls.artifacts.mkdir(parents=True, exist_ok=True)
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="velmora-loader-"))
        home = cls.folder / "home"
        home.mkdir()
        prefix = cls.folder / "prefix"
        base = {k: v for k, v in os.environ.items() if not k.startswith("WEBVIEW2_")}
        cls.env = dict(base, HOME=str(home), WINEPREFIX=str(prefix), WINEDEBUG="-all",
                       WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=")
        subprocess.run([WINE, "wineboot", "--init"], env=cls.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        # One server for every case, started once boot's has ended: the
        # registry stays in its memory.
        subprocess.run(["wineserver", "-w"], env=cls.env, check=True)
        subprocess.run(["wineserver", "-p"], env=cls.env, check=True)
        cls.addClassCleanup(cls.stop)
        cls.install_runtimes(prefix / "drive_c" / "rt")

    @classmethod
    def stop(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=cls.env, capture_output=True)
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def install_runtimes(cls, root):
        standin = pathlib.Path(os.environ["VELMORA_STANDIN_ENGINE"])
        contents = {
            "standin": standin.read_bytes(),
            "without_entry": pathlib.Path(os.environ["VELMORA_ENGINE_WITHOUT_ENTRY"]).read_bytes(),
            "junk": b"this is not a library\n",
            "arm64": machine_for_arm64(standin),
        }
        for folder, kind in FOLDERS.items():
            place = root.joinpath(*folder.split("\\"), "EBWebView", "x64")
            place.mkdir(parents=True)
            if kind:
                (place / "EmbeddedBrowserWebView.dll").write_bytes(contents[kind])
        # The probe runs from C:\rt\app, so a relative folder means C:\rt\app\<folder>.
        cls.probe = root / "app" / PROGRAM
        shutil.copy(os.environ["VELMORA_LOADER_PROBE"], cls.probe)

    def run_case(self, name, registry, variables):
        log = self.folder / "standin.log"
        log.write_text("")
        output = self.folder / "answers.json"
        output.unlink(missing_ok=True)
        case = {"registry": registry, "user_data_folder": USER_DATA_FOLDER,
                "browser_arguments": BROWSER_ARGUMENTS, "language": LANGUAGE,
                "marks": windows_path(log), "output": windows_path(output)}
        case_file = self.folder / "case.json"
        case_file.write_text(json.dumps(case))
        env = dict(self.env, VELMORA_STANDIN_LOG=windows_path(log), **variables)
        # Wine's helper processes outlive the probe: no pipes, only files.
        errors = self.folder / "probe-stderr.txt"
        with open(errors, "w") as stderr:
            code = subprocess.run([WINE, str(self.probe), self.oracle, windows_path(case_file)],
                                  env=env, stdout=subprocess.DEVNULL, stderr=stderr,
                                  timeout=120).returncode
        self.assertEqual(code, 0, f"{name}: the probe failed: {errors.read_text()}")
        answers = json.loads(output.read_text())
        calls = {"reference": [], "own": []}
        turn = None
        for line in log.read_text().splitlines():
            entry = json.loads(line)
            if "turn" in entry:
                turn = entry["turn"]
            elif entry.get("call") == "CreateWebViewEnvironmentWithOptionsInternal":
                calls[turn].append(entry)
        with open(self.artifacts / "loader-oracle.log", "a") as record:
            record.write(json.dumps({"case": name, "answers": answers, "calls": calls}) + "\n")
        return answers, calls

    def check_agreement(self, name, reference, own, calls):
        found = reference["version_code"] == "0x00000000"
        # The verdict: our program shows the missing-runtime dialog exactly
        # where the reference finds no runtime.
        self.assertEqual(own["installed"], found, f"{name}: installed or not")
        if not found:
            self.assertEqual(reference["version_code"], "0x80070002", name)
            self.assertEqual(reference["create"], "0x80070002", name)
            self.assertFalse(reference["environment"], name)
            self.assertFalse(calls["own"] or calls["reference"], name)
            return
        # An installed runtime's version is its folder's name.
        if own["runtime_type"] == 0:
            folder = own["library"][:-len(LIBRARY) - 1]
            self.assertEqual(reference["version"].split(" ")[0], folder.rsplit("\\", 1)[-1],
                             f"{name}: the runtime's version")
        if "load_error" in own:
            # A broken library: the reference fails with the same system error
            # our fatal stop names.
            self.assertFalse(calls["reference"] or calls["own"], name)
            error = win32_error_of(reference["create"])
            self.assertIsNotNone(error, f"{name}: the reference's failure {reference['create']}")
            self.assertTrue(own["load_error"].endswith(f"(error {error})"),
                            f"{name}: ours {own['load_error']!r}, the reference's "
                            f"{reference['create']}")
            self.assertFalse(reference["environment"], name)
            return
        # The same library called once by each, with the same arguments, and
        # the same outcome.
        self.assertEqual(len(calls["reference"]), 1, f"{name}: the reference's calls")
        self.assertEqual(len(calls["own"]), 1, f"{name}: our calls")
        for argument in ENTRY_ARGUMENTS:
            self.assertEqual(calls["own"][0].get(argument), calls["reference"][0].get(argument),
                             f"{name}: the entry point's {argument}")
        self.assertEqual(own["library"].lower(), calls["own"][0]["library"].lower(), name)
        for outcome in ("create", "handler_called", "handler_code", "environment"):
            self.assertEqual(own[outcome], reference[outcome], f"{name}: {outcome}")
        self.assertTrue(own["environment"], name)

    def run_program(self, variables):
        """velmora.exe's exit code and its report, in the prefix as the last
        case left it."""
        errors = self.folder / "velmora-stderr.txt"
        with open(errors, "w") as stderr:
            code = subprocess.run([WINE, os.environ["VELMORA_EXE"]],
                                  env=dict(self.env, **variables), stdout=subprocess.DEVNULL,
                                  stderr=stderr, stdin=subprocess.DEVNULL, timeout=120).returncode
        return code, [line for line in errors.read_text().splitlines()
                      if line.startswith("Failed to setup app: ")]

    def test_cases(self):
        only = os.environ.get("VELMORA_LOADER_CASES")
        for name, registry, variables, expected_version in CASES:
            if only and only not in name:
                continue
            with self.subTest(name):
                answers, calls = self.run_case(name, registry, variables)
                reference, own = answers["reference"], answers["own"]
                self.assertNotIn("error", reference, f"{name}: {reference}")
                self.assertEqual(reference["version"], expected_version,
                                 f"{name}: the reference's version string")
                self.check_agreement(name, reference, own, calls)
                if "load_error" in own and own["installed"]:
                    # Broken: no dialog, a fatal stop that names the failure.
                    code, report = self.run_program(variables)
                    self.assertEqual(code, 101, f"{name}: {report}")
                    self.assertEqual(report, ["Failed to setup app: " + own["load_error"]], name)


if __name__ == "__main__":
    oracle = os.environ.get("VELMORA_LOADER_ORACLE", "")
    if not os.path.isfile(oracle):
        print(f"skipped: the reference loader library is not at {oracle or '(unset)'}")
        sys.exit(SKIPPED)
    unittest.main()
