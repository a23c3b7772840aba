"""The player and the creatures: side views facing right, feet on the sprite origin."""
import math

import numpy as np
from PIL import Image, ImageChops

from canvas import OUTLINE, draw, frame, rgba, strip

SKIN = '#f0c8a0'
TUNIC = '#3a5fcd'
TUNIC_SHADE = '#2c4aa6'
HAIR = '#6b4226'
TROUSERS = '#3e3a52'
SHOE = '#4a3020'
EYE = '#1e1a24'
WOOD = '#b07a44'
WOOD_MID = '#8a5a2e'
WOOD_DARK = '#5a3a1e'
STONE = '#8a8a90'
STONE_SHADE = '#6e6e76'
STONE_DARK = '#5a5a62'
MOSS = '#5a7a3a'


def outlined(image, colour=OUTLINE):
    """A 1-px outline on the transparent pixels beside an opaque one (4-neighbours)."""
    pixels = np.array(image)
    solid = pixels[..., 3] >= 128
    near = np.zeros_like(solid)
    near[1:] |= solid[:-1]
    near[:-1] |= solid[1:]
    near[:, 1:] |= solid[:, :-1]
    near[:, :-1] |= solid[:, 1:]
    pixels[near & (pixels[..., 3] == 0)] = colour
    return Image.fromarray(pixels, 'RGBA')


def paint(colour):
    return colour if isinstance(colour, tuple) else rgba(colour)


def ellipse(d, cx, cy, rx, ry, fill):
    """A filled ellipse about a centre that may fall between pixels."""
    d.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), fill=paint(fill))


def limb(d, start, end, width, fill):
    """A thick line with round ends."""
    d.line(start + end, fill=paint(fill), width=width)
    r = (width - 1) / 2
    for x, y in (start, end):
        d.ellipse((x - r, y - r, x + r, y + r), fill=paint(fill))


def clipped(base, layer):
    """Pastes layer onto base only where base is already drawn."""
    mask = ImageChops.multiply(base.getchannel('A'), layer.getchannel('A'))
    base.paste(layer, (0, 0), mask)
    return base


def lerp(a, b, t):
    return a + (b - a) * t


# Player ------------------------------------------------------------------------------------

def player_head(d, cx, cy):
    ellipse(d, cx - 1, cy - 1, 8.5, 8.5, HAIR)
    ellipse(d, cx + 2, cy + 1, 6.5, 6.5, SKIN)
    d.rectangle((cx - 5, cy - 8, cx + 5, cy - 4), fill=rgba(HAIR))
    d.rectangle((cx + 5, cy - 1, cx + 5, cy), fill=rgba(EYE))
    d.point((cx + 8, cy + 2), fill=rgba('#d8a880'))


def player_body(d, x, y):
    """Tunic with its top-left corner near (x, y)."""
    d.rounded_rectangle((x, y, x + 14, y + 17), 5, fill=rgba(TUNIC))
    d.rectangle((x + 1, y + 4, x + 4, y + 15), fill=rgba(TUNIC_SHADE))
    d.rectangle((x, y + 12, x + 14, y + 13), fill=rgba(HAIR))


def player_leg(d, hip, foot, fill=TROUSERS):
    limb(d, hip, (foot[0], foot[1] - 3), 5, fill)
    d.rectangle((foot[0] - 2, foot[1] - 2, foot[0] + 3, foot[1]), fill=rgba(SHOE))


def tool(d, shoulder, angle, length=22):
    a = math.radians(angle)
    ux, uy = math.cos(a), -math.sin(a)
    hand = (shoulder[0] + 9 * ux, shoulder[1] + 9 * uy)
    tip = (shoulder[0] + length * ux, shoulder[1] + length * uy)
    d.line(hand + tip, fill=rgba(WOOD_MID), width=3)
    px, py = -uy, ux
    d.line((tip[0] - 5 * px, tip[1] - 5 * py, tip[0] + 5 * px, tip[1] + 5 * py),
           fill=rgba(STONE), width=3)
    return hand


def player_standing(step=0, lift=0, bob=0, tool_angle=None, lean=0):
    """A standing or walking player; step moves the front leg forward, tool_angle raises a tool."""
    image = frame(64, 64)
    d = draw(image)
    top = 34 + bob
    shoulder = (32 + lean, top + 4)
    swing = -step
    limb(d, shoulder, (30 - swing + lean, top + 15), 4, '#d8aa84')
    player_leg(d, (30, 49 + bob), (30 - step, 63), '#33304a')
    player_leg(d, (34, 49 + bob), (34 + step, 63 - lift))
    player_body(d, 25 + lean, top)
    if tool_angle is not None and tool_angle > 100:
        hand = tool(d, shoulder, tool_angle)
        player_head(d, 33 + lean, top - 8)
        limb(d, shoulder, hand, 4, SKIN)
    else:
        player_head(d, 33 + lean, top - 8)
        if tool_angle is None:
            limb(d, shoulder, (32 + swing + lean, top + 14), 4, TUNIC)
            d.ellipse((30 + swing + lean, top + 13, 33 + swing + lean, top + 16), fill=rgba(SKIN))
        else:
            hand = tool(d, shoulder, tool_angle)
            limb(d, shoulder, hand, 4, SKIN)
    return outlined(image)


def player_boat():
    image = frame(64, 64)
    d = draw(image)
    player_body(d, 25, 38)
    player_head(d, 33, 30)
    limb(d, (34, 43), (42, 48), 4, TUNIC)
    d.polygon([(6, 49), (58, 49), (50, 62), (14, 62)], fill=rgba(WOOD_MID))
    d.rectangle((6, 49, 58, 51), fill=rgba(WOOD))
    d.line((11, 56, 53, 56), fill=rgba(WOOD_DARK))
    return outlined(image)


def player_roll(quarter):
    ball = frame(24, 24)
    d = draw(ball)
    d.ellipse((0, 0, 23, 23), fill=rgba(TUNIC))
    d.pieslice((0, 0, 23, 23), 90, 180, fill=rgba(TUNIC_SHADE))
    d.ellipse((10, 1, 22, 13), fill=rgba(HAIR))
    d.ellipse((14, 5, 21, 12), fill=rgba(SKIN))
    d.ellipse((3, 14, 11, 22), fill=rgba(TROUSERS))
    d.rectangle((2, 17, 6, 21), fill=rgba(SHOE))
    image = frame(64, 64)
    image.paste(ball.rotate(-90 * quarter), (20, 39))
    return outlined(image)


def player():
    frames = [
        player_standing(),
        player_standing(step=4, bob=1),
        player_standing(lift=2),
        player_standing(step=-4, bob=1),
        player_boat(),
    ]
    frames += [player_roll(q) for q in range(4)]
    frames += [player_standing(tool_angle=135, lean=-1), player_standing(tool_angle=80),
               player_standing(tool_angle=15, lean=1), player_standing(tool_angle=-35, lean=2)]
    return strip(frames)


# Capybeara ---------------------------------------------------------------------------------

CAPY = '#8b5a2b'
CAPY_BACK = '#6b4220'
CAPY_SNOUT = '#c49a6c'
CAPY_HIP = (18, 38)


def capybeara_top(front_legs, head_dy=0):
    """Body, head and front legs of the capybeara; front_legs are (hip, paw) pairs, far first."""
    image = frame(64, 48)
    d = draw(image)
    far, near = front_legs
    limb(d, far[0], far[1], 5, CAPY_BACK)
    ellipse(d, 30, 31, 17, 10, CAPY_BACK)
    belly = frame(64, 48)
    ellipse(draw(belly), 30, 36, 16, 9, CAPY)
    clipped(image, belly)
    limb(d, near[0], near[1], 5, CAPY)
    hy = 25 + head_dy
    ellipse(d, 41, hy - 8, 2.5, 2.5, CAPY_BACK)
    ellipse(d, 47, hy, 9, 7.5, CAPY)
    ellipse(d, 53, hy + 3, 5, 4, CAPY_SNOUT)
    d.rectangle((57, hy + 1, 58, hy + 2), fill=rgba(EYE))
    d.rectangle((48, hy - 3, 49, hy - 2), fill=rgba(EYE))
    ellipse(d, 45, hy - 7, 2.5, 2.5, CAPY_BACK)
    return image


def capybeara(hind=(0, 0), front=(0, 0), lift=(0, 0, 0, 0), bob=0, tilt=0, paws=None):
    """hind and front move the far and near legs of each pair forward; lift raises far hind,
    near hind, far front, near front; tilt rears the body about the hind hip; paws overrides
    the front paw positions (far, near)."""
    fh, nh, ff, nf = lift
    front_legs = (((38, 36), (38 + front[0], 47 - ff)), ((43, 37), (43 + front[1], 47 - nf)))
    if paws:
        front_legs = (((38, 36), paws[0]), ((43, 37), paws[1]))
    top = capybeara_top(front_legs)
    if tilt:
        top = top.rotate(tilt, resample=Image.NEAREST, center=CAPY_HIP)
    image = frame(64, 48)
    d = draw(image)
    limb(d, (16, 37 + bob), (16 + hind[0], 47 - fh), 5, CAPY_BACK)
    image.alpha_composite(top, (0, bob))
    limb(d, (21, 38 + bob), (21 + hind[1], 47 - nh), 5, CAPY)
    return outlined(image)


def capybeara_sheet():
    frames = [capybeara()]
    run = [((-6, -4), (6, 7), (0, 0, 0, 0), 1, 0), ((3, 4), (-3, -2), (2, 2, 3, 3), -1, 4),
           ((-5, -6), (7, 6), (0, 0, 0, 0), 1, -2), ((4, 3), (-2, -3), (2, 2, 3, 3), -1, 3)]
    frames += [capybeara(h, f, l, b, t) for h, f, l, b, t in run]
    walk = [((3, -3), (-3, 3), (0, 2, 2, 0)), ((0, 0), (0, 0), (0, 0, 0, 0)),
            ((-3, 3), (3, -3), (2, 0, 0, 2)), ((0, 0), (0, 0), (0, 0, 0, 0))]
    frames += [capybeara(h, f, l, bob=i % 2) for i, (h, f, l) in enumerate(walk)]
    frames += [capybeara(tilt=16, paws=((44, 30), (48, 31))),
               capybeara(tilt=30, paws=((46, 24), (50, 22)))]
    frames += [capybeara(tilt=18, paws=((52, 38), (55, 36))),
               capybeara(tilt=6, paws=((48, 46), (52, 45)))]
    return strip(frames)


# Chicken and its disco copies ---------------------------------------------------------------

def shade(hex_colour, factor=0.82):
    r, g, b, _ = rgba(hex_colour)
    return '#%02x%02x%02x' % (int(r * factor), int(g * factor), int(b * factor))


def chicken_frame(body, step, head):
    image = frame(32, 32)
    d = draw(image)
    legs = '#e0a020'
    for hip, dx in ((12, -step), (16, step)):
        d.line((hip, 25, hip + dx, 29), fill=rgba(legs))
        d.line((hip + dx, 29, hip + dx + 2, 29), fill=rgba(legs))
    hx, hy = 20 + head[0], 12 + head[1]
    d.polygon([(9, 17), (4, 12), (5, 20)], fill=rgba(shade(body)))
    ellipse(d, 14, 20, 7, 5.5, body)
    ellipse(d, 18, 16, 3, 4, body)
    ellipse(d, hx, hy, 3.5, 3.5, body)
    ellipse(d, 13, 20, 4, 2.5, shade(body))
    d.rectangle((hx - 1, hy - 5, hx + 1, hy - 3), fill=rgba('#e03030'))
    d.point((hx + 2, hy + 3), fill=rgba('#e03030'))
    d.polygon([(hx + 3, hy - 1), (hx + 6, hy), (hx + 3, hy + 1)], fill=rgba('#f0c020'))
    d.point((hx + 1, hy - 1), fill=rgba(EYE))
    return outlined(image)


def chicken(body='#f4f4f4'):
    poses = [(0, (0, 0)), (2, (1, 1)), (0, (0, 0)), (-2, (1, 1)), (0, (0, -1))]
    return strip([chicken_frame(body, step, head) for step, head in poses])


# Bat ---------------------------------------------------------------------------------------

def bat_frame(tip):
    image = frame(32, 32)
    d = draw(image)
    wing = rgba('#5a3a6a')
    for side in (-1, 1):
        shoulder = 16 + 3 * side
        edge = 16 + 14 * side
        mid = 16 + 9 * side
        d.polygon([(shoulder, 12), (edge, tip), (edge, tip + 4), (mid, (tip + 16) // 2 + 4),
                   (shoulder, 18)], fill=wing)
    ellipse(d, 16, 15, 4, 5, '#3a2a4a')
    d.polygon([(13, 11), (14, 7), (16, 11)], fill=rgba('#3a2a4a'))
    d.polygon([(17, 11), (19, 7), (20, 11)], fill=rgba('#3a2a4a'))
    d.point((16, 13), fill=rgba('#ff3030'))
    d.point((19, 13), fill=rgba('#ff3030'))
    return outlined(image)


def bat():
    return strip([bat_frame(4), bat_frame(13), bat_frame(22)])


# Logette -----------------------------------------------------------------------------------

def logette_frame(step, bob):
    image = frame(32, 32)
    d = draw(image)
    y = 14 + bob
    for i, x in enumerate((9, 13, 18, 22)):
        lift = step if i % 2 == 0 else -step
        d.rectangle((x, y + 9, x + 2, 28 - max(lift, 0)), fill=rgba(WOOD_DARK))
    ellipse(d, 6, y + 5, 2.5, 5.5, '#d8b078')
    d.rectangle((6, y, 22, y + 10), fill=rgba(WOOD_MID))
    d.line((8, y + 3, 14, y + 3), fill=rgba(WOOD_DARK))
    d.line((11, y + 7, 19, y + 7), fill=rgba(WOOD_DARK))
    ellipse(d, 23, y + 5, 4, 5.5, '#d8b078')
    ellipse(d, 23, y + 5, 2, 3, '#b08850')
    ellipse(d, 23, y + 5, 1, 1.5, '#d8b078')
    d.rectangle((21, y + 2, 22, y + 3), fill=rgba('#ffffff'))
    d.rectangle((25, y + 2, 26, y + 3), fill=rgba('#ffffff'))
    d.point((22, y + 3), fill=rgba(EYE))
    d.point((26, y + 3), fill=rgba(EYE))
    return outlined(image)


def logette():
    return strip([logette_frame(0, 0), logette_frame(2, 1), logette_frame(0, 0),
                  logette_frame(-2, 1), logette_frame(0, -1)])


# Stone golem -------------------------------------------------------------------------------

GOLEM_SHOULDERS = ((40, 68), (88, 68))
HANG = ((-6, 36), (6, 36))


def golem_frame(dy=0, lift=(0, 0), stride=(0, 0), tuck=0, fists=HANG, turn=0.0, glow=0.0,
                dust=0.0):
    """dy lowers (crouch) or raises (jump) the body; fists are offsets from the shoulders; turn
    brings the face round toward the viewer; glow lights the eyes; dust puffs at the feet."""
    image = frame(128, 128)
    d = draw(image)
    hip = 98 + dy
    spread = max(dy, 0) // 3
    for i, x in enumerate((53 - spread, 75 + spread)):
        x += stride[i]
        foot = 127 - lift[i] - tuck + min(dy, 0)
        d.rectangle((x - 8, hip, x + 8, foot - 6), fill=rgba(STONE_SHADE if i == 0 else STONE))
        d.rectangle((x - 10, foot - 7, x + 11, foot), fill=rgba(STONE_DARK))
    arms = [(sx, sy + dy) for sx, sy in GOLEM_SHOULDERS]
    ends = [(sx + fx, sy + fy) for (sx, sy), (fx, fy) in zip(arms, fists)]
    raised = [fy < -30 for _, fy in fists]
    for i in (0, 1):
        if raised[i]:
            golem_arm(d, arms[i], ends[i], STONE_SHADE)
    torso = [(40, 64), (52, 58), (78, 58), (90, 64), (94, 82), (86, 100), (42, 100), (34, 82)]
    d.polygon([(x, y + dy) for x, y in torso], fill=rgba(STONE))
    d.polygon([(x, y + dy) for x, y in ((40, 64), (52, 58), (54, 100), (42, 100), (34, 82))],
              fill=rgba(STONE_SHADE))
    for line in ((60, 70, 66, 78, 64, 88), (76, 84, 82, 90)):
        d.line([(x if i % 2 == 0 else x + dy) for i, x in enumerate(line)],
               fill=rgba(STONE_DARK), width=2)
    ellipse(d, 48, 61 + dy, 9, 4, MOSS)
    ellipse(d, 84, 63 + dy, 6, 3, MOSS)
    golem_head(d, 70, 52 + dy, turn, glow)
    for i in (0, 1):
        if not raised[i]:
            golem_arm(d, arms[i], ends[i], STONE if i else STONE_SHADE)
    if dust:
        golem_dust(d, dust)
    return outlined(image)


def golem_arm(d, shoulder, fist, colour):
    """An arm with its own outline, so it reads in front of the body too."""
    limb(d, shoulder, fist, 17, OUTLINE)
    ellipse(d, fist[0], fist[1], 10, 10, OUTLINE)
    limb(d, shoulder, fist, 15, colour)
    ellipse(d, fist[0], fist[1], 9, 9, colour)
    d.line((fist[0] - 5, fist[1] + 2, fist[0] + 5, fist[1] + 2), fill=rgba(STONE_DARK))


def golem_head(d, cx, cy, turn, glow):
    d.rounded_rectangle((cx - 15, cy - 13, cx + 15, cy + 12), 6, fill=rgba(STONE))
    d.rectangle((cx - 15, cy - 6, cx - 11 + int(8 * turn), cy + 8), fill=rgba(STONE_SHADE))
    ellipse(d, cx - 2, cy - 12, 11, 3.5, MOSS)
    d.line((cx - 8 + 4 * turn, cy + 8, cx + 12, cy + 8), fill=rgba(STONE_DARK), width=2)
    eye = tuple(int(lerp(a, b, glow)) for a, b in zip((0x8a, 0x1a, 0x1a), (0xff, 0x30, 0x30)))
    eyes = [lerp(cx + 9, cx - 6, turn)]
    if turn >= 0.4:
        eyes.append(lerp(cx + 14, cx + 6, turn))
    for x in eyes:
        x = int(x)
        if glow > 0.5:
            d.ellipse((x - 4, cy - 3, x + 5, cy + 6), fill=(0xff, 0x30, 0x30, int(200 * glow) - 60))
        d.rectangle((x - 1, cy, x + 2, cy + 2), fill=eye + (255,))
        if glow >= 1:
            d.point((x, cy), fill=rgba('#fff0a0'))


def golem_dust(d, amount):
    spread = 30 + 24 * (1 - amount)
    radius = 4 + 7 * amount
    for i, (dx, dy) in enumerate(((-1, 0), (1, 0), (-0.6, -0.5), (0.6, -0.5), (-0.3, 0.1),
                                  (0.3, 0.1))):
        x, y = 64 + dx * spread, 122 + dy * 10
        r = radius * (1 - 0.2 * (i % 3))
        d.ellipse((x - r, y - r * 0.7, x + r, y + r * 0.7),
                  fill=(0xc8, 0xb8, 0xa0, int(90 + 150 * amount)))


def golem():
    stand = golem_frame()
    frames = [stand]
    frames += [golem_frame(lift=(5, 0), stride=(3, -2), fists=((-2, 35), (2, 36))),
               golem_frame(dy=-1),
               golem_frame(lift=(0, 5), stride=(-2, 3), fists=((-8, 36), (8, 35)))]
    frames.append(stand)
    frames += [golem_frame(turn=t, glow=t) for t in (0.2, 0.4, 0.6, 0.8, 1.0)]
    crouch = [golem_frame(dy=c, fists=((-8 - c // 2, 34 - c), (8 + c // 2, 34 - c)), turn=1, glow=1)
              for c in (3, 6, 9, 12)]
    frames += crouch + [crouch[-1]] * 4
    up = ((-14, -32), (14, -32))
    frames.append(golem_frame(dy=-16, tuck=10, fists=up, turn=1, glow=1))
    rising = [((-10, -34), (10, -34)), ((-6, -38), (6, -38)), ((2, -42), (-2, -42)),
              ((10, -44), (-10, -44))]
    frames += [golem_frame(dy=-16, tuck=10, fists=f, turn=1, glow=1) for f in rising]
    smash = [(-14, 8, ((12, -40), (-12, -40))), (-8, 5, ((18, 0), (-18, 0))),
             (-2, 2, ((16, 28), (-16, 28))), (6, 0, ((12, 50), (-12, 50)))]
    frames += [golem_frame(dy=dy, tuck=t, fists=f, turn=1, glow=1) for dy, t, f in smash]
    frames += [golem_frame(dy=c, fists=((-6, 36 - c), (6, 36 - c)), turn=t, glow=t, dust=a)
               for c, t, a in ((8, 1, 1.0), (5, 0.6, 0.75), (2, 0.3, 0.5), (0, 0, 0.25))]
    return strip(frames)


SPRITES = {
    'spr_player': player,
    'spr_capybeara': capybeara_sheet,
    'spr_chicken': chicken,
    'spr_chicken_disco_1': lambda: chicken('#ff5fc8'),
    'spr_chicken_disco_2': lambda: chicken('#40e0ff'),
    'spr_chicken_disco_3': lambda: chicken('#ffe040'),
    'spr_bat': bat,
    'spr_logette': logette,
    'spr_stone_golem': golem,
}
