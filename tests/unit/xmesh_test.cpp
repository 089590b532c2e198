// The text ".x" reader: what a model turns into, and broken files refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/mesh/xmesh.h"

namespace {

// A quad facing -z (material "Blue", textured) and a floor triangle facing -y
// (material "Red", referenced by name), moved 10 along x by its frame. Vertices
// 0 and 3 are shared by both faces with different normals.
const char kFixture[] = R"(xof 0303txt 0032
template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}
// a comment
Material Red {
 1.0;0.0;0.0;1.0;;
 8.0;
 1.0;1.0;1.0;;
 0.0;0.0;0.0;;
}
Frame Root {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,
  0.0,1.0,0.0,0.0,
  0.0,0.0,1.0,0.0,
  10.0,0.0,0.0,1.0;;
 }
 Frame Body {
  Mesh Piece {
   5;
   0.0;0.0;0.0;,
   0.0;1.0;0.0;,
   1.0;1.0;0.0;,
   1.0;0.0;0.0;,
   0.0;0.0;2.0;;
   2;
   4;0,1,2,3;,
   3;0,3,4;;
   MeshNormals {
    2;
    0.0;0.0;-1.0;,
    0.0;-2.0;0.0;;
    2;
    4;0,0,0,0;,
    3;1,1,1;;
   }
   MeshTextureCoords {
    5;
    0.0;1.0;,
    0.0;0.0;,
    1.0;0.0;,
    1.0;1.0;,
    0.5;0.5;;
   }
   MeshMaterialList {
    2;
    2;
    1,
    0;;
    {Red}
    Material Blue {
     0.0;0.0;1.0;0.5;;
     0.0;
     0.0;0.0;0.0;;
     0.0;0.0;0.0;;
     TextureFilename {
      "base_blue.png";
     }
    }
   }
   VertexDuplicationIndices {
    5; 5; 0,1,2,3,4;
   }
  }
 }
}
)";

bool Near(const Vec3 &a, const Vec3 &b) {
  return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

}  // namespace

TEST(XMesh, FixtureBecomesOneDrawableMesh) {
  MeshData mesh;
  std::string error;
  ASSERT_EQ(ParseXMesh(kFixture, sizeof(kFixture) - 1, &mesh, &error), 1) << error;

  // Five file vertices plus copies of 0 and 3 for the floor's normal.
  ASSERT_EQ(mesh.vertices.size(), 7u);
  EXPECT_EQ(mesh.FaceCount(), 3u);

  ASSERT_EQ(mesh.materials.size(), 2u);
  EXPECT_EQ(mesh.materials[0].diffuse[0], 1.0f);
  EXPECT_EQ(mesh.materials[0].power, 8.0f);
  EXPECT_TRUE(mesh.materials[0].textureFilename.empty());
  EXPECT_EQ(mesh.materials[1].diffuse[2], 1.0f);
  EXPECT_EQ(mesh.materials[1].diffuse[3], 0.5f);
  EXPECT_EQ(mesh.materials[1].textureFilename, "base_blue.png");

  // Faces sorted by material: the floor (material 0) first, then the quad's two triangles.
  ASSERT_EQ(mesh.subsets.size(), 2u);
  EXPECT_EQ(mesh.subsets[0].faceStart, 0u);
  EXPECT_EQ(mesh.subsets[0].faceCount, 1u);
  EXPECT_EQ(mesh.subsets[1].faceStart, 1u);
  EXPECT_EQ(mesh.subsets[1].faceCount, 2u);
  EXPECT_EQ(mesh.attributes, (std::vector<u32>{0, 1, 1}));

  // The quad is cut into a fan from its first corner, winding kept.
  EXPECT_EQ(std::vector<u32>(mesh.indices.begin() + 3, mesh.indices.end()), (std::vector<u32>{0, 1, 2, 0, 2, 3}));
  for (int k = 0; k < 3; ++k) {
    const MeshVertex &v = mesh.vertices[mesh.indices[k]];
    EXPECT_TRUE(Near(v.normal, Vec3(0, -1, 0))) << "floor corner " << k;  // normalised from (0,-2,0)
  }
  for (size_t k = 3; k < 9; ++k) EXPECT_TRUE(Near(mesh.vertices[mesh.indices[k]].normal, Vec3(0, 0, -1)));
  // The copies keep position and texture coordinate.
  EXPECT_TRUE(Near(mesh.vertices[mesh.indices[0]].position, Vec3(10, 0, 0)));
  EXPECT_EQ(mesh.vertices[1].u, 0.0f);
  EXPECT_EQ(mesh.vertices[1].v, 0.0f);
  EXPECT_EQ(mesh.vertices[4].u, 0.5f);

  Vec3 lo, hi;
  ComputeBoundingBox(mesh.vertices.data(), mesh.vertices.size(), &lo, &hi);
  EXPECT_TRUE(Near(lo, Vec3(10, 0, 0)));
  EXPECT_TRUE(Near(hi, Vec3(11, 1, 2)));

  // Mean of the seven vertices, radius to the farthest one, (10, 0, 2).
  Vec3 centre;
  f32 radius = 0;
  ComputeBoundingSphere(mesh.vertices.data(), mesh.vertices.size(), &centre, &radius);
  EXPECT_TRUE(Near(centre, Vec3(73.0f / 7, 2.0f / 7, 2.0f / 7)));
  EXPECT_NEAR(radius, std::sqrt(157.0f) / 7, 1e-5f);
}

TEST(XMesh, MissingNormalsAreAveragedFromTheFaces) {
  // Two triangles of a roof meeting along the ridge x = 0; no normals, no materials.
  const char text[] = R"(xof 0303txt 0032
Mesh {
 4;
 0;1;0;, 0;1;1;, -1;0;0;, 1;0;0;;
 2;
 3;0,2,1;,
 3;0,1,3;;
})";
  MeshData mesh;
  std::string error;
  ASSERT_EQ(ParseXMesh(text, sizeof(text) - 1, &mesh, &error), 1) << error;
  ASSERT_EQ(mesh.vertices.size(), 4u);
  ASSERT_EQ(mesh.materials.size(), 1u);
  EXPECT_EQ(mesh.subsets[0].faceCount, 2u);
  const f32 s = std::sqrt(0.5f);
  EXPECT_TRUE(Near(mesh.vertices[2].normal, Vec3(-s, s, 0)));  // left slope only
  EXPECT_TRUE(Near(mesh.vertices[3].normal, Vec3(s, s, 0)));   // right slope only
  EXPECT_TRUE(Near(mesh.vertices[0].normal, Vec3(0, 1, 0)));   // ridge: both slopes
}

TEST(XMesh, BrokenFilesFailWithAReason) {
  const std::string head = "xof 0303txt 0032\n";
  const std::string tri = "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;";
  std::string deep = head;
  for (int i = 0; i < 5000; ++i) deep += "Frame {";
  std::string fixtureCut(kFixture, sizeof(kFixture) / 2);
  struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not a .x file", "hello world, this is not a model"},
      {"binary form", "xof 0303bin 0032\x01\x02\x03"},
      {"no mesh", head + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }"},
      {"cut short", fixtureCut},
      {"unclosed mesh", head + tri},
      {"vertex count beyond the file", head + "Mesh { 4000000000; 0;0;0;; 1; 3;0,0,0;; }"},
      {"index out of range", head + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,3;; }"},
      {"two-corner face", head + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 2;0,1;; }"},
      {"no faces", head + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 0;; }"},
      {"number not a number", head + "Mesh { 3; 0;zero;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }"},
      {"number too large", head + "Mesh { 3; 0;1e99;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }"},
      {"normal index out of range", head + tri + " MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }"},
      {"normal faces differ", head + tri + " MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }"},
      {"coordinates differ", head + tri + " MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
      {"material index out of range",
       head + tri + " MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
      {"material missing", head + tri + " MeshMaterialList { 2; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
      {"unknown reference", head + tri + " MeshMaterialList { 1; 1; 0;; {Nowhere} } }"},
      {"texture name not a string",
       head + tri + " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { x; } } } }"},
      {"unterminated string", head + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"base.png; } }"},
      {"stray character", head + tri + " @ }"},
      {"nested too deeply", deep},
  };
  for (const Case &c : cases) {
    MeshData mesh;
    std::string error;
    EXPECT_EQ(ParseXMesh(c.text.data(), c.text.size(), &mesh, &error), 0) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(mesh.vertices.empty() && mesh.indices.empty()) << c.what;
  }
  MeshData mesh;
  EXPECT_EQ(LoadXMesh("/no/such/model.x", &mesh), 0);
}
