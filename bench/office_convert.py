"""The warm anchor of export_bench.py: a CSV file converted to .xls by an office
that is already running, as `soffice --convert-to xls` converts it.

    /usr/bin/python3 bench/office_convert.py PIPE_NAME IN.csv OUT.xls [FILTER_OPTIONS]

Connects to the office listening on the UNO pipe PIPE_NAME, then loads the CSV
hidden (the CSV filter with the options of --infilter=CSV:FILTER_OPTIONS,
44,34,76 unless given), stores it
as "MS Excel 97" and closes it; prints the milliseconds from the load to the
close, the connection left out. Needs Debian's python3-uno.
"""
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def main():
    pipe, source, target = sys.argv[1:4]
    options = sys.argv[4] if len(sys.argv) > 4 else "44,34,76"
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + 60
    while True:
        try:
            context = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
            break
        except Exception:
            if time.monotonic() > deadline:
                sys.exit("office_convert: the office does not answer")
            time.sleep(0.1)
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    started = time.perf_counter()
    document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(source), "_blank", 0, (
        prop("Hidden", True), prop("FilterName", "Text - txt - csv (StarCalc)"), prop("FilterOptions", options)))
    document.storeToURL(uno.systemPathToFileUrl(target), (prop("FilterName", "MS Excel 97"), prop("Overwrite", True)))
    document.close(True)
    print(f"{(time.perf_counter() - started) * 1000:.1f}")


if __name__ == "__main__":
    main()
