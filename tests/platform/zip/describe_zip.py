# Prints what an independent reader sees in a ZIP archive: the result of testzip(), then one line per
# entry: name, Unix mode (octal), compression method, deflate option bits, size.
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as archive:
    print("testzip", archive.testzip())
    for info in archive.infolist():
        print(info.filename, oct(info.external_attr >> 16), info.compress_type, (info.flag_bits >> 1) & 3,
              info.file_size)
