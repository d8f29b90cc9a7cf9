#!/usr/bin/python3
"""Sets an MSI's package code and its two times, which wixl draws at random and from the clock.

    summary.py MSI PACKAGE_CODE EPOCH

so that the same sources give the same file: PACKAGE_CODE is {GUID}, EPOCH the seconds since 1970 (UTC) that
the summary's creation and last-saved times take.
"""
import re
import sys

import gi

gi.require_version("Libmsi", "1.0")
from gi.repository import Libmsi  # noqa: E402

# A FILETIME counts 100 ns steps from 1601-01-01, 11644473600 s before 1970.
FILETIME_1970 = 11644473600
FILETIME_STEPS = 10_000_000


def main(argv):
    if len(argv) != 4 or not re.fullmatch(r"\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}", argv[2]):
        sys.exit("usage: summary.py MSI {PACKAGE-CODE-GUID} EPOCH")
    path, code, epoch = argv[1], argv[2], int(argv[3])
    database = Libmsi.Database.new(path, Libmsi.DbFlags.TRANSACT, None)
    summary = Libmsi.SummaryInfo.new(database, 3)
    summary.set_string(Libmsi.Property.UUID, code)
    for field in (Libmsi.Property.CREATED_TM, Libmsi.Property.LASTSAVED_TM):
        summary.set_filetime(field, (epoch + FILETIME_1970) * FILETIME_STEPS)
    summary.persist()
    database.commit()


if __name__ == "__main__":
    main(sys.argv)
