"""Copies the tar archive SOURCE to TARGET without the entry of /opt itself, every other entry
as it is (owner, mode, time). GNU tar's --delete corrupts some archives in place."""
import sys
import tarfile

source, target = sys.argv[1], sys.argv[2]
with tarfile.open(source) as old, tarfile.open(target, "w", format=tarfile.GNU_FORMAT) as new:
    for entry in old:
        if entry.name.rstrip("/") in ("./opt", "opt"):
            continue
        new.addfile(entry, old.extractfile(entry) if entry.isreg() else None)
