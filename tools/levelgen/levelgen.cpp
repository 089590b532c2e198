// Makes the arenas' models and textures: for every level, the arena (floor,
// the walls standing on the level file's edges, posts at the outer corners),
// the sky, the star layer, the clouds and the horizon, as text ".x" meshes,
// and their pictures as PNG files.
//
// The walls are built from the level data files themselves, so what a driver
// sees is exactly where the lethal edges stand. The colours come from the
// arena looks file, which the course pictures are drawn from too. Everything
// else is computed from fixed seeds: the same sources give the same files,
// byte for byte.
//
//   brind_levelgen <assets folder> <arena looks file> <run folder>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Unit(V3 a) {
  double l = std::sqrt(Dot(a, a));
  return l > 0 ? a * (1.0 / l) : a;
}

struct Rgb {
  double r, g, b;
};

// ---- Pictures ---------------------------------------------------------------

struct Picture {
  int w, h;
  std::vector<uint8_t> rgba;
  Picture(int w, int h) : w(w), h(h), rgba(size_t(w) * h * 4, 0) {}
  void Set(int x, int y, Rgb c, double a) {
    uint8_t *p = &rgba[(size_t(y) * w + x) * 4];
    auto b = [](double v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255 + 0.5)); };
    p[0] = b(c.r), p[1] = b(c.g), p[2] = b(c.b), p[3] = b(a);
  }
};

void PutU32(std::string &s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

void Chunk(std::string &out, const char *type, const std::string &data) {
  PutU32(out, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
}

bool WritePng(const fs::path &path, const Picture &pic) {
  std::string raw;
  for (int y = 0; y < pic.h; ++y) {
    raw.push_back(0);
    raw.append(reinterpret_cast<const char *>(&pic.rgba[size_t(y) * pic.w * 4]), size_t(pic.w) * 4);
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(raw.data()),
                uLong(raw.size()), 9) != Z_OK)
    return false;
  packed.resize(size);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutU32(header, uint32_t(pic.w));
  PutU32(header, uint32_t(pic.h));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  std::ofstream f(path, std::ios::binary);
  f << png;
  return bool(f);
}

// Small deterministic noise: a hash lattice, smoothed, summed over octaves.
double Hash(int x, int y, int seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double Smooth(double x, double y, int period, int seed) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  double fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, j, seed); };
  double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
// Tiles in x over `period` lattice cells, so the sky wraps round without a seam.
double Fractal(double x, double y, int period, int seed) {
  double sum = 0, amp = 0.5;
  for (int o = 0; o < 4; ++o) {
    sum += amp * Smooth(x, y, period, seed + o);
    x *= 2, y *= 2, period *= 2, amp *= 0.5;
  }
  return sum / 0.9375;
}

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// ---- Meshes -------------------------------------------------------------------

struct Material {
  Rgb diffuse;
  double alpha;
  Rgb emissive;
  double power;
  Rgb specular;
  std::string texture;  // empty: none
};

struct Mesh {
  struct Vertex {
    V3 p, n;
    double u, v;
  };
  std::vector<Vertex> vertices;
  std::vector<int> faces;  // three per triangle
  std::vector<int> faceMaterial;
  std::vector<Material> materials;

  int AddVertex(V3 p, V3 n, double u, double v) {
    vertices.push_back({p, n, u, v});
    return int(vertices.size()) - 1;
  }
  // A triangle whose front (clockwise as the viewer sees it) faces `facing`.
  void Tri(int a, int b, int c, V3 facing, int material) {
    V3 pa = vertices[size_t(a)].p, pb = vertices[size_t(b)].p, pc = vertices[size_t(c)].p;
    if (Dot(Cross(pb - pa, pc - pa), facing) < 0) std::swap(b, c);
    faces.insert(faces.end(), {a, b, c});
    faceMaterial.push_back(material);
  }
  // A flat quad of four corners in order round its rim, facing `facing`.
  void Quad(V3 p0, V3 p1, V3 p2, V3 p3, V3 facing, int material, double u0 = 0, double v0 = 0, double u1 = 1,
            double v1 = 1) {
    V3 n = Unit(facing);
    int a = AddVertex(p0, n, u0, v1), b = AddVertex(p1, n, u1, v1), c = AddVertex(p2, n, u1, v0),
        d = AddVertex(p3, n, u0, v0);
    Tri(a, b, c, facing, material);
    Tri(a, c, d, facing, material);
  }

  bool Write(const fs::path &path, const std::string &name) const {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(4);
    s << "xof 0303txt 0032\n// Made by brind_levelgen.\nMesh " << name << " {\n " << vertices.size() << ";\n";
    for (size_t i = 0; i < vertices.size(); ++i) {
      const V3 &p = vertices[i].p;
      s << " " << p.x << ";" << p.y << ";" << p.z << ";" << (i + 1 < vertices.size() ? "," : ";") << "\n";
    }
    size_t count = faces.size() / 3;
    s << " " << count << ";\n";
    for (size_t f = 0; f < count; ++f)
      s << " 3;" << faces[f * 3] << "," << faces[f * 3 + 1] << "," << faces[f * 3 + 2] << ";"
        << (f + 1 < count ? "," : ";") << "\n";
    s << " MeshNormals {\n  " << vertices.size() << ";\n";
    for (size_t i = 0; i < vertices.size(); ++i) {
      const V3 &n = vertices[i].n;
      s << "  " << n.x << ";" << n.y << ";" << n.z << ";" << (i + 1 < vertices.size() ? "," : ";") << "\n";
    }
    s << "  " << count << ";\n";
    for (size_t f = 0; f < count; ++f)
      s << "  3;" << faces[f * 3] << "," << faces[f * 3 + 1] << "," << faces[f * 3 + 2] << ";"
        << (f + 1 < count ? "," : ";") << "\n";
    s << " }\n MeshTextureCoords {\n  " << vertices.size() << ";\n";
    for (size_t i = 0; i < vertices.size(); ++i)
      s << "  " << vertices[i].u << ";" << vertices[i].v << ";" << (i + 1 < vertices.size() ? "," : ";") << "\n";
    s << " }\n MeshMaterialList {\n  " << materials.size() << ";\n  " << count << ";\n";
    for (size_t f = 0; f < count; ++f) s << "  " << faceMaterial[f] << (f + 1 < count ? ",\n" : ";;\n");
    for (const Material &m : materials) {
      s << "  Material {\n   " << m.diffuse.r << ";" << m.diffuse.g << ";" << m.diffuse.b << ";" << m.alpha
        << ";;\n   " << m.power << ";\n   " << m.specular.r << ";" << m.specular.g << ";" << m.specular.b
        << ";;\n   " << m.emissive.r << ";" << m.emissive.g << ";" << m.emissive.b << ";;\n";
      if (!m.texture.empty()) s << "   TextureFilename {\n    \"" << m.texture << "\";\n   }\n";
      s << "  }\n";
    }
    s << " }\n}\n";
    std::ofstream f(path, std::ios::binary);
    f << s.str();
    return bool(f);
  }
};

// ---- Levels -------------------------------------------------------------------

// How an arena looks, as "arena_looks.txt" describes it.
struct Style {
  std::string prefix;  // the level data file's name without ".txt"
  Rgb skyTop, skyHorizon;
  double starDensity;
  Rgb cloud;
  double cloudAlpha, cloudCover;
  Rgb land, landLight;
  int horizonKind;  // 0 towers, 1 blocks, 2 leaning mesas, 3 moor hills
  Rgb floorBase, floorLine, floorStreak;
  double shear;  // the floor's lines lean with the arena
  Rgb wall;
};

// The looks of every arena, in the order of the file. Each block must give
// every key once; anything else in it is an error. Returns false with a line
// on stderr when the file cannot be read or is not whole.
bool ReadLooks(const fs::path &path, std::vector<Style> &styles) {
  std::ifstream f(path);
  if (!f) {
    std::fprintf(stderr, "brind_levelgen: cannot read %s\n", path.string().c_str());
    return false;
  }
  // Each key sets a colour, a number or (LEVEL, HORIZON) a word.
  struct Key {
    const char *name;
    Rgb Style::*colour;
    double Style::*number;
  };
  const Key keys[] = {{"LEVEL", nullptr, nullptr},
                      {"SKY_TOP", &Style::skyTop, nullptr},
                      {"SKY_HORIZON", &Style::skyHorizon, nullptr},
                      {"STAR_DENSITY", nullptr, &Style::starDensity},
                      {"CLOUD", &Style::cloud, nullptr},
                      {"CLOUD_ALPHA", nullptr, &Style::cloudAlpha},
                      {"CLOUD_COVER", nullptr, &Style::cloudCover},
                      {"LAND", &Style::land, nullptr},
                      {"LAND_LIGHT", &Style::landLight, nullptr},
                      {"HORIZON", nullptr, nullptr},
                      {"FLOOR", &Style::floorBase, nullptr},
                      {"FLOOR_LINE", &Style::floorLine, nullptr},
                      {"FLOOR_STREAK", &Style::floorStreak, nullptr},
                      {"FLOOR_SHEAR", nullptr, &Style::shear},
                      {"WALL", &Style::wall, nullptr}};
  const char *horizons[] = {"towers", "blocks", "mesas", "hills"};
  Style s{};
  std::vector<std::string> seen;
  bool inBlock = false;
  int lineNumber = 0;
  std::string line;
  auto fail = [&](const std::string &why) {
    std::fprintf(stderr, "brind_levelgen: %s line %d: %s\n", path.string().c_str(), lineNumber, why.c_str());
    return false;
  };
  while (std::getline(f, line)) {
    ++lineNumber;
    if (size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    std::istringstream words(line);
    std::string key, equals, extra;
    if (!(words >> key)) continue;
    if (key == "<ARENA>") {
      if (inBlock) return fail("<ARENA> inside a block");
      inBlock = true;
      s = Style{};
      seen.clear();
      continue;
    }
    if (key == "</ARENA>") {
      if (!inBlock) return fail("</ARENA> outside a block");
      if (seen.size() != std::size(keys)) return fail("the block lacks a key");
      styles.push_back(s);
      inBlock = false;
      continue;
    }
    if (!inBlock) return fail("\"" + key + "\" outside a block");
    const Key *k = nullptr;
    for (const Key &candidate : keys)
      if (key == candidate.name) k = &candidate;
    if (!k) return fail("unknown key \"" + key + "\"");
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return fail("\"" + key + "\" given twice");
    seen.push_back(key);
    if (!(words >> equals) || equals != "=") return fail("no \"=\" after " + key);
    if (k->colour) {
      Rgb &c = s.*(k->colour);
      if (!(words >> c.r >> c.g >> c.b)) return fail("three numbers wanted for " + key);
      for (double v : {c.r, c.g, c.b})
        if (!(v >= 0 && v <= 1)) return fail(key + " out of 0 to 1");
    } else if (k->number) {
      double &v = s.*(k->number);
      if (!(words >> v) || !std::isfinite(v)) return fail("a number wanted for " + key);
    } else {
      std::string word;
      if (!(words >> word)) return fail("a word wanted for " + key);
      if (key == "LEVEL") {
        s.prefix = word;
      } else {
        const auto at = std::find(std::begin(horizons), std::end(horizons), word);
        if (at == std::end(horizons)) return fail("unknown horizon \"" + word + "\"");
        s.horizonKind = int(at - std::begin(horizons));
      }
    }
    if (words >> extra) return fail("too many values for " + key);
  }
  if (inBlock) return fail("the last block is not closed");
  if (styles.empty()) return fail("no arena");
  return true;
}

struct Point {
  double x, z, height;
  bool movable;
};
struct Edge {
  int a, b;
};

// The points and edges of a level data file (the rest of it is the game's).
bool ReadLevelShape(const fs::path &path, std::vector<Point> &points, std::vector<Edge> &edges) {
  std::ifstream f(path);
  if (!f) return false;
  std::string word;
  while (f >> word) {
    if (word == "<POINT>") {
      std::string key, eq;
      Point p;
      double y;
      int movable;
      if (!(f >> key >> eq >> p.x >> y >> p.z >> p.height >> movable)) return false;
      p.movable = movable != 0;
      points.push_back(p);
    } else if (word == "<EDGE>") {
      std::string key, eq;
      Edge e;
      int flags;
      if (!(f >> key >> eq >> e.a >> e.b >> flags)) return false;
      if (e.a < 0 || e.b < 0 || size_t(e.a) >= points.size() || size_t(e.b) >= points.size()) return false;
      edges.push_back(e);
    } else if (word == "</LEVEL>") {
      break;
    }
  }
  return !points.empty();
}

Picture FloorTexture(const Style &s) {
  Picture pic(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double n = Fractal(x / 32.0, y / 32.0, 8, 11);
      double streak = Fractal(x / 64.0, y / 6.0, 4, 23);
      Rgb c = Mix(s.floorBase, s.floorStreak, std::clamp(streak * 1.6 - 0.4, 0.0, 1.0));
      c = Mix(c, {c.r * 1.25, c.g * 1.25, c.b * 1.25}, n * 0.5);
      // Lines every 128 texels (one arena cell), a fainter one between.
      auto line = [](int t, int period, int width) {
        int d = t % period;
        d = std::min(d, period - d);
        return d < width ? 1.0 - double(d) / width : 0.0;
      };
      double major = std::max(line(x, 128, 3), line(y, 128, 3));
      double minor = std::max(line(x, 32, 1), line(y, 32, 1)) * 0.35;
      c = Mix(c, s.floorLine, std::max(major, minor));
      pic.Set(x, y, c, 1.0);
    }
  }
  return pic;
}

// The whole sphere round the eye, zenith (v = 0) to nadir (v = 1): whatever
// way a camera looks past the floor, the sky is there to fill the picture.
// Below the horizon (v = 0.5) a short haze runs into the colour of the land
// the horizon's skyline stands on, so the floor lies on a plain.
Picture SkyTexture(const Style &s) {
  Picture pic(64, 256);
  const double horizon = 0.5, haze = 0.04;
  for (int y = 0; y < 256; ++y) {
    double t = (y + 0.5) / 256.0;
    Rgb c;
    if (t <= horizon) {
      c = Mix(s.skyTop, s.skyHorizon, std::pow(t / horizon, 1.6));
    } else if (t <= horizon + haze) {
      c = Mix(s.skyHorizon, s.land, (t - horizon) / haze);
    } else {
      c = Mix(s.land, {s.land.r * 0.6, s.land.g * 0.6, s.land.b * 0.6}, (t - horizon - haze) / (1 - horizon - haze));
    }
    for (int x = 0; x < 64; ++x) pic.Set(x, y, c, 1.0);
  }
  return pic;
}

Picture StarTexture(const Style &s) {
  Picture pic(512, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 512; ++x) {
      double h = Hash(x, y, 97);
      double fade = std::clamp((0.62 - y / 255.0) / 0.25, 0.0, 1.0);  // none near the horizon
      if (h < s.starDensity) {
        double bright = 0.5 + 0.5 * Hash(x, y, 131);
        Rgb tint = Mix({0.75, 0.85, 1.0}, {1.0, 0.9, 0.75}, Hash(x, y, 7));
        pic.Set(x, y, tint, bright * fade);
      } else {
        pic.Set(x, y, {0, 0, 0}, 0.0);
      }
    }
  }
  return pic;
}

Picture CloudTexture(const Style &s) {
  Picture pic(512, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 512; ++x) {
      double n = Fractal(x / 32.0, y / 12.0, 16, 51);
      double cover = std::clamp((n - (1.0 - s.cloudCover)) / 0.25, 0.0, 1.0);
      double band = std::sin(kPi * y / 127.0);  // thin out at the top and the bottom
      Rgb c = Mix(s.cloud, {s.cloud.r * 0.7, s.cloud.g * 0.7, s.cloud.b * 0.75}, n);
      pic.Set(x, y, c, cover * band * s.cloudAlpha);
    }
  }
  return pic;
}

Picture HorizonTexture(const Style &s) {
  Picture pic(1024, 128);
  std::vector<double> top(1024);
  for (int x = 0; x < 1024; ++x) {
    double u = x / 1024.0;
    double h = 0;
    switch (s.horizonKind) {
      case 0: {  // towers: flat tops of varied heights
        int block = x / 24;
        h = Hash(block % 42, 0, 5) < 0.7 ? 0.25 + 0.5 * Hash(block % 42, 1, 5) : 0.12;
        break;
      }
      case 1: {  // blocks and pyramids
        int block = x / 64;
        double f = (x % 64) / 63.0;
        double base = 0.2 + 0.35 * Hash(block % 16, 2, 9);
        h = Hash(block % 16, 3, 9) < 0.5 ? base : base * (1.0 - std::fabs(f - 0.5) * 2.0) + 0.1;
        break;
      }
      case 2: {  // leaning mesas: flat tops with sheared sides
        double m = Fractal(u * 8, 0.5, 8, 77);
        h = m > 0.5 ? 0.45 + 0.1 * m : 0.15 + 0.2 * m;
        break;
      }
      default:  // moor hills
        h = 0.18 + 0.3 * Fractal(u * 6, 0.3, 6, 61);
        break;
    }
    top[size_t(x)] = h;
  }
  if (s.horizonKind == 2) {  // lean every mesa edge the same way
    std::vector<double> leaned(top);
    for (int x = 0; x < 1024; ++x) leaned[size_t(x)] = top[size_t((x + 1024 - 6) % 1024)];
    for (int x = 0; x < 1024; ++x) top[size_t(x)] = std::max(leaned[size_t(x)], top[size_t(x)] * 0.6);
  }
  for (int y = 0; y < 128; ++y) {
    double height = 1.0 - y / 127.0;  // 1 at the top row
    // The lowest rows fade out into the land below the sky's horizon. The
    // texture wraps, so an opaque bottom row would bleed into the clear top
    // row and draw a dotted line along the top of the ring.
    double foot = std::clamp((127 - y) / 6.0, 0.0, 1.0);
    for (int x = 0; x < 1024; ++x) {
      double t = top[size_t(x)];
      if (height > t) {
        pic.Set(x, y, {0, 0, 0}, 0.0);
        continue;
      }
      Rgb c = s.land;
      double rim = (t - height) < 0.01 ? 0.6 : 0.0;  // a lit rim along the skyline
      if (s.horizonKind == 0 && Hash(x / 3, y / 4, 17) < 0.05 && height < t - 0.03) rim = 0.8;  // windows
      pic.Set(x, y, Mix(c, s.landLight, rim), foot);
    }
  }
  return pic;
}

// Inside of a sphere band from polar angle t0 to t1 (0 = straight up), v from
// 0 at t0 to 1 at t1, u once round.
void SphereBand(Mesh &m, double radius, double t0, double t1, int slices, int stacks, int material) {
  int first = int(m.vertices.size());
  for (int j = 0; j <= stacks; ++j) {
    double t = t0 + (t1 - t0) * j / stacks;
    for (int i = 0; i <= slices; ++i) {
      double a = 2 * kPi * i / slices;
      V3 p{radius * std::sin(t) * std::cos(a), radius * std::cos(t), radius * std::sin(t) * std::sin(a)};
      m.AddVertex(p, Unit(p * -1.0), double(i) / slices, double(j) / stacks);
    }
  }
  for (int j = 0; j < stacks; ++j) {
    for (int i = 0; i < slices; ++i) {
      int a = first + j * (slices + 1) + i, b = a + 1, c = a + slices + 1, d = c + 1;
      V3 inward = (m.vertices[size_t(a)].p + m.vertices[size_t(d)].p) * -0.5;
      // At the pole one corner of each quad collapses: keep only real triangles.
      auto real = [&](int i0, int i1, int i2) {
        V3 n = Cross(m.vertices[size_t(i1)].p - m.vertices[size_t(i0)].p, m.vertices[size_t(i2)].p - m.vertices[size_t(i0)].p);
        return Dot(n, n) > 1e-9;
      };
      if (real(a, b, c)) m.Tri(a, b, c, inward, material);
      if (real(b, d, c)) m.Tri(b, d, c, inward, material);
    }
  }
}

Material Glow(const std::string &texture, double alpha = 1.0) {
  return {{1, 1, 1}, alpha, {1, 1, 1}, 0, {0, 0, 0}, texture};
}

bool MakeLevel(const Style &s, const fs::path &assets, const fs::path &run) {
  const std::string p = s.prefix;
  std::vector<Point> points;
  std::vector<Edge> edges;
  if (!ReadLevelShape(assets / "Data" / (p + ".txt"), points, edges)) {
    std::fprintf(stderr, "brind_levelgen: cannot read the shape of %s\n", p.c_str());
    return false;
  }
  const fs::path models = run / "Models", textures = run / "ModelTextures";
  bool ok = true;

  // The arena: the floor, the walls on every edge, posts at the outer corners.
  Mesh arena;
  arena.materials.push_back({{0.9, 0.9, 0.9}, 1.0, {0.05, 0.05, 0.05}, 12, {0.3, 0.3, 0.3}, "base_floor_" + p + ".png"});
  Rgb w = s.wall;
  arena.materials.push_back({{w.r * 0.5, w.g * 0.5, w.b * 0.5}, 1.0, {w.r * 0.35, w.g * 0.35, w.b * 0.35}, 20, {0.6, 0.6, 0.6}, ""});
  arena.materials.push_back({w, 1.0, w, 0, {0, 0, 0}, ""});  // glowing rims and caps
  arena.materials.push_back({{0.12, 0.12, 0.14}, 1.0, {0.02, 0.02, 0.02}, 30, {0.8, 0.8, 0.8}, ""});  // posts
  // The floor runs out towards the horizon, so even from high up the arena
  // lies on a plain rather than on a slab hanging in the sky. It must stay
  // nearer than the backdrop (the horizon ring stands 1080 from the eye and
  // writes its depth) from anywhere over the arena, or the far floor would
  // vanish behind the sky.
  const double extent = 600, tile = 24;
  auto uv = [&](double x, double z) { return std::pair<double, double>{(x - s.shear * z) / tile, z / tile}; };
  {
    V3 c[4] = {{-extent, 0, -extent}, {extent, 0, -extent}, {extent, 0, extent}, {-extent, 0, extent}};
    int idx[4];
    for (int i = 0; i < 4; ++i) {
      auto [u, v] = uv(c[i].x, c[i].z);
      idx[i] = arena.AddVertex(c[i], {0, 1, 0}, u, v);
    }
    arena.Tri(idx[0], idx[1], idx[2], {0, 1, 0}, 0);
    arena.Tri(idx[0], idx[2], idx[3], {0, 1, 0}, 0);
  }
  for (const Edge &e : edges) {
    const Point &a = points[size_t(e.a)], &b = points[size_t(e.b)];
    V3 ga{a.x, 0, a.z}, gb{b.x, 0, b.z}, ta{a.x, a.height, a.z}, tb{b.x, b.height, b.z};
    V3 along = gb - ga;
    if (Dot(along, along) == 0) continue;
    V3 side = Unit(Cross({0, 1, 0}, along));
    for (double sign : {1.0, -1.0}) arena.Quad(ga, gb, tb, ta, side * sign, 1);
    // A glowing rim along the top, a little wider than the wall.
    V3 rim = side * 0.25, lift{0, 0.35, 0};
    arena.Quad(ta + rim, tb + rim, tb - rim, ta - rim, {0, 1, 0}, 2);
    for (double sign : {1.0, -1.0}) arena.Quad(ta + side * (0.25 * sign) - lift, tb + side * (0.25 * sign) - lift,
                                              tb + side * (0.25 * sign), ta + side * (0.25 * sign), side * sign, 2);
  }
  // Inner blocks get a lid (they are convex: a fan covers them).
  {
    std::vector<int> loop;
    for (size_t i = 0; i < points.size(); ++i) {
      if (points[i].movable) continue;
      loop.push_back(int(i));
      // A loop ends where an edge leads back to its first point.
      bool closes = false;
      for (const Edge &e : edges) closes = closes || (e.a == int(i) && e.b == loop.front());
      if (!closes) continue;
      if (loop.size() >= 3) {
        int first = -1;
        for (size_t k = 0; k < loop.size(); ++k) {
          const Point &q = points[size_t(loop[k])];
          int v = arena.AddVertex({q.x, q.height, q.z}, {0, 1, 0}, 0, 0);
          if (k == 0) first = v;
          if (k >= 2) arena.Tri(first, v - 1, v, {0, 1, 0}, 1);
        }
      }
      loop.clear();
    }
  }
  for (const Point &q : points) {
    if (!q.movable) continue;
    double h = q.height + 3.0, r = 0.8;
    V3 c{q.x, 0, q.z};
    V3 corner[4] = {{-r, 0, -r}, {r, 0, -r}, {r, 0, r}, {-r, 0, r}};
    for (int i = 0; i < 4; ++i) {
      V3 a = c + corner[i], b = c + corner[(i + 1) % 4];
      V3 out = Unit((a + b) * 0.5 - c);
      arena.Quad(a, b, b + V3{0, h, 0}, a + V3{0, h, 0}, out, 3);
    }
    V3 top{0, h, 0};
    arena.Quad(c + corner[0] + top, c + corner[1] + top, c + corner[2] + top, c + corner[3] + top, {0, 1, 0}, 2);
  }
  ok = arena.Write(models / ("arena_" + p + ".x"), "Arena") && ok;
  ok = WritePng(textures / ("base_floor_" + p + ".png"), FloorTexture(s)) && ok;

  Mesh sky;
  sky.materials.push_back(Glow("base_sky_" + p + ".png"));
  SphereBand(sky, 60, 0.0, kPi, 24, 20, 0);
  ok = sky.Write(models / ("sky_" + p + ".x"), "Sky") && ok;
  ok = WritePng(textures / ("base_sky_" + p + ".png"), SkyTexture(s)) && ok;

  Mesh stars;
  stars.materials.push_back(Glow("base_stars_" + p + ".png"));
  SphereBand(stars, 58, 0.0, kPi * 0.62, 24, 12, 0);
  ok = stars.Write(models / ("stars_" + p + ".x"), "Stars") && ok;
  ok = WritePng(textures / ("base_stars_" + p + ".png"), StarTexture(s)) && ok;

  Mesh clouds;
  clouds.materials.push_back(Glow("base_clouds_" + p + ".png"));
  SphereBand(clouds, 55, kPi * 0.2, kPi * 0.5, 24, 6, 0);
  ok = clouds.Write(models / ("clouds_" + p + ".x"), "Clouds") && ok;
  ok = WritePng(textures / ("base_clouds_" + p + ".png"), CloudTexture(s)) && ok;

  // The horizon: an open ring, seen from inside, from below the floor up.
  Mesh horizon;
  horizon.materials.push_back(Glow("base_horizon_" + p + ".png"));
  const int slices = 32;
  for (int i = 0; i < slices; ++i) {
    double a0 = 2 * kPi * i / slices, a1 = 2 * kPi * (i + 1) / slices, r = 60;
    V3 b0{r * std::cos(a0), -2, r * std::sin(a0)}, b1{r * std::cos(a1), -2, r * std::sin(a1)};
    V3 inward = (b0 + b1) * -0.5;
    inward.y = 0;
    horizon.Quad(b0, b1, b1 + V3{0, 16, 0}, b0 + V3{0, 16, 0}, inward, 0, double(i) / slices, 0,
                 double(i + 1) / slices, 1);
  }
  ok = horizon.Write(models / ("horizon_" + p + ".x"), "Horizon") && ok;
  ok = WritePng(textures / ("base_horizon_" + p + ".png"), HorizonTexture(s)) && ok;
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: brind_levelgen <assets folder> <arena looks file> <run folder>\n");
    return 2;
  }
  const fs::path assets = argv[1], looks = argv[2], run = argv[3];
  std::vector<Style> styles;
  if (!ReadLooks(looks, styles)) return 1;
  std::error_code ec;
  fs::create_directories(run / "Models", ec);
  fs::create_directories(run / "ModelTextures", ec);
  bool ok = true;
  for (const Style &s : styles) ok = MakeLevel(s, assets, run) && ok;
  return ok ? 0 : 1;
}
