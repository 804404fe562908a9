"""Writes seeds for a bridge fuzz target that are too large to keep in the
repository: requests whose JSON nests 300,000 levels deep (arrays, objects),
with and without an invoke key.

    python3 deep_seeds.py <target> <folder>
"""

import pathlib
import sys

LEVELS = 300_000
KEY = '"__VELMORA_INVOKE_KEY__":"k"'


def nested(objects):
    if objects:
        return '{"a":' * LEVELS + "1" + "}" * LEVELS
    return "[" * LEVELS + "]" * LEVELS


def channel(payload, keyed):
    text = '{"cmd":"c","callback":1,"error":2,"payload":' + payload
    return text + ("," + KEY if keyed else "") + "}"


def ipc(payload):
    return ("ipc://localhost/c\nContent-Type:application/json\nx-velmora-invoke-key:k\n"
            "Origin:https://localhost:47443\nx-velmora-callback:1\nx-velmora-error:2\n\n"
            + payload)


def main():
    target, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    for objects in (False, True):
        shape = "objects" if objects else "arrays"
        payload = nested(objects)
        if target == "fuzz_bridge_channel_message":
            seeds = {f"deep_{shape}_keyless": channel(payload, False),
                     f"deep_{shape}_keyed": channel(payload, True)}
        elif target == "fuzz_bridge_ipc_request":
            seeds = {f"deep_{shape}": ipc(payload)}
        else:
            seeds = {}
        for name, text in seeds.items():
            (folder / name).write_text(text)


if __name__ == "__main__":
    main()
