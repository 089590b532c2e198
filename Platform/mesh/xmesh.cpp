/*
 * Reads the text form of a .x model into one drawable MeshData. ParseXMesh checks the 16-byte
 * header, Tokenize turns the rest into a flat token list ending in an End token, and Parser walks
 * those tokens recursively, collecting each Mesh as a RawMesh whose positions and normals are
 * already carried into the space of the frames around it. Top-level named Materials are kept so
 * later material lists can refer to them by name. Assemble then merges all RawMeshes into shared
 * vertex, index and material arrays, fans polygons into triangles, sorts them by material and
 * builds the subsets. Failure travels back as false through each layer, with the reason written
 * into one shared string.
 */
#include "Platform/mesh/xmesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "Platform/files.h"

namespace {

// Guid is anything in angle brackets, brackets included. End is a sentinel pushed once at the end
// of the list, and Next never moves past it.
enum class Tok { Name, Number, String, Guid, Open, Close, End };

// text points into the caller's buffer and is not terminated, so that buffer must outlive the
// tokens; a String's text excludes its quotes.
struct Token {
  Tok kind = Tok::End;
  const char *text = nullptr;
  size_t length = 0;
};

// Nesting deeper than any real model is refused before it can exhaust the stack.
constexpr int kMaxDepth = 64;

// Tokenize tests for numbers first, so a digit, '-' or '.' only continues a name: "Mesh-1" is one
// Name token, while "-1" is a Number.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

// ASCII case-insensitive, so "frame" and "FRAME" both match "Frame"; only Name tokens can match.
bool SameName(const Token &t, const char *name) {
  const size_t n = std::strlen(name);
  if (t.kind != Tok::Name || t.length != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = t.text[i], b = name[i];
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// Commas and semicolons only separate values; the reader counts values, so it
// can skip them, which also accepts the small punctuation slips exporters make.
bool Tokenize(const char *p, const char *end, std::vector<Token> *out, std::string *error) {
  while (p < end) {
    const char c = *p;
    // Separators are dropped here, so "1;2;3;" and "1 2 3" give the same three Number tokens.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '\f' || c == '\v') {
      ++p;
    } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
      while (p < end && *p != '\n' && *p != '\r') ++p;
    } else if (c == '{' || c == '}') {
      out->push_back({c == '{' ? Tok::Open : Tok::Close, p, 1});
      ++p;
    } else if (c == '"') {
      const char *start = ++p;
      while (p < end && *p != '"') ++p;
      if (p >= end) {
        *error = "unterminated string";
        return false;
      }
      out->push_back({Tok::String, start, size_t(p - start)});
      ++p;
    } else if (c == '<') {
      const char *start = p;
      while (p < end && *p != '>') ++p;
      if (p >= end) {
        *error = "unterminated identifier in angle brackets";
        return false;
      }
      ++p;
      out->push_back({Tok::Guid, start, size_t(p - start)});
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
      const char *start = p;
      ++p;
      while (p < end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' ||
                         ((*p == '-' || *p == '+') && (p[-1] == 'e' || p[-1] == 'E'))))
        ++p;
      out->push_back({Tok::Number, start, size_t(p - start)});
    } else if (IsNameChar(c)) {
      const char *start = p;
      while (p < end && IsNameChar(*p)) ++p;
      out->push_back({Tok::Name, start, size_t(p - start)});
    } else if (c == '[' || c == ']') {
      ++p;  // template restrictions; templates are skipped whole
    } else {
      // Any other byte, including every non-ASCII one, stops tokenizing with its value in hex.
      char buf[64];
      std::snprintf(buf, sizeof(buf), "unexpected character 0x%02x", unsigned(u8(c)));
      *error = buf;
      return false;
    }
  }
  // The sentinel guarantees the list is never empty, so Peek and Next always have a token to
  // return.
  out->push_back({Tok::End, end, 0});
  return true;
}

// One Mesh object as read. faces index positions, and faceNormals runs parallel to faces, one
// normal index per corner.
struct RawMesh {
  std::vector<Vec3> positions;
  std::vector<std::vector<u32>> faces;  // polygons of position indices
  std::vector<Vec3> normals;
  std::vector<std::vector<u32>> faceNormals;  // per polygon, per corner; empty when no normals
  std::vector<f32> uv;                        // two per position; empty when no coordinates
  std::vector<u32> faceMaterials;             // per polygon; empty when no material list
  std::vector<MeshMaterial> materials;
};

// Keeps a reference to the token list, so the tokens must outlive the parser; pos_ is the only
// cursor, and all parsing is one forward pass.
class Parser {
 public:
  Parser(const std::vector<Token> &tokens, std::string *error) : tokens_(tokens), error_(error) {}

  bool ParseFile(std::vector<RawMesh> *meshes);

 private:
  const Token &Peek() const { return tokens_[pos_]; }
  // Stays on the last token instead of advancing, so reads past the end keep returning End rather
  // than running off the vector.
  const Token &Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  // Tokens left before End. Counts are compared against it before anything is resized: 1000
  // vertices need at least 3000 tokens, so a count of 1000 with 500 tokens left fails without
  // allocating.
  size_t Remaining() const { return tokens_.size() - 1 - pos_; }

  // Keeps only the first reason, so a later, more general failure reported while unwinding does
  // not overwrite the specific one; returning false lets callers write return Fail(...).
  bool Fail(const std::string &why) {
    if (error_->empty()) *error_ = why;
    return false;
  }

  bool ReadUInt(u32 *value, const char *what);
  bool ReadFloat(f32 *value, const char *what);
  bool ReadFloats(f32 *values, int count, const char *what);
  bool Expect(Tok kind, const char *what);
  bool SkipBody(int depth);
  bool BeginObject(int depth);

  bool ParseObject(int depth, std::vector<RawMesh> *meshes, bool topLevel);
  bool ParseFrame(int depth, std::vector<RawMesh> *meshes);
  bool ParseMesh(int depth, RawMesh *mesh);
  bool ParseNormals(RawMesh *mesh);
  bool ParseTextureCoords(RawMesh *mesh);
  bool ParseMaterialList(int depth, RawMesh *mesh);
  bool ParseMaterial(int depth, MeshMaterial *material);

  const std::vector<Token> &tokens_;
  size_t pos_ = 0;
  std::string *error_;
  // Top-level named Materials; a later definition with the same name replaces the earlier one, and
  // a reference can only resolve to a material defined before it in the file.
  std::map<std::string, MeshMaterial> namedMaterials_;
};

bool Parser::ReadUInt(u32 *value, const char *what) {
  const Token &t = Next();
  u64 v = 0;
  if (t.kind != Tok::Number) return Fail(std::string("expected a count or index for ") + what);
  // The whole token must parse as an unsigned integer, so "3.0", "+3" and "-1" fail, as does
  // anything above 4294967295.
  auto r = std::from_chars(t.text, t.text + t.length, v);
  if (r.ec != std::errc() || r.ptr != t.text + t.length || v > 0xFFFFFFFFull)
    return Fail(std::string("bad whole number for ") + what);
  *value = u32(v);
  return true;
}

bool Parser::ReadFloat(f32 *value, const char *what) {
  const Token &t = Next();
  if (t.kind != Tok::Number) return Fail(std::string("expected a number for ") + what);
  const char *b = t.text, *e = t.text + t.length;
  // std::from_chars does not accept a leading '+', so it is stepped over by hand.
  if (*b == '+') ++b;
  f32 v = 0;
  auto r = std::from_chars(b, e, v);
  // Infinities, NaN and values out of float range are refused, so every stored float is finite.
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return Fail(std::string("bad number for ") + what);
  *value = v;
  return true;
}

bool Parser::ReadFloats(f32 *values, int count, const char *what) {
  for (int i = 0; i < count; ++i) {
    // Stops at the first bad value; earlier entries have already been written.
    if (!ReadFloat(&values[i], what)) return false;
  }
  return true;
}

bool Parser::Expect(Tok kind, const char *what) {
  // The token is consumed whether or not it matches.
  if (Next().kind != kind) return Fail(std::string("expected ") + what);
  return true;
}

// Skips the rest of an object whose opening brace has been read.
bool Parser::SkipBody(int depth) {
  // Counts braces from the one already read; every token inside, numbers and strings included, is
  // discarded. depth plus the open braces is bounded by kMaxDepth, so skipped blocks cannot nest
  // without limit either.
  int open = 1;
  while (open > 0) {
    const Token &t = Next();
    if (t.kind == Tok::End) return Fail("file ends inside an object");
    if (t.kind == Tok::Open) {
      if (depth + open >= kMaxDepth) return Fail("objects nested too deeply");
      ++open;
    } else if (t.kind == Tok::Close) {
      --open;
    }
  }
  return true;
}

// After the type word: an optional object name, the opening brace and an
// optional class identifier.
bool Parser::BeginObject(int depth) {
  // Checked before anything is read; since every nested object goes through here with depth + 1,
  // recursion through ParseObject and ParseFrame stops at kMaxDepth.
  if (depth >= kMaxDepth) return Fail("objects nested too deeply");
  if (Peek().kind == Tok::Name) Next();
  if (!Expect(Tok::Open, "'{' to open an object")) return false;
  if (Peek().kind == Tok::Guid) Next();
  return true;
}

bool Parser::ParseFile(std::vector<RawMesh> *meshes) {
  // Reads top-level objects one after another and stops at the first failure.
  while (Peek().kind != Tok::End) {
    if (!ParseObject(0, meshes, true)) return false;
  }
  return true;
}

bool Parser::ParseObject(int depth, std::vector<RawMesh> *meshes, bool topLevel) {
  const Token type = Next();
  // An object that opens with a brace is a reference such as "{ Name }".
  if (type.kind == Tok::Open) {
    // A reference to an object defined elsewhere: nothing to draw from it here.
    return SkipBody(depth);
  }
  if (type.kind != Tok::Name) return Fail("expected the name of an object");
  // A template ("template Name { ... }") is skipped whole, with its identifier and members.
  if (SameName(type, "template")) {
    if (!Expect(Tok::Name, "a template name") || !Expect(Tok::Open, "'{' after the template name")) return false;
    return SkipBody(depth);
  }
  if (SameName(type, "Frame")) return ParseFrame(depth, meshes);
  // The mesh is appended only after it has been parsed completely, so a failed mesh never reaches
  // the list.
  if (SameName(type, "Mesh")) {
    RawMesh mesh;
    if (!ParseMesh(depth, &mesh)) return false;
    meshes->push_back(std::move(mesh));
    return true;
  }
  // Only top-level Materials are kept by name; a Material met anywhere else falls through and is
  // skipped. The name is peeked before ParseMaterial consumes it in BeginObject, and an unnamed
  // top-level material is parsed and then dropped.
  if (SameName(type, "Material") && topLevel) {
    std::string name;
    if (Peek().kind == Tok::Name) name.assign(Peek().text, Peek().length);
    MeshMaterial material;
    if (!ParseMaterial(depth, &material)) return false;
    if (!name.empty()) namedMaterials_[name] = material;
    return true;
  }
  // Any other type word, together with its body, is skipped.
  if (!BeginObject(depth)) return false;
  return SkipBody(depth);
}

bool Parser::ParseFrame(int depth, std::vector<RawMesh> *meshes) {
  if (!BeginObject(depth)) return false;
  Mat4 transform = Mat4::Identity();
  // Meshes of this frame, nested frames included, are gathered apart so that only they receive
  // this frame's matrix. A nested frame has already moved its meshes into this frame's space, so a
  // mesh two frames deep gets p * Child * Parent.
  std::vector<RawMesh> inner;
  for (;;) {
    const Token &t = Peek();
    if (t.kind == Tok::Close) {
      Next();
      break;
    }
    if (t.kind == Tok::End) return Fail("file ends inside a Frame");
    // If several matrices appear, each overwrites the last. The 16 values fill m row by row,
    // translation in the fourth row, as math.h expects.
    if (SameName(t, "FrameTransformMatrix")) {
      Next();
      if (!BeginObject(depth + 1)) return false;
      if (!ReadFloats(&transform.m[0][0], 16, "FrameTransformMatrix")) return false;
      if (!Expect(Tok::Close, "'}' after the frame matrix")) return false;
      continue;
    }
    if (!ParseObject(depth + 1, &inner, false)) return false;
  }
  // The frame's matrix places everything inside it in the parent's space.
  Mat4 normalMatrix = Mat4::Identity();
  Mat4 inverse;
  // Normals go through the inverse transpose so non-uniform scaling keeps them perpendicular to
  // the surface; for a singular matrix they are left unrotated and only renormalised. Faces and
  // texture coordinates are untouched.
  if (MatrixInverse(transform, &inverse)) normalMatrix = MatrixTranspose(inverse);
  for (RawMesh &mesh : inner) {
    for (Vec3 &p : mesh.positions) p = Vec3TransformCoord(p, transform);
    for (Vec3 &n : mesh.normals) n = Vec3Normalize(Vec3TransformNormal(n, normalMatrix));
    meshes->push_back(std::move(mesh));
  }
  return true;
}

bool Parser::ParseMesh(int depth, RawMesh *mesh) {
  if (!BeginObject(depth)) return false;
  u32 count = 0;
  if (!ReadUInt(&count, "the vertex count")) return false;
  // Checked before resize, so a huge count in a short file fails without allocating.
  if (count > kMaxMeshVertices || size_t(count) * 3 > Remaining()) return Fail("vertex count larger than the file");
  mesh->positions.resize(count);
  for (Vec3 &p : mesh->positions) {
    f32 v[3];
    if (!ReadFloats(v, 3, "a vertex")) return false;
    p = Vec3(v[0], v[1], v[2]);
  }
  u32 faces = 0;
  if (!ReadUInt(&faces, "the face count")) return false;
  // Each face needs at least its corner count, one token, so a face count above Remaining cannot
  // be genuine.
  if (faces > kMaxMeshFaces || faces > Remaining()) return Fail("face count larger than the file");
  mesh->faces.resize(faces);
  for (std::vector<u32> &face : mesh->faces) {
    u32 corners = 0;
    if (!ReadUInt(&corners, "a face's corner count")) return false;
    if (corners < 3) return Fail("a face with fewer than three corners");
    if (corners > Remaining()) return Fail("corner count larger than the file");
    face.resize(corners);
    for (u32 &index : face) {
      if (!ReadUInt(&index, "a face's vertex index")) return false;
      // Every index is range-checked here, so Assemble can index positions without checks.
      if (index >= count) return Fail("a face names a vertex that does not exist");
    }
  }
  // After the face list, child objects may come in any order until the closing brace.
  for (;;) {
    const Token &t = Peek();
    if (t.kind == Tok::Close) {
      Next();
      break;
    }
    if (t.kind == Tok::End) return Fail("file ends inside a Mesh");
    if (SameName(t, "MeshNormals")) {
      Next();
      if (!BeginObject(depth + 1) || !ParseNormals(mesh)) return false;
    } else if (SameName(t, "MeshTextureCoords")) {
      Next();
      if (!BeginObject(depth + 1) || !ParseTextureCoords(mesh)) return false;
    } else if (SameName(t, "MeshMaterialList")) {
      Next();
      if (!BeginObject(depth + 1) || !ParseMaterialList(depth + 1, mesh)) return false;
    } else if (t.kind == Tok::Name) {
      Next();
      if (!BeginObject(depth + 1) || !SkipBody(depth + 1)) return false;
    } else if (t.kind == Tok::Open) {
      Next();
      if (!SkipBody(depth + 1)) return false;
    } else {
      // Stray numbers or strings, such as more values than the counts announced, fail here.
      return Fail("unexpected value in a Mesh");
    }
  }
  return true;
}

bool Parser::ParseNormals(RawMesh *mesh) {
  u32 count = 0;
  if (!ReadUInt(&count, "the normal count")) return false;
  if (count > kMaxMeshVertices || size_t(count) * 3 > Remaining()) return Fail("normal count larger than the file");
  mesh->normals.resize(count);
  for (Vec3 &n : mesh->normals) {
    f32 v[3];
    if (!ReadFloats(v, 3, "a normal")) return false;
    // Normals are normalised on reading; a zero normal stays zero.
    n = Vec3Normalize(Vec3(v[0], v[1], v[2]));
  }
  u32 faces = 0;
  if (!ReadUInt(&faces, "the normal face count")) return false;
  // Face count and each corner count must match the mesh's, so faceNormals[f][c] always names the
  // normal for corner faces[f][c].
  if (faces != mesh->faces.size()) return Fail("MeshNormals face count differs from the mesh's");
  mesh->faceNormals.resize(faces);
  for (u32 f = 0; f < faces; ++f) {
    u32 corners = 0;
    if (!ReadUInt(&corners, "a normal face's corner count")) return false;
    if (corners != mesh->faces[f].size()) return Fail("MeshNormals face has another corner count than the mesh's");
    mesh->faceNormals[f].resize(corners);
    for (u32 &index : mesh->faceNormals[f]) {
      if (!ReadUInt(&index, "a normal index")) return false;
      if (index >= count) return Fail("a face names a normal that does not exist");
    }
  }
  return Expect(Tok::Close, "'}' after MeshNormals");
}

bool Parser::ParseTextureCoords(RawMesh *mesh) {
  u32 count = 0;
  if (!ReadUInt(&count, "the texture coordinate count")) return false;
  // Exactly one (u, v) pair per position, stored flat as u0 v0 u1 v1. Matching the vertex count
  // also bounds count by kMaxMeshVertices, so int(count) * 2 cannot overflow.
  if (count != mesh->positions.size()) return Fail("texture coordinate count differs from the vertex count");
  if (size_t(count) * 2 > Remaining()) return Fail("texture coordinate count larger than the file");
  mesh->uv.resize(size_t(count) * 2);
  if (!ReadFloats(mesh->uv.data(), int(count) * 2, "a texture coordinate")) return false;
  return Expect(Tok::Close, "'}' after MeshTextureCoords");
}

bool Parser::ParseMaterialList(int depth, RawMesh *mesh) {
  u32 materials = 0, indexes = 0;
  if (!ReadUInt(&materials, "the material count") || !ReadUInt(&indexes, "the material index count")) return false;
  // Up to 4096 materials, at most one index per face. An empty index list or no materials is
  // accepted only for a mesh without faces.
  if (materials > 4096 || materials > Remaining()) return Fail("material count larger than the file");
  if (indexes > mesh->faces.size()) return Fail("more material indexes than faces");
  if (indexes == 0 && !mesh->faces.empty()) return Fail("material list without face indexes");
  if (materials == 0 && !mesh->faces.empty()) return Fail("material list without materials");
  // Sized to the mesh's faces; only the first indexes entries are read from the file.
  mesh->faceMaterials.resize(mesh->faces.size());
  for (u32 i = 0; i < indexes; ++i) {
    if (!ReadUInt(&mesh->faceMaterials[i], "a face's material")) return false;
    if (mesh->faceMaterials[i] >= materials) return Fail("a face names a material that does not exist");
  }
  // A shorter list applies its last material to the remaining faces.
  for (size_t i = indexes; i < mesh->faceMaterials.size(); ++i) mesh->faceMaterials[i] = mesh->faceMaterials[indexes - 1];

  for (;;) {
    const Token &t = Peek();
    if (t.kind == Tok::Close) {
      Next();
      break;
    }
    if (t.kind == Tok::End) return Fail("file ends inside MeshMaterialList");
    // A reference ("{ Name }" with an optional identifier) copies a material already read at the
    // top level; an unknown name fails.
    if (t.kind == Tok::Open) {
      Next();
      const Token &ref = Next();
      if (ref.kind != Tok::Name) return Fail("material reference without a name");
      auto it = namedMaterials_.find(std::string(ref.text, ref.length));
      if (it == namedMaterials_.end()) return Fail("reference to a material that is not defined");
      if (Peek().kind == Tok::Guid) Next();
      if (!Expect(Tok::Close, "'}' after a material reference")) return false;
      mesh->materials.push_back(it->second);
    } else if (SameName(t, "Material")) {
      Next();
      MeshMaterial material;
      if (!ParseMaterial(depth + 1, &material)) return false;
      mesh->materials.push_back(std::move(material));
    } else if (t.kind == Tok::Name) {
      Next();
      if (!BeginObject(depth + 1) || !SkipBody(depth + 1)) return false;
    } else {
      return Fail("unexpected value in MeshMaterialList");
    }
    // Checked after each addition, so the list can never grow past its declared count; with the
    // check below, every face's material index names an existing material.
    if (mesh->materials.size() > materials) return Fail("more materials than the material list declares");
  }
  if (mesh->materials.size() != materials) return Fail("fewer materials than the material list declares");
  return true;
}

bool Parser::ParseMaterial(int depth, MeshMaterial *material) {
  if (!BeginObject(depth)) return false;
  f32 rgb[3];
  // Fixed order: face colour red, green, blue, alpha, power, specular RGB, emissive RGB. Specular
  // and emissive alpha keep their default 1, and ambient is not read and stays zero.
  if (!ReadFloats(material->diffuse, 4, "a material's face colour")) return false;
  if (!ReadFloat(&material->power, "a material's power")) return false;
  if (!ReadFloats(rgb, 3, "a material's specular colour")) return false;
  material->specular[0] = rgb[0];
  material->specular[1] = rgb[1];
  material->specular[2] = rgb[2];
  if (!ReadFloats(rgb, 3, "a material's emissive colour")) return false;
  material->emissive[0] = rgb[0];
  material->emissive[1] = rgb[1];
  material->emissive[2] = rgb[2];
  for (;;) {
    const Token &t = Peek();
    if (t.kind == Tok::Close) {
      Next();
      return true;
    }
    if (t.kind == Tok::End) return Fail("file ends inside a Material");
    if (SameName(t, "TextureFilename")) {
      Next();
      if (!BeginObject(depth + 1)) return false;
      const Token &name = Next();
      if (name.kind != Tok::String) return Fail("TextureFilename without a string");
      // The file name is kept verbatim, as written between the quotes.
      material->textureFilename.assign(name.text, name.length);
      if (!Expect(Tok::Close, "'}' after TextureFilename")) return false;
    } else if (t.kind == Tok::Name) {
      Next();
      // Other named children are skipped; an anonymous block or a stray value fails below.
      if (!BeginObject(depth + 1) || !SkipBody(depth + 1)) return false;
    } else {
      return Fail("unexpected value in a Material");
    }
  }
}

// Turns the file's meshes into one drawable mesh.
bool Assemble(std::vector<RawMesh> &meshes, MeshData *out, std::string *error) {
  // material is an index into out->materials for the whole file, already offset by the mesh's
  // materialBase.
  struct Triangle {
    u32 corner[3];
    u32 material;
  };
  std::vector<Triangle> triangles;

  for (RawMesh &mesh : meshes) {
    // Each mesh's vertices are appended after those of earlier meshes, so its indices are offset
    // by base.
    const u32 base = u32(out->vertices.size());
    const u32 materialBase = u32(out->materials.size());
    if (mesh.positions.size() > kMaxMeshVertices - base) {
      *error = "too many vertices";
      return false;
    }
    // A mesh without materials gets one default material (white face colour, no texture) used by
    // all of its faces.
    if (mesh.materials.empty()) {
      MeshMaterial plain;  // a mesh without materials is drawn in plain white
      mesh.materials.push_back(plain);
      mesh.faceMaterials.assign(mesh.faces.size(), 0);
    }
    // Order is kept, so the mesh's material i becomes out->materials[materialBase + i].
    for (MeshMaterial &m : mesh.materials) out->materials.push_back(std::move(m));
    const size_t firstTriangle = triangles.size();

    // Vertex i of the file stays vertex base + i; a corner that needs another
    // normal than the vertex already carries gets a copy of the vertex.
    std::vector<i64> vertexNormal(mesh.positions.size(), -1);
    std::map<std::pair<u32, u32>, u32> copies;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      MeshVertex v;
      v.position = mesh.positions[i];
      // Texture coordinates belong to positions, so every copy made below inherits its vertex's u
      // and v.
      if (!mesh.uv.empty()) {
        v.u = mesh.uv[i * 2];
        v.v = mesh.uv[i * 2 + 1];
      }
      out->vertices.push_back(v);
    }
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
      const std::vector<u32> &face = mesh.faces[f];
      std::vector<u32> corners(face.size());
      for (size_t c = 0; c < face.size(); ++c) {
        const u32 p = face[c];
        // Without MeshNormals, corners keep their vertex and the normals are computed after the
        // loop.
        if (mesh.faceNormals.empty()) {
          corners[c] = base + p;
          continue;
        }
        const u32 n = mesh.faceNormals[f][c];
        if (vertexNormal[p] < 0 || vertexNormal[p] == i64(n)) {
          vertexNormal[p] = n;
          out->vertices[base + p].normal = mesh.normals[n];
          corners[c] = base + p;
          continue;
        }
        auto it = copies.find({p, n});
        if (it != copies.end()) {
          corners[c] = it->second;
          continue;
        }
        if (out->vertices.size() >= kMaxMeshVertices) {
          *error = "too many vertices";
          return false;
        }
        MeshVertex copy = out->vertices[base + p];
        copy.normal = mesh.normals[n];
        const u32 index = u32(out->vertices.size());
        out->vertices.push_back(copy);
        copies[{p, n}] = index;
        corners[c] = index;
      }
      // A polygon of n corners gives n - 2 triangles fanning from corner 0, so the quad 0 1 2 3
      // becomes (0, 1, 2) and (0, 2, 3).
      for (size_t c = 1; c + 1 < corners.size(); ++c) {
        if (triangles.size() >= kMaxMeshFaces) {
          *error = "too many faces";
          return false;
        }
        triangles.push_back({{corners[0], corners[c], corners[c + 1]}, materialBase + mesh.faceMaterials[f]});
      }
    }
    // Without MeshNormals no copies were made, so this mesh's triangles only use vertices base to
    // base + positions - 1 and k - base stays inside sum.
    if (mesh.faceNormals.empty()) {
      // Smooth normals: each vertex takes the mean direction of the faces around it.
      std::vector<Vec3> sum(out->vertices.size() - base);
      for (size_t i = firstTriangle; i < triangles.size(); ++i) {
        const Triangle &t = triangles[i];
        const Vec3 &a = out->vertices[t.corner[0]].position;
        const Vec3 &b = out->vertices[t.corner[1]].position;
        const Vec3 &c = out->vertices[t.corner[2]].position;
        // Each face normal is normalised before it is added, so faces weigh equally whatever their
        // area; a degenerate triangle adds nothing, and a vertex used by no triangle keeps a zero
        // normal.
        const Vec3 n = Vec3Normalize(Vec3Cross(b - a, c - a));
        for (u32 k : t.corner) sum[k - base] += n;
      }
      for (size_t i = 0; i < sum.size(); ++i) out->vertices[base + i].normal = Vec3Normalize(sum[i]);
    }
  }
  // Fails only when no mesh in the file produced a triangle.
  if (triangles.empty()) {
    *error = "no faces";
    return false;
  }

  // Stable, so triangles of one material stay in file order.
  std::stable_sort(triangles.begin(), triangles.end(),
                   [](const Triangle &a, const Triangle &b) { return a.material < b.material; });
  out->indices.reserve(triangles.size() * 3);
  out->attributes.reserve(triangles.size());
  for (const Triangle &t : triangles) {
    out->indices.insert(out->indices.end(), t.corner, t.corner + 3);
    out->attributes.push_back(t.material);
  }
  // One subset per material, even for a material no triangle uses; such a subset keeps zero starts
  // and counts.
  out->subsets.resize(out->materials.size());
  for (u32 m = 0; m < out->subsets.size(); ++m) out->subsets[m].attributeId = m;
  // After sorting, each material's triangles form one run. The vertex range is the span of indices
  // used, not a count of them: triangles using vertices 4, 9 and 6 give vertexStart 4 and
  // vertexCount 6.
  for (u32 f = 0; f < triangles.size();) {
    const u32 m = triangles[f].material;
    MeshSubset &s = out->subsets[m];
    s.faceStart = f;
    u32 lo = 0xFFFFFFFFu, hi = 0;
    while (f < triangles.size() && triangles[f].material == m) {
      for (u32 k : triangles[f].corner) {
        lo = std::min(lo, k);
        hi = std::max(hi, k);
      }
      ++s.faceCount;
      ++f;
    }
    s.vertexStart = lo;
    s.vertexCount = hi - lo + 1;
  }
  return true;
}

}  // namespace

int ParseXMesh(const char *text, size_t size, MeshData *out, std::string *error) {
  std::string localError;
  // why is the caller's string when one is given and a local one otherwise, so every step below
  // can write its reason unconditionally.
  std::string &why = error ? *error : localError;
  why.clear();
  *out = MeshData();
  // The 16-byte header must begin with "xof " and have "txt " at bytes 8 to 11; bytes 4 to 7 and
  // 12 to 15 are not examined.
  if (!text || size < 16 || std::memcmp(text, "xof ", 4) != 0) {
    why = "not a .x file";
    return 0;
  }
  if (std::memcmp(text + 8, "txt ", 4) != 0) {
    why = "only the text form of .x files is read";
    return 0;
  }
  if (size > kMaxXFileBytes) {
    why = "file too large";
    return 0;
  }
  std::vector<Token> tokens;
  // Tokenizing starts right after the header.
  if (!Tokenize(text + 16, text + size, &tokens, &why)) return 0;
  std::vector<RawMesh> meshes;
  Parser parser(tokens, &why);
  if (!parser.ParseFile(&meshes)) return 0;
  if (meshes.empty()) {
    why = "no mesh in the file";
    return 0;
  }
  if (!Assemble(meshes, out, &why)) {
    *out = MeshData();
    return 0;
  }
  return 1;
}

int LoadXMesh(const char *gamePath, MeshData *out, std::string *error) {
  *out = MeshData();
  FileHandle f = OpenFileHandle(gamePath, "rb");
  if (!f) {
    if (error) *error = std::string("cannot open ") + (gamePath ? gamePath : "(null)");
    return 0;
  }
  std::string text;
  char chunk[65536];
  size_t n;
  // Read in 64 KiB chunks; the size check after each append rejects an oversized file without
  // reading it all.
  while ((n = std::fread(chunk, 1, sizeof(chunk), f.get())) > 0) {
    text.append(chunk, n);
    if (text.size() > kMaxXFileBytes) {
      if (error) *error = "file too large";
      return 0;
    }
  }
  return ParseXMesh(text.data(), text.size(), out, error);
}

void ComputeBoundingBox(const MeshVertex *vertices, size_t count, Vec3 *boxMin, Vec3 *boxMax) {
  if (count == 0) {
    *boxMin = *boxMax = Vec3(0, 0, 0);
    return;
  }
  // Starting from the first vertex rather than from infinities keeps the result an actual extent
  // of the points.
  Vec3 lo = vertices[0].position, hi = vertices[0].position;
  for (size_t i = 1; i < count; ++i) {
    const Vec3 &p = vertices[i].position;
    lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
  }
  *boxMin = lo;
  *boxMax = hi;
}

void ComputeBoundingSphere(const MeshVertex *vertices, size_t count, Vec3 *center, f32 *radius) {
  if (count == 0) {
    *center = Vec3(0, 0, 0);
    *radius = 0;
    return;
  }
  Vec3 sum(0, 0, 0);
  for (size_t i = 0; i < count; ++i) sum += vertices[i].position;
  // The centre is the mean position, not the tightest centre: for (0,0,0), (0,0,0) and (3,0,0) it
  // is (1,0,0) with radius 2, where 1.5 would do. Squared distances are compared and one square
  // root is taken at the end.
  const Vec3 c = sum * (1.0f / f32(count));
  f32 largest = 0;
  for (size_t i = 0; i < count; ++i) largest = std::max(largest, Vec3LengthSq(vertices[i].position - c));
  *center = c;
  *radius = std::sqrt(largest);
}
