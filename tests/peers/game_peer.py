#!/usr/bin/env python3
"""A game server's connection messages on channel 0, scripted by the tests.

A client opens with the 64-byte hand-over record as its connect data, then
runs the key exchange. Only the messages of the connection itself are known
here: the client's leave (8), frame-rate answer (9), system report (10) and
platform report (11), and the server's completion (10), leave reason (11),
frame-rate question (12), rate sample (13) and text (14); the engine
agents' messages: the client's clock reports (12 stalled, 13 running again)
and the server's agent messages 30 to 47; and the chat: the client's chat
line (100: channel, text of at most 137 characters) and the server's request
to pass a kept line on (262: its slot index); the items: the client's item
commands (101 to 135) and the server's item messages (309 to 365); the
party client's messages from the server (434 to 475, 483 to 486); the
character client's commands (14 to 98, 192, 193) and messages from the
server (48 to 253); the guild client's requests (179 to 191) and messages
from the server (278 to 308); the account client's messages from the server
(15 to 29). An f32 travels as its bit pattern in a u32
field and a vector as two such words ("a<x bits>,<y bits>"). See
scripted_peer.py for the control protocol. Standard library only.
"""
import scripted_peer

U32 = 0x404             # kind 4, 4 bytes
U16 = 0x204             # kind 4, 2 bytes
U8 = 0x104              # kind 4, 1 byte
F32 = U32               # the bit pattern of an f32
VEC2 = 0x2              # kind 2: two 32-bit words, the bit patterns of x and y


def blob(n):
    return 5 | (n << 8)


def text(n):
    return 7 | (1 << 4) | (n << 8)


DATA = 6                # the elements of a counted field


def counted(n, element_bytes):
    """A count of at most n elements of element_bytes each; DATA follows."""
    return 11 | ({1: 0, 2: 1, 4: 2}[element_bytes] << 4) | (n << 8)


def repeated(n):
    """An 8-bit count of at most n repetitions of the fields that follow."""
    return 12 | (n << 8)


# An item's definition as it arrives: item, file word, type, attribute byte,
# attribute word, formula word, formula count, flags, amount.
ITEM_DEFINITION = [U32, U32, U8, U8, U16, U16, U8, U32, U32]
# Its details: definition id, quantity, encoded name, modifier code words.
ITEM_DETAILS = [U32, U32, text(64), repeated(64), U32]


# A battle as the party client receives it: battle id, type, name, first
# value, second value, tournament index.
PARTY_BATTLE = [U8, U8, text(32), U32, U8, U32]


CLIENT_DEFS = {
    8: [],
    9: [U32, U32],
    10: [blob(16), U32, U32, U32, blob(12), U32, U32, U32, U32, U32, U32, U32, text(64), text(20)],
    11: [blob(16), U32, U32, U32, U32, text(16), text(128)],
    12: [],
    13: [],
    100: [U32, text(138)],
    # The item commands; an inventory and a bag id travel as 16 bits.
    101: [U32],
    102: [U32, U32, U8],
    103: [U32, U8, U16, U8],
    104: [U16],
    105: [U32],
    106: [U32, counted(4, 4), DATA],
    107: [U32, U8],
    108: [U32, U32],
    109: [U32, U32],
    110: [U32, U32],
    111: [U32, U32],
    112: [U32],
    113: [U8, repeated(6), U8, U32],
    114: [U32, U16, U8],
    115: [U16],
    116: [U8, U8],
    117: [U32, U32, U16, U8],
    119: [U16, U32, U32],
    120: [],
    121: [],
    122: [],
    123: [U8],
    124: [U32, U32],
    125: [U32, U16, U8],
    126: [U32],
    127: [U8, U32],
    128: [U16, U32],
    129: [],
    130: [],
    131: [U8],
    132: [U8, U8],
    133: [U16],
    134: [U16, U16, counted(4, 2), DATA, U8, U8, U8],
    135: [U8, U8, U8],
}

SERVER_DEFS = {
    10: [U32, U32],
    11: [U32],
    12: [],
    13: [U32],
    14: [U32, U32, text(256), text(256)],
    # The engine agents: time, time reset, create, destroy, notify, position
    # check, creation word, facing, flags, max speed, stop movement, move to a
    # point, move to an agent, move speed, teleport, stop rotation, rotate and
    # team token.
    30: [U32],
    31: [U32],
    32: [U32, U32, U8, U8, VEC2, U16, VEC2, U8, F32, F32, F32, U32, F32, U32, U32, U32, U32, VEC2, VEC2, U16,
         U32, VEC2, U16],
    33: [U32],
    34: [U32, U32],
    35: [U32, U32],
    36: [U32, U32],
    37: [U32, VEC2, U8],
    38: [U32, U8],
    39: [U32, F32],
    40: [U32],
    41: [U32, VEC2, U16, U16],
    42: [U32, VEC2, U16, U16, U32],
    43: [U32, F32, U8],
    44: [U32, VEC2, U16],
    45: [U32],
    46: [U32, F32, F32],
    47: [U32, U32],
    262: [U32],
    # The item messages.
    309: [U32, U16, F32],
    310: [U32],
    311: [U32, U32],
    312: [U32, U8, text(8), text(8), text(8), text(8)],
    313: [U32, U32],
    314: [U32, text(32)],
    315: [U32, U32],
    316: [U8, U32],
    317: [U32, U16, U8],
    318: [U16, U32, U16, U8],
    319: [U16, U8, U8, U16, U8, U32],
    320: [U16, U32],
    321: [U16, U32],
    322: [U16],
    323: [U16, U16],
    324: [U16, U8],
    325: [U16],
    326: [U16, U8, U16, U8, U32],
    327: [U16, U8, U32, U32],
    328: [U16, U8],
    329: [U16, U16, U8],
    331: [U16, U32, U16, U8],
    332: [U16, U8, U8],
    333: [U16, U32],
    334: [U16, U16],
    335: [U16, U32],
    336: [U16, U32],
    337: [U16, U32],
    338: [U16, U32, U32],
    339: [U16, U32, U16, U8],
    340: [U32, U8, U8],
    341: [U32, U32],
    342: [U32],
    343: [U32, U32, U32, U32],
    344: [U8, U8],
    345: [U32, U16],
    346: [U32, U8],
    347: [U32, U32],
    348: [U16, repeated(7), U8, U16, U8, U16, U16, U16, U16],
    349: [U32, U32],
    350: ITEM_DEFINITION,
    351: ITEM_DEFINITION,
    352: [U32] + ITEM_DETAILS,
    353: ITEM_DEFINITION + ITEM_DETAILS,
    354: ITEM_DEFINITION + ITEM_DETAILS,
    355: [U16, U32, counted(3, 4), DATA],
    356: [],
    357: [],
    358: [],
    359: [U8],
    360: [U16, U16],
    361: [U8, U32],
    362: [U16, U32, counted(3, 4), DATA],
    363: [],
    364: [],
    365: [U8],
    # The party messages: the own party, battles, answers, flags, henchmen,
    # heroes, invitations, members, a party's rebuilding, choices and state.
    434: [U16, U8],
    435: PARTY_BATTLE,
    436: [],
    437: PARTY_BATTLE,
    438: [],
    439: [U8],
    440: [U8],
    441: [],
    442: [],
    443: [U16, U8, text(122)],
    444: [U8],
    445: [U32],
    446: [U8],
    447: [U16, U16, text(20), U8, U8],
    448: [U16, U16],
    449: [U16],
    450: [U16, U16, U16, U8, U8],
    451: [U16, U16, U16],
    452: [U16],
    453: [U16],
    454: [U16],
    455: [U16],
    456: [U16],
    457: [U16],
    458: [U8],
    459: [U16, U16, U8],
    460: [U16, U16],
    461: [U16, U16],
    462: [U16, U16],
    463: [U16, U16],
    464: [U16, U16],
    465: [U16, U16, U8],
    466: [U16],
    467: [U16],
    468: [text(122)],
    469: [],
    470: [U8],
    471: [counted(16, 2), DATA, repeated(16), U32, U32, U32],
    472: [],
    473: [U8, U8, text(122)],
    475: [U16, U8],
    483: [U8],
    484: [text(122)],
    485: [U8],
    486: [U8],
}

# The party commands (152 to 178) and the party search's messages (476 to
# 482); party, player, agent, map and listing ids travel as 16 bits.
CLIENT_DEFS.update({
    152: [],
    153: [],
    154: [],
    155: [U8],
    156: [U16],
    157: [U16],
    158: [U16],
    159: [U16],
    160: [U16],
    161: [text(20)],
    162: [],
    163: [],
    164: [U8, text(64)],
    165: [U8],
    166: [U16, U32, U8],
    167: [],
    168: [U16],
    169: [U16],
    170: [U8, text(32), U16],
    171: [],
    172: [U16],
    173: [U16],
    174: [U8],
    175: [U8],
    176: [blob(16), U8],
    177: [U16, U8, U16, U8, U8],
    178: [U8],
})
SERVER_DEFS.update({
    476: [U16, U16],
    477: [U16, U16],
    # Listing, region, language, values C, D, A, B, text, leader's name, the
    # leader's two professions and level, value E.
    478: [U16, U16, U8, U8, U8, U8, U8, text(32), text(20), U8, U8, U8, U32],
    479: [U16],
    480: [U16],
    481: [U16, U8, U8],
    482: [U16, U8, U8],
})

# The character client's messages from the server, 48 to 140 (79, 85 and
# 127 are not defined). Agents travel as 32 bits; a position is a vector2
# and a 16-bit plane.
VEC3 = 0x3              # kind 3: three 32-bit words
POSITION = [VEC2, U16]
CHAR_HERO_SHORT = [U16, U8, U8, U8, U32, U32, U8, U8]
SERVER_DEFS.update({
    48: [text(32)] + [U32] * 6,
    49: [text(32)],
    50: [U32] * 6,
    51: [text(64)],
    52: [U16, U32],
    53: [U32, F32, F32],
    54: [U32, U32],
    55: [U32, U8, U8],
    56: [U32, U8],
    57: [U32, U8],
    58: [U32, counted(48, 4), DATA],
    59: [U32, U8, U8, U8],
    60: [U16, U32, U32],
    61: [text(8), text(128), U8, U32],
    62: [U32],
    63: [U32, U32, U16, U32, U32],
    64: [U32, U32],
    65: [U32, U32, U16, U32, U32],
    66: [U32, U16, U32, U32, F32],
    67: [U32, U32, U32, F32],
    68: [U32, U32],
    69: [F32, F32],
    70: [F32, F32, U32],
    71: [U32, F32] + POSITION,
    72: [U32, U8],
    73: [U32] + POSITION + [U16, U32, text(8), text(8), text(8), U16],
    74: [U32],
    75: [counted(64, 4), DATA],
    76: [U32, text(128), text(128)],
    77: [U32] + POSITION + [U16],
    78: [U32, U32, U32],
    80: [U32, U32, text(8), text(8), text(8), U16],
    81: [U32] + POSITION + [U16],
    82: [U32],
    83: [U32] + POSITION + [U16],
    84: [U32, text(128)],
    86: [U32] * 6 + [U8, U8, text(8)],
    87: [U32, counted(8, 4), DATA],
    88: [U32, text(32)],
    89: [U32, U32, U32, U8, U32, U32, text(32)],
    90: [U32],
    91: [U32],
    92: [U32, U32, U32],
    93: [text(122)],
    94: [U16, U8],
    95: [U32, U8, text(8)],
    96: [U8, text(32), text(6)],
    97: [U16, U8],
    98: [U32, U32],
    99: [U32, U32],
    100: [U32, U8, U8],
    101: [U32, U8],
    102: [U32] + POSITION,
    103: POSITION,
    104: [U32, U16, U32],
    105: [U32],
    106: [U32],
    107: [U8, U32],
    108: [U32, U32, U32],
    109: [U32, U32, U32],
    110: [U32] * 10,
    111: [U32, U32, U32],
    112: [U8],
    113: [U32],
    114: [U16, U32, U32, U32],
    115: CHAR_HERO_SHORT,
    116: CHAR_HERO_SHORT + [U32] * 11 + [text(32)],
    117: [U32],
    118: [U16],
    119: [U16],
    # Kind, then heroes: id, value, value2, value3, flag.
    120: [U8, repeated(32), U16, U8, U32, U32, U8],
    121: [U16, U32],
    122: [U32, text(8), text(8), text(8)] + [U32] * 5,
    123: [U32],
    124: [U32],
    125: [U32],
    126: [U8, text(128), U32, U32],
    128: [text(122)],
    129: [U32],
    130: [U32, U16],
    131: [U32, U8, U32],
    132: [counted(16, 4), DATA],
    133: [U8],
    134: [U8],
    # Mannequin, class, item count, five items, five values, five bytes.
    135: [U8, U32, U32] + [U32] * 5 + [U16] * 5 + [U8] * 5,
    136: [U8],
    137: [U8, VEC3, VEC2],
    138: [counted(64, 4), DATA],
    139: [U32, U32, U32],
    140: [U32, U32],
})

# The character client's messages from the server, 141 to 253. Message 247
# (two values) is also the tests' mark: it stores nothing.
AGENT = U32             # an agent id: four bytes
LIST = DATA             # the elements after a count


def char_words(n):
    return [counted(n, 4), LIST]


SERVER_DEFS.update({
    # Markers, map drawings, progress and per-agent words.
    141: [U32] + POSITION + [U8, U32, U32, text(8)],
    142: [U32],
    143: [U32, U8],
    144: [U32, U32],
    145: [U16, U32] + char_words(16),
    146: [U32, U32],
    147: [AGENT, U32],
    148: char_words(32) * 5,
    149: [U16, U32],
    150: [U32, U32, U32, U32, U32],
    151: [U8, text(128)],
    152: [U8, U32, U32, U32],
    153: [U16, U8],
    154: [AGENT, U32],
    155: [AGENT, text(32)],
    156: [AGENT, U32],
    157: [AGENT, F32, F32],
    158: [AGENT, text(32), U8, text(122)],
    159: [U32, AGENT, U32],
    160: [U32, AGENT, AGENT, U32],
    # Agent actions, pets, professions, notes, objectives and scores.
    161: POSITION + [AGENT, U16, U8, U8],
    162: [U32, AGENT, F32],
    163: [U32, AGENT, AGENT, F32],
    164: [AGENT] + POSITION + [F32, U32, U32, U8],
    165: [AGENT, text(122)],
    166: [AGENT, U8, U8],
    167: [AGENT, U32, U32],
    168: POSITION + [U32],
    169: [AGENT, U32],
    170: [AGENT, U32, U32],
    171: [],
    172: [AGENT, U8],
    173: [U32, U8],
    174: [AGENT, U32],
    175: [text(32)],
    176: [U16, U8],
    177: [U16, U16],
    178: [AGENT, AGENT, text(32), U32, U32, U32],
    179: [AGENT],
    180: [AGENT, text(32)],
    181: [counted(256, 1), LIST],
    182: [AGENT, U32],
    183: [AGENT, U8, U8, U8],
    184: [],
    185: [text(128), U32],
    186: [],
    187: [U32, U32, text(128)],
    188: [U32],
    189: [U32, text(128)],
    190: [AGENT],
    191: char_words(64),
    192: [U32, U32, U32, text(128), text(128)],
    193: [U32, U32],
    194: [U32, U32],
    # Dialogs, skills, stats, titles and the rest.
    195: [U8, U32],
    196: [AGENT],
    197: [U8, text(122)],
    198: [U8, U32],
    199: [U8, U32] + char_words(16),
    200: [U8, U32, U32],
    201: [U8, U8],
    202: [U8, F32],
    203: [U8],
    204: [U8],
    205: [U8, U32, U8, U8],
    206: [U32, U32],
    207: [AGENT, U32],
    208: [AGENT],
    209: [AGENT, U16, U32, U32],
    210: [AGENT, U16, U32],
    211: char_words(128),
    212: [],
    213: [],
    214: [U16, U16, U32],
    215: char_words(8),
    216: char_words(4),
    217: [AGENT, U8, U16, U32],
    218: [AGENT] + char_words(8) + char_words(8) + [U8],
    219: char_words(128),
    220: [U16, U32],
    221: [U16, U32],
    222: [U16],
    223: [AGENT, U32],
    224: [U8] + char_words(16),
    225: [U8],
    226: [AGENT, U16, U32],
    227: [AGENT, U16, U32],
    228: [AGENT, U16, U32],
    229: [AGENT, U16, U32, U32],
    230: [AGENT, U16, U32],
    231: [AGENT, U16, U32],
    232: [AGENT, U16, U32, U32, F32],
    233: [U32] * 15,
    234: [U32],
    235: [U32],
    236: [U32],
    237: [U32],
    238: [U32, U32],
    239: [U32, U32],
    240: [AGENT, U32],
    241: [AGENT, U32],
    242: [U32],
    243: [U32, U32, U32, text(8)],
    244: [U16, U32],
    245: [U32, U32],
    246: [U32] * 10 + [text(8), text(8)],
    247: [U32, U32],
    248: [AGENT],
    249: char_words(16),
    250: char_words(32),
    251: [U16, U32, U32],
    252: [U32, U32],
    253: [text(32), U8],
})

# The character client's commands (14 to 98, 192, 193). An agent travels as
# a u32; a position as a vector and a u32 plane; a list<=n of elements of b
# bytes as counted(n, b), DATA.
SENT_POSITION = [VEC2, U32]
CLIENT_DEFS.update({
    14: [U32, U32, U32],
    15: [U32, U32, U32],
    16: [U32, counted(16, 4), DATA, counted(16, 4), DATA],
    17: [U32],
    18: [U32],
    19: [],
    20: [U32, U8],
    21: [U32, U32],
    22: [U32, U32],
    23: [U32],
    24: [U32],
    25: [U32, U32],
    26: [U32] + SENT_POSITION,
    27: SENT_POSITION,
    28: [U32, U32, U32, U32],
    29: [U32, U32, U32],
    30: [U16],
    31: [U16],
    32: [U8],
    33: [U32, U32],
    34: [U32, U32],
    35: [U8, U32],
    36: [U32, U32],
    37: [U32, U32, U32],
    38: [U32, U8],
    39: [U32, U32, U32, U8],
    40: [],
    41: [U32],
    42: [U32],
    43: [U32, counted(16, 4), DATA],
    44: [U32, U8],
    46: [],
    47: [U32],
    48: [U32],
    49: [U32, U32],
    50: [U8],
    51: [U32],
    52: [U32, U8, counted(4, 4), DATA],
    53: [U32, U8, U32],
    54: [U32, text(32), text(6)],
    55: [U32, counted(4, 4), DATA],
    56: [U32, U8, U8, U8, U8, U8, U16, U8],
    57: [U32, U8],
    58: [U32, counted(4, 4), DATA],
    59: [U32],
    60: [U32],
    61: SENT_POSITION + [VEC2, U32],
    62: SENT_POSITION,
    63: [U32, U8],
    64: [F32, F32],
    65: [U32, U8],
    66: [U32],
    67: [U8],
    68: [U32],
    69: [counted(256, 1), DATA],
    70: [U32, U32, U32, U8],
    71: SENT_POSITION,
    72: SENT_POSITION,
    73: [U32],
    74: [U8, U32, counted(16, 4), DATA, U32, counted(16, 4), DATA],
    75: [U8],
    76: [U8, U8, U32, counted(16, 4), DATA, U32, counted(16, 4), DATA],
    77: [U8, U32, counted(16, 4), DATA, counted(16, 1), DATA, U32, counted(16, 4), DATA, counted(16, 1), DATA],
    78: [U8, text(122)],
    79: [U8, U16, U8],
    80: [U32, U8, U16, U8],
    81: [U32, U8],
    82: [U32, U32],
    83: [U32],
    84: [U32, U32, U8, U8, U8, U8, U8],
    85: [U32],
    86: [U16, U32],
    87: [U32, U32],
    88: [U32],
    89: [],
    90: [],
    91: [U32],
    92: [U32, U32, U32, U32],
    93: [U32, counted(8, 4), DATA],
    94: [U32, U32, U32, U32, U32],
    95: [U32, U32, U32, U32],
    96: [U8, U8],
    97: [text(32)],
    98: [text(32), U8],
    192: [text(32), U8],
    193: [U32, U32],
})

# The guild client's messages from the server (278 to 308) and its requests
# (179 to 191). A guild key is 16 raw bytes; a cape design travels as five
# bytes, a 16-bit value and a byte.
GUILD_KEY = blob(16)
GUILD_CAPE = [U8, U8, U8, U8, U8, U16, U8]
SERVER_DEFS.update({
    278: [U16, GUILD_KEY, U8, U32],
    279: [GUILD_KEY],
    280: [U16, GUILD_KEY, U8],
    281: [],
    282: [U16, U8, U8, U32, text(32), text(6)] + GUILD_CAPE,
    283: [U32, U8],
    284: [],
    285: [U8],
    286: [U16, U32],
    287: [U32, text(64)],
    288: [U16, GUILD_KEY, text(32), text(6), U8] + GUILD_CAPE + [U8, U32, U8],
    289: [U16, GUILD_KEY, text(32), text(6), U8, U8] + GUILD_CAPE + [U8, U32, U32, U32, U32, U8],
    290: [U16, U8, U32],
    291: [GUILD_KEY, text(32), text(6), text(20), U32, U32, U8],
    292: [GUILD_KEY, U8],
    293: [U16, U32],
    294: [U16, U8],
    295: [text(20), text(20), text(20), text(64), U32, U32, U32, U32, U8],
    296: [text(20)],
    297: [text(20)],
    298: [text(20)],
    299: [U32, text(64)],
    300: [U32, U32],
    301: [U8],
    302: [U16],
    303: [text(256), text(20)],
    304: [U16, U32],
    305: [],
    306: [U32, U8],
    307: [U32],
    308: [],
})
CLIENT_DEFS.update({
    179: [U32, text(20)],
    180: [U32, text(20)],
    181: [U32, text(32), U8],
    182: [U32, GUILD_KEY, U8],
    183: [U32, GUILD_KEY, U8],
    184: [U32, text(20)],
    185: [U32, U16],
    186: [U32, text(20)],
    187: [U32],
    188: [U32],
    189: [U32, text(20)],
    190: [U32, text(256)],
    191: [U32, U8, text(32)],
})

# The trade client's messages: the server's 0 to 9 (opening, the answer to
# the pending request, offer count, partner's gold and items, the other
# opening, 6, partner's offer withdrawn and emptied, end) and the client's
# requests 0 to 7 (answer to the opening, cancel, add item, gold, 4, remove
# item, 6, submit). Items and gold are 32 bits; a quantity and a status 8.
SERVER_DEFS.update({
    0: [U32],
    1: [U8],
    2: [U8, U32],
    3: [U32],
    4: [U32, U8],
    5: [U32],
    6: [],
    7: [],
    8: [],
    9: [],
})
CLIENT_DEFS.update({
    0: [U32],
    1: [],
    2: [U32, U8],
    3: [U32],
    4: [],
    5: [U32, U8],
    6: [],
    7: [],
})

# The account client's messages from the server (15 to 29): a counted
# feature, an id cleared, an unlock and a skill removed, a promotion removed,
# set and updated, a notice, an id set, the whole id set, an unlock added
# with its values, one of a list of unlocks and the list's end, a skill
# added and the whole skill set. Ids, promotions and flags travel as 8 bits;
# features, unlocks and skills as 16; values and durations as 32.
SERVER_DEFS.update({
    15: [U16, U16, U16],
    16: [U8],
    17: [U16],
    18: [U16],
    19: [U8],
    20: [U8, U32, U32],
    21: [U8, U32],
    22: [text(122)],
    23: [U8, U8, U32, U32, U8],
    24: [counted(8, 4), DATA],
    25: [U16, U8, repeated(64), U32],
    26: [U16, repeated(64), U32],
    27: [],
    28: [U16, U8],
    29: [counted(128, 4), DATA],
})

HAND_OVER_BYTES = 64

if __name__ == "__main__":
    scripted_peer.ScriptedPeer(CLIENT_DEFS, SERVER_DEFS, HAND_OVER_BYTES).run()
