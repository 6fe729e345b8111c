#!/usr/bin/env python3
"""Golden USB frames of the control, user-interface, instrument-control and MIDI
extension messages, computed from the message tables independently of the C++ code.

Frame: u32 length, u32 protocol id, u32 version, u32 message id, body, CRC-16/CCITT-FALSE
(big-endian throughout). Run from this folder: python3 make_frames.py > frames.txt
"""
import binascii
import struct


def u8(v):
    return struct.pack(">B", v & 0xFF)


def u16(v):
    return struct.pack(">H", v & 0xFFFF)


def u32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def s32(v):
    return struct.pack(">i", v)


def text(b):
    return u32(len(b)) + b


def frame(proto, version, msg, body=b""):
    head = u32(18 + len(body)) + u32(proto) + u32(version) + u32(msg)
    data = head + body
    return data + u16(binascii.crc_hqx(data, 0xFFFF))


FRAMES = [
    # control, version 0
    ("ctrl.QryVersion", frame(7, 0, 0)),
    ("ctrl.RpyVersion", frame(7, 0, 1, u8(1) + u8(2) + u16(0x0304) + u8(5) + u8(6) + u16(0x0708)
                              + u16(0x090A) + u32(0x0B0C0D0E))),
    ("ctrl.QryProtocol", frame(7, 0, 2)),
    ("ctrl.RpyProtocol", frame(7, 0, 3, u8(2) + u8(6) + u8(1) + u8(12) + u8(10))),
    ("ctrl.ReqReboot", frame(7, 0, 4, u8(0x85 & 0x7F))),
    ("ctrl.ReqBoot", frame(7, 0, 5, u32(0x01020304))),
    ("ctrl.QryVersionSpec", frame(7, 0, 6, u8(9))),
    ("ctrl.RpyVersionSpec", frame(7, 0, 7, u8(2) + u16(0x1234) + u16(0xABCD))),
    ("ctrl.ReqSetSerial", frame(7, 0, 8, u32(0xDEADBEEF))),
    ("ctrl.AckSetSerial", frame(7, 0, 9, u8(4))),
    # user interface, version 1
    ("ui.ReqBegin", frame(6, 1, 0)),
    ("ui.AckBegin", frame(6, 1, 1, u32(5))),
    ("ui.ReqEnd", frame(6, 1, 2)),
    ("ui.AckEnd", frame(6, 1, 3, u32(0))),
    ("ui.QryInfo", frame(6, 1, 4)),
    ("ui.RpyInfo", frame(6, 1, 5, u32(0) + u8(2) + bytes([1, 2, 3, 4, 5, 6]))),
    ("ui.ReqText", frame(6, 1, 6, u8(2) + u8(0) + u8(0) + text(b"Hello"))),
    ("ui.ReqProgress", frame(6, 1, 7, u8(1) + u8(1) + u8(0) + u8(77))),
    # instrument control, version 3 unless named v2
    ("ic.ReqSetInstr", frame(10, 3, 0, text(b"Grand"))),
    ("ic.AckSetInstr", frame(10, 3, 1, u8(0))),
    ("ic.QryGetInstr", frame(10, 3, 2)),
    ("ic.RpyGetInstr", frame(10, 3, 3, u8(0) + text(b"Piano 1"))),
    ("ic.ReqSetInstrParam", frame(10, 3, 4, u8(0) + s32(5))),
    ("ic.AckSetInstrParam", frame(10, 3, 5, u8(0))),
    ("ic.QryGetInstrParam", frame(10, 3, 6, u8(7))),
    ("ic.RpyGetInstrParam", frame(10, 3, 7, u8(0) + s32(-2))),
    ("ic.ReqSetNoteParam", frame(10, 3, 8, u8(60) + u8(1) + s32(300))),
    ("ic.AckSetNoteParam", frame(10, 3, 9, u8(1))),
    ("ic.QryGetNoteParam", frame(10, 3, 10, u8(61) + u8(0))),
    ("ic.RpyGetNoteParam", frame(10, 3, 11, u8(0) + s32(-7))),
    ("ic.ReqSetNoteParamMap", frame(10, 3, 12, u8(1) + b"".join(s32(i * 3 - 100) for i in range(128)))),
    ("ic.AckSetNoteParamMap", frame(10, 3, 13, u8(0))),
    ("ic.QryGetNoteParamMap", frame(10, 3, 14, u8(1))),
    ("ic.RpyGetNoteParamMap", frame(10, 3, 15, u8(0) + b"".join(s32(1000 - i) for i in range(128)))),
    ("ic.ReqStrokeEnable", frame(10, 3, 16, u8(1))),
    ("ic.AckStrokeEnable", frame(10, 3, 17, u8(0))),
    ("ic.Stroke", frame(10, 3, 256, u8(1) + u8(2) + u8(3) + u32(0x01020304) + s32(-1) + s32(2) + s32(-3) + u8(9))),
    ("ic.Stroke.v2", frame(10, 2, 256, u8(1) + u8(2) + u8(3) + u32(0x01020304) + s32(-1) + s32(2) + s32(-3))),
    # MIDI extension, version 0
    ("midix.ReqUpstreamEnable", frame(13, 0, 0, u8(1))),
    ("midix.AckUpstreamEnable", frame(13, 0, 1, u32(0))),
    ("midix.NoteOn", frame(13, 0, 2, u32(0) + u32(60) + u32(100))),
    ("midix.ReqNoteOn", frame(13, 0, 3, u32(1) + u32(61) + u32(101))),
    ("midix.AckNoteOn", frame(13, 0, 4, u32(0))),
    ("midix.NoteOff", frame(13, 0, 5, u32(0) + u32(60) + u32(0))),
    ("midix.ReqNoteOff", frame(13, 0, 6, u32(2) + u32(62) + u32(3))),
    ("midix.AckNoteOff", frame(13, 0, 7, u32(2))),
]

def packed(value, bits):
    """The 7-bit packing of a system-exclusive field: 16 bits in 3 bytes, 32 in 5."""
    nbytes = (bits + 6) // 7
    v = value << (7 * nbytes - bits)
    return bytes((v >> (7 * (nbytes - 1 - i))) & 0x7F for i in range(nbytes))


def midi_frame(proto, version, msg, body=b"", device=0x7F):
    data = bytes([0xF0, 0x7D, 0x7F, device, proto, version, msg]) + body
    return data + bytes([(binascii.crc_hqx(data, 0xFFFF) >> 9) & 0x7F, 0xF7])


MIDI_FRAMES = [
    ("midi.RpyVersion", midi_frame(7, 0, 1, bytes([1, 2]) + packed(0x1234, 16) + bytes([5, 6])
                                   + packed(0xFFFF, 16) + packed(7, 16) + packed(0x12345678, 32))),
    ("midi.ReqBoot", midi_frame(7, 0, 5, packed(0xCAFEBABE, 32), device=3)),
]

if __name__ == "__main__":
    import os
    import sys
    if len(sys.argv) == 3 and sys.argv[1] == "--seeds":
        # Binary seed files for the frame fuzz target.
        for name, data in FRAMES + MIDI_FRAMES:
            with open(os.path.join(sys.argv[2], name + ".bin"), "wb") as f:
                f.write(data)
    else:
        for name, data in FRAMES:
            print(name, data.hex())
