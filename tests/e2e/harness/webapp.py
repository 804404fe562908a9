"""The test web application (tests/webapp/server.py), loaded for in-process use."""

import importlib.util
import sys

from . import paths

_NAME = "velmora_test_webapp"
if _NAME not in sys.modules:
    _spec = importlib.util.spec_from_file_location(_NAME, paths.WEBAPP / "server.py")
    sys.modules[_NAME] = importlib.util.module_from_spec(_spec)
    _spec.loader.exec_module(sys.modules[_NAME])

WebApp = sys.modules[_NAME].WebApp
DEFAULT_PORT = sys.modules[_NAME].DEFAULT_PORT
