#!/usr/bin/env python3
"""Reference picks of the suggested file list, written from the rules alone.

Reads a scenario (JSON) and prints the first round's keys, the picks left after trimming
and the build's answer as JSON. Used to check the program's list and to time it.

Scenario: {"unit": u, "overhead": o, "available": bytes, "required": bytes,
           "partition": id,
           "candidates": [{"name", "bank", "location", "size", "library": bool,
                           "users": [{"name", "partition", "bank", "location"}]}],
           "disregard": [{"name", "partition"}]}
Candidates are in the partition's file order (bank, then location).
"""
import json
import math
import sys

LARGE = 0xA00000


def allocated(size, unit, overhead):
    if unit == 0:
        return 0
    return math.ceil((max(size, 0) + overhead) / unit) * unit


def size_class(alloc):
    if alloc <= 1:
        return 31
    return max(0, 31 - (alloc.bit_length() - 1))


def plan(s):
    unit, overhead = s["unit"], s["overhead"]
    shortfall = s["required"] - s["available"]
    ignored = {(d["partition"], d["name"]) for d in s.get("disregard", [])}
    refs = {}
    cands = []
    bank_count = {}
    for c in s["candidates"]:
        rec = dict(c)
        rec["alloc"] = allocated(c["size"], unit, overhead)
        rec["refs"] = []
        for u in c["users"]:
            key = (u["name"], u["partition"], u["bank"], u["location"])
            if key not in refs:
                refs[key] = {"affected": False, "ignored": (u["partition"], u["name"]) in ignored, "at": u}
            rec["refs"].append(refs[key])
        bank_count[c["bank"]] = bank_count.get(c["bank"], 0) + 1
        cands.append(rec)

    def key_of(rec, remaining):
        best, live, hit = 0, 0, 0
        for r in rec["refs"]:
            if r["ignored"]:
                continue
            if r["affected"]:
                hit += 1
                continue
            live += 1
            at = r["at"]
            k = ((at["bank"] << 16) | (at["location"] << 8) | at["partition"]) & 0xFFFFFFFF
            best = max(best, 0xFFFFFF - min(k, 0xFFFFFF))
        left = min(max(live - hit, 0), 0xFFFF)
        rem = remaining & 0xFFFFFFFFFFFFFFFF
        return (best | (size_class(rec["alloc"]) << 24) | (int(rem < rec["alloc"]) << 32) | (left << 33)
                | (int(not rec["library"]) << 49) | (int(bank_count[rec["bank"]] == 1) << 50))

    def sort(remaining):
        taken = {}
        for rec in cands:
            k = key_of(rec, remaining)
            rec["key"] = k
            slot = k
            while slot in taken and slot < k + 1000:
                slot += 1
            if slot in taken:
                return fallback(remaining)
            taken[slot] = rec
        return [taken[k] for k in sorted(taken, reverse=True)]

    def fallback(remaining):
        ks = [(key_of(r, remaining), i, r) for i, r in enumerate(cands)]
        ks.sort(key=lambda t: (t[0], t[1]))
        return [t[2] for t in reversed(ks)]

    first_keys = None
    picks = []
    freed = 0
    done = False
    while cands and not done:
        remaining = shortfall - freed
        cands[:] = sort(remaining)
        if first_keys is None:
            first_keys = {r["name"]: r["key"] for r in cands}
        batch = 1 if remaining <= LARGE else max(1, int(math.log2(len(cands))))
        for _ in range(batch):
            if not cands:
                break
            rec = cands.pop()
            for r in rec["refs"]:
                r["affected"] = True
            if bank_count[rec["bank"]] > 0:
                bank_count[rec["bank"]] -= 1
            picks.append(rec)
            freed += rec["alloc"]
            if freed >= shortfall:
                done = True
                break
    if freed >= shortfall:
        i = len(picks) - 1
        while i >= 0:
            if freed - picks[i]["alloc"] > shortfall:
                freed -= picks[i]["alloc"]
                picks[i] = picks[-1]
                picks.pop()
            i -= 1
    return {"keys": first_keys or {}, "picks": [p["name"] for p in picks], "answer": int(freed < shortfall),
            "freed": freed, "shortfall": shortfall}


def main():
    with open(sys.argv[1]) as f:
        scenario = json.load(f)
    json.dump(plan(scenario), sys.stdout, indent=1, sort_keys=True)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
