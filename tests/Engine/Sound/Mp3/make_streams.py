#!/usr/bin/env python3
# make_streams.py: the decoder tests' streams: signals written as WAV, encoded by lame, decoded to reference PCM by mpg123.
import math, os, random, struct, subprocess, sys, wave

# name, rate, channels, lame options
STREAMS = [
    ("m1_44k_joint",    44100, 2, ["-b", "128", "-m", "j"]),
    ("m1_48k_stereo",   48000, 2, ["-b", "160", "-m", "s"]),
    ("m1_32k_mono",     32000, 1, ["-b", "64"]),
    ("m1_44k_crc",      44100, 2, ["-b", "128", "-p"]),
    ("m1_44k_vbr",      44100, 2, ["-V", "2"]),
    ("m1_44k_320",      44100, 2, ["-b", "320"]),
    ("m1_44k_32k",      44100, 2, ["-b", "32"]),
    ("m2_22k_joint",    22050, 2, ["-b", "64", "-m", "j"]),
    ("m2_24k_mono",     24000, 1, ["-b", "32"]),
    ("m2_16k_joint",    16000, 2, ["-b", "48", "-m", "j"]),
    ("m2_22k_crc",      22050, 2, ["-b", "32", "-m", "j", "-p"]),
    ("m25_11k_mono",    11025, 1, ["-b", "16"]),
    ("m25_12k_joint",   12000, 2, ["-b", "24", "-m", "j"]),
    ("m25_8k_mono",      8000, 1, ["-b", "8"]),
    ("m25_8k_stereo",    8000, 2, ["-b", "16", "-m", "s"]),
]

def signal(path, rate, channels, seconds=1.0):
    # Tones, a chirp, noise and clicks every other quarter second: the clicks
    # make the encoder switch to short blocks.
    rnd = random.Random(1)
    frames = []
    for i in range(int(rate * seconds)):
        t = i / rate
        s = 0.3 * math.sin(2 * math.pi * 440 * t) + 0.2 * math.sin(2 * math.pi * 3000 * t * (1 + t)) + 0.05 * (rnd.random() - 0.5)
        if int(t * 4) % 2 and i % 3000 < 200:
            s += 0.2 * (1 if (i // 20) % 2 else -1)
        r = 0.3 * math.sin(2 * math.pi * 660 * t) + 0.1 * (rnd.random() - 0.5)
        left = int(max(-1.0, min(1.0, s)) * 32000)
        right = int(max(-1.0, min(1.0, r)) * 32000)
        frames.append(struct.pack("<h", left) if channels == 1 else struct.pack("<hh", left, right))
    w = wave.open(path, "wb")
    w.setnchannels(channels)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b"".join(frames))
    w.close()

def bench(lame, folder):
    # The benchmark's stream: 20 seconds, 44,100 Hz stereo at 128 kbps.
    os.makedirs(folder, exist_ok=True)
    wav = os.path.join(folder, "bench.wav")
    signal(wav, 44100, 2, 20.0)
    subprocess.run([lame, "--quiet", "-t", "-b", "128", wav, os.path.join(folder, "bench.mp3")], check=True)
    os.remove(wav)

def main():
    if sys.argv[1] == "--bench":
        bench(sys.argv[2], sys.argv[3])
        return
    lame, mpg123, folder = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(folder, exist_ok=True)
    lines = []
    for name, rate, channels, options in STREAMS:
        wav = os.path.join(folder, name + ".wav")
        mp3 = os.path.join(folder, name + ".mp3")
        ref = os.path.join(folder, name + ".pcm")
        signal(wav, rate, channels)
        # -t leaves out the Info frame, which a decoder would play as silence.
        # --resample keeps lame at the signal's rate at low bitrates.
        resample = ["--resample", "%g" % (rate / 1000.0)]
        subprocess.run([lame, "--quiet", "-t"] + resample + options + [wav, mp3], check=True)
        with open(ref, "wb") as out:
            subprocess.run([mpg123, "-q", "-s", "--no-gapless", mp3], check=True, stdout=out)
        os.remove(wav)
        lines.append("%s %d %d\n" % (name, rate, channels))
    with open(os.path.join(folder, "streams.txt"), "w") as f:
        f.writelines(lines)

main()
