"""Where things are in the source tree."""

import pathlib

E2E = pathlib.Path(__file__).resolve().parent.parent
SOURCE_ROOT = E2E.parent.parent
WEBAPP = SOURCE_ROOT / "tests" / "webapp"
MAKE_CERTS = WEBAPP / "make-certs.sh"
