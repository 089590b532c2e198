#!/usr/bin/env python3
"""Builds the game's vehicles, menu models and their textures.

Usage: make_models.py <run folder>

Writes Models/*.x (text .x meshes), ModelTextures/base_*.png, and the two
pictures the texture lists name: MenuTextures/cursor.png and
InterfaceTextures/Smog.png. Everything is made from numbers in this file, so
the output is the same on every run.

Conventions of the game: left-handed, y up, a vehicle faces +z, its origin
sits on the ground under its middle; front faces wind clockwise seen from
outside. Every hull is more than 1.2 units wide so its collision spheres
reach a trail wall's height.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from pngwrite import write_png  # noqa: E402


# ---------------------------------------------------------------- pictures --

def clamp8(v):
    return max(0, min(255, int(v)))


def hull_texture(base, accent, seed):
    """64 x 64 plating: panels with seams, rivets, a racing stripe and grime."""
    size = 64
    pixels = []
    state = seed * 2654435761 & 0xFFFFFFFF
    for y in range(size):
        for x in range(size):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            noise = ((state >> 16) % 17) - 8
            shade = 1.0 + noise / 120.0
            panel_w = 16 if (y // 16) % 2 == 0 else 21
            seam = (x % panel_w == 0) or (y % 16 == 0)
            rivet = (x % panel_w in (3, panel_w - 3)) and (y % 16 in (3, 13))
            stripe = 26 <= x <= 37
            edge = 29 <= x <= 34
            r, g, b = base
            if stripe:
                r, g, b = accent
                if edge:
                    r, g, b = (min(255, c + 60) for c in accent)
            if seam:
                shade *= 0.55
            if rivet:
                shade *= 1.35
            pixels.append((clamp8(r * shade), clamp8(g * shade), clamp8(b * shade), 255))
    return size, size, pixels


def smog_texture():
    """A soft round glow; the colour comes from each particle.

    The sprites are added onto the scene (one, one), which never looks at
    alpha: the fade is in the colour too, black at the rim, so each particle
    is a glow that fades into the arena behind it and not a solid square."""
    size = 32
    pixels = []
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
            a = max(0.0, 1.0 - d) ** 1.6
            v = clamp8(a * 255)
            pixels.append((v, v, v, v))
    return size, size, pixels


def cursor_texture():
    """An arrow on magenta, which the menu list keys out."""
    size = 32
    key = (255, 0, 255, 255)
    pixels = [key] * (size * size)
    for y in range(size):
        for x in range(size):
            inside = x <= y * 0.62 and y < 24 or (y >= 18 and 4 <= x <= 9 and x - 4 <= (y - 18) * 0.6 + 2 and y < 30)
            if not inside:
                continue
            border = x == 0 or x + 1 > y * 0.62 or y == 23
            pixels[y * size + x] = (20, 30, 40, 255) if border else (120, 230, 255, 255)
    return size, size, pixels


def trim_texture(color):
    """Gold or chrome trim for the menu emblems: horizontal bands."""
    size = 32
    pixels = []
    for y in range(size):
        band = 0.75 + 0.25 * math.sin(y / size * math.pi * 3)
        for x in range(size):
            pixels.append(tuple(clamp8(c * band) for c in color) + (255,))
    return size, size, pixels


# ------------------------------------------------------------------ meshes --

class Mesh:
    """Faces with their own vertices (flat shading), materials by index."""

    def __init__(self):
        self.positions = []
        self.normals = []
        self.uvs = []
        self.faces = []  # (indices, material)
        self.materials = []  # (name, rgba, power, specular, emissive, texture)

    def material(self, rgba, power=20.0, specular=(0.6, 0.6, 0.6), emissive=(0, 0, 0), texture=None):
        self.materials.append((rgba, power, specular, emissive, texture))
        return len(self.materials) - 1

    def face(self, points, material, centre, uv=None):
        """A flat polygon; its winding is turned to face away from `centre`."""
        n = cross(sub(points[1], points[0]), sub(points[2], points[0]))
        mid = scale(add_all(points), 1.0 / len(points))
        if dot(n, sub(mid, centre)) < 0:
            # Turned round about the first point, which stays first: polygons
            # are cut into a fan from there.
            points = [points[0]] + list(reversed(points[1:]))
            if uv:
                uv = [uv[0]] + list(reversed(uv[1:]))
            n = scale(n, -1)
        n = normalize(n)
        if uv is None:
            uv = planar_uv(points, n)
        base = len(self.positions)
        for p, t in zip(points, uv):
            self.positions.append(p)
            self.normals.append(n)
            self.uvs.append(t)
        self.faces.append((list(range(base, base + len(points))), material))

    def hexa(self, corners, material, caps=True):
        """Eight corners: bottom 0..3 then top 4..7, each ring going around."""
        centre = scale(add_all(corners), 1.0 / 8)
        for i in range(4):
            j = (i + 1) % 4
            self.face([corners[i], corners[j], corners[j + 4], corners[i + 4]], material, centre)
        if caps:
            self.face(corners[0:4], material, centre)
            self.face(corners[4:8], material, centre)

    def box(self, x0, x1, y0, y1, z0, z1, material):
        self.hexa([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1),
                   (x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], material)

    def tapered(self, bottom, top, y0, y1, material):
        """bottom/top: (xmin, xmax, zmin, zmax) of the lower and upper faces."""
        bx0, bx1, bz0, bz1 = bottom
        tx0, tx1, tz0, tz1 = top
        self.hexa([(bx0, y0, bz0), (bx1, y0, bz0), (bx1, y0, bz1), (bx0, y0, bz1),
                   (tx0, y1, tz0), (tx1, y1, tz0), (tx1, y1, tz1), (tx0, y1, tz1)], material)

    def prism(self, outline, y0, y1, material):
        """An upright prism over a ground outline [(x, z), ...], star-shaped
        from its first point (its caps are cut into a fan from there)."""
        ring0 = [(x, y0, z) for x, z in outline]
        ring1 = [(x, y1, z) for x, z in outline]
        n = len(outline)
        area = sum(outline[i][0] * outline[(i + 1) % n][1] - outline[(i + 1) % n][0] * outline[i][1] for i in range(n))
        turn = 1.0 if area > 0 else -1.0
        for i in range(n):
            j = (i + 1) % n
            dx, dz = outline[j][0] - outline[i][0], outline[j][1] - outline[i][1]
            # A point just inside this side tells which way is out, even in a notch.
            mx, mz = (outline[i][0] + outline[j][0]) / 2, (outline[i][1] + outline[j][1]) / 2
            inside = (mx - turn * dz * 0.01, (y0 + y1) / 2, mz + turn * dx * 0.01)
            self.face([ring0[i], ring0[j], ring1[j], ring1[i]], material, inside)
        mid = scale(add_all(ring0), 1.0 / n)
        self.face(ring0, material, (mid[0], (y0 + y1) / 2, mid[2]))
        self.face(ring1, material, (mid[0], (y0 + y1) / 2, mid[2]))

    def cylinder(self, centre, radius, length, axis, material, sides=10):
        """A closed cylinder along axis 'x', 'y' or 'z' from centre - length/2."""
        cx, cy, cz = centre
        rings = []
        for end in (-0.5, 0.5):
            ring = []
            for k in range(sides):
                a = 2 * math.pi * k / sides
                u, v = math.cos(a) * radius, math.sin(a) * radius
                t = end * length
                if axis == "x":
                    ring.append((cx + t, cy + u, cz + v))
                elif axis == "y":
                    ring.append((cx + u, cy + t, cz + v))
                else:
                    ring.append((cx + u, cy + v, cz + t))
            rings.append(ring)
        mid = centre
        for k in range(sides):
            j = (k + 1) % sides
            self.face([rings[0][k], rings[0][j], rings[1][j], rings[1][k]], material, mid)
        self.face(rings[0], material, mid)
        self.face(rings[1], material, mid)

    def mirror_x(self, build):
        """Runs build(sign) for the left (-1) and right (+1) side."""
        for sign in (-1, 1):
            build(sign)

    def write(self, path, comment):
        out = ["xof 0303txt 0032", "// " + comment, ""]
        out.append("Frame Root {")
        out.append(" FrameTransformMatrix {")
        out.append("  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;")
        out.append(" }")
        out.append(" Mesh Hull {")
        out.append("  %d;" % len(self.positions))
        out.append(",\n".join("  %s;%s;%s;" % tuple(fmt(c) for c in p) for p in self.positions) + ";")
        out.append("  %d;" % len(self.faces))
        out.append(",\n".join("  %d;%s;" % (len(ix), ",".join(str(i) for i in ix)) for ix, _ in self.faces) + ";")
        out.append("  MeshNormals {")
        out.append("   %d;" % len(self.normals))
        out.append(",\n".join("   %s;%s;%s;" % tuple(fmt(c) for c in n) for n in self.normals) + ";")
        out.append("   %d;" % len(self.faces))
        out.append(",\n".join("   %d;%s;" % (len(ix), ",".join(str(i) for i in ix)) for ix, _ in self.faces) + ";")
        out.append("  }")
        out.append("  MeshTextureCoords {")
        out.append("   %d;" % len(self.uvs))
        out.append(",\n".join("   %s;%s;" % (fmt(u), fmt(v)) for u, v in self.uvs) + ";")
        out.append("  }")
        out.append("  MeshMaterialList {")
        out.append("   %d;" % len(self.materials))
        out.append("   %d;" % len(self.faces))
        out.append(",\n".join("   %d" % m for _, m in self.faces) + ";;")
        for rgba, power, spec, emis, tex in self.materials:
            out.append("   Material {")
            out.append("    %s;;" % ";".join(fmt(c) for c in rgba))
            out.append("    %s;" % fmt(power))
            out.append("    %s;;" % ";".join(fmt(c) for c in spec))
            out.append("    %s;;" % ";".join(fmt(c) for c in emis))
            if tex:
                out.append('    TextureFilename { "%s"; }' % tex)
            out.append("   }")
        out.append("  }")
        out.append(" }")
        out.append("}")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="\n") as f:
            f.write("\n".join(out) + "\n")


def fmt(v):
    s = "%.5f" % v
    s = s.rstrip("0").rstrip(".")
    return "0.0" if s in ("-0", "0", "") else s


def add_all(ps):
    return (sum(p[0] for p in ps), sum(p[1] for p in ps), sum(p[2] for p in ps))


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(a):
    length = math.sqrt(dot(a, a))
    return scale(a, 1.0 / length) if length > 0 else (0.0, 1.0, 0.0)


def planar_uv(points, n):
    """Projects onto the plane the normal faces most: the texture tiles every 2 units."""
    ax = max(range(3), key=lambda i: abs(n[i]))
    u_axis, v_axis = {0: (2, 1), 1: (0, 2), 2: (0, 1)}[ax]
    return [(p[u_axis] * 0.5 + 0.5, 0.5 - p[v_axis] * 0.5) for p in points]


# ---------------------------------------------------------------- vehicles --

# (body colour, accent colour) of each hull's texture.
PAINT = [
    ((128, 96, 70), (200, 120, 40)),    # 0 Scrapper: rust and primer
    ((205, 170, 110), (230, 90, 40)),   # 1 Dune Racer: sand with orange
    ((235, 200, 40), (30, 30, 30)),     # 2 Hornet: yellow and black
    ((95, 105, 90), (200, 200, 60)),    # 3 Bulwark: olive armour
    ((150, 30, 35), (240, 240, 240)),   # 4 Marauder: red and white
    ((35, 35, 42), (120, 40, 160)),     # 5 Wraith: black and violet
    ((80, 90, 100), (230, 60, 40)),     # 6 Juggernaut: gunmetal
    ((60, 70, 80), (90, 200, 230)),     # 7 Phantom: slate and ice
    ((40, 70, 150), (90, 220, 255)),    # 8 Tempest: storm blue
    ((70, 60, 50), (210, 150, 60)),     # 9 Leviathan: bronze
    ((230, 225, 215), (225, 175, 40)),  # 10 Zenith: ivory and gold
]


def hull_materials(m, index, glass=(0.08, 0.12, 0.18, 1.0), glow=(0.2, 0.9, 1.0)):
    body = m.material((1.0, 1.0, 1.0, 1.0), 24.0, (0.5, 0.5, 0.5), (0, 0, 0), "base_chassis%d.png" % index)
    canopy = m.material(glass, 60.0, (1.0, 1.0, 1.0), (0.0, 0.02, 0.05))
    dark = m.material((0.12, 0.12, 0.14, 1.0), 8.0, (0.2, 0.2, 0.2))
    neon = m.material((glow[0], glow[1], glow[2], 1.0), 0.0, (0, 0, 0), glow)
    return body, canopy, dark, neon


def chassis0():  # Scrapper: a hauler cab on a salvage sled
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 0, glow=(1.0, 0.55, 0.1))
    m.tapered((-0.7, 0.7, -1.3, 1.3), (-0.75, 0.75, -1.35, 1.4), 0.12, 0.3, dark)  # sled
    m.box(-0.55, 0.55, 0.3, 0.85, 0.25, 1.2, body)                                  # cab
    m.tapered((-0.5, 0.5, 0.45, 1.05), (-0.45, 0.45, 0.5, 0.9), 0.85, 1.05, canopy)  # windows
    m.box(-0.6, 0.6, 0.3, 0.75, -1.25, 0.1, body)                                   # cargo crate
    m.box(-0.62, -0.5, 0.75, 0.9, -1.2, 0.0, dark)                                  # rails
    m.box(0.5, 0.62, 0.75, 0.9, -1.2, 0.0, dark)
    m.box(-0.72, 0.72, 0.02, 0.12, 1.2, 1.3, neon)                                  # glow strip
    m.box(-0.72, 0.72, 0.02, 0.12, -1.3, -1.2, neon)
    return m


def chassis1():  # Dune Racer: a long low skimmer with side intakes
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 1, glow=(1.0, 0.5, 0.15))
    m.tapered((-0.6, 0.6, -1.8, 1.6), (-0.45, 0.45, -1.6, 0.6), 0.15, 0.5, body)
    m.tapered((-0.5, 0.5, 1.6, 2.2), (-0.3, 0.3, 0.6, 0.9), 0.15, 0.5, body)    # nose wedge
    m.tapered((-0.3, 0.3, -0.5, 0.6), (-0.2, 0.2, -0.3, 0.3), 0.5, 0.72, canopy)
    for s in (-1, 1):
        x0, x1 = sorted((s * 0.6, s * 0.8))
        m.box(x0, x1, 0.18, 0.48, -0.6, 0.6, dark)                              # intakes
        m.box(x0, x1, 0.22, 0.44, 0.6, 0.66, neon)
    m.box(-0.5, 0.5, 0.55, 0.6, -1.8, -1.5, body)                               # tail fin plate
    m.box(-0.05, 0.05, 0.5, 0.85, -1.8, -1.3, body)
    return m


def chassis2():  # Hornet: a needle hover-bike with outrigger fins
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 2, glow=(1.0, 0.9, 0.1))
    m.tapered((-0.25, 0.25, -1.2, 0.9), (-0.18, 0.18, -1.0, 0.5), 0.25, 0.6, body)
    m.tapered((-0.2, 0.2, 0.9, 1.9), (-0.02, 0.02, 0.5, 0.7), 0.25, 0.6, body)   # needle nose
    m.tapered((-0.15, 0.15, -0.3, 0.45), (-0.1, 0.1, -0.2, 0.25), 0.6, 0.8, canopy)
    for s in (-1, 1):
        def xr(a, b):
            return sorted((s * a, s * b))
        x0, x1 = xr(0.25, 0.75)
        m.tapered((x0, x1, -0.9, -0.2), (x0, x1, -0.8, -0.5), 0.35, 0.42, body)   # outrigger arm
        x0, x1 = xr(0.62, 0.78)
        m.tapered((x0, x1, -1.3, 0.3), (x0, x1, -1.1, -0.2), 0.15, 0.75, dark)    # fin
        m.box(x0, x1, 0.1, 0.16, -1.25, 0.25, neon)
    m.cylinder((0.0, 0.42, -1.3), 0.16, 0.25, "z", neon, 8)                       # thruster
    return m


def chassis3():  # Bulwark: a slab-sided crawler on four lift pods
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 3, glow=(0.7, 1.0, 0.2))
    m.tapered((-0.7, 0.7, -1.3, 1.3), (-0.62, 0.62, -1.15, 1.0), 0.3, 0.95, body)
    m.tapered((-0.7, 0.7, 1.3, 1.5), (-0.62, 0.62, 1.0, 1.05), 0.3, 0.8, body)   # glacis
    m.box(-0.4, 0.4, 0.95, 1.05, 0.3, 0.8, canopy)                               # vision slit
    for sx in (-1, 1):
        for sz in (-1, 1):
            m.cylinder((sx * 0.72, 0.23, sz * 0.95), 0.22, 0.55, "z", dark, 8)   # lift pods
            m.box(sx * 0.72 - 0.08, sx * 0.72 + 0.08, 0.0, 0.05, sz * 0.95 - 0.2, sz * 0.95 + 0.2, neon)
    m.box(-0.5, 0.5, 0.95, 1.05, -1.1, -0.6, dark)                               # engine deck
    return m


def chassis4():  # Marauder: a raider's wedge with a swept spoiler
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 4, glow=(1.0, 0.2, 0.2))
    m.tapered((-0.68, 0.68, -1.4, 1.7), (-0.55, 0.55, -1.3, -0.1), 0.15, 0.62, body)
    m.tapered((-0.3, 0.3, -0.6, 0.4), (-0.22, 0.22, -0.5, 0.05), 0.62, 0.85, canopy)
    for s in (-1, 1):
        x0, x1 = sorted((s * 0.3, s * 0.36))
        m.box(x0, x1, 0.62, 0.95, -1.3, -1.15, dark)                             # spoiler posts
    m.tapered((-0.75, 0.75, -1.5, -1.1), (-0.75, 0.75, -1.6, -1.3), 0.95, 1.02, body)
    m.box(-0.69, 0.69, 0.05, 0.15, -1.4, 1.6, neon)
    return m


def chassis5():  # Wraith: a low black dart
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 5, glow=(0.7, 0.3, 1.0))
    dart = [(0.0, 2.0), (0.75, -1.2), (0.3, -1.0), (-0.3, -1.0), (-0.75, -1.2)]
    m.prism(dart, 0.12, 0.32, body)
    m.prism([(0.0, 1.2), (0.3, -0.8), (-0.3, -0.8)], 0.32, 0.45, body)
    m.prism([(0.0, 0.6), (0.15, -0.2), (-0.15, -0.2)], 0.45, 0.55, canopy)
    m.prism([(0.0, 1.9), (0.7, -1.15), (-0.7, -1.15)], 0.05, 0.12, neon)
    return m


def chassis6():  # Juggernaut: a tank hull with a turret on a hover skirt
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 6, glow=(1.0, 0.35, 0.1))
    m.tapered((-0.8, 0.8, -1.5, 1.5), (-0.85, 0.85, -1.55, 1.6), 0.05, 0.25, dark)   # skirt
    m.tapered((-0.8, 0.8, -1.45, 1.5), (-0.65, 0.65, -1.3, 1.1), 0.25, 0.75, body)
    m.prism([(0.45, 0.4), (0.55, -0.2), (0.35, -0.6), (-0.35, -0.6), (-0.55, -0.2), (-0.45, 0.4)],
            0.75, 1.05, body)                                                          # turret
    m.cylinder((0.0, 0.9, 0.95), 0.08, 1.0, "z", dark, 8)                              # ram cannon
    m.box(-0.25, 0.25, 1.05, 1.1, -0.4, 0.2, canopy)                                   # hatch
    m.box(-0.86, 0.86, 0.25, 0.32, -1.5, 1.55, neon)
    return m


def chassis7():  # Phantom: a racer of folded panels
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 7, glow=(0.4, 0.9, 1.0))
    m.hexa([(-0.65, 0.15, -1.4), (0.65, 0.15, -1.4), (0.4, 0.15, 1.8), (-0.4, 0.15, 1.8),
            (-0.45, 0.55, -1.2), (0.45, 0.55, -1.2), (0.1, 0.35, 1.6), (-0.1, 0.35, 1.6)], body)
    m.hexa([(-0.45, 0.55, -1.2), (0.45, 0.55, -1.2), (0.1, 0.35, 1.6), (-0.1, 0.35, 1.6),
            (-0.2, 0.7, -0.9), (0.2, 0.7, -0.9), (0.05, 0.6, 0.2), (-0.05, 0.6, 0.2)], canopy)
    for s in (-1, 1):
        x0, x1 = sorted((s * 0.6, s * 1.0))
        m.tapered((x0, x1, -1.4, -0.2), (x0, x1, -1.3, -0.9), 0.2, 0.3, body)       # folded wings
        m.box(min(s * 0.95, s * 1.0), max(s * 0.95, s * 1.0), 0.2, 0.5, -1.35, -0.95, dark)
    m.box(-0.5, 0.5, 0.08, 0.15, -1.3, 1.5, neon)
    return m


def chassis8():  # Tempest: an interceptor with a spine of neon emitters
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 8, glow=(0.3, 0.85, 1.0))
    m.tapered((-0.7, 0.7, -1.5, 1.2), (-0.5, 0.5, -1.4, 0.8), 0.15, 0.55, body)
    m.tapered((-0.55, 0.55, 1.2, 2.0), (-0.15, 0.15, 0.8, 1.0), 0.15, 0.55, body)
    m.tapered((-0.25, 0.25, 0.0, 0.9), (-0.15, 0.15, 0.1, 0.6), 0.55, 0.75, canopy)
    for k in range(5):
        z = -1.3 + k * 0.28
        m.box(-0.09, 0.09, 0.55, 0.8 + 0.05 * (4 - k), z, z + 0.14, neon)         # emitter spine
    for s in (-1, 1):
        x0, x1 = sorted((s * 0.7, s * 1.05))
        m.tapered((x0, x1, -1.5, -0.3), (x0, x1, -1.4, -1.0), 0.25, 0.35, body)    # canards
        m.box(x0, x1, 0.35, 0.4, -1.45, -1.05, neon)
    return m


def chassis9():  # Leviathan: a war barge cut down for the arena
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 9, glow=(1.0, 0.75, 0.2))
    m.tapered((-0.75, 0.75, -1.9, 1.6), (-0.85, 0.85, -2.0, 1.9), 0.1, 0.6, body)    # hull
    m.tapered((-0.75, 0.75, 1.6, 2.3), (-0.85, 0.85, 1.9, 2.1), 0.1, 0.6, body)      # bow
    m.box(-0.55, 0.55, 0.6, 1.0, -1.6, -0.4, body)                                  # bridge
    m.box(-0.45, 0.45, 0.8, 0.95, -0.45, -0.38, canopy)
    m.box(-0.3, 0.3, 1.0, 1.3, -1.4, -0.8, body)                                    # tower
    m.box(-0.25, 0.25, 1.1, 1.22, -0.82, -0.78, canopy)
    for s in (-1, 1):
        m.cylinder((s * 0.55, 0.75, 0.8), 0.18, 0.7, "z", dark, 8)                   # gun pods
        m.cylinder((s * 0.5, 0.45, -2.05), 0.2, 0.3, "z", neon, 8)                   # engines
    return m


def chassis10():  # Zenith: the champion's gold-trimmed arrowhead
    m = Mesh()
    body, canopy, dark, neon = hull_materials(m, 10, glow=(1.0, 0.85, 0.3))
    gold = m.material((0.95, 0.75, 0.2, 1.0), 80.0, (1.0, 0.9, 0.6), (0.1, 0.07, 0.0))
    arrow = [(0.0, 2.1), (0.95, -0.9), (0.55, -1.3), (0.0, -0.9), (-0.55, -1.3), (-0.95, -0.9)]
    m.prism(arrow, 0.15, 0.4, body)
    m.prism([(0.0, 1.6), (0.45, -0.6), (0.0, -0.4), (-0.45, -0.6)], 0.4, 0.6, body)
    m.prism([(0.0, 0.8), (0.2, -0.1), (0.0, 0.0), (-0.2, -0.1)], 0.6, 0.75, canopy)
    m.prism([(0.0, 2.15), (1.0, -0.92), (0.95, -0.98), (0.0, 2.0), (-0.95, -0.98), (-1.0, -0.92)],
            0.38, 0.45, gold)                                                          # gold trim
    for s in (-1, 1):
        m.box(min(s * 0.35, s * 0.55), max(s * 0.35, s * 0.55), 0.25, 0.45, -1.25, -1.0, neon)
    return m


CHASSIS_NAMES = ["Scrapper: a hauler cab on a salvage sled", "Dune Racer: a long low skimmer with side intakes",
                 "Hornet: a needle hover-bike with outrigger fins", "Bulwark: a slab-sided crawler on four lift pods",
                 "Marauder: a raider's wedge with a swept spoiler", "Wraith: a low black dart",
                 "Juggernaut: a tank hull with a turret on a hover skirt", "Phantom: a racer of folded panels",
                 "Tempest: an interceptor with a spine of neon emitters", "Leviathan: a war barge cut down for the arena",
                 "Zenith: the champion's gold-trimmed arrowhead"]

CHASSIS = [chassis0, chassis1, chassis2, chassis3, chassis4, chassis5,
           chassis6, chassis7, chassis8, chassis9, chassis10]


# ------------------------------------------------------------ menu models --

def logo():
    """The league emblem: a hexagonal medallion with a raised chevron and a neon ring."""
    m = Mesh()
    plate = m.material((1.0, 1.0, 1.0, 1.0), 40.0, (0.8, 0.8, 0.8), (0, 0, 0), "base_chrome.png")
    gold = m.material((1.0, 1.0, 1.0, 1.0), 80.0, (1.0, 0.9, 0.6), (0.1, 0.08, 0.0), "base_gold.png")
    glow = m.material((0.2, 0.9, 1.0, 1.0), 0.0, (0, 0, 0), (0.2, 0.9, 1.0))
    hexagon = [(math.cos(math.pi / 6 + k * math.pi / 3), math.sin(math.pi / 6 + k * math.pi / 3)) for k in range(6)]
    # Stands upright facing -z (towards a camera in front of it).
    def upright(points, z0, z1, material):
        m.prism([(x, y) for x, y in points], z0, z1, material)
    upright([(x * 1.0, y * 1.0) for x, y in hexagon], -0.1, 0.1, plate)
    for k in range(6):
        a0 = math.pi / 6 + k * math.pi / 3
        a1 = a0 + math.pi / 3
        outer = [(math.cos(a0) * 1.15, math.sin(a0) * 1.15), (math.cos(a1) * 1.15, math.sin(a1) * 1.15),
                 (math.cos(a1) * 1.02, math.sin(a1) * 1.02), (math.cos(a0) * 1.02, math.sin(a0) * 1.02)]
        upright(outer, -0.06, 0.06, glow)
    chevron = [(0.0, 0.55), (0.6, -0.15), (0.6, -0.45), (0.0, 0.2), (-0.6, -0.45), (-0.6, -0.15)]
    upright(chevron, -0.22, -0.1, gold)
    upright([(0.0, 0.05), (0.35, -0.4), (0.35, -0.6), (0.0, -0.2), (-0.35, -0.6), (-0.35, -0.4)], -0.22, -0.1, gold)
    return swap_yz(m)


def you_win():
    """A trophy cup on a stepped plinth."""
    m = Mesh()
    # Glowing a little of itself, so it shines gold in any light, not brown.
    gold = m.material((1.0, 1.0, 1.0, 1.0), 90.0, (1.0, 0.9, 0.6), (0.35, 0.26, 0.02), "base_gold.png")
    stone = m.material((0.15, 0.15, 0.18, 1.0), 20.0, (0.3, 0.3, 0.3))
    m.box(-0.6, 0.6, 0.0, 0.2, -0.6, 0.6, stone)
    m.box(-0.45, 0.45, 0.2, 0.35, -0.45, 0.45, stone)
    m.cylinder((0, 0.55, 0), 0.08, 0.4, "y", gold, 10)               # stem
    m.cylinder((0, 0.38, 0), 0.25, 0.06, "y", gold, 12)              # foot
    sides = 12
    for k in range(4):                                               # bowl in four rings
        y0, y1 = 0.75 + k * 0.15, 0.9 + k * 0.15
        r0, r1 = 0.15 + k * 0.12, 0.27 + k * 0.12
        ring0 = [(math.cos(2 * math.pi * i / sides) * r0, y0, math.sin(2 * math.pi * i / sides) * r0) for i in range(sides)]
        ring1 = [(math.cos(2 * math.pi * i / sides) * r1, y1, math.sin(2 * math.pi * i / sides) * r1) for i in range(sides)]
        for i in range(sides):
            j = (i + 1) % sides
            m.face([ring0[i], ring0[j], ring1[j], ring1[i]], gold, (0, (y0 + y1) / 2, 0))
    for s in (-1, 1):                                                # handles
        m.box(min(s * 0.5, s * 0.62), max(s * 0.5, s * 0.62), 0.95, 1.05, -0.04, 0.04, gold)
        m.box(min(s * 0.55, s * 0.62), max(s * 0.55, s * 0.62), 1.05, 1.3, -0.04, 0.04, gold)
    return m


def you_lose():
    """The emblem broken: its two halves knocked apart and askew, a glowing
    red cross over the gap."""
    m = Mesh()
    plate = m.material((0.55, 0.55, 0.6, 1.0), 30.0, (0.4, 0.4, 0.4), (0, 0, 0), "base_chrome.png")
    red = m.material((0.4, 0.03, 0.02, 1.0), 0.0, (0, 0, 0), (0.95, 0.08, 0.05))

    def turned(points, angle, dx, dy):
        c, s_ = math.cos(angle), math.sin(angle)
        return [(x * c - y * s_ + dx, x * s_ + y * c + dy) for x, y in points]

    # Each half is cut into a fan from its point on the crack.
    left = [(-0.1, 0.25), (-0.05, 1.0), (-0.8, 0.8), (-0.8, 0.0), (-0.4, -0.7), (-0.05, -0.95)]
    right = [(0.12, 0.1), (0.2, -1.0), (0.6, -0.7), (0.95, 0.0), (0.95, 0.8), (0.15, 1.0)]
    m.prism(turned(left, 0.25, -0.3, -0.1), -0.1, 0.1, plate)
    m.prism(turned(right, -0.3, 0.3, -0.2), -0.1, 0.1, plate)
    bar = [(-1.15, -0.17), (1.15, -0.17), (1.15, 0.17), (-1.15, 0.17)]
    for angle in (math.pi / 4, -math.pi / 4):
        m.prism(turned(bar, angle, 0.0, 0.0), -0.28, -0.14, red)
    return swap_yz(m)


def engine():
    """An engine block: a finned cylinder with an intake and a glowing nozzle."""
    m = Mesh()
    metal = m.material((1.0, 1.0, 1.0, 1.0), 50.0, (0.9, 0.9, 0.9), (0, 0, 0), "base_chrome.png")
    dark = m.material((0.15, 0.15, 0.17, 1.0), 10.0, (0.3, 0.3, 0.3))
    glow = m.material((1.0, 0.5, 0.1, 1.0), 0.0, (0, 0, 0), (1.0, 0.45, 0.1))
    m.cylinder((0, 0.5, 0), 0.35, 1.2, "z", metal, 12)
    m.cylinder((0, 0.5, 0.7), 0.25, 0.2, "z", dark, 12)
    m.cylinder((0, 0.5, -0.68), 0.28, 0.16, "z", glow, 12)
    for k in range(5):
        z = -0.4 + k * 0.2
        m.box(-0.45, 0.45, 0.45, 0.55, z, z + 0.05, dark)
        m.box(-0.05, 0.05, 0.05, 0.95, z, z + 0.05, dark)
    return m


def neon():
    """A neon emitter: a glowing tube held in two clamps."""
    m = Mesh()
    metal = m.material((1.0, 1.0, 1.0, 1.0), 50.0, (0.9, 0.9, 0.9), (0, 0, 0), "base_chrome.png")
    glow = m.material((0.3, 1.0, 0.9, 1.0), 0.0, (0, 0, 0), (0.3, 1.0, 0.9))
    m.cylinder((0, 0.3, 0), 0.12, 1.4, "x", glow, 10)
    for s in (-1, 1):
        m.box(s * 0.75 - 0.08, s * 0.75 + 0.08, 0.0, 0.45, -0.2, 0.2, metal)
    m.box(-0.85, 0.85, 0.0, 0.06, -0.25, 0.25, metal)
    return m


def flux():
    """A flux drive: a core inside a ring of eight coils."""
    m = Mesh()
    metal = m.material((1.0, 1.0, 1.0, 1.0), 50.0, (0.9, 0.9, 0.9), (0, 0, 0), "base_chrome.png")
    coil = m.material((1.0, 1.0, 1.0, 1.0), 70.0, (1.0, 0.9, 0.6), (0.05, 0.04, 0.0), "base_gold.png")
    glow = m.material((0.6, 0.3, 1.0, 1.0), 0.0, (0, 0, 0), (0.6, 0.3, 1.0))
    m.cylinder((0, 0.5, 0), 0.2, 0.9, "z", glow, 10)
    for k in range(8):
        a = 2 * math.pi * k / 8
        m.cylinder((math.cos(a) * 0.45, 0.5 + math.sin(a) * 0.45, 0), 0.1, 0.7, "z", coil, 8)
    for z in (-0.45, 0.45):
        m.cylinder((0, 0.5, z), 0.6, 0.06, "z", metal, 16)
    return m


def shield():
    """A shield generator: a glowing dome over a plated ring on a short mast."""
    m = Mesh()
    metal = m.material((1.0, 1.0, 1.0, 1.0), 50.0, (0.9, 0.9, 0.9), (0, 0, 0), "base_chrome.png")
    glow = m.material((0.3, 0.6, 1.0, 1.0), 0.0, (0, 0, 0), (0.25, 0.55, 1.0))
    m.cylinder((0, 0.1, 0), 0.6, 0.2, "y", metal, 16)              # base ring
    m.cylinder((0, 0.35, 0), 0.1, 0.3, "y", metal, 8)               # mast
    sides = 16
    for k in range(4):                                              # dome in four rings
        a0, a1 = k * math.pi / 8, (k + 1) * math.pi / 8
        y0, y1 = 0.5 + 0.5 * math.sin(a0), 0.5 + 0.5 * math.sin(a1)
        r0, r1 = 0.55 * math.cos(a0), 0.55 * math.cos(a1)
        ring0 = [(math.cos(2 * math.pi * i / sides) * r0, y0, math.sin(2 * math.pi * i / sides) * r0) for i in range(sides)]
        ring1 = [(math.cos(2 * math.pi * i / sides) * r1, y1, math.sin(2 * math.pi * i / sides) * r1) for i in range(sides)]
        for i in range(sides):
            j = (i + 1) % sides
            if k == 3:
                m.face([ring0[i], ring0[j], (0, 1.0, 0)], glow, (0, 0.5, 0))
            else:
                m.face([ring0[i], ring0[j], ring1[j], ring1[i]], glow, (0, 0.5, 0))
    return m


def swap_yz(m):
    """Stands a model built lying in x/y (face towards -z) up as it is: nothing to do,
    but the prism helper extrudes along y, so turn y and z round and keep the winding."""
    out = Mesh()
    out.materials = m.materials
    out.positions = [(p[0], p[2] + 1.2, p[1]) for p in m.positions]
    out.normals = [(n[0], n[2], n[1]) for n in m.normals]
    out.uvs = m.uvs
    # Swapping two axes mirrors the model: the windings turn round with it.
    out.faces = [([ix[0]] + list(reversed(ix[1:])), mat) for ix, mat in m.faces]
    return out


def centred(m):
    """The menu models turn about their origin in the preview window: lift or
    lower each so its height is centred on it."""
    low = min(p[1] for p in m.positions)
    high = max(p[1] for p in m.positions)
    mid = (low + high) / 2
    m.positions = [(p[0], p[1] - mid, p[2]) for p in m.positions]
    return m


MENU = {
    "Logo.x": (logo, "the league emblem"),
    "YouWin.x": (you_win, "the winner's trophy"),
    "YouLose.x": (you_lose, "the broken emblem"),
    "engine.x": (engine, "an engine, as the garage shows it"),
    "neon.x": (neon, "a neon emitter, as the garage shows it"),
    "flux.x": (flux, "a flux drive, as the garage shows it"),
    "shield.x": (shield, "a shield generator, as the garage shows it"),
}


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    run = sys.argv[1]
    for i, build in enumerate(CHASSIS):
        build().write(os.path.join(run, "Models", "chassis%d.x" % i), CHASSIS_NAMES[i])
        body, accent = PAINT[i]
        write_png(os.path.join(run, "ModelTextures", "base_chassis%d.png" % i), *hull_texture(body, accent, i + 1))
    for name, (build, comment) in MENU.items():
        centred(build()).write(os.path.join(run, "Models", name), comment)
    write_png(os.path.join(run, "ModelTextures", "base_gold.png"), *trim_texture((255, 200, 70)))
    write_png(os.path.join(run, "ModelTextures", "base_chrome.png"), *trim_texture((200, 210, 225)))
    write_png(os.path.join(run, "MenuTextures", "cursor.png"), *cursor_texture())
    write_png(os.path.join(run, "InterfaceTextures", "Smog.png"), *smog_texture())
    return 0


if __name__ == "__main__":
    sys.exit(main())
