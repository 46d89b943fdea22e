#!/usr/bin/env python3
"""Synthesises the stand-in service's own soundboard sounds and writes them as Ogg Opus files.

The encoding is libopus (installed with the system packages); the Ogg framing is written here.
Usage: tools/make-stand-sounds.py [output folder] (default tools/stand-service/sounds).
"""
import ctypes
import math
import random
import struct
import sys
from pathlib import Path

RATE = 48_000
FRAME = 960  # 20 ms
APPLICATION_AUDIO = 2049
GET_LOOKAHEAD = 4027


def crc_table():
    table = []
    for byte in range(256):
        crc = byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
        table.append(crc & 0xFFFFFFFF)
    return table


CRC = crc_table()


def ogg_crc(data):
    crc = 0
    for byte in data:
        crc = ((crc << 8) ^ CRC[((crc >> 24) ^ byte) & 0xFF]) & 0xFFFFFFFF
    return crc


def ogg_page(packet, granule, serial, sequence, flags):
    lacing = [255] * (len(packet) // 255) + [len(packet) % 255]
    header = b"OggS" + struct.pack("<BBqIIIB", 0, flags, granule, serial, sequence, 0, len(lacing)) + bytes(lacing)
    page = bytearray(header + packet)
    page[22:26] = struct.pack("<I", ogg_crc(page))
    return bytes(page)


def encode(samples):
    opus = ctypes.CDLL("libopus.so.0")
    opus.opus_encoder_create.restype = ctypes.c_void_p
    error = ctypes.c_int()
    encoder = opus.opus_encoder_create(RATE, 1, APPLICATION_AUDIO, ctypes.byref(error))
    if error.value != 0:
        raise SystemExit(f"opus encoder: error {error.value}")
    lookahead = ctypes.c_int()
    opus.opus_encoder_ctl(ctypes.c_void_p(encoder), GET_LOOKAHEAD, ctypes.byref(lookahead))
    padded = samples + [0.0] * (-len(samples) % FRAME)
    out = ctypes.create_string_buffer(4000)
    packets = []
    for start in range(0, len(padded), FRAME):
        pcm = (ctypes.c_float * FRAME)(*padded[start : start + FRAME])
        size = opus.opus_encode_float(ctypes.c_void_p(encoder), pcm, FRAME, out, len(out))
        if size < 0:
            raise SystemExit(f"opus encode: error {size}")
        packets.append(out.raw[:size])
    opus.opus_encoder_destroy(ctypes.c_void_p(encoder))
    return lookahead.value, packets


def ogg_opus(samples, serial):
    pre_skip, packets = encode(samples)
    head = b"OpusHead" + struct.pack("<BBHIhB", 1, 1, pre_skip, RATE, 0, 0)
    vendor = b"quorin stand"
    tags = b"OpusTags" + struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", 0)
    pages = [ogg_page(head, 0, serial, 0, 0x02), ogg_page(tags, 0, serial, 1, 0)]
    for index, packet in enumerate(packets):
        last = index == len(packets) - 1
        granule = pre_skip + (len(samples) if last else (index + 1) * FRAME)
        pages.append(ogg_page(packet, granule, serial, index + 2, 0x04 if last else 0))
    return b"".join(pages)


def envelope(t, length, attack=0.01):
    return min(1.0, t / attack) * math.exp(-4.0 * t / length)


def fanfare():
    notes = [(0.0, 523.25), (0.15, 659.25), (0.3, 783.99), (0.45, 1046.5)]
    length = 1.4
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        value = sum(math.sin(2 * math.pi * hz * (t - at)) * envelope(t - at, length - at) for at, hz in notes if t >= at)
        out.append(0.2 * value)
    return out


def gong():
    length = 2.0
    return [0.5 * envelope(i / RATE, length, 0.005) * (math.sin(2 * math.pi * 196 * i / RATE) + 0.4 * math.sin(2 * math.pi * 412 * i / RATE)) for i in range(int(length * RATE))]


def rustle():
    noise = random.Random(5)
    length = 0.9
    out, low = [], 0.0
    for i in range(int(length * RATE)):
        low += 0.2 * (noise.uniform(-1, 1) - low)
        out.append(0.6 * envelope(i / RATE, length, 0.02) * low)
    return out


SOUNDS = {"fanfare": fanfare, "gong": gong, "rustle": rustle}


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent / "stand-service" / "sounds")
    folder.mkdir(parents=True, exist_ok=True)
    for serial, (name, make) in enumerate(SOUNDS.items(), start=1):
        (folder / f"{name}.ogg").write_bytes(ogg_opus(make(), serial))
        print(f"{name}.ogg")


if __name__ == "__main__":
    main()
