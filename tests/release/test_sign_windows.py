"""Signing a Windows release with a throwaway certificate made here, whose key
has a password: scripts/sign-windows.sh signs the program, the uninstaller
(before the installer packs it) and the installer; osslsigncode verifies each
against that certificate, rejects each after one changed byte, and the
password is on no command line and in no output. The unsigned build is left
byte for byte as it was.

Environment: VELMORA_WINDOWS_BUILD (a Windows build folder whose installer is
made), VELMORA_WINE_RUN (tests/wine/run-in-wine.sh)."""

import hashlib
import os
import pathlib
import secrets
import shutil
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SIGN = ROOT / "scripts" / "sign-windows.sh"
OSSLSIGNCODE = shutil.which("osslsigncode")


def digest(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


def verify(path, cert):
    return subprocess.run([OSSLSIGNCODE, "verify", "-CAfile", str(cert), "-in", str(path)],
                          capture_output=True, text=True)


class SignWindows(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = pathlib.Path(os.environ["VELMORA_WINDOWS_BUILD"])
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="velmora-signing-"))
        cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)
        cls.password = secrets.token_hex(16)
        (cls.folder / "password").write_text(cls.password)
        cls.cert = cls.folder / "cert.pem"
        cls.key = cls.folder / "key.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-days", "2",
                        "-subj", "/CN=Velmora throwaway signer", "-keyout", str(cls.key),
                        "-out", str(cls.cert), "-passout", f"file:{cls.folder / 'password'}"],
                       check=True, capture_output=True)
        cls.unsigned = {name: cls.build / name for name in (
            "src/app/velmora.exe", "release/velmora.exe", "release/velmora.exe.debug")}
        cls.unsigned.update({f"packages/{p.name}": p
                             for p in (cls.build / "packages").glob("velmora-setup-*.exe")})
        cls.before = {name: digest(path) for name, path in cls.unsigned.items()}

        # osslsigncode as the script finds it on PATH, noting every command line.
        tools = cls.folder / "bin"
        tools.mkdir()
        cls.argv_log = cls.folder / "argv.log"
        (tools / "osslsigncode").write_text(
            f'#!/bin/sh\nprintf "%s\\n" "$*" >>"{cls.argv_log}"\nexec "{OSSLSIGNCODE}" "$@"\n')
        (tools / "osslsigncode").chmod(0o755)
        environment = dict(os.environ, PATH=f"{tools}:{os.environ['PATH']}",
                           VELMORA_SIGN_CERT=str(cls.cert), VELMORA_SIGN_KEY=str(cls.key),
                           VELMORA_SIGN_PASSWORD_FILE=str(cls.folder / "password"))
        cls.run_result = subprocess.run([str(SIGN), str(cls.build)], env=environment,
                                        capture_output=True, text=True)
        if cls.run_result.returncode != 0:
            raise AssertionError(f"sign-windows.sh failed:\n{cls.run_result.stderr}")
        cls.installer = pathlib.Path(cls.run_result.stdout.strip())
        cls.program = cls.build / "signed" / "velmora.exe"

        # The uninstaller exists only once the installer has run: install
        # silently in a fresh Wine prefix and take the one it wrote.
        prefix = cls.folder / "wine-prefix"
        display = [] if os.environ.get("DISPLAY") else ["xvfb-run", "-a"]
        subprocess.run([*display, os.environ["VELMORA_WINE_RUN"], str(prefix), str(cls.installer),
                        "/S", r"/D=C:\signed-velmora"], check=True, capture_output=True,
                       timeout=300)
        subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=str(prefix)),
                       check=True, timeout=120)
        cls.installed = prefix / "drive_c" / "signed-velmora"

    def signed_files(self):
        return {"velmora.exe": self.program, "installer": self.installer,
                "installed velmora.exe": self.installed / "velmora.exe",
                "uninstaller": self.installed / "uninstall.exe"}

    def test_each_file_verifies_against_the_certificate(self):
        for name, path in self.signed_files().items():
            with self.subTest(name):
                result = verify(path, self.cert)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("Velmora throwaway signer", result.stdout)

    def test_unsigned_files_do_not_verify(self):
        for name in ("release/velmora.exe", "src/app/velmora.exe"):
            with self.subTest(name):
                self.assertNotEqual(verify(self.unsigned[name], self.cert).returncode, 0)

    def test_installed_program_is_the_signed_one(self):
        self.assertEqual(digest(self.installed / "velmora.exe"), digest(self.program))

    def test_a_changed_byte_is_rejected(self):
        for name, path in self.signed_files().items():
            with self.subTest(name):
                data = bytearray(path.read_bytes())
                data[len(data) // 3] ^= 0x01  # inside the signed contents
                tampered = self.folder / f"tampered-{path.name}"
                tampered.write_bytes(bytes(data))
                result = verify(tampered, self.cert)
                self.assertNotEqual(result.returncode, 0, result.stdout)

    def test_another_certificate_is_rejected(self):
        other = self.folder / "other.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=Someone else", "-keyout", str(self.folder / "other.key"),
                        "-out", str(other)], check=True, capture_output=True)
        self.assertNotEqual(verify(self.program, other).returncode, 0)

    def test_the_password_is_on_no_command_line_and_in_no_output(self):
        command_lines = self.argv_log.read_text()
        for text in (command_lines, self.run_result.stdout, self.run_result.stderr):
            self.assertNotIn(self.password, text)
        signings = [line for line in command_lines.splitlines() if line.startswith("sign ")]
        self.assertEqual(len(signings), 3, command_lines)  # program, uninstaller, installer

    def test_the_unsigned_build_is_unchanged(self):
        self.assertEqual({name: digest(path) for name, path in self.unsigned.items()},
                         self.before)

    def test_without_a_key_it_stops(self):
        environment = {k: v for k, v in os.environ.items() if not k.startswith("VELMORA_SIGN")}
        result = subprocess.run([str(SIGN), str(self.build)], env=dict(
            environment, VELMORA_SIGN_CERT=str(self.cert)), capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("VELMORA_SIGN_KEY", result.stderr)


if __name__ == "__main__":
    unittest.main()
