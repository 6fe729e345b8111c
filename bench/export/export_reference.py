"""Writes the sample and program tables of the export benchmark's data as HTML rows.

Input lines: "S<TAB>name<TAB>size" for a sample, "P<TAB>name<TAB>dep<TAB>dep..." for a
program. The users of a sample come from one dictionary of every program's names.
"""
import html
import sys


def main(source, target):
    samples, programs = [], []
    with open(source, encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            (samples if fields[0] == "S" else programs).append(fields[1:])
    users = {}
    for program in programs:
        for name in set(program[1:]):
            users[name] = users.get(name, 0) + 1
    known = {sample[0] for sample in samples}
    out = ["<table>"]
    for name, size in samples:
        count = users.get(name, 0)
        info = "Unused" if count == 0 else "Used by %d sample%s" % (count, "" if count == 1 else "s")
        mb = "%.1f MB" % (((int(size) + 8191) // 8192 * 8192) / 1048576)
        out.append("<tr><td>%s</td><td>%s</td><td>%s</td></tr>" % (html.escape(name), mb, info))
    for program in programs:
        cells = "".join("<td>%s%s</td>" % ("" if dep in known else "Not found: ", html.escape(dep))
                        for dep in program[1:])
        out.append("<tr><td>%s</td>%s</tr>" % (html.escape(program[0]), cells))
    out.append("</table>")
    with open(target, "w", encoding="utf-8") as page:
        page.write("\n".join(out))
    print(sum(1 for count in users.values() if count > 0))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
