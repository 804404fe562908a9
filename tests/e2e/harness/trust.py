"""Throwaway certificates and trusting them for one client run only.

The client's web engine checks server certificates against the system bundle
/etc/ssl/certs/ca-certificates.crt. A client started through trusted_command()
runs in a private mount namespace in which that file is replaced (bind-mounted)
by a copy with our throwaway authority appended; the rest of the system never
sees the change.
"""

import os
import pathlib
import subprocess

from . import paths

SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"


class Certificates:
    def __init__(self, folder):
        folder = pathlib.Path(folder)
        self.folder = folder
        self.ca = folder / "ca.pem"
        self.cert = folder / "server.pem"
        self.key = folder / "server.key"
        self.bundle = folder / "ca-bundle.crt"


def make_certificates(folder):
    """A fresh authority and localhost certificate in folder (see tests/webapp/make-certs.sh)."""
    subprocess.run([str(paths.MAKE_CERTS), str(folder)], check=True, stdout=subprocess.DEVNULL)
    return Certificates(folder)


def trusted_command(bundle, argv):
    """argv, run in a private mount namespace that trusts the CA bundle `bundle`."""
    unshare = ["unshare", "--mount", "--propagation", "private"]
    if os.geteuid() != 0:
        # Without root, a user namespace grants the mount (where the system allows it).
        unshare.append("--map-root-user")
    script = f'mount --bind "$1" {SYSTEM_BUNDLE} && shift && exec "$@"'
    return [*unshare, "sh", "-c", script, "sh", str(bundle), *map(str, argv)]


def check_namespace_works(bundle):
    """Raises RuntimeError with the reason if trusted_command() cannot work here."""
    probe = trusted_command(bundle, ["cmp", "-s", str(bundle), SYSTEM_BUNDLE])
    result = subprocess.run(probe, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("cannot bind-mount a CA bundle in a private mount namespace "
                           f"(needs root or user namespaces): {result.stderr.strip()}")
