#!/usr/bin/env python3
"""Golden USB frames of the 63 file-transfer messages at versions 3, 4, 5, 8, 9 and 10,
computed from the message tables independently of the C++ code. The field values are
the ones the C++ table test (FileTransferFramesTest.cpp) fills in, class by class.

Run from this folder: python3 make_ft_frames.py > ft_frames.txt
"""
from make_frames import frame, s32, text, u8, u32

VERSIONS = [3, 4, 5, 8, 9, 10]


def file_addr(bank, loc):
    return s32(bank) + s32(loc)


def rpy(result, bank, loc):
    return u32(result) + s32(bank) + s32(loc)


def part_record(v, name, nums, flags):
    out = text(name) + b"".join(u32(n) for n in nums) + bytes(flags[:10])
    if v >= 5:
        out += bytes(flags[10:12])
    if v >= 10:
        out += bytes(flags[12:13])
    return out


def dep_entry(v, flag, state, part, reserved, name, mode, bank, loc):
    out = u8(flag) + s32(state) + s32(part) + s32(reserved) + text(name)
    if v >= 9:
        out += s32(mode) + s32(bank) + s32(loc)
    return out


DEPS = [(1, 0, 2, 0, b"Piano A", 0, -1, -1), (1, 0, 3, 7, b"", 1, 4, 6)]


def deps(v, count=2):
    return u32(count) + b"".join(dep_entry(v, *d) for d in DEPS)


FLAGS_A = [1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1]
FLAGS_B = [0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0]


def part_list(v):
    return (u32(0) + u8(2) + part_record(v, b"Program", [8192, 64, 512, 3], FLAGS_A)
            + part_record(v, b"Samp Lib", [4096, 0, 1024, 0], FLAGS_B))


def file_info(v):
    out = (rpy(0, 1, 5) + u32(123456) + b"ABCD" + s32(7) + s32(1700000000) + s32(2)
           + text(b"Grand Piano") + s32(4))
    if v >= 4:
        out += s32(6)
    if v >= 10:
        out += u32(0xCAFEBABE)
    return out


BODIES = [
    ("QryPartList", lambda v: b""),
    ("RpyPartList", part_list),
    ("QryBankList", lambda v: s32(3)),
    ("RpyBankList", lambda v: u32(0) + s32(1) + u8(2) + text(b"Bank A/B") + u32(50) + text(b"User") + u32(25)),
    ("ReqBegin", lambda v: s32(3)),
    ("AckBegin", lambda v: u32(0) + s32(3)),
    ("ReqEnd", lambda v: b""),
    ("AckEnd", lambda v: u32(2)),
    ("QryPartState", lambda v: s32(1)),
    ("RpyPartState", lambda v: u32(0) + u32(10) + u32(100) + u32(50) + u32(25) + u32(0)),
    ("ReqFileCreate", lambda v: file_addr(2, -1) + u32(5000) + b"ABCD" + s32(-1) + s32(9) + text(b"Grand")),
    ("AckFileCreate", lambda v: rpy(0, 2, 7)),
    ("ReqFileOpen", lambda v: file_addr(1, 2)),
    ("AckFileOpen", lambda v: rpy(6, 1, 2)),
    ("ReqFileClose", lambda v: file_addr(1, 3)),
    ("AckFileClose", lambda v: rpy(38, 1, 3)),
    ("ReqFileWrite", lambda v: file_addr(0, 4) + u32(1024) + u32(5) + b"\x01\x02\x03\x04\x05"),
    ("AckFileWrite", lambda v: rpy(0, 0, 4)),
    ("ReqFileRead", lambda v: file_addr(0, 4) + u32(2048) + u32(4096)),
    ("AckFileRead", lambda v: rpy(0, 0, 4) + u32(2048) + u32(3) + b"xyz"),
    ("ReqFileDelete", lambda v: file_addr(3, 1)),
    ("AckFileDelete", lambda v: rpy(1, 3, 1)),
    ("ReqFileCopy", lambda v: file_addr(0, 1) + file_addr(2, 3)),
    ("AckFileCopy", lambda v: u32(0) + file_addr(0, 1) + file_addr(2, 3)),
    ("ReqFileMove", lambda v: file_addr(4, 5) + file_addr(6, 7)),
    ("AckFileMove", lambda v: u32(13) + file_addr(4, 5) + file_addr(6, 7)),
    ("ReqFileSwap", lambda v: file_addr(1, 1) + file_addr(2, 2)),
    ("AckFileSwap", lambda v: u32(0)),
    ("ReqFileRename", lambda v: file_addr(0, 9) + text(b"New name")),
    ("AckFileRename", lambda v: rpy(0, 0, 9)),
    ("QryFileInfo", lambda v: file_addr(1, 5)),
    ("RpyFileInfo", file_info),
    ("QryFileIterate", lambda v: file_addr(0, -1) + u32(0)),
    ("RpyFileIterate", lambda v: rpy(1, 2, -1)),
    ("ReqEraseBlock", lambda v: u32(77)),
    ("AckEraseBlock", lambda v: u32(0)),
    ("ReqEraseAll", lambda v: b""),
    ("AckEraseAll", lambda v: u32(11)),
    ("QryEraseStatus", lambda v: b""),
    ("RpyEraseStatus", lambda v: u32(0) + u32(400) + u32(100) + u32(1)),
    ("QryFileGetDependency", lambda v: file_addr(2, 8)),
    ("RpyFileGetDependency", lambda v: rpy(0, 2, 8) + deps(v)),
    ("InvalidatePart", lambda v: s32(4)),
    ("InvalidateBank", lambda v: s32(4) + s32(1)),
    ("InvalidateFile", lambda v: s32(4) + s32(1) + s32(9)),
    ("ReqInvalidateEnable", lambda v: s32(2) + u32(0)),
    ("AckInvalidateEnable", lambda v: u32(0) + s32(2)),
    ("ReqFileSetFocus", lambda v: file_addr(1, 4)),
    ("AckFileSetFocus", lambda v: rpy(0, 1, 4)),
    ("QryFileGetFocus", lambda v: b""),
    ("RpyFileGetFocus", lambda v: rpy(0, 3, 12)),
    ("ReqFileSetCategory", lambda v: file_addr(1, 4) + s32(17)),
    ("AckFileSetCategory", lambda v: rpy(0, 1, 4)),
    ("ReqFileSetDependency", lambda v: file_addr(2, 8) + deps(v)),
    ("AckFileSetDependency", lambda v: rpy(19, 2, 8)),
    ("ReqEraseCancel", lambda v: b""),
    ("AckEraseCancel", lambda v: u32(0)),
    ("ReqReset", lambda v: b""),
    ("AckReset", lambda v: u32(0)),
    ("ReqFileConvert", lambda v: file_addr(3, 3)),
    ("AckFileConvert", lambda v: rpy(21, 3, 3)),
    ("QryContentVersion", lambda v: b""),
    ("RpyContentVersion", lambda v: u32(5)),
]

assert len(BODIES) == 63

if __name__ == "__main__":
    for msg_id, (name, body) in enumerate(BODIES):
        for v in VERSIONS:
            print(f"{name}.v{v}", frame(12, v, msg_id, body(v)).hex())
