#!/usr/bin/env python3
"""Password hash and proof vectors for the authentication service, computed with hashlib.

The service's side of the log-in: the hash is SHA-1 over the password (its
first 100 UTF-16 code units) followed by the account name (its first 63, with
'A'..'Z' folded to lower case), both UTF-16LE without terminators; the proof
is SHA-1 over the u32 salt, the u32 server value (little-endian) and the
hash as the client stores it: five little-endian 32-bit words, so each
4-byte group of the standard digest is byte-reversed.

    password_vectors.py            print the C++ table
    password_vectors.py --check F  exit 1 unless F holds exactly that table
"""
import hashlib
import struct
import sys

PASSWORD_UNITS = 100
NAME_UNITS = 63

# (account name, password, salt, server value)
CASES = [
    ("player@example.com", "secret", 0x00000000, 0x00000000),
    ("Player@Example.COM", "secret", 0x12345678, 0x9ABCDEF0),
    ("player@example.com", "Secret", 0xFFFFFFFF, 0x00000001),
    ("", "", 0x00000001, 0xFFFFFFFF),
    ("a", "", 0xDEADBEEF, 0x01020304),
    ("QUIET", "x" * 99 + "Y", 0x0BADF00D, 0x7FFFFFFF),
    ("quiet", "p" * 100 + "q" * 20, 0x80000000, 0x00000100),
    ("N" * 63, "pw", 0x11111111, 0x22222222),
    ("n" * 63 + "TAIL", "pw", 0x11111111, 0x22222222),
    ("\u00c9mile\u00d6Z", "p\u00e4ss\u00fc\u6f22\u5b57", 0xCAFEBABE, 0x00C0FFEE),
    ("Zo\u00eb", "\U0001F600 smile", 0x01234567, 0x89ABCDEF),
]


def utf16_units(text):
    data = text.encode("utf-16-le")
    return [data[i:i + 2] for i in range(0, len(data), 2)]


def fold_ascii(text):
    return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text)


def stored_words(digest):
    """The digest as the client holds it: five native little-endian words."""
    return list(struct.unpack(">5I", digest))


def stored_bytes(digest):
    return struct.pack("<5I", *stored_words(digest))


def password_hash(name, password):
    units = utf16_units(password)[:PASSWORD_UNITS] + utf16_units(fold_ascii(name))[:NAME_UNITS]
    return hashlib.sha1(b"".join(units)).digest()


def password_proof(salt, server, digest):
    return hashlib.sha1(struct.pack("<II", salt, server) + stored_bytes(digest)).digest()


def c_string(text):
    out = []
    for unit in utf16_units(text):
        code = struct.unpack("<H", unit)[0]
        if code == 0x22 or code == 0x5C:
            out.append("\\" + chr(code))
        elif 0x20 <= code < 0x7F:
            out.append(chr(code))
        else:
            # Octal escapes end after three digits, unlike hex ones.
            out.append("\\x%04X\" L\"" % code)
    return 'L"' + "".join(out) + '"'


def words(digest):
    return "{ " + ", ".join("0x%08X" % w for w in stored_words(digest)) + " }"


def table():
    lines = [
        "// PasswordVectors: password hashes and proofs computed with hashlib by tests/peers/password_vectors.py.",
        "// Generated; run the script to rewrite it.",
        "// { account name, password, hash, salt, server value, proof }",
    ]
    for name, password, salt, server in CASES:
        digest = password_hash(name, password)
        proof = password_proof(salt, server, digest)
        lines.append("{ %s, %s, %s, 0x%08X, 0x%08X, %s }," %
                     (c_string(name), c_string(password), words(digest), salt, server, words(proof)))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="ascii") as f:
            if f.read() != table():
                sys.stderr.write("%s differs from what password_vectors.py computes\n" % argv[2])
                return 1
        return 0
    if len(argv) != 1:
        sys.stderr.write(__doc__)
        return 2
    sys.stdout.write(table())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
